#pragma once

#include "model/tracking_data.h"
#include "model/work_records.h"

#include <vector>

namespace plomvex {

// Spans of one level that meet within this gap are merged into one.
inline constexpr double kEvidenceJoinGap = 0.35;

// Adds evidence to a session, clipped to the session (an open session reaches `to`).
// Extends the last span when it has the same level and meets the new one within the
// join gap; otherwise appends a span. Nothing when the clipped interval is empty.
void appendEvidence(Session& session, EvidenceLevel level, Date from, Date to);

// Grows the pending inferred evidence: the last pending span is extended to `to` when
// `from` meets its end within the join gap, else a new inferred span is appended.
void addPendingInferred(std::vector<EvidenceSpan>& pending, Date from, Date to);

// Whether there is anything to fold: observed seconds above 0, input counts, or spans.
bool hasPendingEngagement(const Engagement& pending, const std::vector<EvidenceSpan>& inferred);

// Adds pending engagement and inferred spans to a session's totals and evidence.
// The pending values are left as they are.
void foldEngagementInto(Session& session, const Engagement& pending,
                        const std::vector<EvidenceSpan>& inferred);

// The same for the data's active session; nothing when there is none or nothing is pending.
void foldPendingEngagement(TrackingData& data, const Engagement& pending,
                           const std::vector<EvidenceSpan>& inferred);

} // namespace plomvex
