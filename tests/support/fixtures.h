#pragma once

#include "model/calendar.h"
#include "model/planning_records.h"
#include "model/tracking_data.h"
#include "model/work_records.h"

#include <QDateTime>
#include <QUuid>

#include <optional>
#include <set>
#include <vector>

namespace plomvex::test {

// A date from a UTC wall time.
inline Date utcDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    const QDateTime dt(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
    return fromUnixMilliseconds(dt.toMSecsSinceEpoch());
}

// A date from a wall time in the calendar's zone (skipped times move forward).
inline Date localDate(const Calendar& calendar, int year, int month, int day, int hour = 0,
                      int minute = 0, int second = 0)
{
    return calendar.dateAt(QDate(year, month, day), QTime(hour, minute, second)).value();
}

inline constexpr double kHour = 3600;
inline constexpr double kMinute = 60;

inline WorkItem makeItem(const QString& name, std::optional<WorkGroup> group = std::nullopt)
{
    WorkItem item;
    item.id = QUuid::createUuid();
    item.name = name;
    item.group = group;
    return item;
}

// A session of the item from start to end (running when end is absent).
inline Session makeSession(const WorkItem& item, Date start, std::optional<Date> end,
                           std::vector<EvidenceSpan> spans = {})
{
    Session session;
    session.id = QUuid::createUuid();
    session.itemID = item.id;
    session.start = start;
    session.end = end;
    if (!spans.empty())
        session.evidenceSpans = std::move(spans);
    if (end)
        session.endReason = EndReason::stopped;
    return session;
}

inline EvidenceSpan confirmedSpan(Date start, Date end)
{
    return {EvidenceLevel::confirmed, start, end};
}

inline EvidenceSpan inferredSpan(Date start, Date end)
{
    return {EvidenceLevel::inferred, start, end};
}

// A repeating block on the given weekdays (1 Sunday .. 7 Saturday).
inline WorkBlock makeBlock(const WorkItem& item, std::set<std::int64_t> weekdays,
                           std::int64_t startMinute, std::int64_t endMinute)
{
    WorkBlock block;
    block.id = QUuid::createUuid();
    block.itemID = item.id;
    block.weekdays = std::move(weekdays);
    block.startMinute = startMinute;
    block.endMinute = endMinute;
    return block;
}

// A one-off block on the day starting at dayStart.
inline WorkBlock makeOneOffBlock(const WorkItem& item, Date dayStart, std::int64_t startMinute,
                                 std::int64_t endMinute)
{
    WorkBlock block = makeBlock(item, {}, startMinute, endMinute);
    block.specificDay = dayStart;
    return block;
}

// A set-up record without check-ins (a desktop test's pointer moves would answer them),
// its floating layer in `style`.
inline TrackingData floatingRecord(FloatingStyle style, bool roam = false)
{
    TrackingData data;
    data.onboarded = true;
    data.presetsInstalled = true;
    data.preferences = AccountabilityPreferences {};
    data.preferences->checkIns = false;
    data.floatingPreferences = FloatingPreferences {};
    data.floatingPreferences->style = style;
    data.floatingPreferences->roam = roam;
    return data;
}

// Adds a work item to the record and returns it.
inline WorkItem addItem(TrackingData& data, const QString& name, std::optional<WorkGroup> group = std::nullopt)
{
    data.items.push_back(makeItem(name, group));
    return data.items.back();
}

// Adds a session: a completed one when it has an end, else the active one.
inline Session& addSession(TrackingData& data, const WorkItem& item, Date start, std::optional<Date> end,
                           std::vector<EvidenceSpan> spans = {})
{
    Session session = makeSession(item, start, end, std::move(spans));
    if (end) {
        data.completed.push_back(std::move(session));
        return data.completed.back();
    }
    data.active = std::move(session);
    return *data.active;
}

// A finished session of `item` that the last run ended on quit, left paused so the next
// run offers to continue it.
inline Session& addPausedOnQuit(TrackingData& data, const WorkItem& item, Date start, Date end)
{
    Session& last = addSession(data, item, start, end);
    last.endReason = EndReason::quit;
    data.pausedItemID = item.id;
    data.pausedReason = EndReason::quit;
    return last;
}

} // namespace plomvex::test
