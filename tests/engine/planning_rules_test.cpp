#include "engine/planning_rules.h"
#include "model/schedule_changes.h"
#include "clocking_fixtures.h"

#include <gtest/gtest.h>

#include <limits>

namespace plomvex {
namespace {

using test::ClockingWorld;

const QString kTarget = QString::fromUtf8(kGoalTargetRefusal);
const QString kEmail = QString::fromUtf8(kGoalEmailRefusal);
const QString kTaken = QString::fromUtf8(kGoalScopeTakenRefusal);

WeeklyGoal goalFor(GoalScope scope, double hours = 10)
{
    return WeeklyGoal{QUuid::createUuid(), scope, hours, GoalBasis::counted, "", std::nullopt};
}

TEST(PlanningRulesTest, WeeklyGoalRefusals)
{
    ClockingWorld w;
    TrackingData d = w.data();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double hours;
        QString context;
        std::optional<EmailRule> email;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"smallest target", 0.25, "", std::nullopt, std::nullopt},
        {"largest target", 168, "", std::nullopt, std::nullopt},
        {"too small", 0.24, "", std::nullopt, kTarget},
        {"too large", 168.5, "", std::nullopt, kTarget},
        {"infinite", inf, "", std::nullopt, kTarget},
        {"not a number", nan, "", std::nullopt, kTarget},
        {"800 context characters", 1, QString(800, 'x'), std::nullopt, std::nullopt},
        {"801 context characters", 1, QString(801, 'x'), std::nullopt, kTarget},
        {"threshold 0", 1, "", EmailRule{"a@b.cd", 0}, std::nullopt},
        {"threshold 100", 1, "", EmailRule{"a@b.cd", 100}, std::nullopt},
        {"threshold -1", 1, "", EmailRule{"a@b.cd", -1}, kEmail},
        {"threshold 100.5", 1, "", EmailRule{"a@b.cd", 100.5}, kEmail},
        {"threshold not a number", 1, "", EmailRule{"a@b.cd", nan}, kEmail},
        {"bad recipient", 1, "", EmailRule{"nobody", 50}, kEmail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WeeklyGoal goal = goalFor(GoalScope{WorkGroup::school, std::nullopt}, c.hours);
        goal.context = c.context;
        goal.email = c.email;
        EXPECT_EQ(weeklyGoalRefusal(d, goal), c.expected);
    }
}

TEST(PlanningRulesTest, OneGoalPerScope)
{
    ClockingWorld w;
    TrackingData d = w.data();
    const WeeklyGoal school = goalFor(GoalScope{WorkGroup::school, std::nullopt});
    const WeeklyGoal item = goalFor(GoalScope{std::nullopt, w.a.id});
    storeWeeklyGoal(d, school);
    EXPECT_EQ(weeklyGoalRefusal(d, item), std::nullopt);
    storeWeeklyGoal(d, item);

    EXPECT_EQ(weeklyGoalRefusal(d, goalFor(GoalScope{WorkGroup::school, std::nullopt})), kTaken);
    EXPECT_EQ(weeklyGoalRefusal(d, goalFor(GoalScope{std::nullopt, w.a.id})), kTaken);
    // A scope is taken only when both its group and its item match a stored goal's.
    EXPECT_EQ(weeklyGoalRefusal(d, goalFor(GoalScope{std::nullopt, w.b.id})), std::nullopt) << "another item";
    EXPECT_EQ(weeklyGoalRefusal(d, goalFor(GoalScope{WorkGroup::quarnel, std::nullopt})), std::nullopt)
        << "another group";
    EXPECT_EQ(weeklyGoalRefusal(d, goalFor(GoalScope{WorkGroup::school, w.a.id})), std::nullopt)
        << "the group and the item together are a scope of their own";

    WeeklyGoal edited = school;
    edited.targetHours = 20;
    EXPECT_EQ(weeklyGoalRefusal(d, edited), std::nullopt);
    storeWeeklyGoal(d, edited);
    ASSERT_EQ(d.weeklyGoals->size(), 2u);
    EXPECT_EQ((*d.weeklyGoals)[0], edited);
}

TEST(PlanningRulesTest, BlockRefusals)
{
    ClockingWorld w;
    TrackingData d = w.data();
    const QString shape = "Choose work, at least one day, and an end time after the start.";
    const QString overlap = "This overlaps an existing block on at least one selected day.";
    // Tuesdays (3) and Thursdays (5), 09:00-10:00.
    const WorkBlock existing{QUuid::createUuid(), w.a.id, {3, 5}, 540, 600, std::nullopt};
    d.blocks = std::vector<WorkBlock>{existing};
    const Date tuesday = w.calendar.startOfDay(w.day.addDays(2));
    struct Case {
        const char* name;
        WorkBlock block;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"start equals end", {QUuid::createUuid(), w.a.id, {3}, 540, 540, std::nullopt}, shape},
        {"repeating without days", {QUuid::createUuid(), w.a.id, {}, 540, 600, std::nullopt}, shape},
        {"deleted item", {QUuid::createUuid(), QUuid::createUuid(), {3}, 540, 600, std::nullopt}, shape},
        {"one-off without weekdays", {QUuid::createUuid(), w.a.id, {}, 700, 760, tuesday}, std::nullopt},
        {"shared weekday", {QUuid::createUuid(), w.b.id, {5, 7}, 570, 630, std::nullopt}, overlap},
        {"other weekdays", {QUuid::createUuid(), w.b.id, {2, 4}, 570, 630, std::nullopt}, std::nullopt},
        {"one-off on a shared day", {QUuid::createUuid(), w.b.id, {}, 570, 630, tuesday}, overlap},
        {"only touching", {QUuid::createUuid(), w.b.id, {3}, 600, 660, std::nullopt}, std::nullopt},
        {"editing itself", {existing.id, w.a.id, {3, 5}, 550, 600, std::nullopt}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(blockRefusal(d, c.block, w.calendar), c.expected);
    }
}

TEST(PlanningRulesTest, WorkNames)
{
    ClockingWorld w;
    TrackingData d = w.data();
    d.items.push_back(WorkItem{QUuid::createUuid(), "Résumé", WorkGroup::school, std::nullopt});
    const QString length = QString::fromUtf8(kWorkNameLengthRefusal);
    const QString taken = QString::fromUtf8(kWorkNameTakenRefusal);
    struct Case {
        const char* name;
        QString entered;
        WorkGroup group;
        std::optional<QUuid> excluding;
        std::optional<QString> accepted; // none: refused with `refusal`
        QString refusal;
    };
    const Case cases[] = {
        {"trimmed", "  Essay \n", WorkGroup::school, std::nullopt, "Essay", {}},
        {"blanks only", " \t ", WorkGroup::school, std::nullopt, std::nullopt, length},
        {"80 characters", QString(80, 'e'), WorkGroup::school, std::nullopt, QString(80, 'e'), {}},
        {"81 characters", QString(81, 'e'), WorkGroup::school, std::nullopt, std::nullopt, length},
        {"case and accents in the same group", "RESUME", WorkGroup::school, std::nullopt, std::nullopt, taken},
        {"another group", "resume", WorkGroup::quarnel, std::nullopt, "resume", {}},
        {"its own name", "Résumé", WorkGroup::school, d.items.back().id, "Résumé", {}},
        {"no group counts as personal", "loose", WorkGroup::personal, std::nullopt, std::nullopt, taken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome<QString> answer = checkWorkName(d, c.entered, c.group, c.excluding);
        if (c.accepted) {
            ASSERT_TRUE(answer.ok());
            EXPECT_EQ(answer.value(), *c.accepted);
        } else {
            ASSERT_FALSE(answer.ok());
            EXPECT_EQ(answer.error(), c.refusal);
        }
    }
}

TEST(PlanningRulesTest, BlockDoneByCalendarDay)
{
    ClockingWorld w;
    TrackingData d = w.data();
    const QUuid block = QUuid::createUuid();
    d.completions = std::vector<BlockCompletion>{{block, w.at(23, 30)}};
    EXPECT_TRUE(blockDoneOn(d, block, w.at(0, 10), w.calendar));
    EXPECT_FALSE(blockDoneOn(d, block, w.at(w.day.addDays(1), 0, 10), w.calendar));
    EXPECT_FALSE(blockDoneOn(d, QUuid::createUuid(), w.at(0, 10), w.calendar));
}

} // namespace
} // namespace plomvex
