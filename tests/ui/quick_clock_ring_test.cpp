#include "ui/clock_ring.h"

#include "support/fixtures.h"
#include "support/wait_until.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

using test::waitUntil;

TEST(QuickClockRingTest, SlotsSitWithTheirDotsOnTheGuideCircle)
{
    struct Case {
        int index, count;
        QPointF school;
    };
    const std::vector<Case> cases {
        {0, 1, {189, 0}},
        {0, 2, {185.08, -28}},
        {1, 2, {185.08, 28}},
        {0, 3, {172.25, -56}},
        {1, 3, {189, 0}},
        {2, 3, {172.25, 56}},
        {0, 4, {144.86, -84}},
        {3, 4, {144.86, 84}},
    };
    for (const Case& c : cases) {
        const QPointF school = quickRingSlot(c.index, c.count, +1);
        const QPointF work = quickRingSlot(c.index, c.count, -1);
        EXPECT_NEAR(school.x(), c.school.x(), 0.01) << c.index << "/" << c.count;
        EXPECT_NEAR(school.y(), c.school.y(), 0.01) << c.index << "/" << c.count;
        EXPECT_NEAR(work.x(), -c.school.x(), 0.01);
        EXPECT_NEAR(work.y(), c.school.y(), 0.01);
    }
}

TEST(QuickClockRingTest, ChoicesSweepInAlongTheirOrbit)
{
    struct Case {
        QPointF destination;
        double progress;
        QPointF at;
        double opacity;
    };
    const std::vector<Case> cases {
        {{189, 0}, 0, {27.26, -45.66}, 0},
        {{189, 0}, 0.5, {117.98, -39.35}, 0.354},
        {{189, 0}, 1, {189, 0}, 1},
        {{-189, 0}, 0, {-27.26, 45.66}, 0},
        {{172.25, 56}, 1, {172.25, 56}, 1},
    };
    for (const Case& c : cases) {
        const RingOrbitPlace place = ringOrbit(c.destination, c.progress);
        EXPECT_NEAR(place.offset.x(), c.at.x(), 0.01) << c.destination.x() << " at " << c.progress;
        EXPECT_NEAR(place.offset.y(), c.at.y(), 0.01) << c.destination.x() << " at " << c.progress;
        EXPECT_NEAR(place.opacity, c.opacity, 0.001);
    }
    // The second choice starts 47 ms after the first, both after the 24 ms wait.
    EXPECT_EQ(ringRevealProgress(24, 0), 0);
    EXPECT_GT(ringRevealProgress(70, 0), 0);
    EXPECT_EQ(ringRevealProgress(70, 1), 0);
    EXPECT_LT(ringRevealProgress(24 + 94 + 509, 2), 1);
    EXPECT_EQ(ringRevealProgress(24 + 94 + 510, 2), 1);
    EXPECT_GT(ringRevealProgress(24 + 255, 0), 0.5) << "an ease-out is past half way at half time";
}

TEST(QuickClockRingTest, TheRingFliesInOnlyWhenAskedAndMotionIsWanted)
{
    const WorkItem report = test::makeItem(QStringLiteral("Report"), WorkGroup::quarnel);
    const WorkItem essay = test::makeItem(QStringLiteral("Essay"), WorkGroup::school);
    for (bool reduce : {false, true}) {
        QuickClockRing ring(nullptr);
        ring.setOrbitsOnAppear(true);
        ring.setReduceMotion(reduce);
        ring.setChoices({report}, {essay}, 1, std::nullopt, {}, false);
        ring.show();
        const QPoint settled = [&] {
            QuickClockRing still(nullptr);
            still.setChoices({report}, {essay}, 1, std::nullopt, {}, false);
            still.show();
            return still.choices()[1]->pos();
        }();
        if (reduce) {
            EXPECT_TRUE(ring.revealed()) << "in place from the first frame";
            EXPECT_EQ(ring.choices()[1]->pos(), settled);
            continue;
        }
        EXPECT_FALSE(ring.revealed());
        EXPECT_NE(ring.choices()[1]->pos(), settled) << "starts away from its slot";
        ASSERT_TRUE(waitUntil([&] { return ring.revealed(); }));
        EXPECT_EQ(ring.choices()[1]->pos(), settled);
        EXPECT_FALSE(ring.revealing()) << "no animation left running";
    }
}

} // namespace
} // namespace plomvex
