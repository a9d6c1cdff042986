#pragma once

#include "dashboard/dashboard_page.h"
#include "model/work_evidence.h"
#include "model/work_records.h"

#include <QString>

#include <optional>

namespace plomvex {

class Tracker;

namespace Dashboard {

// The view state shared by the pages of the dashboard window. It lives as long as
// the window; nothing of it is stored.
struct State {
    Page page = Page::home;
    bool navigationOpen = false;
    bool clockControlsOpen = false;
    bool clockPreview = false;
    bool showingWork = false;
    bool startupVisible = false;
    bool startupStarted = false;
    ReportPeriod period = ReportPeriod::week;
    bool showEditor = false;
    std::optional<WorkItem> editing; // none: a new item
    QString draft;
    WorkGroup draftGroup = WorkGroup::personal;
    WorkGroup workspace = WorkGroup::quarnel;
    QString contextTerms;
};

State initialState(Page page);

// Every page change closes the clock settings and ends the clock preview.
void selectPage(State& state, Page page);

// Opens the work-item editor for `item`, or for a new item of `group`.
void openEditor(State& state, Tracker& tracker, const std::optional<WorkItem>& item, WorkGroup group);
void cancelEditor(State& state, Tracker& tracker);

// Home's add action: the work page with an editor for the active item's group
// (or the listed group when nothing is active).
void addWorkFromHome(State& state, Tracker& tracker);

// Follows the Tracker's request for a new work item (`createWork`, with `newWorkGroup` or
// else the listed group): the work page with the editor. Clears both; false when there
// was no request.
bool applyCreateWork(State& state, Tracker& tracker);
// Follows the Tracker's `showReminders` request: the reminders page; clears the flag.
bool applyShowReminders(State& state, Tracker& tracker);

// Top bar actions.
void toggleNavigation(State& state);
void toggleClockControls(State& state);
void openSettings(State& state); // the gear button and Ctrl+,
void chooseNavigationRow(State& state, Page page);
void chooseWordmark(State& state);

// The start-up cover: true when it starts now (first appearance on Home without
// reduced motion); it marks the reveal as begun.
bool beginStartupReveal(State& state, bool reduceMotion);

// What the Home page is given.
struct HomeFlags {
    bool showingClock = false;
    bool canSwitch = false;
};
HomeFlags homeFlags(const State& state, bool homeClockEnabled);

// The page header: title, and which controls it carries.
struct HeaderContent {
    QString title;
    bool periodPicker = false; // "Reporting period": "7 days", "30 days"
    bool newWork = false;      // "New work"
};
HeaderContent headerContent(Page page);

// What the page area shows above the page itself.
bool showsFailureLine(const State& state, const std::optional<QString>& failure);
bool showsCheckInNotice(const TrackingData& data, const std::optional<WorkItem>& pausedItem);

} // namespace Dashboard
} // namespace plomvex
