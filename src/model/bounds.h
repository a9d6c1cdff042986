#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace plomvex {

// Keeps a stored setting inside its inclusive range where it is read. A value that is
// not a number (never stored, but possible in memory) reads as the lower bound.
inline double keptWithin(double value, double low, double high)
{
    if (std::isnan(value))
        return low;
    return std::clamp(value, low, high);
}

inline std::int64_t keptWithin(std::int64_t value, std::int64_t low, std::int64_t high)
{
    return std::clamp(value, low, high);
}

} // namespace plomvex
