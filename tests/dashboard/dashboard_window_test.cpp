#include "dashboard/dashboard_window.h"
#include "dashboard/dashboard_wordmark.h"
#include "dashboard/top_bar.h"
#include "engine/tracker_fixture.h"

#include <QLabel>
#include <QSettings>
#include <QApplication>
#include <QMouseEvent>
#include <QShortcut>

namespace plomvex {
namespace {

using Dashboard::Page;

// A left click in the middle of the widget, delivered at once.
void click(QWidget* widget)
{
    const QPointF centre = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    QApplication::processEvents();
}

class DashboardWindowTest : public test::TrackerTest {
protected:
    void SetUp() override
    {
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.file("settings"));
        tracker = makeTracker();
        window = std::make_unique<DashboardWindow>(*tracker);
        window->setReduceMotion(true);
        window->show();
        QApplication::processEvents();
    }

    QLabel* label(const char* name) const { return window->findChild<QLabel*>(QString::fromLatin1(name)); }

    std::unique_ptr<Tracker> tracker;
    std::unique_ptr<DashboardWindow> window;
};

TEST_F(DashboardWindowTest, OpensAtItsSizeOnHome)
{
    EXPECT_EQ(window->windowTitle(), "PLOMVEX");
    EXPECT_EQ(window->size(), QSize(1000, 690));
    EXPECT_EQ(window->minimumSize(), QSize(862, 590));
    EXPECT_EQ(window->page(), Page::home);
    EXPECT_FALSE(window->topBar()->clockSettingsButton()->isHidden());
}

TEST_F(DashboardWindowTest, NavigationListSwitchesPages)
{
    click(window->topBar()->navigationButton());
    ASSERT_TRUE(window->state().navigationOpen);
    Dashboard::Popover* popover = window->topBar()->navigationPopover();
    ASSERT_NE(popover, nullptr);
    const QList<Dashboard::NavigationRow*> rows = popover->findChildren<Dashboard::NavigationRow*>();
    ASSERT_EQ(rows.size(), 13);
    Dashboard::NavigationRow* analytics = nullptr;
    for (Dashboard::NavigationRow* row : rows) {
        EXPECT_EQ(row->current(), row->page() == Page::home);
        if (row->page() == Page::analytics)
            analytics = row;
    }
    ASSERT_NE(analytics, nullptr);
    click(analytics);
    EXPECT_EQ(window->page(), Page::analytics);
    EXPECT_FALSE(window->state().navigationOpen);
    EXPECT_TRUE(window->topBar()->clockSettingsButton()->isHidden());
    ASSERT_NE(label("pageTitle"), nullptr);
    EXPECT_EQ(label("pageTitle")->text(), "Analytics");
    EXPECT_NE(label("activeDays"), nullptr);

    // The mark leads back home.
    click(window->topBar()->wordmark());
    EXPECT_EQ(window->page(), Page::home);
}

TEST_F(DashboardWindowTest, CtrlCommaOpensSettings)
{
    window->showPage(Page::dashboard);
    click(window->topBar()->navigationButton());
    ASSERT_TRUE(window->state().navigationOpen);
    QShortcut* settings = nullptr;
    for (QShortcut* shortcut : window->findChildren<QShortcut*>()) {
        if (shortcut->key() == QKeySequence(Qt::CTRL | Qt::Key_Comma))
            settings = shortcut;
    }
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->context(), Qt::WindowShortcut);
    emit settings->activated();
    EXPECT_EQ(window->page(), Page::settings);
    EXPECT_FALSE(window->state().navigationOpen);
}

TEST_F(DashboardWindowTest, FailureLineShowsAboveThePageButNotOnHome)
{
    window->showPage(Page::dashboard);
    tracker->setFailure("PLOMVEX couldn’t save your change. Disk full");
    window->refresh();
    QLabel* failure = label("failureLine");
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->textFormat(), Qt::PlainText);
    EXPECT_EQ(failure->text(), "PLOMVEX couldn’t save your change. Disk full");
    EXPECT_TRUE(failure->isVisible());

    tracker->clearFailure();
    window->refresh();
    EXPECT_EQ(label("failureLine"), nullptr);
}

TEST_F(DashboardWindowTest, NewWorkRequestOpensTheEditorOnTheWorkPage)
{
    tracker->setFailure("old");
    tracker->setCreateWork(true);
    EXPECT_EQ(window->page(), Page::work);
    EXPECT_FALSE(tracker->createWork());
    EXPECT_FALSE(tracker->newWorkGroup());
    EXPECT_TRUE(window->state().showEditor);
    EXPECT_EQ(window->state().draftGroup, WorkGroup::quarnel);
    EXPECT_FALSE(tracker->failure());
    ASSERT_NE(window->editorSheet(), nullptr);
    window->editorSheet()->reject();
    EXPECT_FALSE(window->state().showEditor);
}

TEST_F(DashboardWindowTest, RequestsMadeWhileClosedAreFollowedWhenTheWindowOpens)
{
    window->hide();
    tracker->setNewWorkGroup(WorkGroup::school);
    tracker->setCreateWork(true);
    EXPECT_TRUE(tracker->createWork()); // waits for the window
    tracker->setShowReminders(true);
    EXPECT_EQ(window->page(), Page::reminders);
    EXPECT_FALSE(tracker->showReminders());

    window->show();
    QApplication::processEvents();
    EXPECT_EQ(window->page(), Page::work);
    EXPECT_TRUE(window->state().showEditor);
    EXPECT_EQ(window->state().draftGroup, WorkGroup::school);
    EXPECT_FALSE(tracker->createWork());
    EXPECT_FALSE(tracker->newWorkGroup());
    ASSERT_NE(window->editorSheet(), nullptr);
    window->editorSheet()->reject();

    // A reminders request already pending when a window first comes on screen.
    window.reset();
    tracker->setShowReminders(true);
    DashboardWindow second(*tracker);
    second.setReduceMotion(true);
    second.show();
    EXPECT_EQ(second.page(), Page::reminders);
    EXPECT_FALSE(tracker->showReminders());
}

TEST_F(DashboardWindowTest, SetUpSheetShowsWhileAskedForAndItsDismissalEndsTheRequest)
{
    tracker->setShowSetup(true);
    EXPECT_EQ(window->setupSheet(), nullptr); // no set-up view: nothing shown
    EXPECT_TRUE(tracker->showSetup());

    window->setSetupView([](const Dashboard::PageContext& context) { return new QLabel("Set up", context.parent); });
    ASSERT_NE(window->setupSheet(), nullptr);
    window->setupSheet()->reject();
    EXPECT_FALSE(tracker->showSetup());
    EXPECT_EQ(window->setupSheet(), nullptr);
}

TEST_F(DashboardWindowTest, UserTextIsPlainOnTheOverview)
{
    const WorkItem item{QUuid::createUuid(), "<b>Essay</b>", WorkGroup::school, std::nullopt};
    ASSERT_TRUE(tracker->update([&](TrackingData& data) { data.items.push_back(item); }));
    tracker->startWorkNow(item.id);
    window->showPage(Page::dashboard);
    QLabel* title = label("currentWorkTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(title->text(), "<b>Essay</b>");
}

} // namespace
} // namespace plomvex
