// Renders every dashboard page to a PNG at the window's size, for looking at the
// pages. Writes only when PLOMVEX_RENDER_DIR names a folder.
#include "page_render_fixture.h"

namespace plomvex {
namespace {

class RenderPages : public test::PageRenderTest {};

void addFixture(Tracker& tracker, Date now)
{
    const WorkItem essay{QUuid::createUuid(), "History essay", WorkGroup::school, std::nullopt};
    const WorkItem deck{QUuid::createUuid(), "Quarterly deck", WorkGroup::quarnel, std::nullopt};
    const WorkItem reading{QUuid::createUuid(), "Reading list", std::nullopt, std::nullopt};
    tracker.update([&](TrackingData& data) {
        data.items = {essay, deck, reading};
        const WorkItem* order[] = {&essay, &deck, &reading};
        for (int day = 1; day <= 6; ++day) {
            Session session = test::session(*order[day % 3], now - day * 86400 - 3 * 3600);
            session.end = session.start + (day * 25 + 20) * 60;
            session.endReason = EndReason::stopped;
            Engagement engagement;
            engagement.observed = 1800;
            engagement.engaged = 1500;
            engagement.browser = 400;
            engagement.input = InputEvents{420 * day, 130, 900};
            session.engagement = engagement;
            data.completed.push_back(session);
        }
    });
    tracker.startWork(deck.id, now - 47 * 60, false);
}

TEST_F(RenderPages, EveryPage)
{
    std::unique_ptr<Tracker> tracker = makeTracker();
    addFixture(*tracker, clock.now());
    tracker->setNow(clock.now());
    DashboardWindow window(*tracker);
    const auto pages = Dashboard::allPages();
    savePages(window, {pages.begin(), pages.end()});
}

} // namespace
} // namespace plomvex
