#include "platform/linux/heap_return.h"

#include <malloc.h>

namespace plomvex {

void freeReturningHeapTops(const std::function<void()>& release)
{
    // The ceilings of glibc's adaptive thresholds on 64-bit systems.
    constexpr int kMmapThresholdCeiling = 32 * 1024 * 1024;
    constexpr int kTrimThresholdCeiling = 2 * kMmapThresholdCeiling;
    mallopt(M_TRIM_THRESHOLD, 0);
    release();
    mallopt(M_MMAP_THRESHOLD, kMmapThresholdCeiling);
    mallopt(M_TRIM_THRESHOLD, kTrimThresholdCeiling);
    // What was freed inside the heaps, below their tops.
    malloc_trim(0);
}

} // namespace plomvex
