#include "ui/check_in_content.h"
#include "ui/control_style.h"
#include "ui/name_label.h"
#include "dashboard/dashboard_page.h"
#include "engine/tracker_fixture.h"
#include "every_page_window.h"
#include "pages/goals_page.h"
#include "pages/schedule_page.h"
#include "support/fixtures.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontMetricsF>
#include <QLabel>
#include <QScrollArea>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace plomvex {
namespace {

constexpr int kNarrowWidth = 862;
constexpr int kNarrowHeight = 590;
const QChar kEllipsis(0x2026);
// What a window this narrow still leaves a name, at least.
constexpr int kLeastNameWidth = 100;

// Eighty characters with no place to break.
QString unbreakableName()
{
    return QStringLiteral("Quarterly_budget_reconciliation_for_the_northern_regional_office_draft_version_7").left(80);
}

// The dashboard at its narrowest with one item of an unbreakable 80-character name
// everywhere a name shows: running now, with past sessions, a weekly goal, a block today
// and a meeting note.
class LongNamesWalk : public test::TrackerTest {
protected:
    void SetUp() override
    {
        previous_ = QApplication::style()->name();
        QApplication::setStyle(new ControlStyle);
        tracker = makeTracker();
        tracker->setNow(clock.now());
        const Calendar& calendar = tracker->calendar();
        ASSERT_TRUE(tracker->update([&](TrackingData& data) {
            data.onboarded = true;
            data.presetsInstalled = true;
            item = test::addItem(data, unbreakableName(), WorkGroup::school);
            test::addItem(data, QStringLiteral("Reading"), WorkGroup::personal);
            for (int day = 1; day <= 3; ++day) {
                const Date start = clock.now() - day * 86400;
                test::addSession(data, item, start, start + 2 * test::kHour);
            }
            WeeklyGoal weekly;
            weekly.id = QUuid::createUuid();
            weekly.scope.itemID = item.id;
            weekly.targetHours = 6;
            weekly.email = EmailRule {QStringLiteral("coach@example.org"), 50};
            data.weeklyGoals = std::vector<WeeklyGoal> {weekly};
            goal = weekly;
            const Date today = calendar.startOfDay(clock.now());
            block = test::makeOneOffBlock(item, today, 0, 1440);
            data.blocks = std::vector<WorkBlock> {block};
            MeetingNote note;
            note.id = QUuid::createUuid();
            note.createdAt = note.updatedAt = clock.now() - 3600;
            note.title = unbreakableName();
            note.body = QStringLiteral("Notes");
            note.workItemID = item.id;
            data.meetingNotes = std::vector<MeetingNote> {note};
        }));
        tracker->startWorkNow(item.id);
        pages = std::make_unique<test::EveryPageWindow>(*tracker, dir.file("no-native-host"));
        pages->window.resize(kNarrowWidth, kNarrowHeight);
        pages->window.show();
        pages->window.activateWindow();
        ASSERT_TRUE(test::waitUntil([&] { return pages->window.isActiveWindow(); }));
    }

    void TearDown() override
    {
        pages.reset();
        tracker.reset();
        QApplication::setStyle(QStyleFactory::create(previous_));
    }

    static void settle()
    {
        for (int turn = 0; turn < 3; ++turn)
            QApplication::processEvents();
    }

    // What the screen under `root` shows within `view` (a window, or the viewport of the
    // scroll area a page sits in): every button and every name inside it from side to
    // side, and every name shown through the name rule, whole or ending in "…".
    static void expectFits(QWidget* root, QWidget* view)
    {
        ASSERT_TRUE(root && view);
        const auto span = [view](QWidget* widget) {
            const QPoint topLeft = widget->mapTo(view->window(), QPoint(0, 0)) - view->mapTo(view->window(), QPoint(0, 0));
            return std::pair {topLeft.x(), topLeft.x() + widget->width()};
        };
        const auto inside = [&](QWidget* widget) {
            const auto [left, right] = span(widget);
            return left >= 0 && right <= view->width();
        };
        for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
            if (!button->isVisible() || button->size().isEmpty())
                continue;
            EXPECT_TRUE(inside(button)) << "button \"" << button->text().toStdString() << "\" ("
                                        << button->accessibleName().toStdString() << ") at " << span(button).first
                                        << ".." << span(button).second << " in " << view->width();
        }
        const QString name = unbreakableName();
        // Painted controls name themselves: the goal display, the rows of a list.
        for (QWidget* widget : root->findChildren<QWidget*>())
            if (widget->isVisible() && widget->accessibleName().contains(name.left(30)))
                EXPECT_TRUE(inside(widget)) << widget->metaObject()->className() << " at " << span(widget).first << ".."
                                            << span(widget).second << " in " << view->width();
        for (QComboBox* picker : root->findChildren<QComboBox*>())
            if (picker->isVisible() && picker->currentText().contains(name.left(30)))
                EXPECT_NE(dynamic_cast<NamePicker*>(picker), nullptr) << "a name picked without the name rule";
        for (QLabel* label : root->findChildren<QLabel*>()) {
            if (!label->isVisible() || !label->text().contains(name.left(30)))
                continue;
            auto* named = dynamic_cast<NameLabel*>(label);
            EXPECT_NE(named, nullptr) << "a name shown without the name rule: \"" << label->text().toStdString() << "\" in "
                                      << label->parentWidget()->metaObject()->className();
            if (!named)
                continue;
            EXPECT_TRUE(inside(named)) << "name at " << span(named).first << ".." << span(named).second << " in "
                                       << view->width();
            EXPECT_GE(named->contentsRect().width(), std::min(named->sizeHint().width(), kLeastNameWidth))
                << "a name keeps room to be read beside its buttons";
            const QStringList lines = named->shownLines();
            const QFontMetricsF metrics(named->font());
            for (const QString& line : lines)
                EXPECT_LE(metrics.horizontalAdvance(line), named->contentsRect().width() + 0.5)
                    << "cut at the label's edge: " << line.toStdString();
            EXPECT_TRUE(showsWholeName(named->text(), lines) || lines.back().endsWith(kEllipsis))
                << lines.join(u'|').toStdString();
            EXPECT_GE(named->height() + 1, named->hasHeightForWidth() ? named->heightForWidth(named->width())
                                                                       : named->minimumSizeHint().height())
                << "every line it shows has its height";
        }
    }

    // Shows the page and checks it within the viewport of the scroll area it sits in.
    void walkPage(Dashboard::Page page)
    {
        pages->window.showPage(page);
        settle();
        QWidget* view = page == Dashboard::Page::home ? pages->window.findChild<WorkHome*>() : pages->window.pageView();
        ASSERT_NE(view, nullptr) << "no page shows";
        QWidget* viewport = &pages->window;
        for (QWidget* up = view->parentWidget(); up; up = up->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
                viewport = scroll->viewport();
                break;
            }
        EXPECT_LE(view->minimumSizeHint().width(), viewport->width()) << "the page's minimum width";
        EXPECT_LE(view->width(), viewport->width());
        expectFits(view, viewport);
    }

    QString previous_;
    std::unique_ptr<Tracker> tracker;
    std::unique_ptr<test::EveryPageWindow> pages;
    WorkItem item;
    WeeklyGoal goal;
    WorkBlock block;
};

// Running, then paused: a paused item leaves the scheduled block's button on Home beside
// the strip, both holding the name.
TEST_F(LongNamesWalk, EveryPageKeepsItsButtonsAndNamesInsideTheWindow)
{
    struct State {
        const char* name;
        std::function<void()> enter;
    };
    const State states[] = {
        {"running", [] {}},
        {"paused", [&] { pauseNow(*tracker); }},
    };
    for (const State& state : states) {
        state.enter();
        for (Dashboard::Page page : Dashboard::allPages()) {
            SCOPED_TRACE(std::string(state.name) + ": " + Dashboard::title(page).toStdString());
            walkPage(page);
        }
    }
}

TEST_F(LongNamesWalk, EverySheetKeepsItsButtonsAndNamesInsideIt)
{
    struct Row {
        const char* name;
        std::function<void()> open;
    };
    const auto goals = [&] {
        pages->window.showPage(Dashboard::Page::goals);
        settle();
        return pages->window.findChild<GoalsPage*>();
    };
    const auto schedule = [&] {
        pages->window.showPage(Dashboard::Page::schedule);
        settle();
        return pages->window.findChild<SchedulePage*>();
    };
    const std::vector<Row> rows {
        {"goal editor", [&] { goals()->openEditor(goal); }},
        {"e-mail preview", [&] { goals()->openPreview(goal); }},
        {"goal removal", [&] { goals()->askRemoval(goal); }},
        {"block editor", [&] { schedule()->openEditor(block); }},
        {"block removal", [&] { schedule()->askRemoval(block); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.open();
        QDialog* sheet = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible())
                    sheet = dialog;
            return sheet != nullptr;
        }));
        settle();
        EXPECT_LE(sheet->width(), pages->window.width()) << "the sheet fits over the window";
        EXPECT_LE(sheet->minimumSizeHint().width(), sheet->width()) << "the sheet's minimum width";
        expectFits(sheet, sheet);
        sheet->reject();
        ASSERT_TRUE(test::waitUntil([&] { return !sheet->isVisible(); }));
        settle();
    }
}

} // namespace
} // namespace plomvex
