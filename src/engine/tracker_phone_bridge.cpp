#include "engine/tracker.h"

namespace plomvex {

DesktopLink* Tracker::phoneBridge()
{
    if (!phoneBridge_ && environment_.makePhoneBridge)
        phoneBridge_ = environment_.makePhoneBridge(*this);
    return phoneBridge_;
}

} // namespace plomvex
