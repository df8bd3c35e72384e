#include "pictures/jpeg_planes.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// A picture of noise, `width`×`height`, as a JPEG of `subsampling` (a TJSAMP_
// value): chroma that differs from sample to sample shows every mistake of
// averaging.
QByteArray noise_jpeg(int width, int height, int subsampling)
{
    std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3);
    unsigned state = 7;
    for (unsigned char& value : rgb) {
        state = state * 1103515245u + 12345u;
        value = static_cast<unsigned char>(state >> 23);
    }
    tjhandle tj = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    EXPECT_EQ(tjCompress2(tj, rgb.data(), width, 0, height, TJPF_RGB, &jpeg, &size, subsampling, 90, 0), 0);
    QByteArray out(reinterpret_cast<const char*>(jpeg), qsizetype(size));
    tjFree(jpeg);
    tjDestroy(tj);
    return out;
}

struct Plane {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> samples;
    int at(int x, int y) const
    {
        return samples[size_t(std::min(y, height - 1)) * size_t(width) + size_t(std::min(x, width - 1))];
    }
};

// The stream's own planes, as TurboJPEG decodes them.
std::array<Plane, 3> stream_planes(const QByteArray& jpeg, int width, int height, int subsampling)
{
    std::array<Plane, 3> planes;
    std::array<unsigned char*, 3> pointers{};
    std::array<int, 3> strides{};
    for (int c = 0; c < 3; ++c) {
        planes[size_t(c)].width = tjPlaneWidth(c, width, subsampling);
        planes[size_t(c)].height = tjPlaneHeight(c, height, subsampling);
        planes[size_t(c)].samples.resize(size_t(planes[size_t(c)].width) * size_t(planes[size_t(c)].height));
        pointers[size_t(c)] = planes[size_t(c)].samples.data();
        strides[size_t(c)] = planes[size_t(c)].width;
    }
    tjhandle tj = tjInitDecompress();
    EXPECT_EQ(tjDecompressToYUVPlanes(tj, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                                      static_cast<unsigned long>(jpeg.size()), pointers.data(), width, strides.data(),
                                      height, 0),
              0);
    tjDestroy(tj);
    return planes;
}

} // namespace

TEST(JpegPlanes, ChromaIsAveragedToHalfSizeAndLumaKept)
{
    // 4:2:0 output sample (x, y) is the rounded mean of the stream's chroma
    // samples it covers; luma keeps its samples, its last row and column
    // repeated where 4:2:0 pads an odd size.
    const struct {
        int subsampling;
        int across; // stream samples per output sample
        int down;
    } layouts[] = {{TJSAMP_444, 2, 2}, {TJSAMP_422, 1, 2}, {TJSAMP_440, 2, 1}, {TJSAMP_420, 1, 1}};
    for (const auto& layout : layouts) {
        for (const auto& [width, height] : {std::pair{64, 48}, {37, 23}, {130, 9}}) {
            SCOPED_TRACE(testing::Message() << "subsampling " << layout.subsampling << ", " << width << "x" << height);
            const QByteArray jpeg = noise_jpeg(width, height, layout.subsampling);
            const std::optional<JpegPlanes> planes = decode_jpeg_planes(jpeg, std::nullopt);
            ASSERT_TRUE(planes);
            ASSERT_FALSE(planes->gray);
            EXPECT_EQ(planes->width, width);
            EXPECT_EQ(planes->height, height);
            const std::array<Plane, 3> stream = stream_planes(jpeg, width, height, layout.subsampling);
            int wrong = 0;
            for (int y = 0; y < planes->plane_height(0); ++y)
                for (int x = 0; x < planes->plane_width(0); ++x)
                    wrong += planes->plane(0)[y * planes->plane_width(0) + x] != stream[0].at(x, y);
            for (int c = 1; c < 3; ++c) {
                EXPECT_EQ(planes->plane_width(c), (width + 1) / 2);
                EXPECT_EQ(planes->plane_height(c), (height + 1) / 2);
                for (int y = 0; y < planes->plane_height(c); ++y)
                    for (int x = 0; x < planes->plane_width(c); ++x) {
                        const Plane& s = stream[size_t(c)];
                        const int left = x * layout.across, right = x * layout.across + layout.across - 1;
                        const int top = y * layout.down, bottom = y * layout.down + layout.down - 1;
                        const int mean =
                            (s.at(left, top) + s.at(right, top) + s.at(left, bottom) + s.at(right, bottom) + 2) / 4;
                        wrong += planes->plane(c)[y * planes->plane_width(c) + x] != mean;
                    }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST(JpegPlanes, TurnedPlanesHoldTheSamplesTurned)
{
    const QByteArray jpeg = noise_jpeg(48, 32, TJSAMP_420);
    const std::optional<JpegPlanes> upright = decode_jpeg_planes(jpeg, std::nullopt);
    ASSERT_TRUE(upright);
    for (const int orientation : {3, 6, 8}) {
        SCOPED_TRACE(orientation);
        const std::optional<JpegPlanes> turned = decode_jpeg_planes(jpeg, orientation);
        ASSERT_TRUE(turned);
        EXPECT_EQ(turned->width, orientation == 3 ? 48 : 32);
        int wrong = 0;
        for (int c = 0; c < 3; ++c) {
            const int w = upright->plane_width(c), h = upright->plane_height(c);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Where sample (x, y) of the upright plane goes.
                    const int tx = orientation == 3 ? w - 1 - x : orientation == 6 ? h - 1 - y : y;
                    const int ty = orientation == 3 ? h - 1 - y : orientation == 6 ? x : w - 1 - x;
                    wrong += turned->plane(c)[ty * turned->plane_width(c) + tx] != upright->plane(c)[y * w + x];
                }
        }
        EXPECT_EQ(wrong, 0);
    }
    // Colour of odd size is not turned in planes: its chroma would shift.
    EXPECT_FALSE(decode_jpeg_planes(noise_jpeg(47, 32, TJSAMP_420), 6));
    EXPECT_TRUE(decode_jpeg_planes(noise_jpeg(47, 32, TJSAMP_420), 1));
}
