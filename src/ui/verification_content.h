#pragma once

#include "checks/screen/screen_verdict.h"
#include "checks/verification.h"
#include "model/accountability_preferences.h"
#include "model/calendar.h"
#include "platform/service_sources.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace plomvex {

class Tracker;

// What the check-in settings and the verification views read of the Tracker.
struct VerificationState {
    AccountabilityPreferences preferences; // the effective record
    bool activityEnabled = true;           // absent counts as on
    bool workActive = false;
    bool schoolItemActive = false;
    bool automaticChecksActive = false;
    bool periodicCameraActive = false;
    bool windowPicker = false; // a window can be picked on this desktop
    std::optional<ScreenCheckSummary> lastScreenCheck;
    CaptureMeter screenMeter;
    CaptureMeter cameraMeter;
    std::optional<QString> screenTestStatus;
    std::optional<QString> screenStatus;
    std::optional<QString> captureStatus;
    bool captureBusy = false;
    bool screenAccess = false;
    bool cameraAccess = false;
    bool cameraPresent = true;
    bool paperMode = false;
    bool watchingWindow = false;
    QString session; // "X11", "Wayland (GNOME)": how reading the screen is worded
};
VerificationState verificationState(const Tracker& tracker);

// The time of day with seconds, in the calendar's locale, no date.
QString checkTimeText(Date date, const Calendar& calendar);
// "Off", "Follow foreground app", "All displays + front work window".
QString scopeLabel(AutomaticScreenScope scope);

// One choice of a picker, tagged with its stored value.
struct PickerEntry {
    std::int64_t value = 0;
    QString label;

    bool operator==(const PickerEntry&) const = default;
};
// A picker's entries and the one the shown value selects (none when it is not listed).
struct PickerContent {
    std::vector<PickerEntry> entries;
    std::optional<std::size_t> selected;

    bool operator==(const PickerContent&) const = default;
};

// The check-in and verification settings: what shows and what each control reads.
struct AccountabilitySettingsContent {
    bool checkIns = false;
    bool checkInItems = false; // the rows below the check-in switch
    PickerContent askAfter;
    PickerContent timeToReply;
    bool quietCheckIns = false;
    bool inactivityCamera = false;
    bool screenChecks = false;
    bool enableForegroundButton = false;
    bool scopePicker = false;
    std::size_t scope = 0; // index into allAutomaticScreenScopes()
    bool screenPermissionRow = false;
    bool testEnabled = false;
    bool screenAccessNote = false; // what to do instead of a settings pane
    bool screenInterval = false;
    PickerContent screenSeconds;
    bool screenReadingStatus = false;
    bool cameraChecks = false;
    bool cameraPermissionButton = false;
    bool cameraAccessNote = false;
    bool periodicCamera = false;
    bool cameraInterval = false;
    PickerContent cameraSeconds;
    bool verificationControls = false;
};
AccountabilitySettingsContent accountabilitySettingsContent(const VerificationState& state);

// What to do instead of opening a Screen Recording settings pane, which Linux desktops do not
// have: it depends on how this session lets the program read the screen.
QString screenAccessNoteText(const ServiceSources& sources);

// The result of the latest screen check and the screen status texts.
struct ScreenReadingStatusContent {
    std::optional<QString> verdict;
    QString checkCaption; // the check's app, time and lines, or that nothing was checked
    bool phraseHint = false;
    std::optional<QString> latestFrame;
    std::optional<QString> testStatus;
    std::optional<QString> screenStatus;
};
ScreenReadingStatusContent screenReadingStatusContent(const VerificationState& state, const Calendar& calendar);

// A caption of the controls; `warm` marks what needs attention or is running.
struct ControlNote {
    QString text;
    bool warm = false;

    bool operator==(const ControlNote&) const = default;
};

// The manual check controls.
struct VerificationControlsContent {
    bool paperRow = false;
    QString paperButton;
    bool paperExtras = false;          // "Adjust camera angle" and its caption
    bool paperCameraButton = false;
    bool actionsEnabled = true;        // the row of checks, off while a capture runs
    bool screenButtons = false;
    bool screenButtonsEnabled = false; // a work item is active
    bool checkWindow = false;
    bool watchWindow = false;
    bool checkCamera = false;
    std::optional<ControlNote> screenAccess;
    std::optional<ControlNote> cameraAccess;
    std::optional<QString> automaticScope; // the label of the running automatic checks
    bool watching = false;
    bool scheduledCamera = false;
    std::optional<QString> screenMeter;
    std::optional<QString> cameraMeter;
    std::optional<QString> screenStatus;
    std::optional<ControlNote> captureStatus; // warm while the capture runs
    bool clockInHint = false;
};
VerificationControlsContent verificationControlsContent(const VerificationState& state, const Calendar& calendar);

// Writes one field of the effective preferences and stores the whole record; an
// optional field gets the value and never becomes absent.
template <typename Field, typename Value>
void setPreference(Tracker& tracker, Field AccountabilityPreferences::*field, Value value);

// The settings' switches that need more than the plain write.
void setInactivityCamera(Tracker& tracker, bool on);
void setPeriodicCamera(Tracker& tracker, bool on);
// "Enable foreground screen checks".
void enableForegroundScreenChecks(Tracker& tracker);

// The camera side of the controls, as far as it goes without a camera service: paper
// work on and off for a clocked-in school item, and the permission answers of the
// paper guide and the one-off camera check.
void togglePaperWork(Tracker& tracker);
void openPaperGuide(Tracker& tracker);
void checkCameraNow(Tracker& tracker);

} // namespace plomvex

#include "engine/tracker.h"

namespace plomvex {

template <typename Field, typename Value>
void setPreference(Tracker& tracker, Field AccountabilityPreferences::*field, Value value)
{
    AccountabilityPreferences preferences = tracker.accountabilityPreferences();
    preferences.*field = value;
    tracker.applyPreferences(preferences);
}

} // namespace plomvex
