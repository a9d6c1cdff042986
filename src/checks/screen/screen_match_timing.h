#pragma once

#include "model/accountability_preferences.h"

#include <algorithm>

namespace plomvex {

// How long a match verdict lets inferred time be credited: twice the screen interval,
// at least 30 s.
inline double screenMatchWindowSeconds(const AccountabilityPreferences& prefs)
{
    constexpr double kMinimumMatchWindow = 30;
    return std::max(kMinimumMatchWindow, 2.0 * double(screenCheckSeconds(prefs)));
}

// A switch candidate not seen again within three screen intervals and 10 s is stale.
inline double switchCandidateStalenessSeconds(const AccountabilityPreferences& prefs)
{
    constexpr double kStalenessSlack = 10;
    return 3.0 * double(screenCheckSeconds(prefs)) + kStalenessSlack;
}

} // namespace plomvex
