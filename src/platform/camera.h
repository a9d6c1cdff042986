#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>

namespace plomvex {

// One camera frame: the picture, and the luma plane as the device gave it when it
// delivers YUV (empty otherwise, so the luma grid is then absent).
struct CameraFrame {
    QImage image; // RGB888
    QByteArray luma; // width x height bytes, rows packed
    int lumaWidth = 0;
    int lumaHeight = 0;

    bool hasLuma() const
    {
        return lumaWidth > 0 && lumaHeight > 0 && luma.size() >= qsizetype(lumaWidth) * lumaHeight;
    }
};

// A running capture from the camera. Dropping it stops the capture; the device is
// released by the capture's own thread without waiting on the caller.
class CameraStream {
public:
    virtual ~CameraStream() = default;
};

// The first video capture device. Opening and reading happen off the main thread;
// every callback arrives on the main thread. Frames that arrive while the previous one
// has not been handled yet are dropped.
class Camera {
public:
    enum class Authorization { notDetermined, restricted, denied, authorized };
    struct Callbacks {
        std::function<void()> started; // the device delivers
        std::function<void(std::shared_ptr<const CameraFrame>)> frame;
        std::function<void()> failed; // no device, refused, or the stream broke
    };

    virtual ~Camera() = default;
    // Whether the device can be opened now. Never asks the user.
    virtual Authorization authorization() = 0;
    // Whether there is a camera to open at all (a device, or pictures standing in for one).
    virtual bool present() = 0;
    // Asks for access where the desktop asks; the answer comes on the main thread.
    virtual void requestAccess(std::function<void(bool granted)> done) = 0;
    // Starts a capture; `paperFormat` asks for 640 x 480 YUV.
    virtual std::unique_ptr<CameraStream> open(bool paperFormat, Callbacks callbacks) = 0;
    // The quit: tells every capture to stop, without waiting, and refuses new ones.
    virtual void stopCaptures() {}
    // Waits until `deadline` for the captures' threads; true when none runs any more.
    virtual bool waitCapturesStopped(QDeadlineTimer) { return true; }
};

} // namespace plomvex
