#include "dashboard/work_items_page.h"

#include "work_items_tracker_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>

#include <functional>
#include <memory>

namespace plomvex {
namespace {

class ShortListsInPlace : public test::RecordPagesTest {};

// The work items page rebuilds its rows only when what the rows show
// changed: a save that leaves them alone (as the running session's every 15 s) keeps the
// row widgets, with any open menu or focus in them.
TEST_F(ShortListsInPlace, RowsAreRebuiltOnlyWhenWhatTheyShowChanged)
{
    addItem(QStringLiteral("Job"), WorkGroup::quarnel);

    struct Case {
        const char* name;
        std::function<QWidget*(Tracker&)> make;
        QString row;                             // the object name of a row
        std::function<void(TrackingData&)> shown; // a change the row shows
        QString shownText;
    };
    const Case cases[] = {
        {"work items", [](Tracker& t) { return new WorkItemsPage(t); }, QStringLiteral("workItemRow"),
         [&](TrackingData& d) { d.items.at(0).name = QStringLiteral("Job two"); }, QStringLiteral("Job two")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> page(c.make(tracker()));
        page->show();
        QPointer<QWidget> row = page->findChild<QWidget*>(c.row);
        ASSERT_TRUE(row);

        seed([](TrackingData& d) { d.homeDisplayName = QStringLiteral("Ana"); });
        QApplication::processEvents();
        EXPECT_TRUE(row) << "an unrelated change rebuilt the rows";

        seed(c.shown);
        QApplication::processEvents();
        EXPECT_FALSE(row);
        bool showsNew = false;
        for (auto* label : page->findChildren<QLabel*>())
            showsNew = showsNew || label->text() == c.shownText;
        EXPECT_TRUE(showsNew);
    }
}

} // namespace
} // namespace plomvex
