#include "engine/check_in_rules.h"

#include <algorithm>

namespace plomvex {

double checkInIdleLimit(const AccountabilityPreferences& prefs, const PaperIdleState& paper, Date now)
{
    const double limit = double(idleLimitMinutes(prefs)) * 60;
    if (!paper.active)
        return limit;
    const bool pageRecent = paper.lastPageAt && now - *paper.lastPageAt <= kPaperPageRecentSeconds;
    return std::max(limit, pageRecent ? kPaperPageIdleSeconds : kPaperIdleSeconds);
}

Date checkInCutoff(Date sessionStart, Date lastActivity, Date now, double idleLimit)
{
    return std::max(sessionStart, std::min(now, lastActivity)) + idleLimit;
}

double checkInVisualWindow(const AccountabilityPreferences& prefs)
{
    return double(checkInVisualWindowSeconds(prefs));
}

} // namespace plomvex
