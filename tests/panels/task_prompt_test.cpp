#include "panels/task_prompt.h"

#include "engine/tracker.h"
#include "panels/panel_window.h"
#include "panels/work_choice_list.h"
#include "panels_fixture.h"
#include "platform/fake/fake_panel_windows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QShortcut>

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

TEST_F(TaskPromptTest, ReturnAnswersYesOnTheConfirmStage)
{
    ask(essay);
    prompt->update(false);
    // The window shortcut fires for the active window only; offscreen, deliver it as Qt would.
    for (QShortcut* candidate : prompt->panel()->findChildren<QShortcut*>()) {
        if (candidate->key() == QKeySequence(Qt::Key_Return))
            emit candidate->activated();
    }
    EXPECT_EQ(tracker->activeItem()->id, essay.id);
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
    find(QStringLiteral("All work"))->click();
    EXPECT_EQ(prompt->state().stage, PromptStage::allWork);
    EXPECT_EQ(prompt->panel()->size(), QSize(384, 372));
    EXPECT_TRUE(prompt->panel()->hasShadow());
    find(QStringLiteral("Back to circle"))->click();
    EXPECT_EQ(prompt->state().stage, PromptStage::circle);
    find(QStringLiteral("All work"))->click();

    // In the list the clocked-in item may be chosen: it confirms the current item.
    find(QStringLiteral("Report"))->click();
    EXPECT_EQ(tracker->activeItem()->id, report.id);
    EXPECT_FALSE(tracker->contextQuestion());
    EXPECT_FALSE(visible());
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

} // namespace
} // namespace plomvex
