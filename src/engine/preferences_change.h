#pragma once

#include "model/accountability_preferences.h"
#include "model/outcome.h"
#include "model/tracking_data.h"

namespace plomvex {

// Stores new check-in and verification settings whole. Turning check-ins off drops a
// pending check-in; a running session without an observation date gets `now` as one,
// so the new settings measure from here.
void setPreferences(TrackingData& data, const AccountabilityPreferences& preferences, Date now);

} // namespace plomvex
