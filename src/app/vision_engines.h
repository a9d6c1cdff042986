#pragma once

#include "platform/camera.h"
#include "platform/frame_detectors.h"
#include "platform/owned_pool.h"
#include "platform/text_recognizer.h"

#include <QString>

#include <memory>
#include <mutex>

namespace plomvex {

// The program's camera, frame detectors and text recognizer: each loads the vision module
// and makes its engine on first use, so a program that never checks the camera or the
// screen never maps OpenCV or Tesseract. Without the module every call fails softly: no
// text, no detection, a camera that reports failure.
class LazyTextRecognizer final : public TextRecognizer {
public:
    using TextRecognizer::recognizeText;
    Outcome<QStringList> recognizeText(const QImage& image, const RecognitionCancel& cancel,
                                       RecognitionMemory* memory) override;

private:
    TextRecognizer* engine();
    std::once_flag made_;
    std::unique_ptr<TextRecognizer> engine_;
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
