#include "pictures/picture_memory.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <new>
#include <thread>
#include <utility>

namespace {

// The blocks a test watches on its thread, and whether each went back to the
// system. PictureMemory frees with delete[]; this program's delete[] notes it.
struct Watched {
    const void* block = nullptr;
    bool released = false;
};
thread_local std::array<Watched, 4> watched{};

void note_release(const void* block) noexcept
{
    if (block == nullptr)
        return;
    for (Watched& w : watched)
        if (w.block == block)
            w.released = true;
}

// Watches blocks of this thread for as long as it lives.
class ReleaseWatch {
public:
    ReleaseWatch() { watched.fill({}); }
    ~ReleaseWatch() { watched.fill({}); }
    ReleaseWatch(const ReleaseWatch&) = delete;
    ReleaseWatch& operator=(const ReleaseWatch&) = delete;

    void watch(const void* block)
    {
        for (Watched& w : watched)
            if (w.block == nullptr) {
                w = {block, false};
                return;
            }
        FAIL() << "more blocks than a watch holds";
    }

    // Whether `block` went back to the system since it was watched.
    bool released(const void* block) const
    {
        for (const Watched& w : watched)
            if (w.block == block)
                return w.released;
        ADD_FAILURE() << "a block nobody watched";
        return false;
    }
};

} // namespace

// Array new and delete of this program, as the standard library's but for the
// note. new[] goes through the same operator new that delete[] goes back to.
void* operator new[](std::size_t size)
{
    return ::operator new(size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return ::operator new(size, tag);
}
void operator delete[](void* block) noexcept
{
    note_release(block);
    ::operator delete(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    note_release(block);
    ::operator delete(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    note_release(block);
    ::operator delete(block);
}

// A kept block is one the system did not get back, so a later block at its
// address is that block again and not a fresh one that happens to lie there.
TEST(PictureMemory, TheTwoLargestBlocksAreKeptForTheNextPicturesOfTheThread)
{
    const KeepPictureMemory keep;
    ReleaseWatch watch;
    const uchar* large = nullptr;
    const uchar* middle = nullptr;
    const uchar* least = nullptr;
    {
        PictureMemory a(3000), b(2000), c(1000);
        large = a.data();
        middle = b.data();
        least = c.data();
        EXPECT_EQ(a.size(), 3000u);
        watch.watch(large);
        watch.watch(middle);
        watch.watch(least);
    }
    // Only the two largest stay; the third goes back to the system at once.
    EXPECT_FALSE(watch.released(large));
    EXPECT_FALSE(watch.released(middle));
    EXPECT_TRUE(watch.released(least));
    // Each request takes the smallest kept block that holds it.
    PictureMemory small(500);
    EXPECT_EQ(small.data(), middle);
    EXPECT_EQ(small.size(), 500u);
    PictureMemory next(2500);
    EXPECT_EQ(next.data(), large);
}

TEST(PictureMemory, KeptBlocksGoBackToTheSystemWhenTheLastKeepingEnds)
{
    ReleaseWatch watch;
    const uchar* block = nullptr;
    {
        const KeepPictureMemory outer;
        {
            const KeepPictureMemory inner;
            PictureMemory a(4000);
            block = a.data();
            watch.watch(block);
        }
        // The outer keeping still holds it for the next picture.
        EXPECT_FALSE(watch.released(block));
        PictureMemory again(4000);
        EXPECT_EQ(again.data(), block);
    }
    EXPECT_TRUE(watch.released(block));
}

TEST(PictureMemory, WithoutKeepingOrBeyondTheLimitABlockGoesBackAtOnce)
{
    ReleaseWatch watch;
    const uchar* unkept = nullptr;
    {
        PictureMemory a(4000);
        unkept = a.data();
        watch.watch(unkept);
    }
    EXPECT_TRUE(watch.released(unkept));
    const KeepPictureMemory keep;
    // A block of exactly the limit is kept; one byte more is not.
    const uchar* at_limit = nullptr;
    const uchar* beyond = nullptr;
    {
        PictureMemory a(kept_picture_memory), b(kept_picture_memory + 1);
        at_limit = a.data();
        beyond = b.data();
        watch.watch(at_limit);
        watch.watch(beyond);
    }
    EXPECT_FALSE(watch.released(at_limit));
    EXPECT_TRUE(watch.released(beyond));
}

TEST(PictureMemory, MovedBlocksAreGivenBackOnce)
{
    const KeepPictureMemory keep;
    const uchar* first = nullptr;
    const uchar* own = nullptr;
    {
        PictureMemory a(4000);
        first = a.data();
        PictureMemory b(std::move(a));
        EXPECT_EQ(b.data(), first);
        EXPECT_EQ(a.data(), nullptr);
        EXPECT_EQ(a.size(), 0u);
        PictureMemory c(10);
        own = c.data();
        c = std::move(b); // c's own block is given back here
        EXPECT_EQ(c.data(), first);
        PictureMemory d(10);
        EXPECT_EQ(d.data(), own);
    }
    // Given back twice, the block would serve both of these.
    PictureMemory again(4000), twice(4000);
    EXPECT_EQ(again.data(), first);
    EXPECT_NE(twice.data(), first);
}

TEST(PictureMemory, EachThreadKeepsItsOwn)
{
    const KeepPictureMemory keep;
    const uchar* here = nullptr;
    {
        PictureMemory a(5000);
        here = a.data();
    }
    const uchar* there = nullptr;
    std::thread([&] {
        const KeepPictureMemory keep_there;
        PictureMemory b(5000);
        there = b.data();
    }).join();
    // Kept on this thread, the block is not the other thread's to take.
    EXPECT_NE(there, here);
    PictureMemory c(5000);
    EXPECT_EQ(c.data(), here);
}
