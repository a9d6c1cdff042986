#include "checks/verification.h"

#include "engine/tracker.h"

namespace plomvex {

namespace {
const QString kScreenRecordingAvailable = QStringLiteral("Screen Recording available");
const QString kScreenRecordingRefused = QStringLiteral("Allow PLOMVEX in Screen & System Audio Recording, then reopen it.");
} // namespace

QString CaptureMeter::meterText(const std::function<QString(Date)>& timeText) const
{
    QString text = QString::number(frames) + QStringLiteral(" frames / ") + QString::number(attempts) +
                   QStringLiteral(" attempts");
    if (lastFrame)
        text += QStringLiteral(" · Last at ") + timeText(*lastFrame);
    return text;
}

void Verification::setAutomaticScreenScope(AutomaticScreenScope scope)
{
    if (!tracker)
        return;
    resetAutomaticCheck();
    AccountabilityPreferences preferences = tracker->accountabilityPreferences();
    if (scope != AutomaticScreenScope::off) {
        // The new scope takes over from a watched window and from a check still running.
        preferences.screenChecks = true;
        endWindowWatch();
        stopScreenCheck();
    }
    preferences.automaticScreenScope = scope; // stored explicitly, off included
    tracker->applyPreferences(preferences);
}

void Verification::requestScreenRecordingAccess()
{
    if (!tracker)
        return;
    if (tracker->screenFrames().screenCaptureAllowed()) {
        refreshPermissions();
        tracker->setScreenStatus(kScreenRecordingAvailable);
        return;
    }
    // The X server grants capture to every client of the session; there is nobody to
    // ask, so the request is a second look at whether the display can be read now.
    const bool granted = tracker->screenFrames().screenCaptureAllowed();
    refreshPermissions();
    tracker->setScreenStatus(granted ? kScreenRecordingAvailable : kScreenRecordingRefused);
    if (!granted)
        openPrivacySettings(QStringLiteral("ScreenCapture"));
}

} // namespace plomvex
