#include "engine/construction_steps.h"

namespace plomvex {

std::vector<ConstructionStep> launchConstructionSteps()
{
    // The preset items, hold expiry, group-clock history and launch recovery are added
    // here, in that order, as they are built.
    return {};
}

} // namespace plomvex
