#include "model/home_quotes.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cmath>
#include <limits>
#include <map>

namespace plomvex {
namespace {

QSet<QString> texts(const std::vector<DesktopQuote>& quotes)
{
    QSet<QString> set;
    for (const DesktopQuote& q : quotes)
        set.insert(q.text);
    return set;
}

TEST(HomeQuotes, TableKeepsItsMoodsAdaptationsAndLengths)
{
    const auto& table = DesktopQuote::table();
    std::map<QuoteMood, int> byMood;
    std::vector<int> adaptedRows;
    QSet<QString> seen;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const DesktopQuote& q = table[i];
        ++byMood[q.mood];
        if (q.adaptation)
            adaptedRows.push_back(int(i) + 1);
        EXPECT_GE(q.text.size(), 27) << q.text.toStdString();
        EXPECT_LE(q.text.size(), 80) << q.text.toStdString();
        EXPECT_FALSE(q.author.isEmpty());
        EXPECT_LE(q.author.size(), 42) << q.author.toStdString();
        EXPECT_FALSE(seen.contains(q.text)) << q.text.toStdString();
        seen.insert(q.text);
    }
    EXPECT_EQ(byMood, (std::map<QuoteMood, int>{{QuoteMood::ambition, 6},
                                                {QuoteMood::discipline, 8},
                                                {QuoteMood::strategy, 4},
                                                {QuoteMood::innovation, 2}}));
    EXPECT_EQ(adaptedRows, (std::vector<int>{9, 10, 11, 13, 14}));
    EXPECT_EQ(table[1].mood, QuoteMood::strategy);
    EXPECT_EQ(table[11].mood, QuoteMood::innovation);
    EXPECT_EQ(table[19].mood, QuoteMood::ambition);

    const DesktopQuote& first = DesktopQuote::defaultQuote();
    EXPECT_EQ(first.mood, QuoteMood::ambition);
    EXPECT_FALSE(first.adaptation);
    EXPECT_EQ(first.text.size(), 59);
    EXPECT_FALSE(seen.contains(first.text));
}

// Takes quotes one interval apart until `count` have been shown.
std::vector<DesktopQuote> show(HomeQuoteCycle& cycle, QuoteMood mood, int count, QRandomGenerator& random,
                               double& t)
{
    std::vector<DesktopQuote> shown;
    for (int i = 0; i < count; ++i, t += HomeQuoteCycle::kInterval) {
        cycle.advance(mood, t, random);
        EXPECT_TRUE(cycle.current);
        if (cycle.current)
            shown.push_back(*cycle.current);
    }
    return shown;
}

TEST(HomeQuotes, EveryPassShowsEachQuoteOfItsMoodOnceAndNeverRepeatsAcrossAReshuffle)
{
    struct Case {
        QuoteMood mood;
        int pool;
    };
    for (const Case c : {Case{QuoteMood::all, 21}, Case{QuoteMood::ambition, 7}, Case{QuoteMood::discipline, 8},
                         Case{QuoteMood::strategy, 4}, Case{QuoteMood::innovation, 2}}) {
        SCOPED_TRACE(storedText(c.mood).toStdString());
        for (quint32 seed = 1; seed <= 40; ++seed) {
            QRandomGenerator random(seed);
            HomeQuoteCycle cycle;
            double t = 100;
            std::vector<DesktopQuote> previous;
            for (int pass = 0; pass < 4; ++pass) {
                const std::vector<DesktopQuote> shown = show(cycle, c.mood, c.pool, random, t);
                EXPECT_EQ(texts(shown).size(), c.pool);
                for (const DesktopQuote& q : shown)
                    EXPECT_TRUE(c.mood == QuoteMood::all || q.mood == c.mood);
                if (!previous.empty()) {
                    EXPECT_NE(shown.front(), previous.back()) << "seed " << seed;
                }
                previous = shown;
            }
        }
    }
}

TEST(HomeQuotes, TheDefaultQuoteOpensOnlyWhenNothingShowsUnderAllMoods)
{
    for (quint32 seed = 1; seed <= 40; ++seed) {
        QRandomGenerator random(seed);
        HomeQuoteCycle cycle;
        cycle.advance(QuoteMood::all, 5, random);
        EXPECT_EQ(cycle.current, DesktopQuote::defaultQuote());
        EXPECT_EQ(cycle.remaining.size(), 20u);
        EXPECT_EQ(cycle.nextAppearance, 605);

        // The rest of the pass is the table.
        double t = 605;
        const std::vector<DesktopQuote> rest = show(cycle, QuoteMood::all, 20, random, t);
        EXPECT_FALSE(texts(rest).contains(DesktopQuote::defaultQuote().text));
        EXPECT_TRUE(cycle.remaining.empty());
    }
    // Under another mood it takes its chance like the rest.
    int openedWithDefault = 0;
    for (quint32 seed = 1; seed <= 70; ++seed) {
        QRandomGenerator random(seed);
        HomeQuoteCycle cycle;
        cycle.advance(QuoteMood::ambition, 0, random);
        openedWithDefault += cycle.current == DesktopQuote::defaultQuote();
    }
    EXPECT_GT(openedWithDefault, 0);
    EXPECT_LT(openedWithDefault, 30);

    // Even a pool of two is shuffled: either quote may open.
    QSet<QString> openers;
    for (quint32 seed = 1; seed <= 20; ++seed) {
        QRandomGenerator random(seed);
        HomeQuoteCycle cycle;
        cycle.advance(QuoteMood::innovation, 0, random);
        openers.insert(cycle.current->text);
    }
    EXPECT_EQ(openers.size(), 2);
}

TEST(HomeQuotes, TimingMoodChangesAndOff)
{
    QRandomGenerator random(7);
    HomeQuoteCycle cycle;
    cycle.advance(QuoteMood::all, 1000, random);
    const DesktopQuote first = *cycle.current;

    // Not yet due, or a time that is not a number: nothing moves.
    for (double t : {1000.0, 1599.9, std::nan("")}) {
        cycle.advance(QuoteMood::all, t, random);
        EXPECT_EQ(cycle.current, first);
        EXPECT_EQ(cycle.remaining.size(), 20u);
    }
    cycle.advance(QuoteMood::all, 1600, random);
    EXPECT_NE(cycle.current, first);

    // A change of mood shows a quote of the new mood at once and restarts the wait.
    cycle.advance(QuoteMood::discipline, 1610, random);
    ASSERT_TRUE(cycle.current);
    EXPECT_EQ(cycle.current->mood, QuoteMood::discipline);
    EXPECT_EQ(cycle.remaining.size(), 7u);
    EXPECT_EQ(cycle.nextAppearance, 2210);

    // Off clears the quote and keeps the due time; the next mood starts at once,
    // and under all moods from the default quote.
    cycle.advance(QuoteMood::off, 1700, random);
    EXPECT_FALSE(cycle.current);
    EXPECT_EQ(cycle.nextAppearance, 1700);
    cycle.advance(QuoteMood::off, 5000, random);
    EXPECT_FALSE(cycle.current);
    cycle.advance(QuoteMood::all, 5001, random);
    EXPECT_EQ(cycle.current, DesktopQuote::defaultQuote());
}

} // namespace
} // namespace plomvex
