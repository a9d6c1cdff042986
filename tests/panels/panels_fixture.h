#pragma once

#include "engine/tracker_fixture.h"

namespace plomvex::test {

// A Tracker on a temporary data file with three items: Essay (school), Report (work)
// and Journal (no group), seeded through its update path. `Base` is a TrackerTest.
template <typename Base>
class PanelsTestOn : public Base {
protected:
    using Base::clock;

    void SetUp() override
    {
        Base::SetUp();
        if (this->IsSkipped())
            return;
        tracker = this->makeTracker();
        tracker->setNow(clock.now());
        seed([this](TrackingData& data) { data.items = {essay, report, journal}; });
    }

    void seed(const Tracker::Change& change) { ASSERT_TRUE(tracker->update(change)); }

    void clockIn(const WorkItem& item) { tracker->startWork(item.id, clock.now(), false); }

    std::unique_ptr<Tracker> tracker;
    WorkItem essay = makeItem(QStringLiteral("Essay"), WorkGroup::school);
    WorkItem report = makeItem(QStringLiteral("Report"), WorkGroup::quarnel);
    WorkItem journal = makeItem(QStringLiteral("Journal"));
};

using PanelsTest = PanelsTestOn<TrackerTest>;

} // namespace plomvex::test
