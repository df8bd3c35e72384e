#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define ALLOCATOR_OF_ITS_OWN 1 // AddressSanitizer's, which keeps freed blocks aside
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ALLOCATOR_OF_ITS_OWN 1
#endif
#endif

#if defined(__GLIBC__)
#include <malloc.h>

#include <fstream>
#include <unistd.h>

namespace {

// The bytes of this process in memory, as Linux counts them.
std::size_t resident_bytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t total = 0, resident = 0;
    statm >> total >> resident;
    return resident * std::size_t(sysconf(_SC_PAGESIZE));
}

} // namespace
#endif

TEST(FreedPictureMemory, LargeBlocksComeFromTheHeapAndGoBackAfterARun)
{
#if defined(ALLOCATOR_OF_ITS_OWN)
    GTEST_SKIP() << "the sanitizer's allocator stands in for glibc's";
#elif defined(__GLIBC__)
    platform::keep_freed_picture_memory();
    // A block the size of a 12-megapixel picture at 3 bytes a pixel, larger
    // than what glibc would map afresh by default.
    constexpr std::size_t size = 40u << 20;
    void* block = std::malloc(size);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, size);
    EXPECT_LT(mallinfo2().hblkhd, size); // not a mapping of its own
    const std::size_t in_use = resident_bytes();
    std::free(block);
    // Kept for the next picture until it is returned.
    EXPECT_GT(resident_bytes() + size / 2, in_use);
    platform::return_free_memory();
    EXPECT_LT(resident_bytes() + size / 2, in_use);
#else
    GTEST_SKIP() << "only glibc needs to be told";
#endif
}
