#include "pages/goals_content.h"

#include "ui/session_log_texts.h"
#include "model/duration_text.h"
#include "model/goal_progress.h"
#include "pages/planning_texts.h"

#include <cmath>

namespace plomvex {

GoalFigures goalFigures(const WeeklyGoal& goal, const TrackingData& data, const DateInterval& week, Date clockNow,
                        const Calendar& calendar)
{
    GoalFigures figures;
    figures.evidence = scopeEvidence(goal, week, clockNow, data, calendar);
    figures.credited = creditedTime(goal.basis, figures.evidence);
    figures.target = goal.targetHours * 3600;
    figures.fraction = figures.credited / figures.target;
    const double remaining = figures.target - figures.credited;
    figures.remaining = remaining > 0 ? remaining : 0;
    figures.unverified = unverifiedSeconds(figures.evidence);
    return figures;
}

bool shortfallRuleTriggers(const EmailRule& rule, double fraction)
{
    return rule.belowPercent > fraction * 100;
}

namespace {

GoalCardContent goalCard(const WeeklyGoal& goal, const TrackingData& data, const DateInterval& week, Date clockNow,
                         int weekOffset, const Calendar& calendar)
{
    const GoalFigures figures = goalFigures(goal, data, week, clockNow, calendar);
    GoalCardContent card;
    card.id = goal.id;
    card.title = goal.scope.title(data.items);
    card.basis = storedText(goal.basis);
    card.credited = durationText(figures.credited);
    card.target = QStringLiteral("of ") + durationText(figures.target);
    card.percent = percentText(figures.fraction, calendar.locale());
    card.progress = std::isnan(figures.fraction) ? 0 : std::clamp(figures.fraction, 0.0, 1.0);
    card.remaining = figures.remaining > 0 ? durationText(figures.remaining) + QStringLiteral(" remaining")
                                           : QStringLiteral("Weekly target met");
    card.tiles = {{
        {durationText(figures.evidence.confirmed), QStringLiteral("Self-confirmed")},
        {durationText(figures.evidence.inferred), QStringLiteral("Inferred")},
        {durationText(figures.unverified), QStringLiteral("Unverified")},
    }};
    if (goal.email) {
        QString line = QStringLiteral("Email rule · below ") + plainNumberText(goal.email->belowPercent, calendar.locale())
            + QStringLiteral("% of target");
        // This week is not over, so there is no verdict yet.
        if (weekOffset != 0)
            line += shortfallRuleTriggers(*goal.email, figures.fraction) ? QStringLiteral(" · Threshold met")
                                                                         : QStringLiteral(" · No shortfall email");
        card.ruleLine = line;
    }
    return card;
}

// The week's first and last day; the last is the day before the next week starts.
QString weekRangeText(const DateInterval& week, const Calendar& calendar)
{
    const Date last = calendar.addingDays(week.end, -1).value_or(week.end);
    return abbreviatedDateText(calendar.localDate(week.start), calendar.locale()) + QStringLiteral(" – ")
        + abbreviatedDateText(calendar.localDate(last), calendar.locale());
}

} // namespace

GoalsPageContent goalsPageContent(const TrackingData& data, Date now, Date clockNow, int weekOffset,
                                  const Calendar& calendar)
{
    const DateInterval week = weekInterval(now, weekOffset, calendar);
    GoalsPageContent content;
    content.weekRange = weekRangeText(week, calendar);
    const std::vector<WeeklyGoal> goals = data.weeklyGoals.value_or(std::vector<WeeklyGoal>{});
    content.showsEmpty = goals.empty();
    for (const WeeklyGoal& goal : goals)
        content.cards.push_back(goalCard(goal, data, week, clockNow, weekOffset, calendar));
    return content;
}

EmailPreview emailPreview(const WeeklyGoal& goal, const EmailRule& rule, const TrackingData& data, Date now,
                          Date clockNow, bool test, const Calendar& calendar)
{
    const DateInterval week = weekInterval(now, test ? 0 : -1, calendar);
    const GoalFigures figures = goalFigures(goal, data, week, clockNow, calendar);
    const QString title = goal.scope.title(data.items);
    const QLocale& locale = calendar.locale();

    EmailPreview preview;
    preview.matches = shortfallRuleTriggers(rule, figures.fraction);
    preview.recipient = rule.recipient;
    preview.subject = (test ? QStringLiteral("[PLOMVEX test] ") : QString()) + title
        + QStringLiteral(" weekly accountability");
    const QStringList lines {
        QStringLiteral("Work goal for ") + title + QStringLiteral(", week of ")
            + abbreviatedDateText(calendar.localDate(week.start), locale),
        QString(),
        QStringLiteral("Credited work: ") + durationText(figures.credited) + QStringLiteral(" of ")
            + durationText(figures.target) + QStringLiteral(" (") + percentText(figures.fraction, locale)
            + QStringLiteral(")."),
        QStringLiteral("Credit setting: ") + storedText(goal.basis) + QStringLiteral("."),
        QStringLiteral("Self-confirmed: ") + durationText(figures.evidence.confirmed) + QStringLiteral(". Inferred: ")
            + durationText(figures.evidence.inferred) + QStringLiteral(". Unverified: ")
            + durationText(figures.unverified) + QStringLiteral("."),
        QStringLiteral("Shortfall rule: below ") + plainNumberText(rule.belowPercent, locale)
            + QStringLiteral("% of the target."),
        QString(),
        test ? QStringLiteral("This is a local test preview for the current week.")
             : QStringLiteral("This is a local preview for a completed week."),
    };
    preview.body = lines.join(QLatin1Char('\n'));
    return preview;
}

QString emailPreviewClipboardText(const EmailPreview& preview)
{
    return QStringLiteral("To: ") + preview.recipient + QStringLiteral("\nSubject: ") + preview.subject
        + QStringLiteral("\n\n") + preview.body;
}

} // namespace plomvex
