#include "platform/linux/system/system_clock.h"

#include <time.h>

namespace plomvex {

namespace {
double seconds(clockid_t id)
{
    timespec ts {};
    clock_gettime(id, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}
} // namespace

double SystemClock::now() const
{
    return seconds(CLOCK_REALTIME) - kReferenceDateOffset;
}

double SystemClock::uptime() const
{
    return seconds(CLOCK_MONOTONIC);
}

} // namespace plomvex
