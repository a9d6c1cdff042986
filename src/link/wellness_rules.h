#pragma once

#include "model/wellness_records.h"

#include <cstddef>
#include <vector>

namespace plomvex {

// At most this many wellness entries in one message or file.
inline constexpr std::size_t kMaxWellnessEntries = 10'000;

// The limits a wellness entry from the phone must meet: title, minutes, calories, meal
// name, strength sets and coordinates, and which of them each kind may carry.
bool isValidWellnessEntry(const WellnessEntry& entry);

// `existing` in its own order followed by the entries of `incoming` whose id is new
// (the first of repeated ids wins), sorted newest first, equal dates keeping their
// order. An incoming entry never replaces an existing one.
std::vector<WellnessEntry> mergeWellnessEntries(const std::vector<WellnessEntry>& existing,
                                                const std::vector<WellnessEntry>& incoming);

} // namespace plomvex
