#pragma once

#include "checks/camera/paper_work.h"
#include "model/outcome.h"
#include "platform/camera.h"
#include "platform/screen/screen_frames.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace plomvex {

class AnalysisWorker;
class Clock;
class DelayedCalls;

// The result of one camera check.
struct CameraObservation {
    bool face = false;
    bool phone = false;
    std::optional<Date> paperWorkAt;
    std::optional<PaperFraming> paperFraming;
    FrameHandle frame; // only when the probe keeps its frame
};

// What the analysis found in a presence frame.
struct PresenceFindings {
    bool face = false;
    bool phone = false;
};

// Reads frames on the analysis worker: one frame at a time per probe, and the frames of
// two probes may be read side by side.
class FrameAnalyzer {
public:
    virtual ~FrameAnalyzer() = default;
    virtual Outcome<PresenceFindings> presence(const CameraFrame& frame, bool checkPhone) = 0;
    virtual Outcome<PaperWorkFrame> readPaperFrame(const CameraFrame& frame) = 0;
};

// One short camera capture: lets a warm-up pass, analyses frames and delivers exactly
// one result; in framing mode it reports advice for every analysed frame until stopped.
// Main thread only; each frame is analysed on the worker and what it shows comes back to
// the main thread. Results and framing advice arrive through delayed calls of no delay,
// never from inside `start`, `stop` or the camera's callbacks.
class CameraProbe : public std::enable_shared_from_this<CameraProbe> {
public:
    using Completion = std::function<void(Outcome<CameraObservation>)>;
    using FramingHandler = std::function<void(PaperFraming)>;
    struct Settings {
        bool checkPhone = false;
        bool checkPaper = false;
        bool saveFrame = false;
        FramingHandler onPaperFraming;
        // Framing mode's live preview: when the device starts, and every frame it sends.
        std::function<void()> onStarted;
        std::function<void(const CameraFrame&)> onPreviewFrame;
    };
    struct Services {
        Camera& camera;
        FrameAnalyzer& analyzer;
        AnalysisWorker& worker; // outlives the probe's analyses; the analyzer outlives the worker
        const Clock& clock;
        DelayedCalls& delayedCalls;
    };

    static constexpr double warmUp = 0.6;
    static constexpr double sampleGap = 0.55;
    static constexpr double framingGap = 0.65;
    static constexpr double noFrameTimeout = 6;
    static constexpr int sampleFrames = 3;

    CameraProbe(Services services, Settings settings, Completion completion);
    ~CameraProbe();

    void start();
    void stop();
    bool finished() const { return finished_; }

private:
    void started();
    void analyze(const std::shared_ptr<const CameraFrame>& frame);
    // What the worker read from a frame, back on the main thread.
    void presenceRead(const CameraFrame& frame, const Outcome<PresenceFindings>& found);
    void paperRead(const CameraFrame& frame, Outcome<PaperWorkFrame> read, double start, Date startDate);
    void finish(Outcome<CameraObservation> result);
    FrameHandle keptFrame(const CameraFrame& frame) const;

    Services services_;
    Settings settings_;
    Completion completion_;
    std::unique_ptr<CameraStream> stream_;
    std::vector<PaperWorkFrame> paperFrames_;
    bool gotFramingFrame_ = false;
    double readyAt_; // on the uptime
    bool finished_ = false;
    // Set when the probe finishes, so an analysis still waiting for the worker is skipped.
    std::shared_ptr<std::atomic<bool>> stopped_ = std::make_shared<std::atomic<bool>>(false);
};

} // namespace plomvex
