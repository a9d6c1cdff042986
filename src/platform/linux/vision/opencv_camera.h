#pragma once

#include "platform/camera.h"

#include <memory>
#include <vector>

namespace plomvex {

// The first V4L2 capture device through OpenCV's VideoCapture. Each stream opens and
// reads on its own thread, so a device that hangs in open or never delivers holds no
// one but that thread, which releases the device as soon as the stream is dropped.
// Access is whether the device node opens for the user (EACCES is denied); no device
// at all is left to the stream, which then fails like a camera that sends nothing.
// At the quit every stream's thread is told to stop and waited for within the quit's
// deadline; one still held by its device then is left to the process's end.
class OpenCvCamera final : public Camera {
public:
    // `imageSequence` (a printf-style file pattern) reads pictures instead of the device,
    // paced like a camera and looped; tests and the bench use it.
    explicit OpenCvCamera(QString imageSequence = {});
    // Stops every stream's thread and waits for it: a thread still reading when the
    // program's statics go, OpenCV's among them, would abort the program on its way out.
    ~OpenCvCamera() override;

    Authorization authorization() override;
    bool present() override;
    void requestAccess(std::function<void(bool granted)> done) override;
    std::unique_ptr<CameraStream> open(bool paperFormat, Callbacks callbacks) override;

    // Later streams fail at once.
    void stopCaptures() override;
    // True once every stream's thread has ended (they are joined then).
    bool waitCapturesStopped(QDeadlineTimer deadline) override;

    // The first /dev/videoN in number order, empty when there is none.
    static QString firstDevice();

private:
    struct CaptureThread;
    QString imageSequence_;
    std::vector<std::unique_ptr<CaptureThread>> threads_;
    bool stopped_ = false;
};

} // namespace plomvex
