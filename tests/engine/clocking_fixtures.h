#pragma once

#include "model/calendar.h"
#include "model/tracking_data.h"
#include "support/fixtures.h"

#include <QDate>
#include <QTime>
#include <QTimeZone>

namespace plomvex::test {

// Work items and wall times for the clocking tests. The day is the one on which
// Berlin moves its clocks from 02:00 to 03:00, so a day-spanning figure that assumed
// 24-hour days would be off by an hour.
struct ClockingWorld {
    Calendar calendar{QTimeZone("Europe/Berlin")};
    QDate day{2026, 3, 29};

    WorkItem a{QUuid::createUuid(), "A", WorkGroup::school, std::nullopt};
    WorkItem b{QUuid::createUuid(), "B", WorkGroup::school, std::nullopt};
    WorkItem c{QUuid::createUuid(), "C", WorkGroup::quarnel, std::nullopt};
    WorkItem loose{QUuid::createUuid(), "Loose", std::nullopt, std::nullopt};

    // The moment of a wall time on the test day (or another day).
    Date at(int hour, int minute, int second = 0) const { return at(day, hour, minute, second); }
    Date at(QDate d, int hour, int minute, int second = 0) const
    {
        return *calendar.dateAt(d, QTime(hour, minute, second));
    }

    TrackingData data() const
    {
        TrackingData d;
        d.items = {a, b, c, loose};
        d.presetsInstalled = true;
        d.restoredGroupClockHistory = true;
        return d;
    }

    static Session running(const WorkItem& item, Date start)
    {
        Session s = makeSession(item, start, std::nullopt);
        s.lastObservedAt = start;
        return s;
    }

    static Session finished(const WorkItem& item, Date start, Date end, EndReason reason)
    {
        Session s = running(item, start);
        s.end = end;
        s.endReason = reason;
        return s;
    }

    static HomeClockPreferences focusMethod(FocusMethod method)
    {
        HomeClockPreferences p;
        p.method = method;
        return p;
    }
};

} // namespace plomvex::test
