#include "link/strike_table.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

TEST(StrikeTableTest, StrikesWithinTheWindowPenaliseUntilItEnds)
{
    StrikeTable table(16, 3, 10.0);
    const QString key = QStringLiteral("10.0.0.1");
    table.strike(key, 100);
    table.strike(key, 104);
    EXPECT_FALSE(table.penalised(key, 105));
    table.strike(key, 109);
    EXPECT_TRUE(table.penalised(key, 109));
    EXPECT_TRUE(table.penalised(key, 110));
    // The window runs from its first strike; past it the count starts again.
    EXPECT_FALSE(table.penalised(key, 110.1));
    table.strike(key, 111);
    EXPECT_EQ(table.strikes(key, 111), 1);
    table.forget(key);
    EXPECT_EQ(table.strikes(key, 111), 0);
    EXPECT_EQ(table.size(), 0u);
}

// Full, the table forgets one key at a time, the one struck longest ago: a host minting
// an address per connection pushes out only its own spent addresses, and a key still
// being struck (its network's, say) keeps its penalty however many pass through.
TEST(StrikeTableTest, FullItForgetsTheKeyStruckLongestAgoOneAtATime)
{
    StrikeTable table(8, 3, 10.0);
    const QString network = QStringLiteral("2001:db8:1::/64");
    double now = 100;
    for (int i = 0; i < 3; ++i)
        table.strike(network, now);
    ASSERT_TRUE(table.penalised(network, now));
    for (int i = 0; i < 5000; ++i) {
        now += 0.001;
        table.strike(QStringLiteral("fresh-%1").arg(i), now);
        if (i % 5 == 0)
            table.strike(network, now);
        ASSERT_LE(table.size(), 8u);
        ASSERT_TRUE(table.penalised(network, now)) << i;
    }
    // The newest seven fresh keys are all still there: one went per newcomer, not all.
    for (int i = 4993; i < 5000; ++i)
        EXPECT_EQ(table.strikes(QStringLiteral("fresh-%1").arg(i), now), 1) << i;
    EXPECT_EQ(table.strikes(QStringLiteral("fresh-4992"), now), 0);
}

} // namespace
} // namespace plomvex
