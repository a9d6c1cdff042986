#include "checks/reminder_window.h"

#include "checks/screen/blank_frame.h"
#include "checks/screen/capture_configuration.h"
#include "checks/screen/window_order.h"
#include "checks/verification.h"
#include "engine/tracker.h"
#include "model/linux_wording.h"

#include <QCoreApplication>

#include <memory>

namespace plomvex {

namespace {

struct ReminderRead {
    QList<ShareableWindow> windows;
    std::function<void(Outcome<ReminderWindowText>)> done;
};

Outcome<ReminderWindowText> unreadable()
{
    return Outcome<ReminderWindowText>::failure(QString::fromUtf8(kReminderWindowUnreadableText));
}

QList<ShareableWindow> readableWindows(const ShareableContent& content, std::int32_t processID)
{
    QList<ShareableWindow> windows;
    // This program's own windows are never read as the work window.
    if (processID == std::int32_t(QCoreApplication::applicationPid()))
        return windows;
    for (const ShareableWindow& window : content.windows) {
        if (window.isOnScreen && window.windowLayer == kOrdinaryWindowLayer
            && window.frame.width >= kReminderWindowMinimumWidth && window.frame.height >= kReminderWindowMinimumHeight
            && window.owningApplication && window.owningApplication->processID == processID)
            windows.append(window);
    }
    return windows;
}

} // namespace

void Verification::readReminderWindow(std::int32_t processID, std::function<void(Outcome<ReminderWindowText>)> done)
{
    if (!tracker) {
        done(unreadable());
        return;
    }
    if (screenSuspended || !tracker->screenFrames().screenCaptureAllowed()) {
        done(Outcome<ReminderWindowText>::failure(shown(wording::kReminderScreenAccess, tracker->serviceSources().session)));
        return;
    }
    const Outcome<ShareableContent> content = tracker->screenFrames().shareableContent();
    if (!content) {
        done(Outcome<ReminderWindowText>::failure(content.error()));
        return;
    }
    auto read = std::make_shared<ReminderRead>();
    read->windows = readableWindows(content.value(), processID);
    sortFrontFirst(read->windows, tracker->screenFrames().onScreenWindowList());
    if (read->windows.size() > kReminderWindowAttempts)
        read->windows.resize(kReminderWindowAttempts);
    read->done = std::move(done);

    // Tries the windows in order; each step holds the Verification weakly.
    auto attempt = std::make_shared<std::function<void(int)>>();
    *attempt = [this, alive = lifetime(), read, weakAttempt = std::weak_ptr(attempt)](int index) {
        const auto next = weakAttempt.lock();
        if (!alive.lock() || !tracker || !next) {
            read->done(unreadable());
            return;
        }
        if (index >= read->windows.size() || screenSuspended) {
            read->done(unreadable());
            return;
        }
        const ShareableWindow window = read->windows[index];
        const CaptureFilter filter = CaptureFilter::forWindow(window);
        tracker->screenFrames().capture(
            filter, makeStreamConfiguration(true, filter.contentRect), QUuid::createUuid(),
            [this, alive, read, next, index, window](QUuid, Outcome<FrameHandle> frame) {
                if (!alive.lock() || !tracker) {
                    read->done(unreadable());
                    return;
                }
                if (!frame || !frameHasContent(ScreenFrames::blankProbe(frame.value()))) {
                    (*next)(index + 1);
                    return;
                }
                recognizeJoinedTextInBackground(frame.value(), [read, title = window.title](Outcome<QString> text) {
                    read->done(ReminderWindowText{title, text ? text.value() : QString()});
                });
            });
    };
    // Each capture holds the chain until it answers.
    (*attempt)(0);
}

} // namespace plomvex
