#pragma once

#include "model/tracking_data.h"

#include <QHash>
#include <QUuid>

#include <optional>

namespace plomvex {

// Item id to its work group (personal for an item without one).
using ItemGroups = QHash<QUuid, WorkGroup>;

// How far back a session may have ended and still join a group clock.
inline constexpr double kGroupClockLookBackGap = 3600;
// A session closed by quitting joins when the relaunch came this soon after.
inline constexpr double kGroupClockRelaunchGap = 120;

// Walks the finished sessions back from the date, adding the group's sessions that ran
// on into each other, and answers the larger of the known value and that total.
double groupClockLookBack(const TrackingData& data, WorkGroup group, Date date,
                          std::optional<QUuid> item, const ItemGroups& groups, double known);

// The one-time rebuild of the group clock and the group holds from the session history;
// true when it ran now (the flag changed, so the record is to be saved).
bool restoreGroupClockHistory(TrackingData& data);

} // namespace plomvex
