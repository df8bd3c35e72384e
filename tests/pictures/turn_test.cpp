#include "pictures/turn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Pixel (x, y) of a `width`×`height` picture of `bytes`-byte pixels, stored
// with rows `stride` bytes apart.
const uchar* pixel(const std::vector<uchar>& pixels, qsizetype stride, int bytes, int x, int y)
{
    return pixels.data() + qsizetype(y) * stride + qsizetype(x) * bytes;
}

} // namespace

TEST(Turn, QuarterTurnsMoveEveryPixelWhereItBelongs)
{
    // Whole blocks of 8 and tiles of 64, edges left over on either side, a
    // single row or column; rows padded beyond the pixels.
    const struct {
        int width;
        int height;
    } sizes[] = {{1, 1}, {8, 8}, {64, 64}, {13, 21}, {21, 13}, {1, 9}, {9, 1}, {70, 67}, {136, 9}, {200, 131}};
    for (const int bytes : {1, 3, 4}) {
        for (const auto& [width, height] : sizes) {
            for (const bool clockwise : {true, false}) {
                SCOPED_TRACE(testing::Message() << width << "x" << height << ", " << bytes << " bytes"
                                                << (clockwise ? ", clockwise" : ", counter-clockwise"));
                const qsizetype source_stride = qsizetype(width) * bytes + 5;
                const qsizetype target_stride = qsizetype(height) * bytes + 3;
                std::vector<uchar> source(size_t(source_stride) * size_t(height));
                for (size_t i = 0; i < source.size(); ++i)
                    source[i] = uchar(i * 131 + i / 7);
                std::vector<uchar> target(size_t(target_stride) * size_t(width), 0);
                ASSERT_TRUE(turn_pixels_quarter(source.data(), source_stride, width, height, bytes, target.data(),
                                                target_stride, clockwise));
                // Turned clockwise, target (x, y) is source (y, height-1-x);
                // the other way, source (width-1-y, x).
                int wrong = 0;
                for (int y = 0; y < width; ++y)
                    for (int x = 0; x < height; ++x) {
                        const uchar* want = clockwise ? pixel(source, source_stride, bytes, y, height - 1 - x)
                                                      : pixel(source, source_stride, bytes, width - 1 - y, x);
                        const uchar* got = pixel(target, target_stride, bytes, x, y);
                        wrong += std::equal(want, want + bytes, got) ? 0 : 1;
                    }
                EXPECT_EQ(wrong, 0);
            }
        }
    }
}

TEST(Turn, HalfTurnOfBytesInPlace)
{
    for (const auto& [width, height] : {std::pair{1, 1}, {5, 3}, {4, 4}, {7, 1}, {1, 6}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        const qsizetype stride = width + 2;
        std::vector<uchar> pixels(size_t(stride) * size_t(height));
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uchar(i + 1);
        const std::vector<uchar> before = pixels;
        turn_bytes_half(pixels.data(), stride, width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                EXPECT_EQ(pixels[size_t(y * stride + x)], before[size_t((height - 1 - y) * stride + (width - 1 - x))]);
    }
}
