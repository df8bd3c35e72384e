#include "pictures/picture_memory.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>

TEST(PictureMemory, BlocksAreKeptForTheNextPicturesOfTheThread)
{
    const KeepPictureMemory keep;
    const uchar* large = nullptr;
    const uchar* middle = nullptr;
    {
        PictureMemory a(3000), b(2000), c(1000);
        large = a.data();
        middle = b.data();
        EXPECT_EQ(a.size(), 3000u);
    }
    // Only the two largest stay; each request takes the smallest that holds it.
    PictureMemory small(500);
    EXPECT_EQ(small.data(), middle);
    EXPECT_EQ(small.size(), 500u);
    PictureMemory next(2500);
    EXPECT_EQ(next.data(), large);
    PictureMemory fresh(100);
    EXPECT_NE(fresh.data(), large);
    EXPECT_NE(fresh.data(), middle);
}

TEST(PictureMemory, MovedBlocksAreGivenBackOnce)
{
    const KeepPictureMemory keep;
    const uchar* first = nullptr;
    {
        PictureMemory a(4000);
        first = a.data();
        PictureMemory b(std::move(a));
        EXPECT_EQ(b.data(), first);
        EXPECT_EQ(a.data(), nullptr);
        EXPECT_EQ(a.size(), 0u);
        PictureMemory c(10);
        c = std::move(b); // c's own block is given back here
        EXPECT_EQ(c.data(), first);
    }
    PictureMemory again(4000);
    EXPECT_EQ(again.data(), first);
    PictureMemory other(10);
    EXPECT_NE(other.data(), first);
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
    EXPECT_NE(there, here);
    PictureMemory c(5000);
    EXPECT_EQ(c.data(), here);
}
