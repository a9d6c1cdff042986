#pragma once

namespace plomvex {

// Seconds between 1970-01-01 and 2001-01-01 00:00:00 UTC, the epoch of every stored date.
inline constexpr double kReferenceDateOffset = 978307200.0;

// The one source of time for all logic. Stored dates are wall-clock seconds since
// 2001-01-01 00:00:00 UTC; gaps between samples are measured on the uptime, which a
// wall-clock change or a daylight-saving shift cannot disturb.
class Clock {
public:
    virtual ~Clock() = default;
    // Wall date: seconds since 2001-01-01 00:00:00 UTC.
    virtual double now() const = 0;
    // Seconds on CLOCK_MONOTONIC (the focus host reads the same clock).
    virtual double uptime() const = 0;
};

} // namespace plomvex
