#include "pages/goals_page.h"
#include "ui/copied_feedback.h"

#include "dashboard/work_items_tracker_fixture.h"
#include "pages/goal_fields_view.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

namespace plomvex {
namespace {

class GoalsPageTest : public test::RecordPagesTest {
protected:
    WeeklyGoal addGoal(GoalScope scope, double hours, std::optional<EmailRule> email = std::nullopt)
    {
        const WeeklyGoal goal {QUuid::createUuid(), scope, hours, GoalBasis::counted, QString(), email};
        seed([&](TrackingData& data) {
            data.weeklyGoals = data.weeklyGoals.value_or(std::vector<WeeklyGoal>{});
            data.weeklyGoals->push_back(goal);
        });
        return goal;
    }

    template <typename T>
    static T* named(QWidget* root, const QString& name)
    {
        return root->findChild<T*>(name);
    }

    static void settle()
    {
        QApplication::processEvents();
        QApplication::processEvents();
    }
};

TEST_F(GoalsPageTest, CardsUpdateInPlaceAndFollowAddedAndRemovedGoals)
{
    const WorkItem deck = addItem(QStringLiteral("Quarterly deck"), WorkGroup::quarnel);
    const WeeklyGoal first = addGoal({WorkGroup::quarnel, std::nullopt}, 2);
    tracker().startWorkNow(deck.id);
    GoalsPage page(tracker());
    settle();
    ASSERT_EQ(page.cards().size(), 1u);
    GoalCard* card = page.cards().at(first.id);
    QLabel* credited = named<QLabel>(card, QStringLiteral("goalCredited"));
    EXPECT_EQ(credited->text(), QStringLiteral("0m"));
    EXPECT_FALSE(page.emptyCard()->isVisibleTo(&page));

    // The clock moves: the same card shows the new time.
    clock.advance(30 * 60);
    tracker().setNow(clock.now());
    settle();
    EXPECT_EQ(page.cards().at(first.id), card);
    EXPECT_EQ(credited->text(), QStringLiteral("30m"));

    const WeeklyGoal second = addGoal({WorkGroup::school, std::nullopt}, 3);
    settle();
    EXPECT_EQ(page.cards().size(), 2u);
    EXPECT_EQ(page.cards().at(first.id), card);

    seed([&](TrackingData& data) { data.weeklyGoals = std::vector<WeeklyGoal> {second}; });
    settle();
    EXPECT_EQ(page.cards().size(), 1u);
    EXPECT_TRUE(page.cards().contains(second.id));
}

TEST_F(GoalsPageTest, APendingCheckInHoldsTheRunningTimeAtItsCutoff)
{
    const WorkItem deck = addItem(QStringLiteral("Quarterly deck"), WorkGroup::quarnel);
    const WeeklyGoal goal = addGoal({WorkGroup::quarnel, std::nullopt}, 2);
    tracker().startWorkNow(deck.id);
    const Date started = clock.now();
    GoalsPage page(tracker());
    settle();
    clock.advance(30 * 60);
    seed([&](TrackingData& data) { data.checkIn = WorkCheckIn{started + 10 * 60, clock.now() + 300}; });
    tracker().setNow(clock.now());
    settle();
    EXPECT_EQ(named<QLabel>(page.cards().at(goal.id), QStringLiteral("goalCredited"))->text(), QStringLiteral("10m"));
}

TEST_F(GoalsPageTest, EditorSavesANewGoalAndClearsTheFailureWhenItCloses)
{
    GoalsPage page(tracker());
    page.show();
    tracker().setFailure(QStringLiteral("left over"));
    page.openEditor(std::nullopt);
    EXPECT_FALSE(tracker().failure()); // cleared when the sheet opens
    auto* sheet = qobject_cast<QDialog*>(page.editorSheet());
    ASSERT_NE(sheet, nullptr);
    auto* editor = sheet->findChild<GoalEditor*>();
    ASSERT_NE(editor, nullptr);

    // An empty target is refused inside the sheet, which stays open.
    editor->findChild<QPushButton*>(QStringLiteral("saveGoal"))->click();
    EXPECT_EQ(tracker().failure(), QStringLiteral("Enter a target from 0.25 to 168 hours and at most 800 context characters."));
    auto* failureLine = sheet->findChild<QLabel*>(QStringLiteral("editorFailure"));
    EXPECT_TRUE(failureLine->isVisibleTo(sheet));
    EXPECT_TRUE(sheet->isVisible());

    QLineEdit* hours = editor->fields()->hours();
    hours->setText(QStringLiteral("12.5"));
    emit hours->textEdited(hours->text());
    editor->findChild<QPushButton*>(QStringLiteral("saveGoal"))->click();
    settle();
    ASSERT_TRUE(tracker().data().weeklyGoals);
    ASSERT_EQ(tracker().data().weeklyGoals->size(), 1u);
    EXPECT_DOUBLE_EQ(tracker().data().weeklyGoals->front().targetHours, 12.5);
    EXPECT_EQ(page.editorSheet(), nullptr);
    EXPECT_FALSE(tracker().failure());
    EXPECT_EQ(page.cards().size(), 1u);

    // Cancelling after a refusal takes the failure text away with the sheet.
    page.openEditor(std::nullopt);
    sheet = qobject_cast<QDialog*>(page.editorSheet());
    sheet->findChild<GoalEditor*>()->save(); // the same scope again, with no target
    EXPECT_TRUE(tracker().failure());
    sheet->reject();
    settle();
    EXPECT_FALSE(tracker().failure());
}

TEST_F(GoalsPageTest, RemovalAsksFirstAndBringsBackTheEmptyCard)
{
    const WeeklyGoal goal = addGoal({WorkGroup::quarnel, std::nullopt}, 2);
    GoalsPage page(tracker());
    page.show();
    settle();
    page.askRemoval(goal);
    auto* dialog = qobject_cast<QDialog*>(page.removalDialog());
    ASSERT_NE(dialog, nullptr);
    auto* remove = dialog->findChild<QPushButton*>(QStringLiteral("destructiveAction"));
    ASSERT_NE(remove, nullptr);
    EXPECT_FALSE(remove->isDefault() || remove->autoDefault()); // Return never removes
    dialog->reject();
    settle();
    EXPECT_EQ(tracker().data().weeklyGoals->size(), 1u);

    page.askRemoval(goal);
    qobject_cast<QDialog*>(page.removalDialog())->findChild<QPushButton*>(QStringLiteral("destructiveAction"))->click();
    settle();
    ASSERT_TRUE(tracker().data().weeklyGoals);
    EXPECT_TRUE(tracker().data().weeklyGoals->empty());
    EXPECT_TRUE(page.cards().empty());
    EXPECT_TRUE(page.emptyCard()->isVisibleTo(&page));
}

TEST_F(GoalsPageTest, PreviewCopiesAndForgetsTheCopyWhenThePeriodChanges)
{
    const EmailRule rule {QStringLiteral("coach@example.com"), 50};
    const WeeklyGoal goal = addGoal({WorkGroup::quarnel, std::nullopt}, 2, rule);
    GoalsPage page(tracker());
    page.show();
    settle();
    EXPECT_TRUE(named<QWidget>(page.cards().at(goal.id), QStringLiteral("goalRule"))->isVisibleTo(&page));
    page.openPreview(goal);
    auto* view = page.previewSheet()->findChild<EmailPreviewView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->test());
    view->copyPreview();
    EXPECT_TRUE(view->copied());
    auto* copyButton = view->findChild<QPushButton*>(QStringLiteral("copyPreview"));
    EXPECT_EQ(copyButton->text(), QStringLiteral("Copied"));
    EXPECT_TRUE(copyButton->findChild<CopiedFeedback*>()) << "reverts as every copy button does";
    EXPECT_EQ(QApplication::clipboard()->text(), emailPreviewClipboardText(view->preview()));
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("To: coach@example.com\n")));
    view->setTest(true);
    EXPECT_FALSE(view->copied());
    EXPECT_TRUE(view->preview().subject.startsWith(QStringLiteral("[PLOMVEX test] ")));
    EXPECT_EQ(view->findChild<QPushButton*>(QStringLiteral("copyPreview"))->text(), QStringLiteral("Copy preview"));
}

// The sheet is as tall as its parts at its width, in both periods: the parts stand at the
// sheet's spacing, with no bands of empty height between them.
TEST_F(GoalsPageTest, ThePreviewSheetFitsItsPartsWithNoSpareHeight)
{
    const WeeklyGoal goal = addGoal({WorkGroup::quarnel, std::nullopt}, 2, EmailRule {QStringLiteral("coach@example.com"), 50});
    GoalsPage page(tracker());
    page.show();
    settle();
    page.openPreview(goal);
    QWidget* sheet = page.previewSheet();
    auto* view = sheet->findChild<EmailPreviewView*>();
    ASSERT_TRUE(view);
    for (bool test : {false, true}) {
        SCOPED_TRACE(test);
        view->setTest(test);
        ASSERT_TRUE(test::waitUntil([&] {
            return sheet->isVisible() && sheet->height() == sheet->layout()->totalHeightForWidth(sheet->width());
        })) << sheet->height() << " against " << sheet->layout()->totalHeightForWidth(sheet->width());
        auto* verdict = view->findChild<QLabel*>(QStringLiteral("previewVerdict"));
        auto* body = view->findChild<QWidget*>(QStringLiteral("previewBody"));
        const int verdictToCard = body->parentWidget()->geometry().top() - verdict->geometry().bottom() - 1;
        EXPECT_EQ(verdictToCard, view->layout()->spacing());
    }
}

TEST_F(GoalsPageTest, SetupButtonRaisesTheSetUpRequest)
{
    GoalsPage page(tracker());
    named<QPushButton>(&page, QStringLiteral("openSetup"))->click();
    EXPECT_TRUE(tracker().showSetup());
}

} // namespace
} // namespace plomvex
