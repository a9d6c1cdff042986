#include "pages/setup_content.h"

#include "engine/presence.h"
#include "engine/tracker.h"
#include "model/input_checks.h"
#include "engine/planning_rules.h"
#include "model/text.h"
#include "pages/goal_fields.h"

#include <cmath>

namespace plomvex {

SetupDraft setupDraft(const TrackingData& data, const QLocale& locale)
{
    SetupDraft draft;
    std::optional<WeeklyGoal> first;
    if (data.weeklyGoals && !data.weeklyGoals->empty())
        first = data.weeklyGoals->front();
    draft.fields = goalFieldsDraft(first, locale);
    draft.checkIns = data.preferences ? data.preferences->checkIns : true;
    return draft;
}

SchoolCoordinates schoolCoordinates(const QString& latitude, const QString& longitude, const QLocale& locale)
{
    SchoolCoordinates coordinates;
    // Entered means not empty; a blank is not trimmed away for this test.
    coordinates.entered = !latitude.isEmpty() || !longitude.isEmpty();
    if (!coordinates.entered)
        return coordinates;
    const std::optional<double> lat = parseDecimal(latitude, locale);
    const std::optional<double> lon = parseDecimal(longitude, locale);
    coordinates.valid = lat && lon && isValidSchoolCoordinate(*lat, *lon);
    if (coordinates.valid) {
        coordinates.latitude = *lat;
        coordinates.longitude = *lon;
    }
    return coordinates;
}

bool finishSetup(Tracker& tracker, const SetupDraft& draft)
{
    // Only what this press produces may stop it.
    tracker.clearFailure();
    const QLocale locale = tracker.calendar().locale();

    const SchoolCoordinates coordinates = schoolCoordinates(draft.latitude, draft.longitude, locale);
    if (!coordinates.valid) {
        tracker.setFailure(QString::fromUtf8(kSchoolCoordinatesRefusal));
        return false;
    }

    if (draft.createGoal) {
        // The target and the context share one refusal sentence; the first-run sheet names
        // the one that is wrong, as a new user has typed only the target.
        const WeeklyGoal typed = goalFromFields(draft.fields, QUuid(), std::nullopt, locale);
        const bool targetWrong = !std::isfinite(typed.targetHours) || typed.targetHours < kGoalMinimumHours
                                 || typed.targetHours > kGoalMaximumHours;
        const bool contextWrong = graphemeCount(typed.context) > kGoalContextLimit;
        if (targetWrong != contextWrong) {
            tracker.setFailure(targetWrong ? QStringLiteral("Enter a target from 0.25 to 168 hours.")
                                           : QStringLiteral("Enter at most 800 context characters."));
            return false;
        }
        std::optional<WeeklyGoal> same;
        for (const WeeklyGoal& goal : tracker.data().weeklyGoals.value_or(std::vector<WeeklyGoal>{})) {
            if (goal.scope == draft.fields.scope) {
                same = goal;
                break;
            }
        }
        const WeeklyGoal goal = goalFromFields(draft.fields, same ? same->id : QUuid::createUuid(),
                                               same ? same->email : std::nullopt, locale);
        if (!tracker.saveWeeklyGoal(goal))
            return false;
    }

    if (coordinates.entered) {
        tracker.setSchoolSite(coordinates.latitude, coordinates.longitude);
        if (tracker.failure())
            return false;
    }

    AccountabilityPreferences preferences = tracker.accountabilityPreferences();
    preferences.checkIns = draft.checkIns;
    tracker.applyPreferences(preferences);
    if (tracker.failure())
        return false;

    return tracker.updateOnboarded();
}

void postponeSetup(Tracker& tracker)
{
    tracker.updateOnboarded();
}

} // namespace plomvex
