#include "ui/work_menus.h"

#include "engine/tracker.h"
#include "panels/panels_fixture.h"

#include <functional>

namespace plomvex {
namespace {

using WorkMenusTest = test::PanelsTest;

// The quiet-work menu is there while an item is clocked in, out of paper mode: a session
// whose item was deleted clocks in nothing, so the menu stays away for it too.
TEST_F(WorkMenusTest, TheQuietMenuFollowsTheClockedInItem)
{
    QWidget host;
    auto* menu = new QuietWorkMenu(*tracker, &host);
    struct Case {
        const char* name;
        std::function<void()> step;
        bool shown;
    } cases[] = {
        {"nothing clocked in", [] {}, false},
        {"Report clocked in", [&] { clockIn(report); }, true},
        {"Report deleted while its session runs",
         [&] {
             seed([&](TrackingData& d) { std::erase(d.items, report); });
             ASSERT_TRUE(tracker->data().active);
         },
         false},
        {"Essay clocked in", [&] { clockIn(essay); }, true},
    };
    for (const Case& c : cases) {
        c.step();
        EXPECT_EQ(menu->isVisibleTo(&host), c.shown) << c.name;
    }
}

} // namespace
} // namespace plomvex
