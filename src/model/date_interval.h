#pragma once

#include "model/outcome.h"

namespace plomvex {

// A span of time from start (inclusive) to end (exclusive).
struct DateInterval {
    Date start = 0;
    Date end = 0;

    double duration() const { return end - start; }
    bool contains(Date date) const { return start <= date && date < end; }
    bool operator==(const DateInterval&) const = default;
};

} // namespace plomvex
