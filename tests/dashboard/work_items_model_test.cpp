#include "ui/work_items_content.h"
#include "dashboard/work_items_model.h"

#include "model_signals.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace plomvex {
namespace {

using test::makeItem;

using test::ModelSignals;

using Rows = std::vector<std::pair<int, int>>;

class WorkItemsModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 6; ++i)
            data.items.push_back(makeItem(QStringLiteral("Item %1").arg(i), WorkGroup::quarnel));
        data.items.push_back(makeItem(QStringLiteral("Elsewhere"), WorkGroup::school));
        model.setRows(rows());
    }

    std::vector<WorkItemRow> rows() const { return workItemsPageContent(data, WorkGroup::quarnel, active).rows; }

    void expectSameAsContent() const
    {
        const std::vector<WorkItemRow> wanted = rows();
        ASSERT_EQ(model.rowCount(), int(wanted.size()));
        for (int i = 0; i < model.rowCount(); ++i)
            EXPECT_EQ(model.row(i), wanted[std::size_t(i)]) << i;
    }

    TrackingData data;
    std::optional<WorkItem> active;
    WorkItemsModel model;
};

TEST_F(WorkItemsModelTest, EachChangeIsReportedForTheRowsItTouchesNeverAsAReset)
{
    struct Case {
        const char* name;
        std::function<void(TrackingData&, std::optional<WorkItem>&)> change;
        Rows changed, inserted, removed, moved;
        bool resized = false;
    };
    const Case cases[] = {
        {"an unrelated change", [](TrackingData& d, auto&) { d.homeDisplayName = QStringLiteral("Ana"); }},
        {"an item elsewhere renamed", [](TrackingData& d, auto&) { d.items[6].name = QStringLiteral("Other"); }},
        {"one renamed", [](TrackingData& d, auto&) { d.items[2].name = QStringLiteral("Renamed"); }, {{2, 2}}},
        {"phrases added", [](TrackingData& d, auto&) { d.items[3].contextTerms = QStringLiteral("a, b"); },
         {{3, 3}}, {}, {}, {}, true},
        {"one appended", [](TrackingData& d, auto&) { d.items.push_back(makeItem(QStringLiteral("New"), WorkGroup::quarnel)); },
         {{5, 5}}, {{6, 6}}, {}, {}, true}, // the old last row gains its divider
        {"one removed", [](TrackingData& d, auto&) { d.items.erase(d.items.begin() + 1); }, {}, {}, {{1, 1}}},
        {"one moved to another group", [](TrackingData& d, auto&) { d.items[4].group = WorkGroup::personal; },
         {}, {}, {{4, 4}}},
        {"the last removed", [](TrackingData& d, auto&) { d.items.erase(d.items.begin() + 5); },
         {{4, 4}}, {}, {{5, 5}}, {}, true},
        {"the first moved to the end",
         [](TrackingData& d, auto&) { std::rotate(d.items.begin(), d.items.begin() + 1, d.items.begin() + 6); },
         {{4, 5}}, {}, {}, {{0, 6}}, true}, // the old and the new last row swap their divider
        {"two inserted in the middle",
         [](TrackingData& d, auto&) {
             d.items.insert(d.items.begin() + 2, {makeItem(QStringLiteral("A"), WorkGroup::quarnel),
                                                  makeItem(QStringLiteral("B"), WorkGroup::quarnel)});
         },
         {}, {{2, 3}}},
        {"work started", [](TrackingData& d, std::optional<WorkItem>& a) { a = d.items[1]; }, {{0, 5}}},
    };
    const TrackingData start = data;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data = start;
        active.reset();
        model.resetRows(rows());
        ModelSignals told(&model);
        c.change(data, active);
        model.setRows(rows());
        EXPECT_EQ(told.resets, 0);
        EXPECT_EQ(told.layouts, 0);
        EXPECT_EQ(told.changed, c.changed);
        EXPECT_EQ(told.inserted, c.inserted);
        EXPECT_EQ(told.removed, c.removed);
        EXPECT_EQ(told.moved, c.moved);
        EXPECT_EQ(std::ranges::any_of(told.roles, [](const QList<int>& roles) { return roles.contains(Qt::SizeHintRole); }),
                  c.resized);
        expectSameAsContent();
    }
}

TEST_F(WorkItemsModelTest, AReorderedListMovesAsFewRowsAsItCan)
{
    // Reversed, every row but one moves; shuffled, the rows in a longest run stay.
    const std::vector<std::vector<int>> orders = {{5, 4, 3, 2, 1, 0}, {2, 0, 4, 1, 5, 3}, {1, 2, 3, 4, 5, 0}};
    const std::vector<std::size_t> moves = {5, 3, 1};
    const TrackingData start = data;
    for (std::size_t k = 0; k < orders.size(); ++k) {
        SCOPED_TRACE(k);
        data = start;
        model.resetRows(rows());
        ModelSignals told(&model);
        for (std::size_t i = 0; i < orders[k].size(); ++i)
            data.items[i] = start.items[std::size_t(orders[k][i])];
        model.setRows(rows());
        EXPECT_EQ(told.moved.size(), moves[k]);
        EXPECT_TRUE(told.inserted.empty());
        EXPECT_TRUE(told.removed.empty());
        expectSameAsContent();
    }
}

TEST_F(WorkItemsModelTest, RowsSayWhatAScreenReaderReads)
{
    data.items[0].contextTerms = QStringLiteral("essay, draft");
    active = data.items[1];
    model.setRows(rows());
    EXPECT_EQ(model.data(model.index(0), Qt::AccessibleTextRole).toString(), QStringLiteral("Item 0, essay, draft, Switch"));
    EXPECT_EQ(model.data(model.index(1), Qt::AccessibleTextRole).toString(), QStringLiteral("Item 1, Current"));
    EXPECT_EQ(model.data(model.index(1), WorkItemsModel::ItemIdRole).toUuid(), data.items[1].id);
    EXPECT_EQ(model.rowOf(data.items[5].id), 5);
    EXPECT_EQ(model.rowOf(data.items[6].id), -1);
}

} // namespace
} // namespace plomvex
