#include "platform/linux/system/heap_return.h"

#include "support/address_sanitizer.h"
#include "support/resident_memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace plomvex {
namespace {

// Touched blocks of a worker thread's own heap, freed in one go: what a burst of small
// pictures or an engine's tables leave behind.
long residentKeptByABurstOfFrees()
{
    long kept = 0;
    std::thread worker([&kept] {
        constexpr std::size_t kBlocks = 2500;
        constexpr std::size_t kBlockBytes = 20 * 1024;
        std::vector<void*> blocks;
        blocks.reserve(kBlocks); // grown on the way, the list would sit above the blocks
        const long before = test::residentKilobytes();
        for (std::size_t i = 0; i < kBlocks; ++i) {
            blocks.push_back(std::malloc(kBlockBytes));
            std::memset(blocks.back(), 1, kBlockBytes);
        }
        for (void* block : blocks)
            std::free(block);
        kept = test::residentKilobytes() - before;
    });
    worker.join();
    return kept;
}

// Once a release has run, later frees are still handed back as glibc's own thresholds
// would: a worker thread's heap keeps no more of a 50 MB burst than a few megabytes,
// not the tens of megabytes the adapting's ceilings would let it keep.
TEST(HeapReturnTest, AReleaseLeavesLaterFreesHandedBackAsBefore)
{
    if (test::kAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's allocator keeps freed memory on purpose";
    returnFreedMemory([] {
        void* volatile block = std::malloc(1 << 20); // volatile: the compiler may not drop the pair
        std::free(block);
    });
    EXPECT_LT(residentKeptByABurstOfFrees(), 8 * 1024);
}

} // namespace
} // namespace plomvex
