#include "pages/setup_content.h"
#include "pages/setup_view.h"

#include "dashboard/dashboard_window.h"
#include "dashboard/work_items_tracker_fixture.h"
#include "engine/tracker.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>

namespace plomvex {
namespace {

constexpr char kTargetRefusal[] = "Enter a target from 0.25 to 168 hours and at most 800 context characters.";

class SetupTest : public test::RecordPagesTest {
protected:
    SetupDraft draft() { return setupDraft(tracker().data(), tracker().calendar().locale()); }
    std::vector<WeeklyGoal> goals() { return tracker().data().weeklyGoals.value_or(std::vector<WeeklyGoal>{}); }
    bool onboarded() { return tracker().data().onboarded.value_or(false); }
};

TEST_F(SetupTest, AFreshFileStartsWithAWorkGoalAndRefusesAnEmptyTarget)
{
    SetupDraft fresh = draft();
    EXPECT_TRUE(fresh.createGoal);
    EXPECT_TRUE(fresh.checkIns);
    EXPECT_EQ(fresh.fields.scope, (GoalScope {WorkGroup::quarnel, std::nullopt}));
    EXPECT_TRUE(fresh.fields.hours.isEmpty());

    EXPECT_FALSE(finishSetup(tracker(), fresh));
    EXPECT_EQ(tracker().failure(), QStringLiteral("Enter a target from 0.25 to 168 hours."));
    EXPECT_TRUE(goals().empty());
    EXPECT_FALSE(tracker().data().preferences);
    EXPECT_FALSE(onboarded());
}

// "Finish setup" names the field that is wrong: the target alone, the context alone, or
// both in the goals' one sentence; nothing is stored.
TEST_F(SetupTest, FinishingNamesTheGoalFieldThatIsWrong)
{
    struct Case {
        const char* name;
        QString hours;
        QString context;
        QString failure;
    };
    const QString tooLong(801, QLatin1Char('x'));
    const Case cases[] = {
        {"target", QStringLiteral("200"), QStringLiteral("thesis"), QStringLiteral("Enter a target from 0.25 to 168 hours.")},
        {"context", QStringLiteral("5"), tooLong, QStringLiteral("Enter at most 800 context characters.")},
        {"both", QString(), tooLong, QString::fromUtf8(kTargetRefusal)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupDraft typed = draft();
        typed.fields.hours = c.hours;
        typed.fields.context = c.context;
        EXPECT_FALSE(finishSetup(tracker(), typed));
        EXPECT_EQ(tracker().failure(), c.failure);
        EXPECT_TRUE(goals().empty());
        EXPECT_FALSE(onboarded());
    }
}

TEST_F(SetupTest, FinishingStoresTheGoalTheCheckInChoiceAndTheMark)
{
    SetupDraft typed = draft();
    typed.fields.hours = QStringLiteral("50");
    EXPECT_TRUE(finishSetup(tracker(), typed));
    ASSERT_EQ(goals().size(), 1u);
    EXPECT_DOUBLE_EQ(goals()[0].targetHours, 50);
    ASSERT_TRUE(tracker().data().preferences);
    EXPECT_TRUE(tracker().data().preferences->checkIns);
    EXPECT_TRUE(onboarded());
    EXPECT_FALSE(tracker().data().schoolSite);
    EXPECT_FALSE(tracker().failure());
}

TEST_F(SetupTest, CoordinatesMustBeBothGivenAndInRange)
{
    struct Case {
        const char* latitude;
        const char* longitude;
        bool accepted;
    } cases[] = {
        {"48.2", "", false}, {" ", "", false},  {"", "16.4", false}, {"91", "0", false},
        {"0", "180.5", false}, {"inf", "0", false}, {"nan", "0", false}, {"north", "16", false},
        {"90", "-180", true}, {" 48.2 ", "16.37", true},
    };
    for (const Case& c : cases) {
        const SchoolCoordinates parsed =
            schoolCoordinates(QString::fromUtf8(c.latitude), QString::fromUtf8(c.longitude), QLocale::c());
        EXPECT_TRUE(parsed.entered) << c.latitude << "," << c.longitude;
        EXPECT_EQ(parsed.valid, c.accepted) << c.latitude << "," << c.longitude;
    }
    EXPECT_FALSE(schoolCoordinates(QString(), QString(), QLocale::c()).entered);

    SetupDraft typed = draft();
    typed.fields.hours = QStringLiteral("50");
    typed.latitude = QStringLiteral("48.2");
    EXPECT_FALSE(finishSetup(tracker(), typed));
    EXPECT_EQ(tracker().failure(), QString::fromUtf8(kSchoolCoordinatesRefusal));
    EXPECT_TRUE(goals().empty());

    typed.latitude = QStringLiteral("90");
    typed.longitude = QStringLiteral("-180");
    EXPECT_TRUE(finishSetup(tracker(), typed));
    ASSERT_TRUE(tracker().data().schoolSite);
    EXPECT_EQ(*tracker().data().schoolSite, (SchoolSite {90, -180}));
}

TEST_F(SetupTest, FinishingReplacesTheGoalOfTheSameScopeKeepingItsIdAndRule)
{
    const WeeklyGoal stored {QUuid::createUuid(), {WorkGroup::quarnel, std::nullopt}, 10, GoalBasis::counted,
                             QStringLiteral("old"), EmailRule {QStringLiteral("coach@example.com"), 40}};
    const WeeklyGoal school {QUuid::createUuid(), {WorkGroup::school, std::nullopt}, 5, GoalBasis::counted, QString(), {}};
    seed([&](TrackingData& data) { data.weeklyGoals = std::vector<WeeklyGoal> {school, stored}; });

    SetupDraft typed = draft();
    EXPECT_EQ(typed.fields.scope, school.scope); // from the first stored goal
    EXPECT_EQ(typed.fields.hours, QStringLiteral("5"));
    typed.fields.scope = stored.scope;
    typed.fields.hours = QStringLiteral("12");
    typed.fields.basis = GoalBasis::confirmed;
    typed.fields.context = QStringLiteral("deck");
    EXPECT_TRUE(finishSetup(tracker(), typed));
    ASSERT_EQ(goals().size(), 2u);
    const WeeklyGoal replaced = goals()[1];
    EXPECT_EQ(replaced.id, stored.id);
    EXPECT_EQ(replaced.email, stored.email);
    EXPECT_DOUBLE_EQ(replaced.targetHours, 12);
    EXPECT_EQ(replaced.basis, GoalBasis::confirmed);
    EXPECT_EQ(replaced.context, QStringLiteral("deck"));
}

TEST_F(SetupTest, WithoutAGoalNothingOfTheGoalsIsTouched)
{
    seed([](TrackingData& data) {
        AccountabilityPreferences preferences;
        preferences.checkIns = false;
        preferences.idleMinutes = 12;
        data.preferences = preferences;
    });
    SetupDraft typed = draft();
    EXPECT_FALSE(typed.checkIns); // the stored choice
    typed.createGoal = false;
    typed.fields.hours = QStringLiteral("not a number");
    typed.checkIns = true;
    EXPECT_TRUE(finishSetup(tracker(), typed));
    EXPECT_FALSE(tracker().data().weeklyGoals);
    EXPECT_TRUE(tracker().data().preferences->checkIns);
    EXPECT_EQ(tracker().data().preferences->idleMinutes, 12); // the rest of the record kept
    EXPECT_TRUE(onboarded());
}

TEST_F(SetupTest, AFailureLeftByAnotherPageDoesNotStopFinishing)
{
    // Without a goal to save, nothing else would clear the old text before the later steps.
    tracker().setFailure(QStringLiteral("Enter a valid latitude and longitude."));
    SetupDraft typed = draft();
    typed.createGoal = false;
    EXPECT_TRUE(finishSetup(tracker(), typed));
    EXPECT_TRUE(onboarded());
    EXPECT_TRUE(tracker().data().preferences);
    EXPECT_FALSE(tracker().failure());
}

TEST_F(SetupTest, AFailedSaveStopsBeforeTheLaterSteps)
{
    tracker();
    fileSystem.failAt = test::FailingFileSystem::Step::replace;
    SetupDraft typed = draft();
    typed.fields.hours = QStringLiteral("50");
    typed.latitude = QStringLiteral("48.2");
    typed.longitude = QStringLiteral("16.4");
    EXPECT_FALSE(finishSetup(tracker(), typed));
    EXPECT_TRUE(tracker().failure()->startsWith(QStringLiteral("PLOMVEX couldn’t save your change. ")));
    EXPECT_FALSE(tracker().data().weeklyGoals);
    EXPECT_FALSE(tracker().data().schoolSite);
    EXPECT_FALSE(onboarded());

    // Postponing closes the sheet even then.
    SetupView view(tracker());
    bool dismissed = false;
    QObject::connect(&view, &SetupView::dismissRequested, [&] { dismissed = true; });
    view.findChild<QPushButton*>(QStringLiteral("postponeSetup"))->click();
    EXPECT_TRUE(dismissed);
}

TEST_F(SetupTest, PostponingStoresOnlyTheMark)
{
    SetupView view(tracker());
    bool dismissed = false;
    QObject::connect(&view, &SetupView::dismissRequested, [&] { dismissed = true; });
    view.latitude()->setText(QStringLiteral("48.2"));
    emit view.latitude()->textEdited(QStringLiteral("48.2"));
    view.findChild<QPushButton*>(QStringLiteral("postponeSetup"))->click();
    EXPECT_TRUE(dismissed);
    EXPECT_TRUE(onboarded());
    EXPECT_FALSE(tracker().data().weeklyGoals);
    EXPECT_FALSE(tracker().data().preferences);
    EXPECT_FALSE(tracker().data().schoolSite);
}

// Escape is a way out that postpones as "Not now" does. The sheet closing any other way
// (the program quitting closes every window) settles nothing: the set-up is asked again
// at the next launch.
TEST_F(SetupTest, EscapeMarksTheDataSetUpButClosingTheSheetOtherwiseDoesNot)
{
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "closing the window");
        seed([](TrackingData& data) { data.onboarded.reset(); });
        DashboardWindow window(tracker());
        window.setSetupView(makeSetupView);
        window.show();
        // Sheets open once their window is on screen.
        ASSERT_TRUE(test::waitUntil([&] { return window.windowHandle()->isExposed(); }));
        tracker().setShowSetup(true);
        QDialog* sheet = window.setupSheet();
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(sheet->isVisible());
        EXPECT_FALSE(onboarded());
        if (escape) {
            // Where the keyboard is: the target field, which passes Escape on to the sheet.
            QWidget* focused = sheet->focusWidget();
            ASSERT_NE(focused, nullptr);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(focused, &press);
        } else {
            sheet->close();
        }
        EXPECT_EQ(onboarded(), escape);
        EXPECT_FALSE(tracker().showSetup());
        EXPECT_EQ(window.setupSheet(), nullptr);
        EXPECT_FALSE(tracker().data().weeklyGoals);
    }
}

} // namespace
} // namespace plomvex
