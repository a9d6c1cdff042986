#include "platform/input/idle_input_events.h"

#include <algorithm>
#include <limits>

namespace plomvex {

IdleInputEvents::IdleInputEvents(const Clock& clock)
    : clock_(clock)
{
}

double IdleInputEvents::secondsSinceLastEvent(InputEventType) const
{
    if (!known_)
        return std::numeric_limits<double>::infinity();
    if (active_)
        return 0;
    return std::max(0.0, clock_.uptime() - lastInput_);
}

void IdleInputEvents::userActive()
{
    known_ = true;
    active_ = true;
}

void IdleInputEvents::userIdle(double idleSeconds)
{
    known_ = true;
    active_ = false;
    lastInput_ = clock_.uptime() - std::max(0.0, idleSeconds);
}

void IdleInputEvents::lost()
{
    known_ = false;
    active_ = false;
}

} // namespace plomvex
