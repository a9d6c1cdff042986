#pragma once

#include "model/outcome.h"
#include "model/tracking_data.h"

#include <functional>
#include <vector>

namespace plomvex {

// One step the Tracker runs on the freshly loaded record while it is constructed
// (preset work items, expiry of holds, group-clock history, launch recovery).
// `working` is the record being built, `loaded` the record as read from the file,
// `launchDate` the one date taken for the whole launch. Returns whether it changed
// `working`; any step that did makes construction save the record once.
using ConstructionStep =
    std::function<bool(TrackingData& working, const TrackingData& loaded, Date launchDate)>;

// The steps a real launch runs, in order.
std::vector<ConstructionStep> launchConstructionSteps();

} // namespace plomvex
