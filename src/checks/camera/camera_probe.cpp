#include "checks/camera/camera_probe.h"

#include "platform/threads/analysis_worker.h"
#include "platform/clock.h"
#include "platform/delayed_calls.h"

#include <limits>

namespace plomvex {
namespace {
constexpr double kNever = std::numeric_limits<double>::infinity();
}

CameraProbe::CameraProbe(Services services, Settings settings, Completion completion)
    : services_(services), settings_(std::move(settings)), completion_(std::move(completion)), readyAt_(kNever)
{
}

CameraProbe::~CameraProbe() = default;

void CameraProbe::start()
{
    if (finished_ || stream_)
        return;
    std::weak_ptr<CameraProbe> weak = weak_from_this();
    // Bounds the whole capture, opening included: a device that hangs in open or sends
    // nothing ends the check here, and dropping the stream lets its thread release it.
    services_.delayedCalls.after(noFrameTimeout, [weak] {
        auto probe = weak.lock();
        if (probe && !probe->gotFramingFrame_)
            probe->finish(Outcome<CameraObservation>::failure(errorDescription(VerificationError::camera)));
    });
    Camera::Callbacks callbacks;
    callbacks.started = [weak] {
        if (auto probe = weak.lock())
            probe->started();
    };
    callbacks.frame = [weak](std::shared_ptr<const CameraFrame> frame) {
        if (auto probe = weak.lock())
            probe->analyze(frame);
    };
    callbacks.failed = [weak] {
        if (auto probe = weak.lock(); probe && !probe->gotFramingFrame_)
            probe->finish(Outcome<CameraObservation>::failure(errorDescription(VerificationError::camera)));
    };
    stream_ = services_.camera.open(settings_.checkPaper, std::move(callbacks));
}

void CameraProbe::stop()
{
    finish(Outcome<CameraObservation>::failure(errorDescription(VerificationError::cancelled)));
}

void CameraProbe::started()
{
    if (finished_)
        return;
    readyAt_ = services_.clock.uptime() + warmUp;
    if (settings_.onStarted) {
        services_.delayedCalls.after(0, [weak = weak_from_this()] {
            auto probe = weak.lock();
            if (probe && !probe->finished_)
                probe->settings_.onStarted();
        });
    }
}

FrameHandle CameraProbe::keptFrame(const CameraFrame& frame) const
{
    return settings_.saveFrame ? frameFromImage(frame.image) : nullptr;
}

void CameraProbe::analyze(const std::shared_ptr<const CameraFrame>& frame)
{
    const double start = services_.clock.uptime();
    if (finished_ || !frame || frame->image.isNull())
        return;
    if (settings_.onPreviewFrame)
        settings_.onPreviewFrame(*frame);
    if (start < readyAt_)
        return;
    // No frame is taken until what this one shows is back.
    readyAt_ = kNever;
    const Date startDate = services_.clock.now();
    FrameAnalyzer& analyzer = services_.analyzer;
    // The probe's own queue: its frames one at a time, never behind another probe's.
    services_.worker.run(this, [weak = weak_from_this(), stopped = stopped_, &analyzer, frame, start, startDate,
                                checkPaper = settings_.checkPaper,
                                checkPhone = settings_.checkPhone]() -> std::function<void()> {
        if (*stopped)
            return {};
        if (!checkPaper) {
            Outcome<PresenceFindings> found = analyzer.presence(*frame, checkPhone);
            return [weak, frame, found = std::move(found)] {
                if (auto probe = weak.lock())
                    probe->presenceRead(*frame, found);
            };
        }
        Outcome<PaperWorkFrame> read = analyzer.readPaperFrame(*frame);
        return [weak, frame, read = std::move(read), start, startDate]() mutable {
            if (auto probe = weak.lock())
                probe->paperRead(*frame, std::move(read), start, startDate);
        };
    });
}

void CameraProbe::presenceRead(const CameraFrame& frame, const Outcome<PresenceFindings>& found)
{
    if (finished_)
        return;
    if (!found) {
        finish(Outcome<CameraObservation>::failure(found.error()));
        return;
    }
    CameraObservation observation;
    observation.face = found.value().face;
    observation.phone = settings_.checkPhone && found.value().phone;
    observation.frame = keptFrame(frame);
    finish(observation);
}

void CameraProbe::paperRead(const CameraFrame& frame, Outcome<PaperWorkFrame> read, double start, Date startDate)
{
    if (finished_)
        return;
    if (!read) {
        finish(Outcome<CameraObservation>::failure(read.error()));
        return;
    }
    if (settings_.onPaperFraming) {
        gotFramingFrame_ = true;
        readyAt_ = start + framingGap;
        const PaperFraming advice = framingAdvice(read.value().pages, read.value().hands);
        services_.delayedCalls.after(0, [weak = weak_from_this(), advice] {
            auto probe = weak.lock();
            if (probe && !probe->finished_)
                probe->settings_.onPaperFraming(advice);
        });
        return;
    }
    paperFrames_.push_back(std::move(read).value());
    if (int(paperFrames_.size()) != sampleFrames) {
        readyAt_ = start + sampleGap;
        return;
    }
    CameraObservation observation;
    if (paperWorkSeen(paperFrames_))
        observation.paperWorkAt = startDate;
    observation.paperFraming = combinedFraming(paperFrames_);
    observation.frame = keptFrame(frame);
    finish(observation);
}

void CameraProbe::finish(Outcome<CameraObservation> result)
{
    if (finished_)
        return;
    finished_ = true;
    *stopped_ = true;
    readyAt_ = kNever;
    stream_.reset();
    services_.delayedCalls.after(0, [completion = completion_, result = std::move(result)] {
        if (completion)
            completion(result);
    });
}

} // namespace plomvex
