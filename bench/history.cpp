#include "bench/history.h"

#include "model/calendar.h"

#include <QDateTime>
#include <QTimeZone>

#include <optional>
#include <random>

namespace plomvex::bench {

namespace {
constexpr double kDay = 86400;
constexpr int kSessionsPerWorkday = 12; // about 15,600 over five years of weekdays

std::optional<QDate>& chosenDay()
{
    static std::optional<QDate> day;
    return day;
}
} // namespace

Date noonOf(QDate day)
{
    return fromUnixMilliseconds(QDateTime(day, QTime(12, 0), QTimeZone::utc()).toMSecsSinceEpoch());
}

Date benchNow()
{
    return noonOf(chosenDay().value_or(QDateTime::currentDateTimeUtc().date()));
}

bool chooseBenchDay(const QString& day)
{
    const QDate date = QDate::fromString(day, Qt::ISODate);
    if (!date.isValid())
        return false;
    chosenDay() = date;
    return true;
}

TrackingData makeHistory(int years, Date now)
{
    std::mt19937_64 random(20261216);
    TrackingData data;
    const WorkGroup groups[] = {WorkGroup::school, WorkGroup::quarnel, WorkGroup::personal};
    for (int i = 0; i < 12; ++i) {
        WorkItem item;
        item.id = QUuid::createUuid();
        item.name = QStringLiteral("Work item %1").arg(i + 1);
        item.group = groups[i % 3];
        item.contextTerms = QStringLiteral("project %1, report, chapter %1").arg(i + 1);
        data.items.push_back(item);
    }

    const Calendar utc(QTimeZone::utc());
    const int days = years * 365;
    const Date first = utc.startOfDay(now) - days * kDay;
    for (int day = 0; day < days; ++day) {
        const Date dayStart = first + day * kDay;
        const int weekday = utc.weekdayNumber(dayStart);
        if (weekday == 1 || weekday == 7) // Sunday, Saturday
            continue;
        Date cursor = dayStart + 8 * 3600;
        for (int s = 0; s < kSessionsPerWorkday; ++s) {
            const double length = 600 + double(random() % 2400);
            Session session;
            session.id = QUuid::createUuid();
            session.itemID = data.items[random() % data.items.size()].id;
            session.start = cursor;
            session.end = cursor + length;
            session.endReason = s + 1 == kSessionsPerWorkday ? EndReason::stopped : EndReason::switched;
            session.lastObservedAt = cursor + length - 3;
            Engagement engagement;
            engagement.observed = length * 0.95;
            engagement.engaged = length * 0.7;
            engagement.browser = length * 0.2;
            engagement.input = InputEvents {std::int64_t(random() % 900), std::int64_t(random() % 400),
                                            std::int64_t(random() % 5000)};
            session.engagement = engagement;
            std::vector<EvidenceSpan> spans;
            const int spanCount = 3 + int(random() % 5);
            const double step = length / (spanCount + 1);
            for (int k = 0; k < spanCount; ++k) {
                const Date start = cursor + step * k + 10;
                spans.push_back({k % 3 == 0 ? EvidenceLevel::confirmed : EvidenceLevel::inferred, start,
                                 start + step * 0.8});
            }
            session.evidenceSpans = spans;
            data.completed.push_back(session);
            cursor += length + 120;
        }
    }

    WeeklyGoal goal;
    goal.id = QUuid::createUuid();
    goal.scope.group = WorkGroup::quarnel;
    goal.targetHours = 20;
    goal.basis = GoalBasis::supported;
    data.weeklyGoals = std::vector<WeeklyGoal> {goal};
    data.presetsInstalled = true;
    data.onboarded = true;
    return data;
}

} // namespace plomvex::bench
