#include "checks/verification.h"

#include "engine/tracker.h"
#include "model/linux_wording.h"

namespace plomvex {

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
        tracker->setScreenStatus(shown(wording::kScreenAccessAvailable, tracker->serviceSources().session));
        return;
    }
    // Where the desktop grants capture (a portal's screen-sharing dialog) the user answers
    // it now; the X server grants it to every client of the session, so there the request
    // is a second look at whether the display can be read.
    tracker->screenFrames().requestScreenCaptureAccess([this, alive = lifetime()](bool granted) {
        if (!alive.lock() || !tracker)
            return;
        refreshPermissions();
        tracker->setScreenStatus(shown(granted ? wording::kScreenAccessAvailable : wording::kScreenAccessRefused,
                                       tracker->serviceSources().session));
        if (!granted)
            openPrivacySettings(QStringLiteral("ScreenCapture"));
    });
}

} // namespace plomvex
