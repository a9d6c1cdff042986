#pragma once

#include "engine/quiet_work.h"
#include "model/tracking_data.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace plomvex {

class Tracker;

// The panels' pickers list the groups as Work (Quarnel), School, Personal.
std::array<WorkGroup, 3> pickerGroupOrder();

// The work choice list ("All work").
struct ChoiceRow {
    WorkItem item;
    enum class Mark { none, current, resume } mark = Mark::none;
    bool enabled = true;
};
struct ChoiceSection {
    WorkGroup group;
    QString title;  // "Work", "School", "Personal"
    QString symbol; // "briefcase", "graduationcap", "person"
    std::vector<ChoiceRow> rows;
};
// Groups without items are left out. A row is marked "Resume" while a switch hold on its
// item lasts past `now`; the current item's row is disabled unless `allowsCurrent`.
std::vector<ChoiceSection> workChoiceSections(const TrackingData& data, const std::optional<WorkItem>& active, Date now,
                                              bool allowsCurrent);

// The switch-work menu.
struct SwitchMenuEntry {
    WorkItem item;
    bool current = false; // checked and disabled
};
struct SwitchSubmenu {
    WorkGroup group;
    QString title;
    std::vector<SwitchMenuEntry> entries; // then a divider and `newItemTitle`
    QString newItemTitle;                 // "New Work item…"
};
struct SwitchMenuContent {
    QString title; // "Switch work", or "Choose work" while nothing is active
    std::vector<SwitchSubmenu> submenus;
};
SwitchMenuContent switchMenuContent(const TrackingData& data, const std::optional<WorkItem>& active);

// The quiet-work menu.
inline constexpr const char* kQuietWorkHelp =
    "Pause inactivity reminders for up to one hour while the session and screen checks continue.";
struct QuietMenuContent {
    bool shown = false; // only while an item is active outside paper mode
    QString title;      // the kind in force, or "Quiet work"
    QString symbol;
    bool endEntry = false; // "End quiet work"
};
QuietMenuContent quietMenuContent(const std::optional<QuietWork>& quietWork, bool itemActive, bool paperMode);
QString quietWorkSymbol(QuietWork kind);

// The menus' actions.
void chooseQuietWork(Tracker& tracker, std::optional<QuietWork> kind);
void requestNewWork(Tracker& tracker, WorkGroup group);

} // namespace plomvex
