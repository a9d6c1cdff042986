#include "dashboard/dashboard_state.h"

#include "engine/tracker.h"

namespace plomvex::Dashboard {

State initialState(Page page)
{
    State state;
    state.page = page;
    return state;
}

void selectPage(State& state, Page page)
{
    state.page = page;
    state.clockControlsOpen = false;
    state.clockPreview = false;
}

void openEditor(State& state, Tracker& tracker, const std::optional<WorkItem>& item, WorkGroup group)
{
    tracker.clearFailure();
    state.editing = item;
    state.draftGroup = item ? item->effectiveGroup() : group;
    state.draft = item ? item->name : QString();
    state.contextTerms = item ? item->contextTerms.value_or(QString()) : QString();
    state.showEditor = true;
}

void cancelEditor(State& state, Tracker& tracker)
{
    tracker.clearFailure();
    state.showEditor = false;
}

void addWorkFromHome(State& state, Tracker& tracker)
{
    selectPage(state, Page::work);
    const std::optional<WorkItem> active = tracker.activeItem();
    openEditor(state, tracker, std::nullopt, active ? active->effectiveGroup() : state.workspace);
}

bool applyCreateWork(State& state, Tracker& tracker)
{
    if (!tracker.createWork())
        return false;
    selectPage(state, Page::work);
    tracker.setCreateWork(false);
    openEditor(state, tracker, std::nullopt, tracker.newWorkGroup().value_or(state.workspace));
    tracker.setNewWorkGroup(std::nullopt);
    return true;
}

bool applyShowReminders(State& state, Tracker& tracker)
{
    if (!tracker.showReminders())
        return false;
    selectPage(state, Page::reminders);
    tracker.setShowReminders(false);
    return true;
}

void toggleNavigation(State& state)
{
    state.navigationOpen = !state.navigationOpen;
}

void toggleClockControls(State& state)
{
    state.navigationOpen = false;
    state.clockControlsOpen = !state.clockControlsOpen;
}

void openSettings(State& state)
{
    state.navigationOpen = false;
    selectPage(state, Page::settings);
}

void chooseNavigationRow(State& state, Page page)
{
    selectPage(state, page);
    state.navigationOpen = false;
}

void chooseWordmark(State& state)
{
    selectPage(state, Page::home);
}

bool beginStartupReveal(State& state, bool reduceMotion)
{
    if (state.startupStarted || reduceMotion || state.page != Page::home)
        return false;
    state.startupStarted = true;
    state.startupVisible = true;
    return true;
}

HomeFlags homeFlags(const State& state, bool homeClockEnabled)
{
    HomeFlags flags;
    flags.showingClock = state.clockPreview || (homeClockEnabled && !state.showingWork);
    flags.canSwitch = homeClockEnabled && !state.clockPreview;
    return flags;
}

HeaderContent headerContent(Page page)
{
    HeaderContent header;
    header.title = title(page);
    header.periodPicker = page == Page::dashboard || page == Page::analytics || page == Page::times;
    header.newWork = page == Page::work;
    return header;
}

bool showsFailureLine(const State& state, const std::optional<QString>& failure)
{
    return failure.has_value() && !state.showEditor;
}

bool showsCheckInNotice(const TrackingData& data, const std::optional<WorkItem>& pausedItem)
{
    return data.checkIn.has_value() || pausedItem.has_value();
}

} // namespace plomvex::Dashboard
