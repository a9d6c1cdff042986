#include "engine/focus_timer.h"

#include "engine/work_clocks.h"

#include <algorithm>

namespace plomvex {

namespace {

std::optional<FocusMethod> activeMethod(const TrackingData& data)
{
    if (!data.homeClock || data.homeClock->method == FocusMethod::off)
        return std::nullopt;
    return data.homeClock->method;
}

// The timer stands still at a pending check-in's cutoff.
Date timerDate(const TrackingData& data, Date date)
{
    return data.checkIn ? std::min(data.checkIn->cutoff, date) : date;
}

} // namespace

std::optional<double> focusBlockSeconds(FocusMethod method)
{
    switch (method) {
    case FocusMethod::pomodoro: return kPomodoroFocusSeconds;
    case FocusMethod::deepFocus: return kDeepFocusSeconds;
    case FocusMethod::off: break;
    }
    return std::nullopt;
}

std::optional<double> focusBreakSeconds(FocusMethod method)
{
    switch (method) {
    case FocusMethod::pomodoro: return kPomodoroBreakSeconds;
    case FocusMethod::deepFocus: return kDeepFocusBreakSeconds;
    case FocusMethod::off: break;
    }
    return std::nullopt;
}

std::optional<Date> focusBreakDue(const TrackingData& data, const Session& session)
{
    const std::optional<FocusMethod> method = activeMethod(data);
    if (!method || !data.focusProgress)
        return std::nullopt;
    const FocusProgress& progress = *data.focusProgress;
    if (progress.itemID != session.itemID || progress.breakUntil)
        return std::nullopt;
    const double block = *focusBlockSeconds(*method);
    return session.start + std::max(0.0, progress.baseline + block - data.timerCarry.value_or(0));
}

void startFocusBreak(TrackingData& data, Date date)
{
    if (!data.focusProgress)
        return;
    // Focus progress lives only while a method is on; a stale one has no break length.
    const std::optional<FocusMethod> method = activeMethod(data);
    if (!method)
        return;
    data.focusProgress->breakUntil = date + *focusBreakSeconds(*method);
}

std::optional<FocusTimerState> focusTimerState(const TrackingData& data, Date date)
{
    using Kind = FocusTimerState::Kind;
    const std::optional<FocusMethod> method = activeMethod(data);
    if (!method)
        return std::nullopt;
    if (!data.focusProgress)
        return FocusTimerState{Kind::notStarted, 0};
    const FocusProgress& progress = *data.focusProgress;
    if (progress.breakUntil) {
        if (date < *progress.breakUntil)
            return FocusTimerState{Kind::onBreak, *progress.breakUntil - date};
        return FocusTimerState{Kind::breakComplete, 0};
    }
    const double block = *focusBlockSeconds(*method);
    const double intoBlock = workTimerSeconds(data, timerDate(data, date)) - progress.baseline;
    const double left = intoBlock < 0 ? block : std::max(0.0, block - intoBlock);
    const bool running = data.active && !data.checkIn;
    return FocusTimerState{running ? Kind::focusing : Kind::focusPaused, left};
}

void setHomeClockPreferences(TrackingData& data, const HomeClockPreferences& preferences, Date date)
{
    const FocusMethod oldMethod = data.homeClock ? data.homeClock->method : FocusMethod::off;
    data.homeClock = preferences;
    if (preferences.method == oldMethod)
        return;
    if (data.switchHolds) {
        for (SwitchHold& hold : *data.switchHolds)
            hold.focusBaseline.reset();
    }
    data.focusProgress.reset();
    if (preferences.method == FocusMethod::off)
        return;
    std::optional<QUuid> item = data.active ? std::optional<QUuid>(data.active->itemID) : data.pausedItemID;
    if (!item)
        return;
    data.focusProgress = FocusProgress{*item, workTimerSeconds(data, timerDate(data, date)), std::nullopt};
}

} // namespace plomvex
