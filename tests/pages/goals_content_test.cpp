#include "pages/goal_fields.h"
#include "pages/goals_content.h"
#include "pages/planning_texts.h"

#include "engine/planning_rules.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace plomvex {
namespace {

using test::kHour;
using test::kMinute;

// Wednesday 2026-12-16 12:00 in Berlin; the week runs Monday 14 to Sunday 20.
class GoalsContent : public ::testing::Test {
protected:
    Calendar calendar {QTimeZone("Europe/Berlin"), QLocale(QLocale::English, QLocale::UnitedStates)};
    Date now = test::localDate(calendar, 2026, 12, 16, 12);
    TrackingData data;
    WorkItem deck = test::addItem(data, QStringLiteral("Quarterly deck"), WorkGroup::quarnel);
    WorkItem essay = test::addItem(data, QStringLiteral("History essay"), WorkGroup::school);

    WeeklyGoal goal(GoalScope scope, double hours, GoalBasis basis = GoalBasis::counted,
                    std::optional<EmailRule> email = std::nullopt)
    {
        WeeklyGoal goal {QUuid::createUuid(), scope, hours, basis, QString(), email};
        data.weeklyGoals = data.weeklyGoals.value_or(std::vector<WeeklyGoal>{});
        data.weeklyGoals->push_back(goal);
        return goal;
    }

    // Two hours on the deck on Monday: one confirmed, half an hour inferred.
    void workMonday(Date weekStart)
    {
        const Date start = weekStart + 9 * kHour;
        test::addSession(data, deck, start, start + 2 * kHour,
                         {test::confirmedSpan(start, start + kHour), test::inferredSpan(start + kHour, start + 90 * kMinute)});
    }

    Date thisMonday() const { return test::localDate(calendar, 2026, 12, 14); }
    Date lastMonday() const { return test::localDate(calendar, 2026, 12, 7); }
};

TEST_F(GoalsContent, NoGoalsShowsTheEmptyStateAndTheWeekFromMondayToSunday)
{
    const GoalsPageContent content = goalsPageContent(data, now, now, 0, calendar);
    EXPECT_TRUE(content.showsEmpty);
    EXPECT_TRUE(content.cards.empty());
    EXPECT_EQ(content.weekRange, QStringLiteral("Dec 14, 2026 – Dec 20, 2026"));
    EXPECT_EQ(goalsPageContent(data, now, now, -1, calendar).weekRange, QStringLiteral("Dec 7, 2026 – Dec 13, 2026"));

    data.weeklyGoals = std::vector<WeeklyGoal>{};
    EXPECT_TRUE(goalsPageContent(data, now, now, 0, calendar).showsEmpty);
}

TEST_F(GoalsContent, CardShowsCreditedTimeByBasisWithTheSplit)
{
    workMonday(thisMonday());
    goal({WorkGroup::quarnel, std::nullopt}, 4, GoalBasis::supported);
    const GoalCardContent card = goalsPageContent(data, now, now, 0, calendar).cards.at(0);
    EXPECT_EQ(card.title, QStringLiteral("Work"));
    EXPECT_EQ(card.basis, QStringLiteral("Self-confirmed + inferred"));
    EXPECT_EQ(card.credited, QStringLiteral("1h 30m"));
    EXPECT_EQ(card.target, QStringLiteral("of 4h 0m"));
    EXPECT_EQ(card.percent, QStringLiteral("37.5%"));
    EXPECT_DOUBLE_EQ(card.progress, 0.375);
    EXPECT_EQ(card.remaining, QStringLiteral("2h 30m remaining"));
    EXPECT_EQ(card.tiles[0].value, QStringLiteral("1h 0m"));
    EXPECT_EQ(card.tiles[1].value, QStringLiteral("30m"));
    EXPECT_EQ(card.tiles[2].value, QStringLiteral("30m"));
    EXPECT_EQ(card.tiles[2].label, QStringLiteral("Unverified"));
    EXPECT_FALSE(card.ruleLine);

    // Last week holds nothing of it.
    EXPECT_EQ(goalsPageContent(data, now, now, -1, calendar).cards.at(0).credited, QStringLiteral("0m"));
}

TEST_F(GoalsContent, TargetMetAndExceededKeepTheBarFull)
{
    workMonday(thisMonday());
    goal({std::nullopt, deck.id}, 2);
    goal({WorkGroup::quarnel, std::nullopt}, 1.5);
    const GoalsPageContent content = goalsPageContent(data, now, now, 0, calendar);
    EXPECT_EQ(content.cards[0].remaining, QStringLiteral("Weekly target met"));
    EXPECT_EQ(content.cards[0].percent, QStringLiteral("100%"));
    EXPECT_DOUBLE_EQ(content.cards[0].progress, 1);
    EXPECT_EQ(content.cards[1].percent, QStringLiteral("133.3%"));
    EXPECT_DOUBLE_EQ(content.cards[1].progress, 1);
}

TEST_F(GoalsContent, ARunningSessionCountsUpToTheGivenClock)
{
    test::addSession(data, essay, now - kHour, std::nullopt);
    goal({WorkGroup::school, std::nullopt}, 10);
    // A pending check-in freezes the clock at its cutoff, twenty minutes in.
    EXPECT_EQ(goalsPageContent(data, now, now - 40 * kMinute, 0, calendar).cards[0].credited, QStringLiteral("20m"));
    EXPECT_EQ(goalsPageContent(data, now, now, 0, calendar).cards[0].credited, QStringLiteral("1h 0m"));
}

TEST_F(GoalsContent, AGoalOfARemovedItemIsTitledWorkItemWithNoTime)
{
    workMonday(thisMonday());
    goal({std::nullopt, QUuid::createUuid()}, 5);
    const GoalCardContent card = goalsPageContent(data, now, now, 0, calendar).cards.at(0);
    EXPECT_EQ(card.title, QStringLiteral("Work item"));
    EXPECT_EQ(card.credited, QStringLiteral("0m"));
    EXPECT_EQ(card.target, QStringLiteral("of 5h 0m"));
}

TEST_F(GoalsContent, RuleVerdictOnlyForACompletedWeek)
{
    workMonday(lastMonday()); // 2 h counted of a 4 h target: 50 %
    struct Case {
        double belowPercent;
        int weekOffset;
        const char* line;
    } cases[] = {
        {50.5, -1, "Email rule · below 50.5% of target · Threshold met"},
        {50, -1, "Email rule · below 50% of target · No shortfall email"},
        {20, -1, "Email rule · below 20% of target · No shortfall email"},
        {90, 0, "Email rule · below 90% of target"},
    };
    for (const Case& c : cases) {
        data.weeklyGoals.reset();
        goal({WorkGroup::quarnel, std::nullopt}, 4, GoalBasis::counted,
             EmailRule {QStringLiteral("me@example.com"), c.belowPercent});
        EXPECT_EQ(goalsPageContent(data, now, now, c.weekOffset, calendar).cards.at(0).ruleLine,
                  QString::fromUtf8(c.line))
            << c.belowPercent << " " << c.weekOffset;
    }
}

TEST(PlanningTexts, PercentHasAtMostOneFractionDigitInTheLocalesPattern)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    struct Case {
        double fraction;
        const QLocale& locale;
        const char* text;
    } cases[] = {
        {0.2534, english, "25.3%"}, {0.25, english, "25%"},   {0.0, english, "0%"},
        {0.99996, english, "100%"}, {0.2534, german, "25,3\u00A0%"}, {NAN, english, "0%"},
        // The locale's own pattern, as Home writes it.
        {0.2534, turkish, "%25,3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(percentText(c.fraction, c.locale), QString::fromUtf8(c.text)) << c.fraction;
}

TEST_F(GoalsContent, RemovingTheLastGoalLeavesAnEmptyList)
{
    const WeeklyGoal first = goal({WorkGroup::school, std::nullopt}, 3);
    const WeeklyGoal second = goal({WorkGroup::quarnel, std::nullopt}, 4);
    deleteWeeklyGoal(data, first.id);
    ASSERT_EQ(data.weeklyGoals->size(), 1u);
    EXPECT_EQ(data.weeklyGoals->front().id, second.id);
    deleteWeeklyGoal(data, second.id);
    ASSERT_TRUE(data.weeklyGoals.has_value());
    EXPECT_TRUE(data.weeklyGoals->empty());

    TrackingData none;
    deleteWeeklyGoal(none, second.id);
    EXPECT_FALSE(none.weeklyGoals.has_value());
}

TEST_F(GoalsContent, PreviewOfTheLastCompletedWeek)
{
    workMonday(lastMonday());
    const EmailRule rule {QStringLiteral("coach@example.com"), 60};
    const WeeklyGoal g = goal({WorkGroup::quarnel, std::nullopt}, 4, GoalBasis::counted, rule);
    const EmailPreview preview = emailPreview(g, rule, data, now, now, false, calendar);
    EXPECT_TRUE(preview.matches); // 50 % credited, threshold 60
    EXPECT_EQ(preview.recipient, QStringLiteral("coach@example.com"));
    EXPECT_EQ(preview.subject, QStringLiteral("Work weekly accountability"));
    EXPECT_EQ(preview.body, QStringLiteral("Work goal for Work, week of Dec 7, 2026\n"
                                           "\n"
                                           "Credited work: 2h 0m of 4h 0m (50%).\n"
                                           "Credit setting: Counted time.\n"
                                           "Self-confirmed: 1h 0m. Inferred: 30m. Unverified: 30m.\n"
                                           "Shortfall rule: below 60% of the target.\n"
                                           "\n"
                                           "This is a local preview for a completed week."));
    EXPECT_EQ(emailPreviewClipboardText(preview),
              QStringLiteral("To: coach@example.com\nSubject: Work weekly accountability\n\n") + preview.body);
}

TEST_F(GoalsContent, PreviewTestsTheCurrentWeekAndCreditsByBasis)
{
    workMonday(thisMonday());
    const EmailRule rule {QStringLiteral("coach@example.com"), 50};
    const WeeklyGoal g = goal({std::nullopt, deck.id}, 2, GoalBasis::confirmed, rule);
    const EmailPreview preview = emailPreview(g, rule, data, now, now, true, calendar);
    EXPECT_EQ(preview.subject, QStringLiteral("[PLOMVEX test] Quarterly deck weekly accountability"));
    EXPECT_TRUE(preview.body.contains(QStringLiteral("Credited work: 1h 0m of 2h 0m (50%).")));
    EXPECT_TRUE(preview.body.contains(QStringLiteral("Self-confirmed: 1h 0m. Inferred: 30m. Unverified: 30m.")));
    EXPECT_TRUE(preview.body.endsWith(QStringLiteral("This is a local test preview for the current week.")));
    EXPECT_FALSE(preview.matches); // exactly at the threshold stays quiet

    const EmailRule higher {rule.recipient, 50.1};
    EXPECT_TRUE(emailPreview(g, higher, data, now, now, true, calendar).matches);
}

TEST_F(GoalsContent, EditorDraftAndTheGoalItSaves)
{
    const GoalEditorDraft fresh = goalEditorDraft(std::nullopt, calendar.locale());
    EXPECT_EQ(fresh.fields.scope, (GoalScope {WorkGroup::quarnel, std::nullopt}));
    EXPECT_TRUE(fresh.fields.hours.isEmpty());
    EXPECT_EQ(fresh.fields.basis, GoalBasis::counted);
    EXPECT_FALSE(fresh.emailEnabled);

    const WeeklyGoal stored {QUuid::createUuid(), {std::nullopt, deck.id}, 1234.5, GoalBasis::supported,
                             QStringLiteral(" deck, Q3 "), EmailRule {QStringLiteral("a@b.co"), 12.5}};
    GoalEditorDraft draft = goalEditorDraft(stored, calendar.locale());
    EXPECT_EQ(draft.fields.hours, QStringLiteral("1234.5")); // no grouping separator
    EXPECT_EQ(draft.threshold, QStringLiteral("12.5"));
    EXPECT_TRUE(draft.emailEnabled);

    draft.recipient = QStringLiteral("  coach@example.com\n");
    draft.threshold = QStringLiteral("ten");
    WeeklyGoal saved = goalFromEditor(draft, stored, calendar.locale());
    EXPECT_EQ(saved.id, stored.id);
    EXPECT_EQ(saved.context, QStringLiteral(" deck, Q3 ")); // as typed
    ASSERT_TRUE(saved.email);
    EXPECT_EQ(saved.email->recipient, QStringLiteral("coach@example.com"));
    EXPECT_TRUE(std::isnan(saved.email->belowPercent));

    // Switching the rule off drops it whatever the hidden fields hold.
    draft.emailEnabled = false;
    draft.fields.hours = QStringLiteral("");
    saved = goalFromEditor(draft, stored, calendar.locale());
    EXPECT_FALSE(saved.email);
    EXPECT_TRUE(std::isnan(saved.targetHours));
    EXPECT_NE(goalFromEditor(draft, std::nullopt, calendar.locale()).id, stored.id);
}

TEST_F(GoalsContent, TrackPickerOffersGroupsThenItemsWithTheirGroup)
{
    test::addItem(data, QStringLiteral("Reading"));
    const std::vector<ScopeOption> groups = scopeGroupOptions();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].title, QStringLiteral("School"));
    EXPECT_EQ(groups[1].scope, (GoalScope {WorkGroup::quarnel, std::nullopt}));
    const std::vector<ScopeOption> items = scopeItemOptions(data.items);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].title, QStringLiteral("Quarterly deck · Work"));
    EXPECT_EQ(items[2].title, QStringLiteral("Reading · Personal"));
    EXPECT_EQ(items[1].scope, (GoalScope {std::nullopt, essay.id}));
}

} // namespace
} // namespace plomvex
