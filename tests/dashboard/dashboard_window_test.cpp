#include "dashboard/dashboard_window.h"
#include "dashboard/dashboard_wordmark.h"
#include "dashboard/overview_page.h"
#include "dashboard/record_pages.h"
#include "ui/name_label.h"
#include "ui/palette.h"
#include "ui/render_coalescer.h"
#include "dashboard/top_bar.h"
#include "engine/tracker_fixture.h"
#include "support/wait_until.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <QDialog>
#include <QSettings>
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QShortcut>
#include <QVariantAnimation>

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

    // A page much taller than the window, shown; gives the scroll area it scrolls in.
    QScrollArea* showTallPage()
    {
        window->setPageView(Page::activity, [](const Dashboard::PageContext& context) -> QWidget* {
            auto* tall = new QWidget(context.parent);
            tall->setMinimumHeight(3000);
            return tall;
        });
        window->showPage(Page::activity);
        QApplication::processEvents();
        QScrollArea* scroll = nullptr;
        for (QScrollArea* candidate : window->findChildren<QScrollArea*>())
            if (candidate->verticalScrollBar()->maximum() > 1000)
                scroll = candidate;
        return scroll;
    }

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
    Popover* popover = window->topBar()->navigationPopover();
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

// The navigation button sits near the window's left edge: its menu opens inside the
// window, and inside the screen wherever the window stands.
TEST_F(DashboardWindowTest, TheNavigationMenuOpensInsideTheWindowAndTheScreen)
{
    const QRect screen = window->screen()->availableGeometry();
    const struct {
        const char* name;
        QPoint windowAt;
    } cases[] = {
        {"window in the middle", screen.center() - QPoint(window->width() / 2, window->height() / 2)},
        {"window at the screen's left edge", screen.topLeft()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->move(c.windowAt);
        QApplication::processEvents();
        click(window->topBar()->navigationButton());
        Popover* popover = window->topBar()->navigationPopover();
        ASSERT_NE(popover, nullptr);
        ASSERT_TRUE(popover->isVisible());
        const QRect menu = popover->frameGeometry();
        const QRect inside(window->mapToGlobal(QPoint()), window->size());
        EXPECT_GE(menu.left(), inside.left());
        EXPECT_LE(menu.right(), inside.right());
        EXPECT_TRUE(screen.contains(menu));
        popover->hide();
        QApplication::processEvents();
    }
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
    EXPECT_FALSE(failure->isVisible());
}

TEST_F(DashboardWindowTest, ANewFailureOnALongPageIsBroughtIntoView)
{
    QScrollArea* scroll = showTallPage();
    ASSERT_NE(scroll, nullptr);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum()); // at the card low on the page
    tracker->setFailure("Enter a latitude from -90 to 90.");
    window->refresh();
    QApplication::processEvents();
    QLabel* failure = label("failureLine");
    ASSERT_TRUE(failure && failure->isVisible());
    const QRect inViewport(failure->mapTo(scroll->viewport(), QPoint(0, 0)), failure->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(inViewport)) << "the failure line is in view";

    // Once shown, the user may scroll away; a repeat of the same text leaves the page where it is.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    window->refresh();
    QApplication::processEvents();
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scroll->verticalScrollBar()->maximum());
}

// The check-in notice comes and goes above the page: it is in view whenever it comes,
// however far the page is scrolled, and with the pointer over the page it does not move
// what the user is about to click.
TEST_F(DashboardWindowTest, TheNoticeComesInViewAndLeavesThePageWhereItWasUnderThePointer)
{
    QScrollArea* scroll = showTallPage();
    ASSERT_NE(scroll, nullptr);
    QWidget* viewport = scroll->viewport();
    const auto pageTop = [&] { return window->pageView()->mapTo(window.get(), QPoint()).y(); };
    const WorkCheckIn pending = test::checkIn(clock.now(), clock.now() + 30);
    const struct {
        const char* name;
        std::optional<int> scrolledTo; // from the page's top; unset: where the step before left it
        bool pointerOnPage;
        bool checkIn;
        bool pageStays;
    } steps[] = {
        {"a check-in under the pointer", 0, true, true, true},
        {"the check-in answered under the pointer", std::nullopt, true, false, true},
        {"a check-in under the pointer, far down the page", 1200, true, true, true},
        {"answered far down the page", std::nullopt, true, false, true},
        {"a check-in with the pointer elsewhere", 0, false, true, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.scrolledTo)
            scroll->verticalScrollBar()->setValue(*step.scrolledTo);
        QCursor::setPos(step.pointerOnPage ? viewport->mapToGlobal(viewport->rect().center())
                                           : window->mapToGlobal(QPoint(-200, -200)));
        const int before = pageTop();
        // Another window's layout, asked for and not yet done.
        QWidget other;
        auto* otherLayout = new QVBoxLayout(&other);
        auto* grown = new QWidget(&other);
        otherLayout->addWidget(grown);
        other.resize(200, 200);
        other.show();
        QApplication::processEvents();
        const QRect grownBefore = grown->geometry();
        otherLayout->setContentsMargins(40, 40, 40, 40);
        ASSERT_TRUE(tracker->update([&](TrackingData& d) {
            d.checkIn = step.checkIn ? std::optional<WorkCheckIn>(pending) : std::nullopt;
        }));
        window->refresh();
        EXPECT_EQ(grown->geometry(), grownBefore) << "the window laid out the rest of the program inside its change";
        QApplication::processEvents();
        QApplication::processEvents();
        if (step.pageStays)
            EXPECT_EQ(pageTop(), before);
        auto* notice = window->findChild<QWidget*>(QStringLiteral("checkInNotice"));
        if (!step.checkIn) {
            EXPECT_FALSE(notice && notice->isVisible());
            continue;
        }
        ASSERT_TRUE(notice && notice->isVisible());
        EXPECT_EQ(notice->visibleRegion().boundingRect(), notice->rect()) << "the whole notice is in view";
        EXPECT_TRUE(window->rect().contains(QRect(notice->mapTo(window.get(), QPoint()), notice->size())));
    }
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

TEST_F(DashboardWindowTest, ASheetAskedForBeforeItsWindowIsOnScreenOpensOnceTheWindowIs)
{
    // The window's own show asks for the sheet; opened then, the sheet would go on screen
    // ahead of the window, and a window manager would not know it for the window's own.
    tracker->setShowSetup(true);
    DashboardWindow fresh(*tracker);
    fresh.setReduceMotion(true);
    fresh.setSetupView([](const Dashboard::PageContext& context) { return new QLabel("Set up", context.parent); });
    fresh.show();
    QPointer<QDialog> sheet = fresh.setupSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_FALSE(fresh.windowHandle()->isExposed());
    EXPECT_FALSE(sheet->isVisible());

    ASSERT_TRUE(test::waitUntil([&] { return fresh.windowHandle()->isExposed(); }));
    ASSERT_TRUE(test::waitUntil([&] { return sheet && sheet->isVisible(); }));
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->windowHandle()->transientParent(), fresh.windowHandle());
    sheet->close();
    EXPECT_FALSE(tracker->showSetup());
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

TEST_F(DashboardWindowTest, PagesAreMadeOnceAndUpdatedInPlace)
{
    const WorkItem item = test::item("Deck");
    ASSERT_TRUE(tracker->update([&](TrackingData& data) { data.items.push_back(item); }));
    int made = 0;
    window->setPageView(Page::notes, [&made](const Dashboard::PageContext& context) {
        ++made;
        return new QLabel("Notes", context.parent);
    });
    window->showPage(Page::notes);
    window->showPage(Page::dashboard);
    QPointer<QWidget> overview = window->pageView();
    QLabel* timer = label("sessionTimer");
    ASSERT_NE(timer, nullptr);

    tracker->startWorkNow(item.id);
    clock.advance(65);
    tracker->setNow(clock.now());
    QApplication::processEvents();
    EXPECT_EQ(window->pageView(), overview);
    EXPECT_EQ(label("sessionTimer"), timer);
    EXPECT_EQ(timer->text(), "00:01:05");

    window->showPage(Page::notes);
    window->showPage(Page::dashboard);
    EXPECT_EQ(window->pageView(), overview);
    EXPECT_EQ(made, 1);

    // A page hidden by the window follows again once shown.
    window->showPage(Page::analytics);
    clock.advance(60);
    tracker->setNow(clock.now());
    QApplication::processEvents();
    window->showPage(Page::dashboard);
    EXPECT_EQ(timer->text(), "00:02:05");

    // A new factory replaces the page.
    window->setPageView(Page::notes, [](const Dashboard::PageContext& context) { return new QLabel("New", context.parent); });
    window->showPage(Page::notes);
    EXPECT_EQ(qobject_cast<QLabel*>(window->pageView())->text(), "New");
}

// A page that renders for every tick, as the session log's running row does.
class TickPage : public QWidget {
public:
    TickPage(Tracker& tracker, QWidget* parent) : QWidget(parent)
    {
        connect(&tracker, &Tracker::nowChanged, this, [this] { rendering_.schedule(); });
        rendering_.schedule();
    }
    int renders = 0;

private:
    RenderCoalescer rendering_{this, [this] { ++renders; }};
};

// A page chosen while the window is closed (from the tray, before the window ever showed)
// renders for no tick until the window opens, and then catches up once.
TEST_F(DashboardWindowTest, APageMadeWhileTheWindowIsClosedWaitsForItToOpen)
{
    DashboardWindow closed(*tracker);
    closed.setReduceMotion(true);
    QPointer<TickPage> page;
    closed.setPageView(Page::notes, [&page](const Dashboard::PageContext& context) {
        page = new TickPage(context.tracker, context.parent);
        return page.data();
    });
    closed.showPage(Page::notes);
    QApplication::processEvents();
    ASSERT_TRUE(page);
    for (int tick = 0; tick < 3; ++tick) {
        clock.advance(1);
        tracker->setNow(clock.now());
        QApplication::processEvents();
    }
    EXPECT_EQ(page->renders, 0) << "no work for a closed window";

    closed.show();
    QApplication::processEvents();
    EXPECT_EQ(page->renders, 1);
}

TEST_F(DashboardWindowTest, WorkMenuStaysOpenWhileTheSessionRuns)
{
    const WorkItem deck = test::item("Deck");
    const WorkItem essay = test::item("Essay");
    ASSERT_TRUE(tracker->update([&](TrackingData& data) { data.items = {deck, essay}; }));
    tracker->startWorkNow(deck.id);
    window->showPage(Page::dashboard);
    QToolButton* button = window->overviewPage()->switchWorkButton();
    ASSERT_TRUE(button->isEnabled());
    QPointer<QMenu> menu = window->overviewPage()->switchWorkMenu();
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    QApplication::processEvents();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->actions().size(), 3); // the "Work" section and two items

    for (int tick = 0; tick < 3; ++tick) {
        clock.advance(1);
        tracker->setNow(clock.now());
        ASSERT_TRUE(tracker->update([](TrackingData&) {}));
        QApplication::processEvents();
    }
    ASSERT_FALSE(menu.isNull());
    EXPECT_TRUE(menu->isVisible());
    menu->close();
}

TEST_F(DashboardWindowTest, StatusLineShowsTheTrackersLiveStatusWhileClockedIn)
{
    const WorkItem deck = test::item("Deck");
    ASSERT_TRUE(tracker->update([&](TrackingData& data) { data.items = {deck}; }));
    window->showPage(Page::dashboard);
    QLabel* status = label("currentWorkStatus");
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(status->isVisible()); // nothing active

    tracker->startWorkNow(deck.id);
    QApplication::processEvents();
    EXPECT_TRUE(status->isVisible());
    EXPECT_FALSE(tracker->evidenceStatusText().isEmpty());
    EXPECT_EQ(status->text(), tracker->evidenceStatusText());

    // A provider set by the program takes the place of the Tracker's own status.
    window->setLiveStatus([] { return LiveStatus{.screenStatus = QString("Reading the front window")}; });
    QApplication::processEvents();
    EXPECT_EQ(status->text(), "Reading the front window");

    tracker->clockOut();
    QApplication::processEvents();
    EXPECT_FALSE(status->isVisible());
}

TEST_F(DashboardWindowTest, PeriodPickerUpdatesTheShownPageInPlace)
{
    window->showPage(Page::analytics);
    QWidget* analytics = window->pageView();
    QLabel* active = label("activeDays");
    ASSERT_NE(active, nullptr);
    const QString week = active->text();
    int changes = 0;
    QObject::connect(window.get(), &DashboardWindow::viewStateChanged, window.get(), [&changes] { ++changes; });
    window->refresh();
    changes = 0;
    for (QPushButton* segment : window->findChildren<QPushButton*>()) {
        if (segment->text() == "30 days")
            click(segment);
    }
    EXPECT_EQ(window->state().period, ReportPeriod::month);
    EXPECT_GE(changes, 1);
    EXPECT_EQ(window->pageView(), analytics);
    EXPECT_NE(active->text(), week);
    EXPECT_TRUE(active->text().endsWith("30 days active")) << active->text().toStdString();
}

TEST_F(DashboardWindowTest, ScrollIndicatorShowsOnlyWhileThePageScrolls)
{
    window->setPageView(Page::goals, [](const Dashboard::PageContext& context) {
        auto* tall = new QLabel("Tall", context.parent);
        tall->setMinimumHeight(3000);
        return tall;
    });
    window->showPage(Page::notes);
    QApplication::processEvents();
    EXPECT_FALSE(window->scrollIndicator()->isVisible());
    window->showPage(Page::goals);
    QApplication::processEvents();
    EXPECT_TRUE(window->scrollIndicator()->isVisible());
    // It floats in the side padding: the page keeps the header's width.
    EXPECT_GE(window->scrollIndicator()->geometry().left(), window->width() - 29);
    window->showPage(Page::notes);
    QApplication::processEvents();
    EXPECT_FALSE(window->scrollIndicator()->isVisible());
}

TEST_F(DashboardWindowTest, PagesFadeInUnderAVeilOnlyWithMotion)
{
    // With motion a new page comes in under a veil in the window's colour, which clears
    // over a fifth of a second and goes; the page itself is never drawn off screen.
    window->setReduceMotion(false);
    window->showPage(Page::notes);
    QWidget* notes = window->pageView();
    ASSERT_NE(notes, nullptr);
    QWidget* veil = notes->findChild<QWidget*>("pageFade", Qt::FindDirectChildrenOnly);
    ASSERT_NE(veil, nullptr);
    EXPECT_EQ(veil->geometry(), notes->rect());
    EXPECT_TRUE(veil->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(notes->graphicsEffect(), nullptr);

    // The veil starts in the window's colour and clears: over a red page it shows the
    // canvas at first and the page at the end.
    auto* fade = veil->findChild<QVariantAnimation*>();
    ASSERT_NE(fade, nullptr);
    fade->pause();
    const auto veiled = [&](int ms) {
        fade->setCurrentTime(ms);
        QImage picture(veil->size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::red);
        veil->render(&picture, QPoint(), QRegion(), QWidget::RenderFlags());
        return picture.pixelColor(picture.width() / 2, picture.height() / 2);
    };
    EXPECT_EQ(veiled(0).rgb(), Palette::canvas().rgb()) << "the page starts hidden";
    const QColor cleared = veiled(199);
    EXPECT_GE(cleared.red(), 250) << "and ends in sight";
    EXPECT_LE(cleared.green(), 5);
    // A block the page makes while it fades goes under the veil, not over it.
    auto* block = new QLabel(QStringLiteral("made during the fade"), notes);
    block->show();
    QApplication::processEvents();
    EXPECT_EQ(notes->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).last(), veil);
    delete block;
    fade->resume();

    // Shown again while it still fades, the page starts over under one new veil and
    // keeps everything else it holds.
    const qsizetype held = notes->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size();
    window->showPage(Page::goals);
    window->showPage(Page::notes);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(notes->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), held);
    veil = notes->findChild<QWidget*>("pageFade", Qt::FindDirectChildrenOnly);
    ASSERT_NE(veil, nullptr);
    const QPointer<QWidget> fading = veil;
    EXPECT_TRUE(test::waitUntil([&] { return fading.isNull(); }, 2000));
    EXPECT_EQ(notes->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), held - 1);

    // Without motion the page is simply there.
    window->setReduceMotion(true);
    window->showPage(Page::goals);
    ASSERT_NE(window->pageView(), nullptr);
    EXPECT_EQ(window->pageView()->findChild<QWidget*>("pageFade"), nullptr);
}

// A page whose list grows with the history fills the window's height and scrolls the
// list in its own viewport, however few rows it holds yet.
TEST_F(DashboardWindowTest, ALongListPageFillsTheWindow)
{
    installRecordPages(*window);
    window->resize(1100, 900);
    window->showPage(Page::sessions);
    QApplication::processEvents();
    QWidget* page = window->pageView();
    ASSERT_NE(page, nullptr);
    QScrollArea* scroll = nullptr;
    for (QWidget* up = page->parentWidget(); up && !scroll; up = up->parentWidget())
        scroll = qobject_cast<QScrollArea*>(up);
    ASSERT_NE(scroll, nullptr);
    const int pageBottom = page->mapTo(scroll->viewport(), QPoint(0, page->height())).y();
    EXPECT_GE(pageBottom, scroll->viewport()->height() - 40) << "down to the window's bottom padding";
    EXPECT_LE(pageBottom, scroll->viewport()->height());
}

TEST_F(DashboardWindowTest, EditorSheetGrowsWithItsFailureLine)
{
    window->setEditor([](const Dashboard::EditorContext& context) -> QWidget* {
        auto* form = new QWidget(context.parent);
        auto* layout = new QVBoxLayout(form);
        auto* hint = new QLabel(QString("A hint long enough to wrap over several lines of the sheet. ").repeated(4), form);
        hint->setObjectName("hint");
        hint->setWordWrap(true);
        layout->addWidget(hint);
        return form;
    });
    tracker->setCreateWork(true);
    QApplication::processEvents();
    QDialog* sheet = window->editorSheet();
    ASSERT_NE(sheet, nullptr);
    auto* hint = sheet->findChild<QLabel*>("hint");
    ASSERT_NE(hint, nullptr);
    EXPECT_GE(hint->height(), hint->heightForWidth(hint->width()));
    sheet->reject();
}

// A name without a place to break never widens the current work card: at the window's
// default and smallest sizes the timer and "Clock out" stay whole inside the page's view.
TEST_F(DashboardWindowTest, ALongNameLeavesTheTimerAndClockOutOnThePage)
{
    struct Case {
        const char* name;
        int nameLength;
    };
    const Case cases[] = {
        {"80 characters", 80},
        {"40 characters", 40},
    };
    // The default size first: the name laid out for it must still give way when the window narrows.
    const QSize sizes[] = {QSize(1000, 690), QSize(862, 590)};
    for (const Case& c : cases) {
        const QString name = QString("Thesis_chapter_3_qualitative_analysis_").repeated(3).left(c.nameLength);
        const WorkItem item = test::item(name);
        ASSERT_TRUE(tracker->update([&](TrackingData& data) { data.items = {item}; }));
        window->resize(sizes[0]);
        tracker->startWorkNow(item.id);
        window->showPage(Page::dashboard);
        for (const QSize& size : sizes) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(size.width()) + " px");
            window->resize(size);
            QApplication::processEvents();
            QScrollArea* scroll = nullptr;
            for (QWidget* up = window->overviewPage()->parentWidget(); up && !scroll; up = up->parentWidget())
                scroll = qobject_cast<QScrollArea*>(up);
            ASSERT_NE(scroll, nullptr);
            QWidget* view = scroll->viewport();
            const auto inView = [view](QWidget* widget) {
                const QRect shown(widget->mapTo(view, QPoint(0, 0)), widget->size());
                return widget->isVisible() && view->rect().contains(shown);
            };
            QLabel* timer = label("sessionTimer");
            ASSERT_NE(timer, nullptr);
            EXPECT_TRUE(inView(timer)) << timer->mapTo(view, QPoint(0, 0)).x() << " in " << view->width();
            EXPECT_GE(timer->width(), timer->sizeHint().width()) << "the whole timer shows";
            QPushButton* clockOut = nullptr;
            for (QPushButton* button : window->overviewPage()->findChildren<QPushButton*>())
                if (button->text() == "Clock out")
                    clockOut = button;
            ASSERT_NE(clockOut, nullptr);
            EXPECT_TRUE(inView(clockOut));
            auto* title = dynamic_cast<NameLabel*>(label("currentWorkTitle"));
            ASSERT_NE(title, nullptr);
            EXPECT_TRUE(inView(title));
            EXPECT_EQ(QAccessible::queryAccessibleInterface(title)->text(QAccessible::Name), name)
                << "the whole name stays the title's name";
            const QStringList lines = title->shownLines();
            EXPECT_LE(lines.size(), 2);
            for (const QString& line : lines)
                EXPECT_LE(QFontMetrics(title->font()).horizontalAdvance(line), title->contentsRect().width())
                    << "no line is cut at the card's edge: " << line.toStdString();
        }
        tracker->clockOut();
    }
}

} // namespace
} // namespace plomvex
