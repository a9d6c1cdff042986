#include "ui/clock_ring.h"

#include "support/fixtures.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>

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

// The darkest grey level in `area` of `image`.
int darkestIn(const QImage& image, const QRect& area)
{
    int darkest = 255;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.rect().contains(x, y))
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

// The mean grey level of `area` of `image`.
int meanIn(const QImage& image, const QRect& area)
{
    int sum = 0;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.rect().contains(x, y)) {
                sum += qGray(image.pixel(x, y));
                ++count;
            }
    return count ? sum / count : 255;
}

// Blended over a light desktop, the ring's light amber guide circle, headings and
// connectors each stand on something dark enough to read against the desktop.
TEST(QuickClockRingTest, TheGuideTheHeadingsAndTheConnectorsStandOutOnALightDesktop)
{
    const WorkItem report = test::makeItem(QStringLiteral("Report"), WorkGroup::quarnel);
    const WorkItem essay = test::makeItem(QStringLiteral("Essay"), WorkGroup::school);
    QuickClockRing ring(nullptr);
    ring.setReduceMotion(true);
    ring.setChoices({report}, {essay}, 1, std::nullopt, {}, false);
    ring.show();
    ASSERT_TRUE(waitUntil([&] { return ring.revealed(); }));
    const QColor desktop(0xdd, 0xe6, 0xee);
    QImage shot(ring.size(), QImage::Format_RGB32);
    shot.fill(desktop);
    ring.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    const QPoint centre(ring.width() / 2, ring.height() / 2);
    const QRect work = ring.choices()[0]->geometry();
    const QRect school = ring.choices()[1]->geometry();
    // A line needs a dark edge beside it; light letters need a dark ground under them all.
    struct Case {
        const char* name;
        QRect area;
        int (*measure)(const QImage&, const QRect&);
    };
    const Case cases[] = {
        {"the guide circle's top", QRect(centre + QPoint(-2, -104), QSize(5, 5)), darkestIn},
        {"the guide circle's bottom", QRect(centre + QPoint(-2, 100), QSize(5, 5)), darkestIn},
        {"the Work heading", QRect(centre + QPoint(-188 - 20, -107 - 6), QSize(40, 12)), meanIn},
        {"the School heading", QRect(centre + QPoint(188 - 20, -107 - 6), QSize(40, 12)), meanIn},
        {"the connector to Report", QRect(work.right() + 2, work.center().y() - 2, 12, 5), darkestIn},
        {"the connector to Essay", QRect(school.left() - 14, school.center().y() - 2, 12, 5), darkestIn},
    };
    constexpr int kReadable = 60; // grey levels darker than the desktop
    for (const Case& c : cases)
        EXPECT_LE(c.measure(shot, c.area), qGray(desktop.rgb()) - kReadable) << c.name;
}

} // namespace
} // namespace plomvex
