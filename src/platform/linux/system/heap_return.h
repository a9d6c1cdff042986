#pragma once

#include <functional>

namespace plomvex {

// Gives freed memory back to the system, so the program's resident memory comes down
// with it: runs `release` first, where given (the frees of what worker threads
// allocated: an engine let go, a kept picture), then hands back the free pages inside
// every malloc heap. Costs a few milliseconds; any thread.
//
// glibc hands the top of a worker thread's heap back only when a free leaves more there
// than its trim threshold, and malloc_trim does not reach those tops. So `release` runs
// with the threshold at nothing, and its own frees hand the tops back. Setting it ends
// glibc's adapting both thresholds to the largest block freed, and neither can be read
// back: the mapping threshold is left where glibc's adapting had brought it, and the
// trim threshold goes back to where glibc starts it, so no thread's heap keeps more than
// that of freed memory at its top afterwards. Meant for a rare, large release.
void returnFreedMemory(const std::function<void()>& release = {});

} // namespace plomvex
