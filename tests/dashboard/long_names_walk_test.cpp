#include "ui/check_in_content.h"
#include "ui/control_style.h"
#include "ui/name_label.h"
#include "ui/panel_widgets.h"
#include "dashboard/dashboard_page.h"
#include "engine/tracker_fixture.h"
#include "dashboard/meeting_notes_page.h"
#include "pages/goals_page.h"
#include "pages/schedule_page.h"
#include "support/fixtures.h"
#include "support/wait_until.h"
#include "ui/every_page_test.h"
#include "ui/every_panel.h"
#include "dashboard/every_sheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontMetricsF>
#include <QLabel>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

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
class LongNamesWalk : public test::EveryPageTest {
protected:
    void SetUp() override
    {
        EveryPageTest::SetUp();
        const Calendar& calendar = tracker->calendar();
        setUpData([&](TrackingData& data) {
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
        });
        tracker->startWorkNow(item.id);
        showEveryPage(QSize(kNarrowWidth, kNarrowHeight));
    }

    static void settle()
    {
        for (int turn = 0; turn < 3; ++turn)
            QApplication::processEvents();
    }

    // What the screen under `root` shows within `view` (a window, or the viewport of the
    // scroll area a page sits in): every button and every name inside it from side to
    // side, every name whole or ending in "…" and no line wider than its label.
    //
    // A panel has a size of its own, which may be narrower than a row of its controls
    // wants whatever the name: `outsideAnyway` are the widgets outside it with a short name,
    // and `onlyNameLabels` false lets a label fitted another way show a name (a line that
    // elides as it paints, a text laid out to its lines beforehand).
    static void expectFits(QWidget* root, QWidget* view, const std::set<const QWidget*>& outsideAnyway = {},
                           bool onlyNameLabels = true)
    {
        ASSERT_TRUE(root && view);
        const auto span = [view](QWidget* widget) {
            const QPoint topLeft = widget->mapTo(view->window(), QPoint(0, 0)) - view->mapTo(view->window(), QPoint(0, 0));
            return std::pair {topLeft.x(), topLeft.x() + widget->width()};
        };
        const auto inside = [&](QWidget* widget) {
            const auto [left, right] = span(widget);
            return (left >= 0 && right <= view->width()) || outsideAnyway.count(widget);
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
            const std::string where = "\"" + label->text().toStdString() + "\" in " + label->parentWidget()->metaObject()->className();
            auto* named = dynamic_cast<NameLabel*>(label);
            if (onlyNameLabels)
                EXPECT_NE(named, nullptr) << "a name shown without the name rule: " << where;
            QStringList lines = label->text().split(u'\n');
            if (named) {
                lines = named->shownLines();
                EXPECT_GE(named->contentsRect().width(), std::min(named->sizeHint().width(), kLeastNameWidth))
                    << "a name keeps room to be read beside its buttons";
                EXPECT_GE(named->height() + 1, named->hasHeightForWidth() ? named->heightForWidth(named->width())
                                                                           : named->minimumSizeHint().height())
                    << "every line it shows has its height";
            } else if (auto* fitting = dynamic_cast<FittingLine*>(label)) {
                lines = {fitting->drawnText()};
            }
            EXPECT_TRUE(inside(label)) << where << " at " << span(label).first << ".." << span(label).second << " in "
                                       << view->width();
            const QFontMetricsF metrics(label->font());
            for (const QString& line : lines)
                EXPECT_LE(metrics.horizontalAdvance(line), label->contentsRect().width() + 0.5)
                    << "cut at the label's edge: " << line.toStdString();
            EXPECT_TRUE(showsWholeName(label->text(), lines) || lines.back().endsWith(kEllipsis))
                << lines.join(u'|').toStdString();
        }
    }

    // The widgets shown under `root` that reach past its sides.
    static std::set<const QWidget*> outside(QWidget* root)
    {
        std::set<const QWidget*> found;
        for (QWidget* widget : root->findChildren<QWidget*>()) {
            const int left = widget->mapTo(root, QPoint(0, 0)).x();
            if (widget->isVisible() && (left < 0 || left + widget->width() > root->width()))
                found.insert(widget);
        }
        return found;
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
        SCOPED_TRACE(std::string(state.name) + ": Home, its dial fanned out");
        ClockInDial* dial = pages->fanOutHomeDial();
        ASSERT_NE(dial, nullptr);
        const QList<QAbstractButton*> choices = dial->ring()->choices();
        EXPECT_TRUE(std::any_of(choices.begin(), choices.end(), [](QAbstractButton* choice) {
            return choice->accessibleName().contains(unbreakableName().left(30));
        })) << "the long name is among the choices";
        expectFits(pages->window.findChild<WorkHome*>(), &pages->window);
        dial->setExpanded(false);
    }
}

TEST_F(LongNamesWalk, EverySheetKeepsItsButtonsAndNamesInsideIt)
{
    test::SheetSubjects subjects;
    subjects.goal = goal;
    subjects.block = block;
    subjects.note = tracker->data().meetingNotes->front();
    subjects.wallpaper.title = unbreakableName();
    subjects.draft.id = QUuid::createUuid();
    subjects.draft.title = unbreakableName();
    subjects.draft.workID = item.id;
    subjects.draft.date = clock.now() + 3600;
    subjects.draft.suggestion.date = subjects.draft.date;
    const std::vector<test::SheetOpener> rows = test::everySheet(*pages, *tracker, subjects);
    for (const test::SheetOpener& row : rows) {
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

// A panel has a size of its own: each is walked with a short name first, and the long one
// may widen none of them, nor push out of one a control that was inside.
TEST_F(LongNamesWalk, EveryPanelKeepsItsButtonsAndNamesInsideIt)
{
    const auto rename = [&](const QString& name) {
        ASSERT_TRUE(tracker->update([&](TrackingData& data) {
            for (WorkItem& stored : data.items)
                if (stored.id == item.id)
                    stored.name = name;
        }));
    };
    test::EveryPanel panels(*tracker);
    std::vector<test::Screen> screens = panels.screens();
    rename(QStringLiteral("Essay"));
    // Walked once first, as the walk leaves a check-in pending that later panels show.
    for (const test::Screen& screen : screens)
        screen.show();
    std::vector<int> shortMinimum;
    std::vector<std::set<const QWidget*>> shortOutside;
    for (const test::Screen& screen : screens) {
        QWidget* shown = screen.show();
        settle();
        shortMinimum.push_back(shown->minimumSizeHint().width());
        shortOutside.push_back(outside(shown));
    }
    rename(unbreakableName());
    for (std::size_t index = 0; index < screens.size(); ++index) {
        SCOPED_TRACE(screens[index].name);
        QWidget* shown = screens[index].show();
        settle();
        EXPECT_LE(shown->minimumSizeHint().width(), std::max(shortMinimum[index], shown->width()))
            << "the name widens the panel";
        expectFits(shown, shown, shortOutside[index], false);
    }
}

} // namespace
} // namespace plomvex
