#pragma once

#include "model/accountability_preferences.h"
#include "model/outcome.h"

#include <optional>

namespace plomvex {

// A follow-up camera frame is requested this long into a pending check-in.
inline constexpr double kCheckInFollowUpDelay = 15;

// Paper-work mode raises the idle limit: to this while a page was seen lately...
inline constexpr double kPaperPageIdleSeconds = 300;
// ...where "lately" means within this many seconds...
inline constexpr double kPaperPageRecentSeconds = 50;
// ...and to this otherwise.
inline constexpr double kPaperIdleSeconds = 180;

// The paper-work state the idle limit depends on.
struct PaperIdleState {
    bool active = false;
    std::optional<Date> lastPageAt;
};

// Seconds without activity before a check-in opens: idle minutes kept within 1..30,
// raised while paper-work mode is on.
double checkInIdleLimit(const AccountabilityPreferences& prefs, const PaperIdleState& paper, Date now);

// The check-in cutoff: the later of the session start and the last activity (a last
// activity in the future counts as now), plus the idle limit.
Date checkInCutoff(Date sessionStart, Date lastActivity, Date now, double idleLimit);

// How long ago a meeting or voice screen still counts as activity without input.
double checkInVisualWindow(const AccountabilityPreferences& prefs);

} // namespace plomvex
