#include "dashboard/work_times_content.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

using test::kHour;
using test::makeItem;

Report reportOf(std::vector<Report::Item> items)
{
    Report report;
    report.items = std::move(items);
    return report;
}

TEST(WorkTimesContent, NoItemsShowsOnlyTheEmptyText)
{
    const WorkTimesContent content = workTimesContent(Report {});
    EXPECT_TRUE(content.showsEmpty);
    EXPECT_TRUE(content.cards.empty());
}

TEST(WorkTimesContent, CardsFollowTheFixedOrderAndSkipGroupsWithoutTime)
{
    const WorkTimesContent content = workTimesContent(reportOf({
        {makeItem(QStringLiteral("Loose")), 2 * kHour},
        {makeItem(QStringLiteral("Essay"), WorkGroup::school), kHour},
    }));
    EXPECT_FALSE(content.showsEmpty);
    ASSERT_EQ(content.cards.size(), 2u);
    EXPECT_EQ(content.cards[0].label, QStringLiteral("School"));
    EXPECT_EQ(content.cards[0].symbol, QStringLiteral("graduationcap"));
    EXPECT_EQ(content.cards[1].label, QStringLiteral("Personal"));
    EXPECT_EQ(content.cards[1].symbol, QStringLiteral("person"));
    EXPECT_EQ(content.cards[1].rows.at(0).name, QStringLiteral("Loose"));
}

TEST(WorkTimesContent, BarsShowEachItemsShareOfItsGroup)
{
    const WorkTimesContent single = workTimesContent(reportOf({{makeItem(QStringLiteral("Solo"), WorkGroup::quarnel), 1800}}));
    ASSERT_EQ(single.cards.size(), 1u);
    EXPECT_DOUBLE_EQ(single.cards[0].rows[0].share, 1.0);
    EXPECT_EQ(single.cards[0].total, single.cards[0].rows[0].duration);
    EXPECT_EQ(single.cards[0].rows[0].accessibleName, QStringLiteral("Share of Work time"));

    const WorkTimesContent pair = workTimesContent(reportOf({
        {makeItem(QStringLiteral("Big"), WorkGroup::quarnel), 3 * kHour},
        {makeItem(QStringLiteral("Small"), WorkGroup::quarnel), kHour},
    }));
    const WorkTimesCard& card = pair.cards.at(0);
    EXPECT_EQ(card.total, QStringLiteral("4h 0m"));
    ASSERT_EQ(card.rows.size(), 2u);
    EXPECT_EQ(card.rows[0].name, QStringLiteral("Big"));
    EXPECT_DOUBLE_EQ(card.rows[0].share, 0.75);
    EXPECT_DOUBLE_EQ(card.rows[1].share, 0.25);
    EXPECT_EQ(card.rows[1].duration, QStringLiteral("1h 0m"));
}

} // namespace
} // namespace plomvex
