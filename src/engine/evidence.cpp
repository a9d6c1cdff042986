#include "engine/evidence.h"

#include <algorithm>
#include <cmath>

namespace plomvex {

void appendEvidence(Session& session, EvidenceLevel level, Date from, Date to)
{
    const Date start = std::max(from, session.start);
    const Date end = session.end ? std::min(to, *session.end) : to;
    if (!(end > start))
        return;
    if (!session.evidenceSpans)
        session.evidenceSpans.emplace();
    auto& spans = *session.evidenceSpans;
    if (!spans.empty() && spans.back().level == level
        && std::abs(start - spans.back().end) < kEvidenceJoinGap) {
        spans.back().end = std::max(spans.back().end, end);
        return;
    }
    spans.push_back(EvidenceSpan{level, start, end});
}

void addPendingInferred(std::vector<EvidenceSpan>& pending, Date from, Date to)
{
    if (!pending.empty() && std::abs(from - pending.back().end) < kEvidenceJoinGap) {
        pending.back().end = to;
        return;
    }
    pending.push_back(EvidenceSpan{EvidenceLevel::inferred, from, to});
}

bool hasPendingEngagement(const Engagement& pending, const std::vector<EvidenceSpan>& inferred)
{
    return pending.observed > 0 || pending.input.has_value() || !inferred.empty();
}

void foldEngagementInto(Session& session, const Engagement& pending,
                        const std::vector<EvidenceSpan>& inferred)
{
    Engagement total = session.engagement.value_or(Engagement{});
    if (pending.input)
        accumulate(total.input, pending.input->clicks, pending.input->scrolls, pending.input->typing);
    total.observed += pending.observed;
    total.engaged += pending.engaged;
    total.browser += pending.browser;
    session.engagement = total;
    for (const EvidenceSpan& span : inferred)
        appendEvidence(session, EvidenceLevel::inferred, span.start, span.end);
}

void foldPendingEngagement(TrackingData& data, const Engagement& pending,
                           const std::vector<EvidenceSpan>& inferred)
{
    if (!hasPendingEngagement(pending, inferred) || !data.active)
        return;
    foldEngagementInto(*data.active, pending, inferred);
}

} // namespace plomvex
