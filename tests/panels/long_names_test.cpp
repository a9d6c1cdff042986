// An 80-character work name (the longest the work editor takes) in every panel that
// shows a work name: every line stays inside its panel and inside its own label.
#include "dashboard/page_render_fixture.h"
#include "engine/tracker.h"
#include "panels/check_in_notice.h"
#include "panels/check_in_panel.h"
#include "panels/floating_clock.h"
#include "panels/floating_clock_view.h"
#include "ui/name_label.h"
#include "ui/panel_widgets.h"
#include "panels/pet_work_picker.h"
#include "panels/status_clock.h"
#include "panels_fixture.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

const QString kLongName =
    QStringLiteral("Comparative analysis of renewable energy policies across the northern state 2026");

class LongNamesTest : public test::PanelsTest {
protected:
    void SetUp() override
    {
        test::PanelsTest::SetUp();
        ASSERT_EQ(kLongName.size(), 80);
        seed([](TrackingData& d) { d.items.front().name = kLongName; });
        essay.name = kLongName;
    }

    void show(QWidget& panel, QSize size)
    {
        panel.resize(size);
        panel.show();
        for (int turn = 0; turn < 4; ++turn)
            QApplication::processEvents();
        const QByteArray folder = qgetenv("PLOMVEX_RENDER_DIR");
        if (!folder.isEmpty())
            panel.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/") + QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()) + QStringLiteral("-") + QString::number(shot_++)
                              + QStringLiteral(".png"));
    }

    // Every shown label under `panel` (outside scrolling lists) lies inside the panel and
    // needs no more room than it has.
    static void expectEveryLineInside(QWidget& panel, const char* where, bool plainLabels = true)
    {
        int checked = 0;
        for (QLabel* label : panel.findChildren<QLabel*>()) {
            if (!label->isVisibleTo(&panel) || label->text().isEmpty())
                continue;
            bool scrolled = false;
            for (QWidget* outer = label->parentWidget(); outer && outer != &panel; outer = outer->parentWidget())
                scrolled = scrolled || qobject_cast<QAbstractScrollArea*>(outer);
            // A fitting line or a name label fits its text to its width as it paints it.
            if (scrolled || dynamic_cast<FittingLine*>(label) || dynamic_cast<NameLabel*>(label))
                continue;
            ++checked;
            const std::string name = where + std::string(": ") + label->text().toStdString();
            const QRect inPanel(label->mapTo(&panel, QPoint(0, 0)), label->size());
            EXPECT_TRUE(panel.rect().contains(inPanel)) << name;
            const QRect room = label->contentsRect();
            const QFontMetrics metrics(label->font());
            if (label->wordWrap()) {
                const QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), 1 << 20),
                                                          int(Qt::TextWordWrap | label->alignment()), label->text());
                EXPECT_LE(needed.height(), room.height()) << name;
                EXPECT_LE(needed.width(), room.width()) << name;
            } else {
                for (const QString& line : label->text().split(QLatin1Char('\n')))
                    EXPECT_LE(metrics.horizontalAdvance(line), room.width()) << name;
            }
        }
        if (plainLabels)
            EXPECT_GT(checked, 0) << where;
    }

    // The label showing (part of) the name, by the words it starts with.
    static QLabel* nameLabel(QWidget& panel)
    {
        for (QLabel* label : panel.findChildren<QLabel*>())
            if (label->isVisibleTo(&panel) && label->text().contains(QStringLiteral("Comparative analysis")))
                return label;
        return nullptr;
    }

    // Every shown line holding the name (at least `atLeast` of them) is drawn cut with an
    // ellipsis inside the picker, clear of the time or button beside it.
    static void expectNamesCutInside(QWidget& picker, const char* where, int atLeast)
    {
        int found = 0;
        for (QLabel* label : picker.findChildren<QLabel*>()) {
            if (!label->isVisibleTo(&picker) || label->text() != kLongName)
                continue;
            ++found;
            auto* line = dynamic_cast<NameLabel*>(label);
            EXPECT_TRUE(line) << where << ": a name laid out at its full length";
            if (line) {
                const QString drawn = line->shownLines().join(QLatin1Char(' '));
                EXPECT_TRUE(drawn.endsWith(QChar(0x2026)) && drawn.size() < kLongName.size())
                    << where << ": the name is cut with an ellipsis, drawn as " << drawn.toStdString();
            }
            bool scrolled = false;
            for (QWidget* outer = label->parentWidget(); outer && outer != &picker; outer = outer->parentWidget())
                scrolled = scrolled || qobject_cast<QAbstractScrollArea*>(outer);
            const QRect frame(label->mapTo(&picker, QPoint(0, 0)), label->size());
            if (!scrolled)
                EXPECT_TRUE(picker.rect().contains(frame)) << where;
            // The time or button on the same row.
            for (QWidget* sibling : label->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (sibling != label && sibling->isVisibleTo(&picker)
                    && (qobject_cast<QLabel*>(sibling) || qobject_cast<QAbstractButton*>(sibling))
                    && sibling->geometry().top() < label->geometry().bottom()
                    && label->geometry().top() < sibling->geometry().bottom())
                    EXPECT_FALSE(label->geometry().intersects(sibling->geometry()))
                        << where << ": the name runs into " << sibling->metaObject()->className();
        }
        EXPECT_GE(found, atLeast) << where;
    }

    int shot_ = 0;
};

TEST_F(LongNamesTest, TheCheckInPanelKeepsTheQuestionToTwoLinesAndThePausedTitleInside)
{
    clockIn(essay);
    seed([&](TrackingData& d) { d.checkIn = test::checkIn(clock.now(), clock.now() + 30); });
    CenteredCheckIn panel(*tracker);
    // At the size its panel takes for this text.
    show(panel, {int(kCheckInPanelSize.width()), panel.neededHeight(int(kCheckInPanelSize.width()))});
    expectEveryLineInside(panel, "check-in");
    QLabel* question = nameLabel(panel);
    ASSERT_TRUE(question);
    EXPECT_LE(question->text().count(QLatin1Char('\n')), 1) << "at most two lines";
    EXPECT_TRUE(question->text().endsWith(QChar(0x2026))) << question->text().toStdString();
    EXPECT_EQ(question->accessibleName(), QStringLiteral("Still on ") + kLongName + QStringLiteral("?"));

    seed([&](TrackingData& d) { d.checkIn.reset(); });
    tracker->takeBreak();
    panel.notice()->refresh();
    show(panel, {int(kCheckInPanelSize.width()), panel.neededHeight(int(kCheckInPanelSize.width()))});
    expectEveryLineInside(panel, "paused");
}

TEST_F(LongNamesTest, TheStatusClockKeepsItsStatusLineToOneLine)
{
    StatusClockView view(*tracker, {});
    clockIn(essay);
    clock.advance(3723);
    tracker->setNow(clock.now());
    view.selectCurrentGroup();
    view.refresh();
    show(view, {352, 430});
    expectEveryLineInside(view, "status clock");
    QLabel* status = nameLabel(view);
    ASSERT_TRUE(status);
    EXPECT_FALSE(status->text().contains(QLatin1Char('\n')));
    EXPECT_TRUE(status->text().endsWith(QChar(0x2026))) << status->text().toStdString();

    seed([&](TrackingData& d) { d.checkIn = test::checkIn(clock.now(), clock.now() + 42); });
    view.refresh();
    show(view, {352, 430});
    expectEveryLineInside(view, "status clock on hold");
}

// Clocked out while a long-named item is scheduled now: its "Scheduled" link ends in an
// ellipsis inside the panel and widens nothing, so the buttons beside and under it stay
// inside.
TEST_F(LongNamesTest, TheStatusClocksScheduledLinkKeepsThePanelItsWidth)
{
    seed([&](TrackingData& d) {
        d.blocks = std::vector<WorkBlock> {
            test::makeOneOffBlock(essay, tracker->calendar().startOfDay(clock.now()), 0, 1440)};
    });
    tracker->setNow(clock.now());
    StatusClockView view(*tracker, {});
    view.refresh();
    show(view, {352, 430});
    EXPECT_LE(view.minimumSizeHint().width(), 352);
    int shown = 0;
    for (QAbstractButton* button : view.findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&view))
            continue;
        ++shown;
        const QRect inPanel(button->mapTo(&view, QPoint(0, 0)), button->size());
        EXPECT_TRUE(view.rect().contains(inPanel)) << button->text().toStdString() << " at " << inPanel.x() << ","
                                                   << inPanel.y() << " " << inPanel.width() << "x" << inPanel.height();
    }
    EXPECT_GT(shown, 3);
}

TEST_F(LongNamesTest, TheFloatingClockKeepsTheNameInside)
{
    clockIn(essay);
    clock.advance(3723);
    tracker->setNow(clock.now());
    CompanionPresentation presentation;
    presentation.expanded = true;
    FloatingClockView view(*tracker, presentation, {});
    view.refresh();
    show(view, {332, 382});
    expectEveryLineInside(view, "floating clock", false);
}

TEST_F(LongNamesTest, ThePetsWorkPickerCutsTheNameWithAnEllipsisInsideThePanel)
{
    clockIn(essay);
    PetWorkPicker picker(*tracker, {});
    picker.refresh();
    show(picker, {332, 382});
    expectEveryLineInside(picker, "pet work picker", false);
    auto* title = dynamic_cast<NameLabel*>(picker.title());
    ASSERT_TRUE(title) << "the title is drawn cut to its width, not laid out at the name's length";
    EXPECT_EQ(title->text(), kLongName);
    EXPECT_TRUE(picker.rect().contains(QRect(title->mapTo(&picker, QPoint(0, 0)), title->size())));
    expectNamesCutInside(picker, "clocked in", 2);

    // Held by a switch, the name heads a paused row beside its resume button.
    tracker->startWork(report.id, clock.now(), false);
    picker.refresh();
    show(picker, {332, 382});
    expectNamesCutInside(picker, "held", 1);
}

} // namespace
} // namespace plomvex
