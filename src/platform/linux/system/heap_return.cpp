#include "platform/linux/system/heap_return.h"

#include <malloc.h>

#include <mutex>

namespace plomvex {

void returnFreedMemory(const std::function<void()>& release)
{
#ifdef __GLIBC__
    if (release) {
        // glibc's own starting trim threshold.
        constexpr int kStartingTrimThreshold = 128 * 1024;
        // The threshold is the whole process's: one release at a time sets and restores it.
        static std::mutex releasing;
        const std::lock_guard<std::mutex> one(releasing);
        mallopt(M_TRIM_THRESHOLD, 0);
        release();
        mallopt(M_TRIM_THRESHOLD, kStartingTrimThreshold);
    }
    // What was freed inside the heaps, below their tops.
    malloc_trim(0);
#else
    if (release)
        release();
#endif
}

} // namespace plomvex
