#include "ui/verification_content.h"

#include "engine/tracker.h"
#include "model/linux_wording.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace plomvex {

namespace {

constexpr std::array<std::int64_t, 7> kAskAfterMinutes {1, 2, 3, 5, 10, 15, 30};
constexpr std::array<std::int64_t, 6> kReplySeconds {15, 30, 60, 90, 120, 180};
constexpr std::array<std::int64_t, 6> kScreenIntervalSeconds {5, 10, 15, 30, 60, 120};
constexpr std::array<std::int64_t, 5> kCameraIntervalSeconds {15, 30, 60, 120, 180};
// Shown while nothing is stored; nothing is stored until the user picks an entry.
constexpr std::int64_t kShownScreenSeconds = 15;
constexpr std::int64_t kShownCameraSeconds = 30;
// "Time to reply" keeps the shown value inside what the check-in accepts.
constexpr std::int64_t kGraceBounds[] {15, 180};
constexpr std::int64_t kReplyBounds[] {60, 180};

template <std::size_t N>
PickerContent picker(const std::array<std::int64_t, N>& values, std::int64_t shown, const QString& unit,
                     const QString& singular = {})
{
    PickerContent content;
    for (std::int64_t value : values) {
        if (value == shown)
            content.selected = content.entries.size();
        const QString label =
            value == 1 && !singular.isEmpty() ? singular : QString::number(value) + QLatin1Char(' ') + unit;
        content.entries.push_back({value, label});
    }
    return content;
}

bool scopeReadsScreens(const AccountabilityPreferences& p)
{
    return effectiveScreenScope(p) != AutomaticScreenScope::off;
}

bool anyCameraCheck(const AccountabilityPreferences& p)
{
    return p.cameraChecks || periodicCameraOn(p) || inactivityCameraOn(p);
}

} // namespace

VerificationState verificationState(const Tracker& tracker)
{
    VerificationState state;
    state.preferences = tracker.accountabilityPreferences();
    state.activityEnabled = tracker.data().activityEnabled.value_or(true);
    state.workActive = tracker.activeItem().has_value();
    state.schoolItemActive = tracker.activeItemIsSchool();
    state.automaticChecksActive = tracker.automaticScreenChecksActive();
    state.periodicCameraActive = tracker.periodicCameraChecksActive();
    state.windowPicker = tracker.windowPicker() != nullptr;
    state.lastScreenCheck = tracker.lastScreenCheck();
    state.screenMeter = tracker.screenMeter();
    state.cameraMeter = tracker.cameraMeter();
    state.screenTestStatus = tracker.screenTestStatus();
    state.screenStatus = tracker.screenStatus();
    state.captureStatus = tracker.captureStatus();
    state.captureBusy = tracker.captureBusy();
    state.screenAccess = tracker.screenAccessAvailable();
    state.cameraAccess = tracker.cameraAccessAvailable();
    state.cameraPresent = tracker.cameraPresent();
    state.paperMode = tracker.paperModeActive();
    state.watchingWindow = tracker.watchingWindow();
    state.session = tracker.serviceSources().session;
    return state;
}

QString checkTimeText(Date date, const Calendar& calendar)
{
    // The long format carries the seconds; its time-zone name is left out.
    QString format = calendar.locale().timeFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("\\s*\\(?t+\\)?")));
    return calendar.locale().toString(calendar.localTime(date), format.trimmed());
}

QString screenAccessNoteText(const ServiceSources& sources)
{
    if (!waylandSession(sources.session))
        return QStringLiteral("Nothing to grant here: PLOMVEX reads the screen through the X server of your "
                              "session, which must let it read windows. Sign in to an X11 (Xorg) session, then "
                              "reopen PLOMVEX.");
    if (sources.available(DesktopService::screenCapture))
        return QStringLiteral("PLOMVEX reads the screen through the desktop portal\u2019s screen sharing. Press ")
            + shown(wording::kSetUpScreenAccess, sources.session)
            + QStringLiteral(" and share your screen; the choice is kept for later launches.");
    return QStringLiteral("PLOMVEX reads a Wayland screen through a desktop portal, and no desktop portal offers "
                          "screen sharing here. Install xdg-desktop-portal with your desktop\u2019s portal backend, "
                          "or sign in to an X11 (Xorg) session, then reopen PLOMVEX.");
}

QString scopeLabel(AutomaticScreenScope scope)
{
    switch (scope) {
    case AutomaticScreenScope::off:
        return QStringLiteral("Off");
    case AutomaticScreenScope::foreground:
        return QStringLiteral("Follow foreground app");
    case AutomaticScreenScope::all:
        return QStringLiteral("All displays + front work window");
    }
    return {};
}

AccountabilitySettingsContent accountabilitySettingsContent(const VerificationState& state)
{
    const AccountabilityPreferences& p = state.preferences;
    AccountabilitySettingsContent c;
    c.checkIns = p.checkIns;
    c.checkInItems = p.checkIns;
    c.askAfter = picker(kAskAfterMinutes, p.idleMinutes, QStringLiteral("minutes"), QStringLiteral("1 minute"));
    const std::int64_t reply = p.checkInGraceSeconds
                                   ? std::clamp(*p.checkInGraceSeconds, kGraceBounds[0], kGraceBounds[1])
                                   : std::clamp(p.replySeconds, kReplyBounds[0], kReplyBounds[1]);
    c.timeToReply = picker(kReplySeconds, reply, QStringLiteral("seconds"));
    c.quietCheckIns = quietCheckInsOn(p);
    c.inactivityCamera = inactivityCameraOn(p);

    c.screenChecks = p.screenChecks;
    c.enableForegroundButton = !p.screenChecks || !scopeReadsScreens(p);
    c.scopePicker = p.screenChecks;
    c.scope = std::size_t(effectiveScreenScope(p));
    c.screenPermissionRow = p.screenChecks && scopeReadsScreens(p);
    c.testEnabled = !state.captureBusy;
    c.screenAccessNote = c.screenPermissionRow && !state.screenAccess;
    c.screenInterval = p.screenChecks;
    c.screenSeconds = picker(kScreenIntervalSeconds, p.screenSeconds.value_or(kShownScreenSeconds),
                             QStringLiteral("seconds"));
    c.screenReadingStatus = p.screenChecks;

    c.cameraChecks = p.cameraChecks;
    c.cameraPermissionButton = anyCameraCheck(p);
    c.cameraAccessNote = c.cameraPermissionButton && !state.cameraAccess;
    c.periodicCamera = periodicCameraOn(p);
    c.cameraInterval = c.periodicCamera;
    c.cameraSeconds = picker(kCameraIntervalSeconds, p.cameraSeconds.value_or(kShownCameraSeconds),
                             QStringLiteral("seconds"));
    c.verificationControls = p.screenChecks || anyCameraCheck(p) || state.schoolItemActive;
    return c;
}

ScreenReadingStatusContent screenReadingStatusContent(const VerificationState& state, const Calendar& calendar)
{
    ScreenReadingStatusContent c;
    if (const std::optional<ScreenCheckSummary>& check = state.lastScreenCheck) {
        c.verdict = displayText(check->verdict);
        c.checkCaption = check->app + QStringLiteral(" · ") + checkTimeText(check->time, calendar) +
                         QStringLiteral(" · ") + QString::number(check->textLines) + QStringLiteral(" text lines read");
        c.phraseHint = check->verdict == ScreenVerdict::uncertain;
    } else {
        c.checkCaption = QStringLiteral("No work window has been checked since PLOMVEX opened.");
    }
    if (state.screenMeter.lastFrame)
        c.latestFrame = QStringLiteral("Latest screen frame at ") + checkTimeText(*state.screenMeter.lastFrame, calendar);
    c.testStatus = state.screenTestStatus;
    // The verdict line already says it.
    if (state.screenStatus && !(c.verdict && *state.screenStatus == *c.verdict))
        c.screenStatus = state.screenStatus;
    return c;
}

VerificationControlsContent verificationControlsContent(const VerificationState& state, const Calendar& calendar)
{
    const AccountabilityPreferences& p = state.preferences;
    const auto time = [&calendar](Date date) { return checkTimeText(date, calendar); };
    VerificationControlsContent c;
    c.paperRow = state.schoolItemActive;
    c.paperButton = state.paperMode ? QStringLiteral("Stop paper work") : QStringLiteral("Start paper work");
    c.paperExtras = state.schoolItemActive && state.paperMode;
    c.paperCameraButton = c.paperExtras && !state.cameraAccess;

    c.actionsEnabled = !state.captureBusy;
    c.screenButtons = p.screenChecks;
    c.screenButtonsEnabled = state.workActive;
    c.checkWindow = p.screenChecks && state.windowPicker;
    c.watchWindow = c.checkWindow && !state.watchingWindow && state.activityEnabled && !scopeReadsScreens(p);
    c.checkCamera = p.cameraChecks;

    if (p.screenChecks && scopeReadsScreens(p)) {
        c.screenAccess = state.screenAccess ? ControlNote {shown(wording::kAutomaticScreenAccess, state.session), false}
                                            : ControlNote {shown(wording::kAutomaticScreenAccessNeeded, state.session), true};
    }
    const bool cameraInUse = state.paperMode || anyCameraCheck(p);
    if (cameraInUse) {
        if (!state.cameraPresent)
            c.cameraAccess = ControlNote {shown(wording::kNoCamera), true};
        else
            c.cameraAccess = state.cameraAccess ? ControlNote {QStringLiteral("Camera access available"), false}
                                                : ControlNote {QStringLiteral("Camera needs permission"), true};
        c.cameraMeter = QStringLiteral("Camera · ") + state.cameraMeter.meterText(time);
    }
    if (state.automaticChecksActive)
        c.automaticScope = scopeLabel(effectiveScreenScope(p));
    c.watching = state.watchingWindow;
    c.scheduledCamera = state.periodicCameraActive;
    if (p.screenChecks)
        c.screenMeter = QStringLiteral("Screen · ") + state.screenMeter.meterText(time);
    c.screenStatus = state.screenStatus;
    if (state.captureStatus)
        c.captureStatus = ControlNote {*state.captureStatus, state.captureBusy};
    c.clockInHint = !state.captureStatus && !state.workActive;
    return c;
}

void setInactivityCamera(Tracker& tracker, bool on)
{
    // Stored only once the camera can be opened.
    if (on)
        tracker.verification().enableMissedCheckInCamera();
    else
        setPreference(tracker, &AccountabilityPreferences::inactivityCamera, false);
}

void setPeriodicCamera(Tracker& tracker, bool on)
{
    if (on)
        tracker.verification().enableRecurringCameraChecks();
    else
        setPreference(tracker, &AccountabilityPreferences::periodicCamera, false);
}

void enableForegroundScreenChecks(Tracker& tracker)
{
    Verification& checks = tracker.verification();
    checks.setAutomaticScreenScope(AutomaticScreenScope::foreground);
    checks.requestScreenRecordingAccess();
}

void togglePaperWork(Tracker& tracker)
{
    tracker.verification().togglePaperWork();
}

void openPaperGuide(Tracker& tracker)
{
    tracker.verification().openPaperGuide();
}

void checkCameraNow(Tracker& tracker)
{
    tracker.verification().checkCameraNow();
}

} // namespace plomvex
