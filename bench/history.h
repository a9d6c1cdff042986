#pragma once

#include "model/tracking_data.h"

namespace plomvex::bench {

// A fixed "now", Wednesday 2026-12-16 12:00 UTC, keeps the generated history the same
// every run while its last weeks stay recent for a program run on it today.
inline constexpr Date kBenchNow = 819115200;

// A made-up but realistic history: `years` of weekday sessions (Monday to Friday in UTC,
// from 08:00) over a dozen work items, each with engagement and a few evidence spans,
// ending before the day of `now`.
TrackingData makeHistory(int years, Date now);

} // namespace plomvex::bench
