#include "checks/verification.h"

#include "engine/tracker.h"

namespace plomvex {

namespace {
const QString kScreenRecordingAvailable = QStringLiteral("Screen Recording available");
const QString kScreenRecordingRefused = QStringLiteral("Allow PLOMVEX in Screen & System Audio Recording, then reopen it.");
const QString kMissedCheckInCameraRefused =
    QStringLiteral("Allow PLOMVEX camera access in macOS Privacy & Security to enable missed check-in analysis.");
const QString kRecurringCameraRefused =
    QStringLiteral("Allow PLOMVEX camera access in macOS Privacy & Security to enable recurring camera checks.");

// Stores one camera flag: on only when the camera may be opened, else off with the refusal.
void storeCameraFlag(Tracker& tracker, std::optional<bool> AccountabilityPreferences::*flag, const QString& refusal)
{
    const bool granted = tracker.cameraAccessAvailable();
    AccountabilityPreferences preferences = tracker.accountabilityPreferences();
    preferences.*flag = granted;
    tracker.applyPreferences(preferences);
    if (!granted)
        tracker.setFailure(refusal);
}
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

// No camera service answers here yet, so the camera counts as refused until one does.
void Verification::enableMissedCheckInCamera()
{
    if (tracker)
        storeCameraFlag(*tracker, &AccountabilityPreferences::inactivityCamera, kMissedCheckInCameraRefused);
}

void Verification::enableRecurringCameraChecks()
{
    if (tracker)
        storeCameraFlag(*tracker, &AccountabilityPreferences::periodicCamera, kRecurringCameraRefused);
}

void Verification::requestCameraAccess()
{
    if (!tracker)
        return;
    refreshPermissions();
    if (!tracker->cameraAccessAvailable())
        openPrivacySettings(QStringLiteral("Camera"));
}

} // namespace plomvex
