#include "model/desktop_quote_cycle.h"

#include <gtest/gtest.h>

#include <set>

namespace plomvex {
namespace {

QString key(const DesktopQuote& quote)
{
    return quote.text + QLatin1Char('|') + quote.author;
}

TEST(DesktopQuoteCycleTest, TheFirstDeckOpensWithTheDefaultQuoteAndEveryDeckShowsAll21Once)
{
    for (quint32 seed : {1u, 7u, 42u, 2024u}) {
        QRandomGenerator random(seed);
        DesktopQuoteCycle cycle(random);
        ASSERT_EQ(cycle.remaining.size(), 21u);
        EXPECT_EQ(cycle.remaining.front(), DesktopQuote::defaultQuote());

        // Three decks' worth of quotes, each 480...960 s after the one before.
        std::vector<DesktopQuote> shown;
        double t = 1000;
        while (shown.size() < 63) {
            cycle.advance(true, t, random);
            if (cycle.visibleUntil == t + cycle.visibleDuration) // a quote appeared at t
                shown.push_back(*cycle.current);
            t += 1;
        }
        EXPECT_EQ(shown.front(), DesktopQuote::defaultQuote()) << "seed " << seed;
        for (int deck = 0; deck < 3; ++deck) {
            std::set<QString> distinct;
            for (int i = 0; i < 21; ++i)
                distinct.insert(key(shown[size_t(deck * 21 + i)]));
            EXPECT_EQ(distinct.size(), 21u) << "deck " << deck << " seed " << seed;
        }
        for (size_t i = 1; i < shown.size(); ++i)
            EXPECT_NE(key(shown[i]), key(shown[i - 1])) << "no quote twice in a row, seed " << seed << " at " << i;
    }
}

TEST(DesktopQuoteCycleTest, TimingFirstDelayVisibleDurationAndRepeatDelay)
{
    QRandomGenerator random(3);
    DesktopQuoteCycle cycle(random);
    cycle.advance(true, 100, random);
    ASSERT_TRUE(cycle.nextAppearance);
    EXPECT_GE(*cycle.nextAppearance, 145);
    EXPECT_LE(*cycle.nextAppearance, 190);
    EXPECT_FALSE(cycle.current);

    const double first = *cycle.nextAppearance;
    cycle.advance(true, first, random);
    ASSERT_TRUE(cycle.current);
    EXPECT_EQ(*cycle.visibleUntil, first + 14);
    EXPECT_GE(*cycle.nextAppearance, first + 480);
    EXPECT_LE(*cycle.nextAppearance, first + 960);
    cycle.advance(true, first + 13.9, random);
    EXPECT_TRUE(cycle.current);
    cycle.advance(true, first + 14, random);
    EXPECT_FALSE(cycle.current) << "gone after 14 s";

    // Quotes off (a check-in, the clock hidden): the quote goes at once and the wait restarts.
    const double second = *cycle.nextAppearance;
    cycle.advance(true, second, random);
    ASSERT_TRUE(cycle.current);
    const std::optional<DesktopQuote> last = cycle.lastQuote;
    const size_t left = cycle.remaining.size();
    cycle.advance(false, second + 2, random);
    EXPECT_FALSE(cycle.current);
    EXPECT_FALSE(cycle.nextAppearance);
    EXPECT_FALSE(cycle.visibleUntil);
    EXPECT_EQ(cycle.lastQuote, last);
    EXPECT_EQ(cycle.remaining.size(), left) << "the deck is kept";
    cycle.advance(true, second + 10, random);
    EXPECT_GE(*cycle.nextAppearance, second + 55);
    EXPECT_LE(*cycle.nextAppearance, second + 100);
}

TEST(DesktopQuoteCycleTest, ARefilledDeckNeverOpensWithTheQuoteShownLast)
{
    // Many seeds, each with a deck whose shuffle may put the last quote first.
    for (quint32 seed = 0; seed < 200; ++seed) {
        QRandomGenerator random(seed);
        DesktopQuoteCycle cycle(random);
        cycle.remaining.clear();
        cycle.lastQuote = DesktopQuote::table()[seed % 20];
        cycle.nextAppearance = 0;
        cycle.advance(true, 1, random);
        ASSERT_TRUE(cycle.current);
        EXPECT_NE(key(*cycle.current), key(DesktopQuote::table()[seed % 20])) << seed;
        EXPECT_EQ(cycle.remaining.size(), 20u);
    }
}

} // namespace
} // namespace plomvex
