#pragma once

#include "model/accountability_preferences.h"
#include "model/focus_blocker_preferences.h"
#include "model/home_preferences.h"
#include "model/note_records.h"
#include "model/outcome.h"
#include "model/planning_records.h"
#include "model/shared_list.h"
#include "model/wellness_records.h"
#include "model/work_records.h"

#include <QMap>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace plomvex {

// Everything the application keeps between runs; the content of the data file.
// Fields in their stored order. A default-constructed value is the empty record:
// `items` and `completed` empty, every other field absent. Copies share the completed sessions,
// so the working copy made for each change costs pointers, not the history.
struct TrackingData {
    std::vector<WorkItem> items;                                   // 1
    SharedList<Session> completed;                                 // 2 shared between copies
    std::optional<Session> active;                                 // 3
    std::optional<std::vector<WorkBlock>> blocks;                  // 4
    std::optional<std::vector<BlockCompletion>> completions;       // 5
    std::optional<bool> presetsInstalled;                          // 6
    std::optional<SchoolSite> schoolSite;                          // 7
    std::optional<bool> locationEnabled;                           // 8  only true is on
    std::optional<FocusBlockerPreferences> focusBlocker;           // 9
    std::optional<bool> activityEnabled;                           // 10 absent counts as on
    std::optional<bool> overlayEnabled;                            // 11 absent counts as on
    std::optional<std::vector<WeeklyGoal>> weeklyGoals;            // 12
    std::optional<AccountabilityPreferences> preferences;          // 13
    std::optional<bool> onboarded;                                 // 14
    std::optional<WorkCheckIn> checkIn;                            // 15
    std::optional<QUuid> pausedItemID;                             // 16
    std::optional<EndReason> pausedReason;                         // 17
    std::optional<Date> breakStartedAt;                            // 18
    std::optional<double> timerCarry;                              // 19 seconds
    std::optional<GroupClock> groupClock;                          // 20
    std::optional<std::vector<GroupClockHold>> groupHolds;         // 21
    std::optional<bool> restoredGroupClockHistory;                 // 22
    std::optional<std::vector<SwitchHold>> switchHolds;            // 23
    std::optional<QMap<QString, QUuid>> contextAnswers;            // 24 app identifier -> item
    std::optional<bool> contextPromptsEnabled;                     // 25 absent counts as on
    std::optional<QString> accentName;                             // 26 "Ember", "Mint", "Sky"
    std::optional<QString> homeDisplayName;                        // 27
    std::optional<HomeAppearance> homeAppearance;                  // 28
    std::optional<HomeClockPreferences> homeClock;                 // 29
    std::optional<bool> homeMusicEnabled;                          // 30 absent counts as off
    std::optional<std::vector<SpotifyShortcut>> spotifyShortcuts;  // 31
    std::optional<FocusProgress> focusProgress;                    // 32
    std::optional<QString> homeWallpaperID;                        // 33
    std::optional<FloatingPreferences> floatingPreferences;        // 34
    std::optional<bool> desktopClockEnabled;                       // 35 only true is on
    std::optional<bool> desktopClockQuotes;                        // 36 absent counts as on
    std::optional<std::vector<WorkReminder>> reminders;            // 37
    std::optional<std::vector<MeetingNote>> meetingNotes;          // 38
    std::optional<std::vector<WellnessEntry>> wellness;            // 39
    std::optional<std::vector<WellnessEntry>> linkedWellness;      // 40
    std::optional<Date> weeklyAlertsEnabledAt;                     // 41 kept, never used
    std::optional<std::vector<AlertDelivery>> alertDeliveries;     // 42 kept, never used

    bool operator==(const TrackingData&) const = default;
};

} // namespace plomvex
