#pragma once

#include <functional>

namespace plomvex {

// Runs `release`, which frees what a worker thread allocated, so that the memory goes back
// to the system and the program's resident memory comes down with it.
//
// glibc hands the top of a worker thread's heap back only when a free leaves more there
// than its trim threshold, which grows with the largest block freed so far (to 64 MiB),
// and malloc_trim does not reach those tops. So `release` runs with the threshold at
// nothing, and its own frees hand the tops back. Setting a threshold ends glibc's
// adapting them, so both then stay at the ceilings its own would reach: later work maps
// and trims no more often than before. Meant for a rare, large release (an engine let
// go), not for every free.
void freeReturningHeapTops(const std::function<void()>& release);

} // namespace plomvex
