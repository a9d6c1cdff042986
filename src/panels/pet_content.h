#pragma once

#include "model/calendar.h"
#include "model/planning_records.h"
#include "model/tracking_data.h"

#include <QString>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace plomvex {

// What the pet's controls show, as plain functions of the record.

// --- time actions (the quick panel's and the companion panel's "time" section) ---

struct PetTimeContent {
    std::optional<WorkGroup> group; // the merged group clock's row, only with an item on the clock
    QString groupTitle;             // "School", "Work", "Personal"
    QString timer;                  // "01:02:03"
    QString timeAboveTitle;         // "Show work time above pet" / "Hide work time above pet"
    bool pauseShown = false;        // "Pause" while an item is active, else "Resume"
    bool resumeEnabled = false;
    bool clockOutEnabled = false;
};
PetTimeContent petTimeContent(const TrackingData& data, Date effectiveNow, bool itemActive, bool itemPaused);

// The time-above-pet switch: the value to store, none when the stored one already equals it.
std::optional<bool> timeAbovePetWrite(const std::optional<bool>& stored, bool wanted);
// The toolbar's button flips it, an absent value counting as off.
bool toggledTimeAbovePet(const std::optional<bool>& stored);

// --- the pet panel's merged-time capsule ---

struct PetCapsuleContent {
    bool shown = false; // only while the work time shows above the pet
    QString groupTitle; // empty with nothing on the clock
    QString timer;
    QString accessibleText; // "Merged work time, Work, 00:12:00"
    bool operator==(const PetCapsuleContent&) const = default;
};
PetCapsuleContent petCapsuleContent(const TrackingData& data, Date effectiveNow);

// --- the work picker ---

// The ring area's height at a floating size (percent): 194 pt scaled, never under 0.82 nor over 1.2.
double petPickerRingHeight(double size);

// One side of the picker's ring: the items of the valid holds of the group (first stored
// item of each id, once each), then the side's choices that no valid hold names, at most 3.
std::vector<WorkItem> petRingChoices(WorkGroup group, const std::vector<WorkItem>& sideChoices,
                                     const std::vector<SwitchHold>& validHolds, const TrackingData& data);
std::set<QUuid> heldItemIDs(const std::vector<SwitchHold>& validHolds);

// Clocked seconds of the day so far per group (an item without a group is personal),
// over the completed sessions and the running one, which ends at a pending check-in's
// cutoff. Where two stored items share an id, the first one's group counts.
std::map<WorkGroup, double> todayByGroup(Date now, const Calendar& calendar, const TrackingData& data);
// The same totals counted over `completedToday` in place of all the completed sessions:
// those that can reach into the day (`sessionsEndingSince` of the day's start, which the
// Tracker keeps between changes), so a refresh every second does not walk the history.
std::map<WorkGroup, double> todayByGroup(Date now, const Calendar& calendar, const TrackingData& data,
                                         const std::vector<const Session*>& completedToday);

struct PetPickerHeader {
    QString title; // the active item, else the paused one, else "What are you working on?"
    bool active = false; // the dot takes the accent
};
PetPickerHeader petPickerHeader(const std::optional<WorkItem>& active, const std::optional<WorkItem>& paused);

// The centre button of the picker's ring.
struct PetPickerDial {
    QString symbol; // "arrow.right" / "arrow.left.arrow.right"
    QString title;  // "Clock in" / "Switch work"
};
PetPickerDial petPickerDial(bool itemActive);

// The Time tab.
struct PetGroupTotal {
    WorkGroup group;
    QString title;    // "Work today"
    QString duration; // durationText
};
struct PetHeldRow {
    WorkItem item;
    QString line; // "00:12:00 saved · 48 min to resume"
};
struct PetPickerTime {
    std::optional<WorkGroup> group; // the merged group clock, with an item on the clock
    QString groupLine;              // "Work · Merged clock"
    QString groupSymbol;
    QString groupTimer;
    QString taskTitle; // the active, else the paused item, else the status word
    QString taskTimer;
    bool pausedActions = false; // "Resume" and "Clock out"
    std::vector<PetGroupTotal> totals; // Work, School, Personal, only those above zero
    std::vector<PetHeldRow> held;      // valid holds whose item exists, in stored order
};
PetPickerTime petPickerTime(const TrackingData& data, Date now, Date effectiveNow,
                            const std::optional<WorkItem>& active, const std::optional<WorkItem>& paused,
                            const QString& statusWord, double timerSeconds,
                            const std::map<WorkGroup, double>& todayTotals);

// The Options tab's action row.
struct PetPickerActions {
    bool pause = false;
    bool takeBreak = false;
    bool clockOut = false;
};
PetPickerActions petPickerActions(bool itemActive, bool itemPaused);
QString petRemindTitle(bool preparing); // "Reading work window…" / "Remind me to work on this"

} // namespace plomvex
