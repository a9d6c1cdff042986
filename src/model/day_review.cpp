#include "model/day_review.h"

#include "model/block_schedule.h"

#include <algorithm>

namespace plomvex {

namespace {

std::vector<DayReview::Work> workOfDay(const DateInterval& day, const TrackingData& data, Date clockNow)
{
    const std::vector<const Session*> sessions = allSessions(data);
    std::vector<DayReview::Work> work;
    for (const WorkItem& item : data.items) {
        WorkEvidence sum;
        for (const Session* session : sessions) {
            if (session->itemID == item.id)
                sum += evidenceWithin(*session, day, clockNow);
        }
        if (sum.counted > 0)
            work.push_back({item, sum});
    }
    std::stable_sort(work.begin(), work.end(), [](const DayReview::Work& a, const DayReview::Work& b) {
        return a.evidence.counted > b.evidence.counted;
    });
    return work;
}

double creditInBlock(const WorkBlock& block, const DateInterval& interval, const TrackingData& data,
                     Date clockNow)
{
    double credit = 0;
    for (const Session* session : allSessions(data)) {
        if (session->itemID != block.itemID)
            continue;
        const Date lo = std::max(interval.start, session->start);
        const Date hi = std::min(interval.end, sessionEnd(*session, clockNow));
        credit += std::max(0.0, hi - lo);
    }
    return credit;
}

} // namespace

bool isBlockDoneOn(const TrackingData& data, const QUuid& blockID, Date day, const Calendar& calendar)
{
    if (!data.completions)
        return false;
    return std::any_of(data.completions->begin(), data.completions->end(), [&](const BlockCompletion& c) {
        return c.blockID == blockID && calendar.isSameDay(c.day, day);
    });
}

DayReview makeDayReview(const DateInterval& day, const TrackingData& data, Date now, Date clockNow,
                        const Calendar& calendar)
{
    DayReview review;
    review.day = day;
    review.upcoming = day.start > now;
    review.isToday = calendar.isSameDay(day.start, now);
    review.work = workOfDay(day, data, clockNow);

    if (!data.blocks)
        return review;
    for (const WorkBlock& block : *data.blocks) {
        const std::optional<DateInterval> interval = blockInterval(block, day.start, calendar);
        if (!interval)
            continue;
        ++review.plannedBlocks;
        if (isBlockDoneOn(data, block.id, day.start, calendar))
            ++review.doneBlocks;
        review.planned += interval->duration();
        review.due += std::max(0.0, std::min(interval->end, now) - interval->start);
        review.onPlan += creditInBlock(block, *interval, data, clockNow);
    }
    review.dueCredit = review.onPlan;
    return review;
}

QString statusText(const DayReview& review)
{
    if (review.upcoming)
        return QStringLiteral("Upcoming");
    if (review.planned != 0) {
        if (review.isToday && review.due == 0)
            return QStringLiteral("Planned later");
        if (review.dueCredit >= kOnPaceShare * review.due)
            return review.isToday ? QStringLiteral("On pace") : QStringLiteral("On plan");
        return review.isToday ? QStringLiteral("Behind pace") : QStringLiteral("Below plan");
    }
    double counted = 0;
    for (const DayReview::Work& work : review.work)
        counted += work.evidence.counted;
    return counted > 0 ? QStringLiteral("Unscheduled work") : QStringLiteral("No plan");
}

} // namespace plomvex
