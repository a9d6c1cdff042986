#pragma once

#include "model/tracking_data.h"

namespace plomvex {

// Change steps of the check-in, applied to a copy of the data through the update path.

// Seconds of self-confirmed evidence a confirmation without a pending check-in adds.
inline constexpr double kConfirmedSpanSeconds = 60;
// Seconds of inferred evidence one paper-work camera finding adds.
inline constexpr double kCameraPresenceSpanSeconds = 1.2;

// Answers a pending check-in at `date` (not after its deadline, with a session active):
// optionally credits the frozen interval from the cutoff as self-confirmed, marks the
// session observed and removes the check-in. False when there is nothing to answer.
bool answerCheckIn(TrackingData& data, Date date, bool addConfirmedSpan);

// The user says they are working: answers a pending check-in, or else credits the last
// minute as self-confirmed.
void confirmPresence(TrackingData& data, Date date);

// Activity observed during a pending check-in (not after its deadline) removes it; the
// active session is marked observed at `now`. No evidence is added.
void resolveCheckIn(TrackingData& data, Date observedAt, Date now);

// The paper-work camera saw the user: the check-in goes, and the moment is inferred work.
void acceptCameraPresence(TrackingData& data, Date date);

} // namespace plomvex
