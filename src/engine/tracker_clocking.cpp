#include "engine/tracker.h"

#include "engine/focus_timer.h"
#include "engine/launch_recovery.h"
#include "engine/schedule_lookups.h"
#include "engine/session_closing.h"
#include "engine/switching.h"
#include "engine/work_clocks.h"

#include <algorithm>

namespace plomvex {

namespace {

// The stop date of every pause and stop: a pending check-in's cutoff when it is earlier.
Date endDateAt(const TrackingData& data, Date date)
{
    return data.checkIn ? std::min(data.checkIn->cutoff, date) : date;
}

} // namespace

std::optional<WorkItem> Tracker::activeItem() const
{
    return plomvex::activeItem(data_);
}

std::optional<WorkItem> Tracker::pausedItem() const
{
    return plomvex::pausedItem(data_);
}

void Tracker::startWork(QUuid itemID, Date date, bool automatic)
{
    const std::optional<WorkItem> running = activeItem();
    if (running && running->id == itemID)
        return;
    const std::optional<WorkItem> paused = pausedItem();
    const bool paperComesBack = !data_.active && paused && paused->id == itemID && paperResumeItemID_ == itemID;

    drainInputCounters();
    setNow(date);
    const EndReason reason = automatic ? EndReason::automaticSwitch : EndReason::switched;
    const bool committed = update([this, itemID, date, reason](TrackingData& d) {
        foldPendingEngagement(d);
        applySwitch(d, itemID, date, reason);
    });
    if (!committed)
        return;
    if (!automatic)
        lastManualSwitch_ = date;
    resetObservation();
    if (paperComesBack)
        setPaperWork(true, date);
}

void Tracker::startWorkNow(QUuid itemID)
{
    startWork(itemID, clock().now(), false);
}

void Tracker::applySwitch(TrackingData& data, QUuid itemID, Date date, EndReason reason) const
{
    plomvex::applySwitch(data, itemID, date, reason, calendar());
}

std::optional<WorkItem> Tracker::scheduledItem() const
{
    return plomvex::scheduledItem(data_, now_, calendar());
}

std::optional<WorkItem> Tracker::itemToStart(WorkGroup group) const
{
    return plomvex::itemToStart(data_, group, now_, calendar());
}

void Tracker::pauseActive(EndReason reason, bool pause, Date date, bool focusBreak)
{
    drainInputCounters();
    std::optional<QUuid> paperResume;
    if ((reason == EndReason::paused || reason == EndReason::takingBreak) && paperModeActive() && pause) {
        if (const std::optional<WorkItem> item = activeItem())
            paperResume = item->id;
    }
    const Date endDate = endDateAt(data_, date);
    setNow(date);
    const bool committed = update([this, endDate, reason, pause, date, focusBreak](TrackingData& d) {
        endSessionChange(d, endDate, reason, pause, date, focusBreak);
    });
    if (!committed)
        return;
    resetObservation();
    paperResumeItemID_ = paperResume;
}

void Tracker::takeBreak()
{
    if (activeItem())
        pauseActive(EndReason::takingBreak, true, clock().now(), false);
}

void Tracker::clockOut()
{
    if (data_.active) {
        const Date date = clock().now();
        drainInputCounters();
        const Date endDate = endDateAt(data_, date);
        setNow(date);
        const bool committed = update([this, endDate, date](TrackingData& d) {
            endSessionChange(d, endDate, EndReason::stopped, false, date, false);
        });
        if (committed) {
            resetObservation();
            paperResumeItemID_.reset();
        }
        return;
    }
    if (pausedItem()) {
        if (updateClearingPause())
            paperResumeItemID_.reset();
    }
}

void Tracker::endSessionChange(TrackingData& data, Date endDate, EndReason reason, bool pause, Date date,
                               bool focusBreak) const
{
    foldPendingEngagement(data);
    endActiveSession(data, endDate, reason, pause, date, focusBreak);
}

Calendar Tracker::calendar() const
{
    return Calendar::system();
}

HomeClockPreferences Tracker::homeClockPreferences() const
{
    return effectiveHomeClockPreferences(data_.homeClock);
}

double Tracker::timerSeconds() const
{
    return workTimerSeconds(data_, effectiveNow());
}

void Tracker::changeHomeClock(const HomeClockPreferences& preferences, Date date)
{
    const HomeClockPreferences normalized = preferences.normalized();
    if (normalized == homeClockPreferences())
        return;
    const bool committed = update([normalized, date](TrackingData& d) { setHomeClockPreferences(d, normalized, date); });
    if (committed && preferences.enabled)
        refreshHomeQuote(clock().uptime());
}

bool Tracker::continueAfterUpdate(QUuid sessionID, Date date)
{
    if (data_.active)
        return data_.active->id == sessionID && !data_.checkIn;
    if (!mayContinueAfterUpdate(data_, sessionID, date))
        return false;
    const QUuid itemID = *data_.pausedItemID;
    startWork(itemID, date, false);
    const std::optional<WorkItem> running = activeItem();
    return running && running->id == itemID;
}

} // namespace plomvex
