#include "dashboard/work_items_model.h"
#include "dashboard/work_items_page.h"

#include "work_items_tracker_fixture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>

#include <memory>

namespace plomvex {
namespace {

class WorkItemsPageTest : public test::RecordPagesTest {
protected:
    // `count` work items in one save, named "Item 0", "Item 1", ...
    void addItems(int count)
    {
        seed([&](TrackingData& data) {
            for (int i = 0; i < count; ++i)
                data.items.push_back(test::makeItem(QStringLiteral("Item %1").arg(i), WorkGroup::quarnel));
        });
    }

    WorkItemsPage& openPage(QSize size = {900, 640})
    {
        page_ = std::make_unique<WorkItemsPage>(tracker());
        QObject::connect(page_.get(), &WorkItemsPage::editRequested,
                         [this](const WorkItem& item) { edits.push_back(item.id); });
        page_->resize(size);
        page_->show();
        QApplication::processEvents();
        return *page_;
    }

    WorkItemsList& list() { return *page_->list(); }

    static void sendMouse(QWidget* target, QEvent::Type type, QPoint at)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    // A click on a control (or elsewhere) of a row, as the pointer gives it.
    void click(int row, WorkItemControl control)
    {
        const QPoint at = pointOn(row, control);
        sendMouse(list().viewport(), QEvent::MouseButtonPress, at);
        sendMouse(list().viewport(), QEvent::MouseButtonRelease, at);
        QApplication::processEvents();
    }

    void doubleClick(int row, WorkItemControl control)
    {
        const QPoint at = pointOn(row, control);
        sendMouse(list().viewport(), QEvent::MouseButtonPress, at);
        sendMouse(list().viewport(), QEvent::MouseButtonRelease, at);
        sendMouse(list().viewport(), QEvent::MouseButtonDblClick, at);
        sendMouse(list().viewport(), QEvent::MouseButtonRelease, at);
        QApplication::processEvents();
    }

    QPoint pointOn(int row, WorkItemControl control)
    {
        if (control != WorkItemControl::none)
            return list().controlRect(row, control).center();
        const QRect rect = list().visualRect(list().model()->index(row, 0));
        return {rect.left() + 40, rect.top() + 12}; // on the name
    }

    void press(Qt::Key key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&list(), &event);
        QApplication::processEvents();
    }

    std::optional<QUuid> activeId() { return tracker().activeItem() ? std::optional(tracker().activeItem()->id) : std::nullopt; }

    std::vector<QUuid> edits;

private:
    std::unique_ptr<WorkItemsPage> page_;
};

TEST_F(WorkItemsPageTest, AThousandsLongListHasNoWidgetPerItemAndScrollsInItsOwnViewport)
{
    addItems(1);
    const int widgetsForOne = int(openPage().findChildren<QWidget*>().size());

    addItems(3000);
    WorkItemsPage& page = openPage();
    EXPECT_EQ(int(page.findChildren<QWidget*>().size()), widgetsForOne);
    EXPECT_EQ(page.model()->rowCount(), 3001);
    EXPECT_EQ(page.height(), 640);
    EXPECT_LT(list().height(), 640) << "the list is as tall as the page allows, not as its rows";
    EXPECT_GT(list().height(), 400) << "and takes what the page leaves it";
    EXPECT_GT(list().verticalScrollBar()->maximum(), 0);
}

TEST_F(WorkItemsPageTest, AShortListEndsTheCardUnderItsLastRow)
{
    addItems(2);
    WorkItemsPage& page = openPage();
    const int rows = list().visualRect(page.model()->index(1, 0)).bottom() + 1;
    EXPECT_EQ(list().height(), rows);
    EXPECT_EQ(list().verticalScrollBar()->maximum(), 0);
}

TEST_F(WorkItemsPageTest, AChangeToOneItemRepaintsItsRowAndKeepsPlaceSelectionAndMenu)
{
    addItems(3000);
    WorkItemsPage& page = openPage();
    WorkItemsModel* model = page.model();
    list().setCurrentIndex(model->index(1500, 0));
    list().scrollTo(model->index(1500, 0), QAbstractItemView::PositionAtCenter);
    QApplication::processEvents();
    const int scrolled = list().verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QApplication::sendEvent(list().viewport(), &menuKey);
    QPointer<QMenu> menu = list().findChild<QMenu*>();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(menu->isVisible());

    int others = 0; // resets, layouts, inserts, removes and moves
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++others; });
    QObject::connect(model, &QAbstractItemModel::layoutChanged, [&] { ++others; });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, [&] { ++others; });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, [&] { ++others; });
    QObject::connect(model, &QAbstractItemModel::rowsMoved, [&] { ++others; });
    std::vector<std::pair<int, int>> changes;
    QObject::connect(model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex& to) { changes.push_back({from.row(), to.row()}); });

    // A save that changes nothing shown (as a running session's every 15 s) tells nothing.
    seed([](TrackingData& d) { d.homeDisplayName = QStringLiteral("Ana"); });
    QApplication::processEvents();
    EXPECT_TRUE(changes.empty());

    seed([](TrackingData& d) { d.items.at(1700).name = QStringLiteral("Renamed"); });
    QApplication::processEvents();
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>> {{1700, 1700}}));
    EXPECT_EQ(model->row(1700).name, QStringLiteral("Renamed"));
    EXPECT_EQ(others, 0);

    EXPECT_EQ(list().currentIndex().row(), 1500);
    EXPECT_EQ(list().verticalScrollBar()->value(), scrolled);
    EXPECT_TRUE(menu && menu->isVisible()) << "the open menu survives the change";
    delete menu;
}

TEST_F(WorkItemsPageTest, RowControlsActAsButtonsDoubleClickEditsAndTheRowFollows)
{
    addItems(3);
    openPage();
    const std::vector<WorkItem> items = tracker().data().items;

    click(1, WorkItemControl::edit);
    EXPECT_EQ(edits, std::vector<QUuid> {items[1].id});
    EXPECT_FALSE(activeId());

    doubleClick(2, WorkItemControl::none);
    EXPECT_EQ(edits, (std::vector<QUuid> {items[1].id, items[2].id}));

    click(0, WorkItemControl::action);
    EXPECT_EQ(activeId(), items[0].id);
    const WorkItemsModel& model = *list().workItems();
    EXPECT_EQ(model.row(0).actionText, QStringLiteral("Current"));
    EXPECT_EQ(model.row(1).actionText, QStringLiteral("Switch"));
    EXPECT_TRUE(list().controlRect(0, WorkItemControl::action).isEmpty()) << "the current row has no button";
    click(0, WorkItemControl::none);
    EXPECT_EQ(activeId(), items[0].id);

    // A press that leaves the control before its release does nothing, as on a button.
    sendMouse(list().viewport(), QEvent::MouseButtonPress, pointOn(2, WorkItemControl::action));
    sendMouse(list().viewport(), QEvent::MouseButtonRelease, pointOn(2, WorkItemControl::none));
    QApplication::processEvents();
    EXPECT_EQ(activeId(), items[0].id);

    // A quick second click where the Start was, now "Current", is no double click on the row.
    const QPoint start = pointOn(2, WorkItemControl::action);
    sendMouse(list().viewport(), QEvent::MouseButtonPress, start);
    sendMouse(list().viewport(), QEvent::MouseButtonRelease, start);
    QApplication::processEvents();
    EXPECT_EQ(activeId(), items[2].id);
    sendMouse(list().viewport(), QEvent::MouseButtonDblClick, start);
    sendMouse(list().viewport(), QEvent::MouseButtonRelease, start);
    QApplication::processEvents();
    EXPECT_EQ(edits.size(), 2u);
}

TEST_F(WorkItemsPageTest, TheKeyboardReachesEveryControlOfARow)
{
    addItems(3);
    openPage();
    const std::vector<WorkItem> items = tracker().data().items;
    list().setFocus(Qt::TabFocusReason);
    list().setCurrentIndex(list().model()->index(0, 0));

    EXPECT_EQ(list().focusedControl(), WorkItemControl::edit);
    press(Qt::Key_Return);
    EXPECT_EQ(edits, std::vector<QUuid> {items[0].id});

    press(Qt::Key_Down);
    press(Qt::Key_Right);
    EXPECT_EQ(list().focusedControl(), WorkItemControl::action);
    EXPECT_EQ(list().accessibleDescription(), QStringLiteral("Start")) << "a screen reader tells the control";
    press(Qt::Key_Space);
    EXPECT_EQ(activeId(), items[1].id);
    // Its row now shows "Current": Enter there edits.
    EXPECT_EQ(list().focusedControl(), WorkItemControl::edit);
    EXPECT_EQ(list().accessibleDescription(), QStringLiteral("Edit"));
    press(Qt::Key_Enter);
    EXPECT_EQ(edits.back(), items[1].id);

    press(Qt::Key_Down);
    EXPECT_EQ(list().focusedControl(), WorkItemControl::action) << "the column is kept from row to row";
    press(Qt::Key_Left);
    press(Qt::Key_Return);
    EXPECT_EQ(edits.back(), items[2].id);
    EXPECT_EQ(activeId(), items[1].id);
}

TEST_F(WorkItemsPageTest, TheContextMenuOffersTheRowsActionsByName)
{
    addItems(2);
    openPage();
    const std::vector<WorkItem> items = tracker().data().items;
    tracker().startWork(items[0].id, clock.now(), false);
    QApplication::processEvents();

    const auto texts = [](QMenu* menu) {
        QStringList shown;
        for (QAction* action : menu->actions())
            shown << action->text();
        return shown;
    };
    std::unique_ptr<QMenu> current(list().rowMenu(0, nullptr));
    EXPECT_EQ(texts(current.get()), QStringList {QStringLiteral("Edit")});
    std::unique_ptr<QMenu> other(list().rowMenu(1, nullptr));
    EXPECT_EQ(texts(other.get()), (QStringList {QStringLiteral("Edit"), QStringLiteral("Switch")}));

    other->actions().at(1)->trigger();
    EXPECT_EQ(activeId(), items[1].id);
    other->actions().at(0)->trigger();
    EXPECT_EQ(edits, std::vector<QUuid> {items[1].id});
    QApplication::processEvents();

    // The menu of a right click is the clicked row's.
    const QPoint at = pointOn(0, WorkItemControl::none);
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, list().viewport()->mapToGlobal(at));
    QApplication::sendEvent(list().viewport(), &rightClick);
    QMenu* shown = list().findChild<QMenu*>();
    ASSERT_TRUE(shown);
    EXPECT_EQ(texts(shown), (QStringList {QStringLiteral("Edit"), QStringLiteral("Switch")}));
    EXPECT_EQ(list().currentIndex().row(), 0);
    delete shown;
}

TEST_F(WorkItemsPageTest, TabsChooseTheGroupAndAnEmptyGroupSaysSo)
{
    addItem(QStringLiteral("Job"), WorkGroup::quarnel);
    const WorkItem loose = addItem(QStringLiteral("Loose"), std::nullopt);
    WorkItemsPage& page = openPage();
    QList<QAbstractButton*> tabs;
    for (auto* tab : page.findChildren<QAbstractButton*>(QStringLiteral("groupTab")))
        tabs << tab;
    ASSERT_EQ(tabs.size(), 3);
    EXPECT_TRUE(tabs[0]->isChecked());
    EXPECT_EQ(page.model()->rowCount(), 1);

    tabs[1]->click();
    QApplication::processEvents();
    EXPECT_EQ(page.workspace(), WorkGroup::school);
    EXPECT_TRUE(tabs[1]->isChecked());
    EXPECT_FALSE(tabs[0]->isChecked());
    EXPECT_FALSE(page.list()->isVisible());
    auto* title = page.findChild<QLabel*>(QStringLiteral("emptyTitle"));
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->text(), QStringLiteral("No School items yet"));

    tabs[2]->click();
    QApplication::processEvents();
    EXPECT_FALSE(title->isVisible());
    ASSERT_EQ(page.model()->rowCount(), 1);
    EXPECT_EQ(page.model()->row(0).item.id, loose.id);
    EXPECT_FALSE(page.model()->row(0).hasDivider);

    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(page.list());
    ASSERT_TRUE(node);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Work items"));
}

} // namespace
} // namespace plomvex
