#pragma once

#include "platform/camera.h"
#include "platform/clock.h"
#include "platform/delayed_calls.h"
#include "platform/frame_detectors.h"
#include "platform/threads/owned_pool.h"
#include "platform/text_recognizer.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace plomvex {

// The program's camera, frame detectors and text recognizer: each loads its module (the
// camera's and detectors' OpenCV one, the recognizer's Tesseract one) and makes its engine
// on first use, so a program that never checks the camera or the screen never maps OpenCV
// or Tesseract. Without its module every call fails softly: no text, no detection, a
// camera that reports failure.
//
// The text engine is let go again once nothing has used it for an idle spell, unless its
// owner keeps it (while screen checks are on, which read the screen every few seconds):
// a reminder read from the front window now and then would otherwise hold the engine's
// hundred megabytes for the rest of the run. The next recognition makes it again.
// Recognitions run on worker threads; the idle check and the release run on the thread
// that made this object, and never while a recognition runs.
class LazyTextRecognizer final : public TextRecognizer {
public:
    using Maker = std::function<std::unique_ptr<TextRecognizer>()>;
    // Seconds without a recognition before the engine is let go. A window watch or a
    // burst of image checks reads again well within it; a reminder now and then does not.
    static constexpr double kIdleReleaseSeconds = 180;

    // `make` makes the engine (by default the text module's); `clock` measures the idle
    // spell, `delayedCalls` wakes the owner once a spell may be over.
    LazyTextRecognizer(const Clock& clock, DelayedCalls& delayedCalls, Maker make = {});
    ~LazyTextRecognizer() override;
    LazyTextRecognizer(const LazyTextRecognizer&) = delete;
    LazyTextRecognizer& operator=(const LazyTextRecognizer&) = delete;

    // Asked on the owner's thread when an idle spell is over: true keeps the engine for
    // another spell.
    void setKeepLoaded(std::function<bool()> keepLoaded);
    // Called on the owner's thread each time the engine is let go: what else was kept only
    // to read text again can go with it.
    void setOnRelease(std::function<void()> released);
    // Whether an engine is made now (any thread).
    bool loaded() const;

    using TextRecognizer::recognizeText;
    Outcome<QStringList> recognizeText(const QImage& image, const RecognitionCancel& cancel,
                                       RecognitionMemory* memory) override;

private:
    // Owner thread: lets the engine go when the spell is over, else looks again later.
    void checkIdle();
    void scheduleIdleCheck(double seconds);

    const Clock& clock_;
    DelayedCalls& delayedCalls_;
    Maker make_;
    std::function<bool()> keepLoaded_;
    std::function<void()> onRelease_;
    std::unique_ptr<QObject> owner_; // lives on the owner's thread; workers post to it
    std::optional<DelayedCalls::CallID> idleCheck_; // owner thread only

    mutable std::mutex mutex_; // guards the three below
    std::unique_ptr<TextRecognizer> engine_;
    int running_ = 0;        // recognitions in the engine now
    double lastUse_ = 0;     // uptime the engine was made or last finished a recognition
};

class LazyFrameDetectors final : public FrameDetectors {
public:
    Outcome<int> faceCount(const CameraFrame& frame) override;
    Outcome<std::vector<ImageLabel>> classify(const CameraFrame& frame) override;
    Outcome<std::vector<QRectF>> rectangles(const CameraFrame& frame, const RectangleSearch& search) override;
    Outcome<std::vector<QRectF>> documents(const CameraFrame& frame) override;
    Outcome<std::vector<DetectedHand>> hands(const CameraFrame& frame, int maximumHands) override;

private:
    FrameDetectors* engine();
    std::once_flag made_;
    std::unique_ptr<FrameDetectors> engine_;
};

// Its captures stop with the program's other work at the quit.
class LazyCamera final : public Camera, public OwnedWork {
public:
    // `imageSequence` as the module's camera takes it (pictures instead of the device).
    explicit LazyCamera(QString imageSequence = {}) : imageSequence_(std::move(imageSequence)) {}
    Authorization authorization() override;
    bool present() override;
    void requestAccess(std::function<void(bool granted)> done) override;
    std::unique_ptr<CameraStream> open(bool paperFormat, Callbacks callbacks) override;
    void requestStop() override;
    bool waitStopped(QDeadlineTimer deadline) override;

private:
    Camera* engine();
    QString imageSequence_;
    std::once_flag made_;
    std::unique_ptr<Camera> engine_;
    bool stopped_ = false; // the quit has begun
    Enlisted enlisted_ {this};
};

} // namespace plomvex
