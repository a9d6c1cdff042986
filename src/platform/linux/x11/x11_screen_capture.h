#pragma once

#include "platform/linux/x11/x11_display.h"
#include "platform/threads/owned_pool.h"
#include "platform/screen_capture.h"

#include <QImage>
#include <QObject>
#include <QSize>

namespace plomvex {

// Screen capture on an X11 display. Window lists and order are read on the
// calling thread's connection; captures run on a worker thread with a connection
// of its own, which redirects the top-level windows off screen (Composite) so a
// covered window still reads as it is drawn.
class X11ScreenCapture final : public QObject, public ScreenCapture {
public:
    explicit X11ScreenCapture(QObject* parent = nullptr);
    ~X11ScreenCapture() override;

    bool screenCaptureAllowed() override;
    Outcome<ShareableContent> shareableContent() override;
    WindowOrder onScreenWindowList() override;
    QList<OnScreenWindowEntry> onScreenWindows() override;
    void captureImage(const CaptureFilter& filter, const StreamConfiguration& configuration, QUuid token,
                      CaptureDone done) override;
    void forgetKeptImages() override;

    // Blocks until no capture runs (for shutdown and tests).
    void waitForCaptures();

private:
    _XDisplay* display();
    Outcome<QImage> captureOnWorker(const CaptureFilter& filter, const StreamConfiguration& configuration);
    Outcome<QImage> captureWindow(_XDisplay* display, quint32 windowID);
    Outcome<QImage> captureDisplay(_XDisplay* display, const CaptureFilter& filter);

    x11::DisplayConnection main_;
    OwnedPool worker_;
    x11::DisplayConnection workerDisplay_; // used on the worker thread only
    bool redirected_ = false;              // worker thread only
    // The last window read and what it was handed on as (worker thread only): a window
    // whose pixels did not change gives the same image again, neither scaled nor copied,
    // so what reads it next knows it unchanged at a glance.
    struct LastWindow {
        quint32 windowID = 0;
        QSize size;
        std::size_t pixels = 0;
        StreamConfiguration configuration;
        QImage sized;
    };
    LastWindow lastWindow_;
};

} // namespace plomvex
