#include "ui/verification_content.h"

#include "dashboard/work_items_tracker_fixture.h"
#include "engine/tracker.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

// The shown entry's value, or none when the picker selects nothing.
std::optional<std::int64_t> shown(const PickerContent& picker)
{
    if (!picker.selected)
        return std::nullopt;
    return picker.entries.at(*picker.selected).value;
}

std::vector<QString> labels(const PickerContent& picker)
{
    std::vector<QString> result;
    for (const PickerEntry& entry : picker.entries)
        result.push_back(entry.label);
    return result;
}

VerificationState stateWith(const std::function<void(AccountabilityPreferences&)>& tune)
{
    VerificationState state;
    tune(state.preferences);
    return state;
}

TEST(AccountabilitySettingsContent, NothingStoredShowsOnlyTheSwitchesAndTheForegroundButton)
{
    const AccountabilitySettingsContent c = accountabilitySettingsContent(VerificationState {});
    EXPECT_FALSE(c.checkIns);
    EXPECT_FALSE(c.checkInItems);
    EXPECT_FALSE(c.screenChecks);
    EXPECT_TRUE(c.enableForegroundButton);
    EXPECT_FALSE(c.scopePicker);
    EXPECT_FALSE(c.screenInterval);
    EXPECT_FALSE(c.screenReadingStatus);
    EXPECT_FALSE(c.cameraChecks);
    EXPECT_FALSE(c.cameraPermissionButton);
    EXPECT_FALSE(c.periodicCamera);
    EXPECT_FALSE(c.cameraInterval);
    EXPECT_FALSE(c.verificationControls);
}

TEST(AccountabilitySettingsContent, PickerEntriesAndTheirLabels)
{
    const AccountabilitySettingsContent c = accountabilitySettingsContent(VerificationState {});
    EXPECT_EQ(labels(c.askAfter), (std::vector<QString> {"1 minute", "2 minutes", "3 minutes", "5 minutes",
                                                         "10 minutes", "15 minutes", "30 minutes"}));
    EXPECT_EQ(labels(c.timeToReply).front(), "15 seconds");
    EXPECT_EQ(labels(c.timeToReply).back(), "180 seconds");
    EXPECT_EQ(c.screenSeconds.entries.size(), 6u);
    EXPECT_EQ(c.cameraSeconds.entries.size(), 5u);
    EXPECT_EQ(shown(c.askAfter), 5);
    EXPECT_EQ(shown(c.timeToReply), 90);
    EXPECT_EQ(shown(c.screenSeconds), 15);
    EXPECT_EQ(shown(c.cameraSeconds), 30);
    EXPECT_EQ(scopeLabel(AutomaticScreenScope::all), "All displays + front work window");
}

TEST(AccountabilitySettingsContent, TimeToReplyShowsTheClampedGraceElseTheClampedReplyTime)
{
    struct Case {
        std::optional<std::int64_t> grace;
        std::int64_t reply;
        std::optional<std::int64_t> shownEntry;
    } cases[] = {
        {std::nullopt, 90, 90}, {std::nullopt, 45, 60}, {std::nullopt, 15, 60}, {std::nullopt, 400, 180},
        {200, 90, 180},         {10, 90, 15},           {30, 45, 30},           {100, 90, std::nullopt},
    };
    for (const Case& c : cases) {
        const VerificationState state = stateWith([&](AccountabilityPreferences& p) {
            p.checkInGraceSeconds = c.grace;
            p.replySeconds = c.reply;
        });
        EXPECT_EQ(shown(accountabilitySettingsContent(state).timeToReply), c.shownEntry)
            << "grace " << c.grace.value_or(-1) << " reply " << c.reply;
    }
    // A stored value outside the list selects nothing.
    EXPECT_EQ(shown(accountabilitySettingsContent(stateWith([](auto& p) { p.idleMinutes = 7; })).askAfter),
              std::nullopt);
}

TEST(AccountabilitySettingsContent, ScreenItemsFollowTheSwitchAndTheScope)
{
    struct Case {
        bool screenChecks;
        std::optional<AutomaticScreenScope> scope;
        bool button, picker, permissionRow;
    } cases[] = {
        {false, std::nullopt, true, false, false},
        {false, AutomaticScreenScope::all, true, false, false},
        {true, std::nullopt, true, true, false},
        {true, AutomaticScreenScope::off, true, true, false},
        {true, AutomaticScreenScope::foreground, false, true, true},
        {true, AutomaticScreenScope::all, false, true, true},
    };
    for (const Case& c : cases) {
        const AccountabilitySettingsContent content = accountabilitySettingsContent(stateWith([&](auto& p) {
            p.screenChecks = c.screenChecks;
            p.automaticScreenScope = c.scope;
        }));
        const int row = int(&c - cases);
        EXPECT_EQ(content.enableForegroundButton, c.button) << row;
        EXPECT_EQ(content.scopePicker, c.picker) << row;
        EXPECT_EQ(content.screenPermissionRow, c.permissionRow) << row;
        EXPECT_EQ(content.screenInterval, c.screenChecks) << row;
        EXPECT_EQ(content.screenReadingStatus, c.screenChecks) << row;
        EXPECT_EQ(content.verificationControls, c.screenChecks) << row;
    }
    const AccountabilitySettingsContent allowed = accountabilitySettingsContent(stateWith([](auto& p) {
        p.screenChecks = true;
    }));
    EXPECT_EQ(allowed.scope, std::size_t(AutomaticScreenScope::off)) << "no scope stored shows Off";
    EXPECT_EQ(shown(allowed.screenSeconds), 15);
}

TEST(AccountabilitySettingsContent, CameraItemsAndTheControlsForASchoolItem)
{
    VerificationState periodic = stateWith([](auto& p) { p.periodicCamera = true; });
    AccountabilitySettingsContent c = accountabilitySettingsContent(periodic);
    EXPECT_TRUE(c.periodicCamera);
    EXPECT_TRUE(c.cameraInterval);
    EXPECT_TRUE(c.cameraPermissionButton);
    EXPECT_TRUE(c.cameraAccessNote);
    EXPECT_TRUE(c.verificationControls);
    periodic.cameraAccess = true;
    EXPECT_FALSE(accountabilitySettingsContent(periodic).cameraAccessNote);

    // Stored false counts as off.
    c = accountabilitySettingsContent(stateWith([](auto& p) { p.inactivityCamera = false; p.periodicCamera = false; }));
    EXPECT_FALSE(c.cameraPermissionButton);
    EXPECT_FALSE(c.verificationControls);

    VerificationState school;
    school.schoolItemActive = true;
    EXPECT_TRUE(accountabilitySettingsContent(school).verificationControls) << "so paper work can be started";
}

VerificationState screenCheckState(ScreenVerdict verdict)
{
    VerificationState state;
    state.lastScreenCheck = ScreenCheckSummary {QStringLiteral("Editor"), 3600, verdict, 12};
    return state;
}

TEST(AccountabilitySettingsContent, TheScreenAccessNoteFollowsHowTheSessionLetsTheScreenBeRead)
{
    const auto sources = [](const char* session, bool portal) {
        ServiceSources s;
        s.session = QString::fromLatin1(session);
        s.services.append(ServiceSource {DesktopService::screenCapture, portal, QString()});
        return s;
    };
    const struct {
        ServiceSources sources;
        const char* says;
    } cases[] = {
        {sources("X11", true), "through the X server"},
        {ServiceSources {}, "through the X server"},
        {sources("Wayland (GNOME)", true), "desktop portal\u2019s screen sharing. Press Set up screen sharing and"},
        {sources("Wayland", false), "no desktop portal offers screen sharing"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(screenAccessNoteText(c.sources).contains(QString::fromUtf8(c.says)))
            << c.sources.session.toStdString() << ": " << screenAccessNoteText(c.sources).toStdString();
        EXPECT_FALSE(screenAccessNoteText(c.sources).contains(QStringLiteral("Screen Recording")))
            << c.sources.session.toStdString();
    }
}

TEST(ScreenReadingStatusContent, TheLatestCheckItsHintAndTheStatusTexts)
{
    const Calendar utc(QTimeZone::utc(), QLocale::c());
    VerificationState none;
    none.screenStatus = QStringLiteral("Screen check stopped");
    ScreenReadingStatusContent c = screenReadingStatusContent(none, utc);
    EXPECT_FALSE(c.verdict);
    EXPECT_EQ(c.checkCaption, "No work window has been checked since PLOMVEX opened.");
    EXPECT_EQ(c.screenStatus, "Screen check stopped");
    EXPECT_FALSE(c.latestFrame);

    VerificationState uncertain = screenCheckState(ScreenVerdict::uncertain);
    uncertain.screenMeter.lastFrame = 3605;
    c = screenReadingStatusContent(uncertain, utc);
    EXPECT_EQ(c.verdict, "No matching work context");
    EXPECT_EQ(c.checkCaption, "Editor · 01:00:00 · 12 text lines read");
    EXPECT_TRUE(c.phraseHint);
    EXPECT_EQ(c.latestFrame, "Latest screen frame at 01:00:05");

    // The verdict's own words are not shown twice; other texts are.
    VerificationState matches = screenCheckState(ScreenVerdict::matches);
    matches.screenStatus = QStringLiteral("Matches selected work");
    c = screenReadingStatusContent(matches, utc);
    EXPECT_FALSE(c.phraseHint);
    EXPECT_FALSE(c.screenStatus);
    matches.screenStatus = QStringLiteral("Screen check stopped");
    EXPECT_EQ(screenReadingStatusContent(matches, utc).screenStatus, "Screen check stopped");
}

TEST(VerificationControlsContent, ScreenButtonsNeedWorkAndTheWatchNeedsNoAutomaticChecks)
{
    const Calendar utc(QTimeZone::utc(), QLocale::c());
    VerificationState state = stateWith([](auto& p) { p.screenChecks = true; });
    state.windowPicker = true;
    VerificationControlsContent c = verificationControlsContent(state, utc);
    EXPECT_TRUE(c.screenButtons);
    EXPECT_FALSE(c.screenButtonsEnabled);
    EXPECT_TRUE(c.clockInHint);
    EXPECT_TRUE(c.watchWindow);
    EXPECT_FALSE(c.screenAccess) << "no automatic scope, no permission line";
    EXPECT_EQ(c.screenMeter, "Screen · 0 frames / 0 attempts");
    EXPECT_FALSE(c.cameraMeter);

    state.preferences.automaticScreenScope = AutomaticScreenScope::foreground;
    state.workActive = true;
    state.automaticChecksActive = true;
    c = verificationControlsContent(state, utc);
    EXPECT_TRUE(c.screenButtonsEnabled);
    EXPECT_FALSE(c.watchWindow);
    EXPECT_FALSE(c.clockInHint);
    EXPECT_EQ(c.automaticScope, "Follow foreground app");
    // An X11 session grants nothing: the note says what reading the screen needs instead.
    EXPECT_EQ(c.screenAccess,
              (ControlNote {"Automatic screen reading needs an X server that lets PLOMVEX read windows", true}));
    state.session = QStringLiteral("Wayland (KDE)");
    EXPECT_EQ(verificationControlsContent(state, utc).screenAccess,
              (ControlNote {"Automatic screen checks need screen sharing", true}));
    state.screenAccess = true;
    EXPECT_EQ(verificationControlsContent(state, utc).screenAccess,
              (ControlNote {"Automatic screen sharing granted", false}));
    state.session = QStringLiteral("X11");
    EXPECT_EQ(verificationControlsContent(state, utc).screenAccess,
              (ControlNote {"Automatic screen reading available", false}));
    state.screenAccess = false;

    // After "Stop screen checks" the watch is offered again, unless activity signals are off.
    state.preferences.automaticScreenScope = AutomaticScreenScope::off;
    state.automaticChecksActive = false;
    EXPECT_TRUE(verificationControlsContent(state, utc).watchWindow);
    state.activityEnabled = false;
    EXPECT_FALSE(verificationControlsContent(state, utc).watchWindow);
    state.activityEnabled = true;
    state.watchingWindow = true;
    c = verificationControlsContent(state, utc);
    EXPECT_FALSE(c.watchWindow);
    EXPECT_TRUE(c.watching);

    // Without a window picker only the image check is offered.
    state.windowPicker = false;
    c = verificationControlsContent(state, utc);
    EXPECT_FALSE(c.checkWindow);
    EXPECT_FALSE(c.watchWindow);
    EXPECT_TRUE(c.screenButtons);
}

TEST(VerificationControlsContent, PaperWorkCameraNotesAndTheCaptureLine)
{
    const Calendar utc(QTimeZone::utc(), QLocale::c());
    VerificationState state;
    state.schoolItemActive = true;
    state.workActive = true;
    VerificationControlsContent c = verificationControlsContent(state, utc);
    EXPECT_TRUE(c.paperRow);
    EXPECT_EQ(c.paperButton, "Start paper work");
    EXPECT_FALSE(c.paperExtras);
    EXPECT_FALSE(c.cameraAccess);

    state.paperMode = true;
    state.cameraMeter = CaptureMeter {4, 3, std::nullopt};
    c = verificationControlsContent(state, utc);
    EXPECT_EQ(c.paperButton, "Stop paper work");
    EXPECT_TRUE(c.paperExtras);
    EXPECT_TRUE(c.paperCameraButton);
    EXPECT_EQ(c.cameraAccess, (ControlNote {"Camera needs permission", true}));
    EXPECT_EQ(c.cameraMeter, "Camera · 3 frames / 4 attempts");
    state.cameraAccess = true;
    c = verificationControlsContent(state, utc);
    EXPECT_FALSE(c.paperCameraButton);
    EXPECT_EQ(c.cameraAccess, (ControlNote {"Camera access available", false}));
    // No camera at all: nothing to allow, and no access to claim.
    for (const bool access : {true, false}) {
        state.cameraAccess = access;
        state.cameraPresent = false;
        EXPECT_EQ(verificationControlsContent(state, utc).cameraAccess, (ControlNote {"No camera found", true}));
    }
    state.cameraAccess = true;
    state.cameraPresent = true;

    state.captureStatus = QStringLiteral("Camera check · waiting for camera permission");
    state.captureBusy = true;
    c = verificationControlsContent(state, utc);
    EXPECT_FALSE(c.actionsEnabled);
    EXPECT_EQ(c.captureStatus, (ControlNote {"Camera check · waiting for camera permission", true}));
    state.captureBusy = false;
    EXPECT_FALSE(verificationControlsContent(state, utc).captureStatus->warm);
}

class VerificationSettingsWrites : public test::RecordPagesTest {
protected:
    AccountabilityPreferences stored() { return tracker().data().preferences.value(); }
};

TEST_F(VerificationSettingsWrites, TheFirstChangeStoresTheWholeEffectiveRecord)
{
    setPreference(tracker(), &AccountabilityPreferences::cameraChecks, true);
    AccountabilityPreferences expected;
    expected.cameraChecks = true;
    EXPECT_EQ(stored(), expected) << "idle 5, reply 90, every optional field absent";

    // "Time to reply" writes the grace time and leaves the reply time alone.
    setPreference(tracker(), &AccountabilityPreferences::checkIns, true);
    setPreference(tracker(), &AccountabilityPreferences::checkInGraceSeconds, std::int64_t(90));
    EXPECT_EQ(stored().checkInGraceSeconds, 90);
    EXPECT_EQ(stored().replySeconds, 90);
    EXPECT_TRUE(stored().checkIns);
}

TEST_F(VerificationSettingsWrites, CameraSwitchesStoreOffAndOnlyGrantedOn)
{
    setPeriodicCamera(tracker(), false);
    ASSERT_TRUE(stored().periodicCamera) << "off is stored, not left absent";
    EXPECT_FALSE(*stored().periodicCamera);

    // No camera can be opened: the switch stays off and says what to allow.
    setInactivityCamera(tracker(), true);
    EXPECT_EQ(stored().inactivityCamera, false);
    EXPECT_EQ(tracker().failure(),
              "Allow PLOMVEX camera access (the video group or the desktop’s camera permission) to enable missed "
              "check-in analysis.");
}

TEST_F(VerificationSettingsWrites, EnablingForegroundChecksStoresTheScopeAndTheSwitch)
{
    enableForegroundScreenChecks(tracker());
    EXPECT_TRUE(stored().screenChecks);
    EXPECT_EQ(stored().automaticScreenScope, AutomaticScreenScope::foreground);
    EXPECT_FALSE(accountabilitySettingsContent(verificationState(tracker())).enableForegroundButton);
    // No display service in this Tracker: the request says what to allow.
    EXPECT_EQ(tracker().screenStatus(), QStringLiteral("The X server doesn\u2019t let PLOMVEX read the screen. Sign in "
                                                       "to an X11 (Xorg) session that allows it, then reopen PLOMVEX."));
}

} // namespace
} // namespace plomvex
