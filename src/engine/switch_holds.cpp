#include "engine/switch_holds.h"

#include <algorithm>

namespace plomvex {

namespace {

template <typename Hold>
std::vector<Hold> unexpired(const std::optional<std::vector<Hold>>& holds, Date date)
{
    std::vector<Hold> kept;
    if (!holds)
        return kept;
    std::copy_if(holds->begin(), holds->end(), std::back_inserter(kept),
                 [date](const Hold& hold) { return hold.expiresAt > date; });
    return kept;
}

template <typename Hold>
std::optional<std::vector<Hold>> absentWhenEmpty(std::vector<Hold> holds)
{
    if (holds.empty())
        return std::nullopt;
    return holds;
}

template <typename Hold>
bool anyExpired(const std::optional<std::vector<Hold>>& holds, Date date)
{
    return holds && std::any_of(holds->begin(), holds->end(),
                                [date](const Hold& hold) { return hold.expiresAt <= date; });
}

} // namespace

std::vector<SwitchHold> activeSwitchHolds(const TrackingData& data, Date date)
{
    return unexpired(data.switchHolds, date);
}

bool hasExpiredHolds(const TrackingData& data, Date date)
{
    return anyExpired(data.switchHolds, date) || anyExpired(data.groupHolds, date);
}

bool dropExpiredHolds(TrackingData& data, Date date)
{
    if (!hasExpiredHolds(data, date))
        return false;
    data.switchHolds = absentWhenEmpty(unexpired(data.switchHolds, date));
    data.groupHolds = absentWhenEmpty(unexpired(data.groupHolds, date));
    return true;
}

} // namespace plomvex
