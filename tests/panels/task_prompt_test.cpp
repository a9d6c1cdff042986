#include "panels/task_prompt.h"

#include "engine/tracker.h"
#include "ui/clock_ring.h"
#include "panels/panel_window.h"
#include "panels/pet_controls.h"
#include "panels/work_choice_list.h"
#include "panels_fixture.h"
#include "platform/fake/fake_panel_windows.h"
#include "support/pointer_clicks.h"
#include "support/program_style.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGuiApplication>
#include <QGraphicsView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QKeyEvent>

namespace plomvex {
namespace {

class TaskPromptTest : public test::PanelsTest {
protected:
    void SetUp() override
    {
        test::PanelsTest::SetUp();
        prompt = std::make_unique<TaskPrompt>(*tracker, &windows);
        clockIn(report);
    }
    void TearDown() override { prompt.reset(); }

    void ask(const WorkItem& suggested, const char* app = "org.mozilla.firefox")
    {
        tracker->askAboutScreenContent(suggested.id, tracker->data().active->id, QString::fromUtf8(app),
                                       QStringLiteral("Firefox"));
        ASSERT_TRUE(tracker->contextQuestion());
    }
    bool visible() const { return prompt->panel()->isVisible(); }
    QAbstractButton* find(const QString& text) const
    {
        for (QAbstractButton* button : prompt->panel()->findChildren<QAbstractButton*>()) {
            if (button->text() == text && button->isVisibleTo(prompt->panel()))
                return button;
        }
        return nullptr;
    }

    // A button by its accessible name, also among the widgets a graphics view shows (the
    // ring lays its dial out in a scaled scene).
    QAbstractButton* named(const QString& name) const
    {
        QList<QWidget*> roots {prompt->panel()};
        for (QGraphicsView* view : prompt->panel()->findChildren<QGraphicsView*>()) {
            if (!view->isVisibleTo(prompt->panel()))
                continue;
            for (QGraphicsItem* item : view->scene()->items()) {
                if (auto* proxy = dynamic_cast<QGraphicsProxyWidget*>(item); proxy && proxy->widget())
                    roots << proxy->widget();
            }
        }
        for (QWidget* root : roots) {
            for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
                if (button->accessibleName() == name && (root != prompt->panel() || button->isVisibleTo(root)))
                    return button;
            }
        }
        return nullptr;
    }

    FakePanelWindows windows;
    std::unique_ptr<TaskPrompt> prompt;
};

TEST_F(TaskPromptTest, YesSwitchesToTheSuggestedItemAndHides)
{
    prompt->update(false);
    EXPECT_FALSE(visible());
    ask(essay);
    prompt->update(false);
    ASSERT_TRUE(visible());
    EXPECT_EQ(prompt->panel()->windowTitle(), "PLOMVEX task confirmation");
    EXPECT_EQ(prompt->panel()->size(), QSize(356, 143));
    EXPECT_TRUE(prompt->panel()->hasShadow());
    ASSERT_TRUE(find(QStringLiteral("Yes")));
    find(QStringLiteral("Yes"))->click();
    EXPECT_EQ(tracker->activeItem()->id, essay.id);
    EXPECT_FALSE(tracker->contextQuestion());
    EXPECT_FALSE(visible()) << "didFinish updated and hid it";
}

// Return typed to the prompt presses what has the focus there: "No" goes to the circle and
// answers nothing, a choice on the circle or a row of the list answers with it, the
// circle's centre opens the list. With nothing focused it is "Yes", and only while the
// question itself is shown.
TEST_F(TaskPromptTest, ReturnPressesTheFocusedControlAndIsYesOnlyOnTheQuestion)
{
    test::ProgramStyle style;
    const struct {
        const char* name;
        PromptStage stage;
        QString focus; // a control's text or accessible name; empty: nothing has the focus
        std::optional<QUuid> answer;
        PromptStage after;
    } cases[] = {
        {"nothing focused on the question", PromptStage::confirm, {}, essay.id, PromptStage::confirm},
        {"\"Yes\" focused", PromptStage::confirm, QStringLiteral("Yes"), essay.id, PromptStage::confirm},
        {"\"No\" focused", PromptStage::confirm, QStringLiteral("No"), std::nullopt, PromptStage::circle},
        {"nothing focused on the circle", PromptStage::circle, {}, std::nullopt, PromptStage::circle},
        {"a choice of the circle", PromptStage::circle, QStringLiteral("Keep Report, Work"), report.id,
         PromptStage::circle},
        {"the circle's centre", PromptStage::circle, QStringLiteral("Switch work"), std::nullopt, PromptStage::allWork},
        {"a row of the list", PromptStage::allWork, QStringLiteral("Journal"), journal.id, PromptStage::allWork},
        {"nothing focused in the list", PromptStage::allWork, {}, std::nullopt, PromptStage::allWork},
    };
    int asked = 0;
    for (const auto& one : cases) {
        SCOPED_TRACE(one.name);
        if (tracker->activeItem()->id != report.id)
            clockIn(report);
        ask(essay, QStringLiteral("org.example.app%1").arg(++asked).toUtf8().constData());
        prompt->update(false);
        prompt->setStage(one.stage, *tracker->contextQuestion());
        ASSERT_EQ(prompt->view()->stage(), one.stage);
        QWidget* panel = prompt->panel();
        panel->activateWindow();
        if (!test::waitUntil([&] { return panel->isActiveWindow(); }, 200))
            QApplication::setActiveWindow(panel);
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        if (!one.focus.isEmpty()) {
            QAbstractButton* control = find(one.focus) ? find(one.focus) : named(one.focus);
            ASSERT_TRUE(control);
            if (const QGraphicsProxyWidget* proxy = control->window()->graphicsProxyWidget())
                proxy->scene()->views().constFirst()->setFocus(Qt::TabFocusReason);
            control->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(control->hasFocus());
        }
        // As typed: to the widget with the keyboard, else to the window.
        QWidget* receiver = QApplication::focusWidget() ? QApplication::focusWidget() : panel;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(receiver, &press);
        EXPECT_EQ(tracker->activeItem()->id, one.answer.value_or(report.id));
        EXPECT_EQ(tracker->contextQuestion().has_value(), !one.answer);
        EXPECT_EQ(visible(), !one.answer);
        if (!one.answer)
            EXPECT_EQ(prompt->state().stage, one.after);
        tracker->dismissContextQuestion();
    }
}

TEST_F(TaskPromptTest, NoOpensTheRingThenTheListAndBack)
{
    ask(essay);
    prompt->update(false);
    find(QStringLiteral("No"))->click();
    EXPECT_EQ(prompt->state().stage, PromptStage::circle);
    EXPECT_EQ(prompt->view()->stage(), PromptStage::circle);
    EXPECT_EQ(prompt->panel()->size(), QSize(550, 281));
    EXPECT_FALSE(prompt->panel()->hasShadow());
    // The pet's switch circle, with Pause and Clock out under it.
    ASSERT_TRUE(prompt->view()->quickSwitch()->isVisibleTo(prompt->panel()));
    EXPECT_TRUE(prompt->view()->quickSwitch()->timerActions()->isVisibleTo(prompt->panel()));
    QAbstractButton* dial = named(QStringLiteral("Switch work"));
    ASSERT_TRUE(dial);
    EXPECT_EQ(dial->accessibleDescription(), "Opens all work items");
    dial->click();
    EXPECT_EQ(prompt->state().stage, PromptStage::allWork);
    EXPECT_EQ(prompt->panel()->size(), QSize(384, 372));
    EXPECT_TRUE(prompt->panel()->hasShadow());
    EXPECT_TRUE(prompt->view()->timerActions()->isVisibleTo(prompt->panel())) << "the pet's Pause and Clock out";
    EXPECT_FALSE(named(QStringLiteral("Switch work"))) << "the circle is put away";
    find(QStringLiteral("Back to circle"))->click();
    EXPECT_EQ(prompt->state().stage, PromptStage::circle);
    named(QStringLiteral("Switch work"))->click();

    // In the list the clocked-in item may be chosen: it confirms the current item.
    find(QStringLiteral("Report"))->click();
    EXPECT_EQ(tracker->activeItem()->id, report.id);
    EXPECT_FALSE(tracker->contextQuestion());
    EXPECT_FALSE(visible());
}

// On the circle the current item is offered first, and choosing an item answers the
// question with it (the pet's own circle would clock it in instead).
TEST_F(TaskPromptTest, TheCircleAnswersTheQuestionWithTheChosenItem)
{
    ask(journal);
    prompt->update(false);
    find(QStringLiteral("No"))->click();
    PetQuickSwitch* circle = prompt->view()->quickSwitch();
    ASSERT_FALSE(circle->workChoices().empty());
    EXPECT_EQ(circle->workChoices().front(), report) << "the clocked-in item, offered to confirm";
    QAbstractButton* current = nullptr;
    for (QAbstractButton* choice : circle->ring()->ring()->choices()) {
        if (choice->text() == report.name)
            current = choice;
    }
    ASSERT_TRUE(current);
    EXPECT_TRUE(current->isEnabled());
    current->click();
    EXPECT_EQ(tracker->activeItem()->id, report.id);
    EXPECT_FALSE(tracker->contextQuestion()) << "answered";
    EXPECT_FALSE(visible());
}

// Another item clicked on the circle, as the pointer clicks it (through the ring's
// graphics view): the answer switches work, which changes the circle from inside the
// choice's own release.
TEST_F(TaskPromptTest, AClickOnAnotherItemOfTheCircleAnswersWithIt)
{
    motion.setReduceMotion(true); // the choices stand in place
    ask(journal);
    prompt->update(false);
    find(QStringLiteral("No"))->click();
    PetQuickSwitch* circle = prompt->view()->quickSwitch();
    ASSERT_EQ(circle->schoolChoices(), std::vector<WorkItem> {essay});
    QPointer<QAbstractButton> other;
    for (QAbstractButton* choice : circle->ring()->ring()->choices()) {
        if (choice->text() == essay.name)
            other = choice;
    }
    ASSERT_TRUE(other);
    test::clickThroughView(circle->ring(), other);
    EXPECT_EQ(tracker->activeItem()->id, essay.id);
    EXPECT_FALSE(tracker->contextQuestion()) << "answered";
    EXPECT_FALSE(visible());
    EXPECT_TRUE(other) << "the pressed button outlived its own click";
    QApplication::processEvents();
}

// A stage change that arrives after the question stopped yielding an item is refused.
TEST_F(TaskPromptTest, AStageChangeIsRefusedOnceTheQuestionIsGone)
{
    ask(essay);
    prompt->update(false);
    const ContextQuestion question = *tracker->contextQuestion();
    seed([&](TrackingData& d) { d.checkIn = test::checkIn(clock.now(), clock.now() + 30); });
    prompt->setStage(PromptStage::circle, question);
    EXPECT_EQ(prompt->state().stage, PromptStage::confirm);
    EXPECT_EQ(prompt->view()->stage(), PromptStage::confirm);
    EXPECT_EQ(prompt->panel()->size(), QSize(356, 143));
}

// On a screen too small for either, the ring and the list clamp to one frame; each stage
// still wears its own shadow (the ring none, the list one) though the frame stays put.
TEST_F(TaskPromptTest, TheShadowFollowsTheStageWhereTwoStagesShareAFrame)
{
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    DesktopLayout layout;
    layout.space = DesktopSpace(primary);
    const QRectF small(0, 0, 360, 260);
    layout.screens = {{small, small}};
    layout.pointer = small.center();
    prompt->setDesktopLayout([&] { return layout; });
    ask(essay);
    prompt->update(false);
    ASSERT_TRUE(visible());
    EXPECT_TRUE(prompt->panel()->hasShadow());
    prompt->setStage(PromptStage::circle, *tracker->contextQuestion());
    const QRect ringFrame = prompt->panel()->geometry();
    EXPECT_FALSE(prompt->panel()->hasShadow());
    prompt->setStage(PromptStage::allWork, *tracker->contextQuestion());
    ASSERT_EQ(prompt->panel()->geometry(), ringFrame) << "both stages clamp to the screen";
    EXPECT_TRUE(prompt->panel()->hasShadow());
    prompt->setStage(PromptStage::circle, *tracker->contextQuestion());
    EXPECT_FALSE(prompt->panel()->hasShadow());
}

// With the longest name a work item may have, every line of every stage stays inside
// the panel, and the offered line cuts the name with an ellipsis, instead of mid-letter,
// and keeps the group after it.
TEST_F(TaskPromptTest, ALongNameStaysInsideThePanelInEveryStage)
{
    WorkItem longest = essay;
    longest.name = QStringLiteral("Comparative literature seminar essay on modern European novels and their readers");
    ASSERT_EQ(longest.name.size(), 80);
    seed([&](TrackingData& d) { d.items[0] = longest; });
    ask(longest);
    prompt->update(false);
    QApplication::processEvents();
    QLabel* line = prompt->view()->offeredLine();
    EXPECT_TRUE(line->text().endsWith(QString(QChar(0x2026)) + QStringLiteral(" · School"))) << line->text().toStdString();
    EXPECT_TRUE(line->text().startsWith(QStringLiteral("Comparative")));
    EXPECT_EQ(line->accessibleName(), longest.name + QStringLiteral(" · School"));
    EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), line->width());
    const QRect lineShown(line->mapTo(prompt->panel(), QPoint(0, 0)), line->size());
    EXPECT_GE(lineShown.left(), 16);
    EXPECT_LE(lineShown.right(), prompt->panel()->width() - 16);

    for (PromptStage stage : {PromptStage::confirm, PromptStage::circle, PromptStage::allWork}) {
        prompt->setStage(stage, *tracker->contextQuestion());
        QApplication::processEvents();
        const QRect inside = prompt->panel()->rect();
        for (QWidget* widget : prompt->panel()->findChildren<QWidget*>()) {
            if (!widget->isVisibleTo(prompt->panel()))
                continue;
            // What shows of it: a scrolled list shows its rows through its viewport.
            QRect shown(widget->mapTo(prompt->panel(), QPoint(0, 0)), widget->size());
            for (QWidget* up = widget->parentWidget(); up && up != prompt->panel(); up = up->parentWidget())
                shown &= QRect(up->mapTo(prompt->panel(), QPoint(0, 0)), up->size());
            EXPECT_TRUE(shown.isEmpty() || inside.contains(shown))
                << int(stage) << " " << widget->metaObject()->className() << " "
                << widget->objectName().toStdString();
        }
    }
    QAbstractButton* row = find(longest.name);
    ASSERT_TRUE(row) << "the list's row of the long item";
    const QRect rowShown(row->mapTo(prompt->panel(), QPoint(0, 0)), row->size());
    EXPECT_TRUE(prompt->panel()->rect().contains(rowShown)) << "the row is as wide as the list, no wider";
}

TEST_F(TaskPromptTest, ANewQuestionStartsAtConfirmAndACheckInEmptiesIt)
{
    ask(essay);
    prompt->update(false);
    prompt->setStage(PromptStage::allWork, *tracker->contextQuestion());
    tracker->dismissContextQuestion();
    ask(journal, "code");
    prompt->update(std::nullopt);
    EXPECT_EQ(prompt->state().stage, PromptStage::confirm);

    seed([&](TrackingData& d) { d.checkIn = test::checkIn(clock.now(), clock.now() + 30); });
    EXPECT_FALSE(find(QStringLiteral("Yes"))) << "the content empties at once";
    prompt->update(std::nullopt);
    EXPECT_FALSE(visible());
}

TEST_F(TaskPromptTest, ASleepHidesItAndPauseEndsTheQuestion)
{
    ask(essay);
    prompt->update(false);
    prompt->update(true);
    EXPECT_FALSE(visible());
    prompt->update(false);
    EXPECT_TRUE(visible());
    prompt->setStage(PromptStage::allWork, *tracker->contextQuestion());
    find(QStringLiteral("Pause"))->click();
    EXPECT_FALSE(tracker->activeItem());
    EXPECT_FALSE(visible());
}

// Blended over a page of light text, the list of all work lets the page show through its
// glass only faintly: the lines behind do not read between its own.
TEST_F(TaskPromptTest, TheListsGlassHidesThePageBehindIt)
{
    ask(essay);
    TaskPromptView view(*tracker, {});
    view.setStage(PromptStage::allWork);
    view.resize(promptStageSize(PromptStage::allWork).toSize());
    view.show();
    QApplication::processEvents();
    QImage shot(view.size(), QImage::Format_RGB32);
    shot.fill(Qt::white);
    view.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    // In the glass's margin, left of the list and clear of its rounded corners.
    const int grey = qGray(shot.pixel(5, view.height() / 2));
    EXPECT_LE(grey, 30) << "white behind the glass shows through at grey " << grey;
}

} // namespace
} // namespace plomvex
