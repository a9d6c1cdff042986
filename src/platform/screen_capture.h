#pragma once

#include "model/outcome.h"
#include "platform/screen_content.h"

#include <QImage>
#include <QList>
#include <QUuid>

#include <functional>

namespace plomvex {

// Screen capture: what can be captured, the front-to-back window order, and
// one-image captures. Called on the main thread; a capture runs elsewhere and
// its image comes back on the main thread with the token it was asked with.
class ScreenCapture {
public:
    using CaptureDone = std::function<void(QUuid token, Outcome<QImage> image)>;

    virtual ~ScreenCapture() = default;

    // Whether screens can be captured now. Never asks the user.
    virtual bool screenCaptureAllowed() = 0;
    // Asks for capture where the desktop grants it (the user may be asked); `done` tells,
    // on the main thread, whether screens can be captured then. Where nobody grants
    // anything this is a second look at screenCaptureAllowed.
    virtual void requestAccess(std::function<void(bool allowed)> done) { done(screenCaptureAllowed()); }
    // On-screen windows (desktop windows excluded), displays and window owners.
    virtual Outcome<ShareableContent> shareableContent() = 0;
    // Window number -> position, front-most 0; empty when the list is unavailable.
    virtual WindowOrder onScreenWindowList() = 0;
    // On-screen windows front to back, with owner and layer where readable.
    virtual QList<OnScreenWindowEntry> onScreenWindows() = 0;
    // One image of the filter's content, sized by the configuration, without the pointer.
    virtual void captureImage(const CaptureFilter& filter, const StreamConfiguration& configuration, QUuid token,
                              CaptureDone done) = 0;
    // Lets go of what is kept between captures to make the next one cheaper (the last
    // window read); the next capture reads afresh. For when nothing will read the screen
    // for a while.
    virtual void forgetKeptImages() {}
};

// The frame reduced to the 24 x 24 grey values of the blank-frame test, drawn with
// low-quality interpolation; empty for a frame that cannot be drawn.
QByteArray blankProbeGreyValues(const QImage& frame);

} // namespace plomvex
