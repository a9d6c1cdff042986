#include "engine/check_in_changes.h"

#include "engine/evidence.h"

namespace plomvex {

bool answerCheckIn(TrackingData& data, Date date, bool addConfirmedSpan)
{
    if (!data.checkIn || date > data.checkIn->deadline || !data.active)
        return false;
    if (addConfirmedSpan)
        appendEvidence(*data.active, EvidenceLevel::confirmed, data.checkIn->cutoff, date);
    data.active->lastObservedAt = date;
    data.checkIn.reset();
    return true;
}

void confirmPresence(TrackingData& data, Date date)
{
    if (answerCheckIn(data, date, true))
        return;
    if (!data.active)
        return;
    appendEvidence(*data.active, EvidenceLevel::confirmed, date - kConfirmedSpanSeconds, date);
    data.active->lastObservedAt = date;
}

void resolveCheckIn(TrackingData& data, Date observedAt, Date now)
{
    if (data.checkIn && observedAt <= data.checkIn->deadline && data.active)
        data.checkIn.reset();
    if (data.active)
        data.active->lastObservedAt = now;
}

void acceptCameraPresence(TrackingData& data, Date date)
{
    data.checkIn.reset();
    if (!data.active)
        return;
    appendEvidence(*data.active, EvidenceLevel::inferred, date - kCameraPresenceSpanSeconds, date);
    data.active->lastObservedAt = date;
}

} // namespace plomvex
