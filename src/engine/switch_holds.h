#pragma once

#include "model/tracking_data.h"

#include <vector>

namespace plomvex {

// A left item's clock and a left group's clock are kept this long after the switch.
inline constexpr double kSwitchHoldSeconds = 3600;

// The switch holds that have not lapsed at the date, in stored order.
std::vector<SwitchHold> activeSwitchHolds(const TrackingData& data, Date date);

// Whether some switch hold or group hold has lapsed at the date.
bool hasExpiredHolds(const TrackingData& data, Date date);

// Removes lapsed holds; true when it changed the record.
bool dropExpiredHolds(TrackingData& data, Date date);

} // namespace plomvex
