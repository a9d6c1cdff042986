#pragma once

#include "model/tracking_data.h"

namespace plomvex::bench {

// A made-up but realistic history: `years` of weekday sessions over a dozen work items,
// each with engagement and a few evidence spans, ending just before `now`.
TrackingData makeHistory(int years, Date now);

} // namespace plomvex::bench
