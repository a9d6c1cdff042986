#include "checks/camera/paper_work.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

using Hand = PaperWorkFrame::Hand;

Hand handAt(double x, double y) { return Hand{{x, y}, {x, y}, QPointF(x, y)}; }

PaperLumaGrid flatGrid(int value) { return PaperLumaGrid{std::vector<std::uint8_t>(PaperLumaGrid::cells, value)}; }

TEST(PaperFramingTest, AdviceForOneFrame)
{
    const QRectF page(0.2, 0.2, 0.5, 0.5);
    struct Case {
        const char* name;
        std::vector<QRectF> pages;
        std::vector<Hand> hands;
        PaperFraming expected;
    };
    const std::vector<Case> cases = {
        {"no page", {}, {}, PaperFraming::findPage},
        {"whole picture counts as in view", {QRectF(0, 0, 1, 1)}, {}, PaperFraming::showHand},
        {"reaching x 1.02 is not in view", {QRectF(0.5, 0.2, 0.52, 0.5)}, {}, PaperFraming::fitPage},
        {"small page", {QRectF(0.2, 0.2, 0.3, 0.3)}, {}, PaperFraming::moveCloser},
        {"hand 5 % left of the page", {page}, {handAt(0.2 - 0.05 * 0.5, 0.4)}, PaperFraming::ready},
        {"hand 15 % left of the page", {page}, {handAt(0.2 - 0.15 * 0.5, 0.4)}, PaperFraming::showHand},
        {"hand 9.5 % left of the page", {page}, {handAt(0.2 - 0.095 * 0.5, 0.4)}, PaperFraming::ready},
        {"hand 10.5 % left of the page", {page}, {handAt(0.2 - 0.105 * 0.5, 0.4)}, PaperFraming::showHand},
        {"hand 9.5 % below the page", {page}, {handAt(0.4, 0.2 - 0.095 * 0.5)}, PaperFraming::ready},
        {"hand 10.5 % above the page", {page}, {handAt(0.4, 0.7 + 0.105 * 0.5)}, PaperFraming::showHand},
        {"tip hand uses the midpoint", {page}, {Hand{{0.3, 0.3}, {0.5, 0.5}, std::nullopt}}, PaperFraming::ready},
    };
    for (const Case& c : cases)
        EXPECT_EQ(framingAdvice(c.pages, c.hands), c.expected) << c.name;
}

TEST(PaperFramingTest, CombinedAdvice)
{
    auto frameWith = [](PaperFraming advice) {
        PaperWorkFrame frame;
        switch (advice) {
        case PaperFraming::findPage: break;
        case PaperFraming::fitPage: frame.pages = {QRectF(0.5, 0.2, 0.6, 0.5)}; break;
        case PaperFraming::moveCloser: frame.pages = {QRectF(0.2, 0.2, 0.2, 0.2)}; break;
        case PaperFraming::showHand: frame.pages = {QRectF(0.2, 0.2, 0.5, 0.5)}; break;
        case PaperFraming::ready:
            frame.pages = {QRectF(0.2, 0.2, 0.5, 0.5)};
            frame.hands = {handAt(0.4, 0.4)};
            break;
        }
        return frame;
    };
    using F = PaperFraming;
    struct Case {
        std::vector<F> advice;
        F expected;
    };
    const std::vector<Case> cases = {
        {{F::findPage, F::moveCloser, F::fitPage}, F::fitPage},
        {{F::moveCloser, F::showHand, F::findPage}, F::showHand},
        {{F::findPage, F::findPage, F::findPage}, F::findPage},
        {{F::showHand, F::ready, F::findPage}, F::ready},
        {{F::fitPage, F::moveCloser, F::findPage}, F::moveCloser},
        {{}, F::findPage},
    };
    for (const Case& c : cases) {
        std::vector<PaperWorkFrame> frames;
        for (F advice : c.advice)
            frames.push_back(frameWith(advice));
        EXPECT_EQ(combinedFraming(frames), c.expected) << c.advice.size();
    }
}

TEST(PaperFramingTest, MonitorAsksAfterTwoMissesAtMostEveryTwoMinutes)
{
    PaperFramingMonitor monitor;
    EXPECT_FALSE(stepFramingMonitor(monitor, PaperFraming::findPage, 1000));
    EXPECT_EQ(monitor.misses, 1);
    EXPECT_TRUE(stepFramingMonitor(monitor, PaperFraming::fitPage, 1020));
    EXPECT_EQ(monitor.misses, 0);
    EXPECT_EQ(monitor.promptAfter, 1140);
    EXPECT_FALSE(stepFramingMonitor(monitor, PaperFraming::findPage, 1040));
    EXPECT_EQ(monitor.misses, 1);
    EXPECT_FALSE(stepFramingMonitor(monitor, PaperFraming::moveCloser, 1060));
    EXPECT_FALSE(stepFramingMonitor(monitor, PaperFraming::findPage, 1080));
    EXPECT_EQ(monitor.misses, 2);
    EXPECT_FALSE(stepFramingMonitor(monitor, PaperFraming::showHand, 1100));
    EXPECT_EQ(monitor.misses, 0);
    EXPECT_FALSE(stepFramingMonitor(monitor, PaperFraming::findPage, 1140));
    EXPECT_TRUE(stepFramingMonitor(monitor, PaperFraming::findPage, 1160));
}

TEST(PaperActivityTest, LumaChange)
{
    const QRectF page(0.25, 0.25, 0.5, 0.5);
    auto strokeInside = [&](int cells) {
        PaperLumaGrid later = flatGrid(100);
        int changed = 0;
        for (int i = 0; i < PaperLumaGrid::cells && changed < cells; ++i) {
            const int column = i % 48, row = i / 48;
            const QPointF centre((column + 0.5) / 48, 1 - (row + 0.5) / 36);
            if (rectContains(page.adjusted(0.05, 0.05, -0.05, -0.05), centre)) {
                later.values[i] = 40;
                ++changed;
            }
        }
        return later;
    };
    PaperLumaGrid brighter = flatGrid(130);
    struct Case {
        const char* name;
        PaperLumaGrid later;
        QRectF region;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"identical", flatGrid(100), page, false},
        {"everything 30 brighter", brighter, page, false},
        {"a stroke on the page", strokeInside(20), page, true},
        {"too few changed cells", strokeInside(3), page, false},
        {"most of the page changed", strokeInside(300), page, false},
        {"whole picture leaves too few outside cells", strokeInside(20), QRectF(0, 0, 1, 1), false},
        {"wrong grid size", PaperLumaGrid{{1, 2, 3}}, page, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lumaChange(flatGrid(100), c.later, c.region), c.expected) << c.name;
    EXPECT_DOUBLE_EQ(deviationFraction({0, 20, 21, -21}, 0), 0.5);
}

TEST(PaperActivityTest, HandMovementOnTheSamePage)
{
    const QRectF page(0, 0, 0.5, 0.5);
    struct Case {
        const char* name;
        double moved; // page-relative
        bool expected;
    };
    const std::vector<Case> cases = {
        {"0.011", 0.011, false},
        {"0.012", 0.0121, true},
        {"0.38", 0.3799, true},
        {"0.39", 0.39, false},
    };
    for (const Case& c : cases) {
        PaperWorkFrame earlier{{page}, {handAt(0.1, 0.1)}, std::nullopt};
        PaperWorkFrame later{{page}, {handAt(0.1 + c.moved * 0.5, 0.1)}, std::nullopt};
        EXPECT_EQ(paperActivity(earlier, later), c.expected) << c.name;
    }
}

TEST(PaperActivityTest, SamePageNeedsEightyTwoPercentOverlap)
{
    const QRectF earlierPage(0, 0, 0.5, 0.5);
    for (auto [shift, expected] : {std::pair{0.19 * 0.5, false}, std::pair{0.17 * 0.5, true}}) {
        PaperWorkFrame earlier{{earlierPage}, {handAt(0.2, 0.2)}, std::nullopt};
        PaperWorkFrame later{{earlierPage.translated(shift, 0)}, {handAt(0.2 + shift + 0.05, 0.2)}, std::nullopt};
        EXPECT_EQ(paperActivity(earlier, later), expected) << shift;
    }
}

TEST(PaperActivityTest, OnlyTheLaterPointNearestToItsEarlierPointIsJudged)
{
    const QRectF page(0, 0, 1, 1);
    // Both later points are nearest to the one earlier point; the nearer one moved too
    // little, the farther one is not judged.
    PaperWorkFrame earlier{{page}, {handAt(0.5, 0.5)}, std::nullopt};
    PaperWorkFrame later{{page}, {handAt(0.505, 0.5), handAt(0.6, 0.5)}, std::nullopt};
    EXPECT_FALSE(paperActivity(earlier, later));
    later.hands = {handAt(0.6, 0.5)};
    EXPECT_TRUE(paperActivity(earlier, later));
}

TEST(PaperActivityTest, NothingToCompareGivesNoActivity)
{
    const QRectF page(0.2, 0.2, 0.5, 0.5);
    EXPECT_FALSE(paperActivity(PaperWorkFrame{{page}, {}, std::nullopt}, PaperWorkFrame{}));
    EXPECT_FALSE(paperActivity(PaperWorkFrame{{page}, {}, std::nullopt}, PaperWorkFrame{{page}, {}, std::nullopt}));
    EXPECT_FALSE(paperWorkSeen({}));
}

} // namespace
} // namespace plomvex
