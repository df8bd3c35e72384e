#include "pictures/jpeg_planes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "pictures/image_codec.h"
#include "pictures/turbojpeg_handle.h"
#include "pictures/turn.h"

namespace {

// Where the planes of a `width`×`height` picture of TurboJPEG's `subsampling`
// lie in one block: each plane's offset, width and height, and the whole size.
struct PlaneLayout {
    std::array<std::size_t, 3> offset{};
    std::array<int, 3> width{};
    std::array<int, 3> height{};
    std::size_t size = 0;
    int count = 0;
};

PlaneLayout plane_layout(int width, int height, int subsampling)
{
    PlaneLayout layout;
    layout.count = subsampling == TJSAMP_GRAY ? 1 : 3;
    for (int c = 0; c < layout.count; ++c) {
        layout.offset[size_t(c)] = layout.size;
        layout.width[size_t(c)] = tjPlaneWidth(c, width, subsampling);
        layout.height[size_t(c)] = tjPlaneHeight(c, height, subsampling);
        layout.size += size_t(layout.width[size_t(c)]) * size_t(layout.height[size_t(c)]);
    }
    return layout;
}

int subsampling_of(const JpegPlanes& planes)
{
    return planes.gray ? TJSAMP_GRAY : TJSAMP_420;
}

int plane_count(const JpegPlanes& planes)
{
    return planes.gray ? 1 : 3;
}

// The planes and their row lengths as TurboJPEG takes them.
struct PlanePointers {
    explicit PlanePointers(const JpegPlanes& of)
    {
        for (int c = 0; c < plane_count(of); ++c) {
            planes[size_t(c)] = of.plane(c);
            strides[size_t(c)] = of.plane_width(c);
        }
    }
    std::array<const unsigned char*, 3> planes{};
    std::array<int, 3> strides{};
};

// `source` (`width`×`height` samples) over blocks of `across`×`down` samples
// (1 or 2 each) into `out`, `out_width`×`out_height`, each sample the mean of
// its block. A block sums four samples: one of a single column or row counts
// each twice, and one past the edge repeats the last row or column. With
// blocks of one sample, `out` is `source` with its last row and column
// repeated to the new size.
void average_blocks(const uchar* source, int width, int height, int across, int down, uchar* out, int out_width,
                    int out_height)
{
    // Blocks wholly inside the source need no clamping: a loop the compiler
    // can widen to many samples at once.
    const int inner = std::min(out_width, width / across);
    for (int y = 0; y < out_height; ++y) {
        const uchar* top = source + size_t(std::min(y * down, height - 1)) * size_t(width);
        const uchar* bottom = source + size_t(std::min(y * down + down - 1, height - 1)) * size_t(width);
        uchar* line = out + size_t(y) * size_t(out_width);
        if (across == 2) {
            int x = 0;
            if constexpr (std::endian::native == std::endian::little) {
                // Eight samples a step from sixteen of each row, the sums of
                // four in 16-bit lanes; lane i of a word is its bytes 2i and
                // 2i + 1, which are one block's two columns.
                constexpr std::uint64_t bytes = 0x00FF00FF00FF00FFull;
                const auto lane_sums = [](std::uint64_t a, std::uint64_t b) {
                    return (a & bytes) + ((a >> 8) & bytes) + (b & bytes) + ((b >> 8) & bytes) + 0x0002000200020002ull;
                };
                // The low bytes of the four lanes, side by side.
                const auto packed = [](std::uint64_t lanes) {
                    const std::uint64_t pairs = (lanes | (lanes >> 8)) & 0x0000FFFF0000FFFFull;
                    return (pairs | (pairs >> 16)) & 0x00000000FFFFFFFFull;
                };
                for (; x + 8 <= inner; x += 8) {
                    std::uint64_t t[2], b[2];
                    std::memcpy(t, top + 2 * x, 16);
                    std::memcpy(b, bottom + 2 * x, 16);
                    const std::uint64_t mean = packed((lane_sums(t[0], b[0]) >> 2) & bytes) |
                                               packed((lane_sums(t[1], b[1]) >> 2) & bytes) << 32;
                    std::memcpy(line + x, &mean, 8);
                }
            }
            for (; x < inner; ++x)
                line[x] = uchar((top[2 * x] + top[2 * x + 1] + bottom[2 * x] + bottom[2 * x + 1] + 2) >> 2);
        } else {
            // Eight samples a step: per byte, a + b + 1 halved is
            // (a | b) - ((a ^ b) >> 1), with no carry between the bytes.
            int x = 0;
            for (; x + 8 <= inner; x += 8) {
                std::uint64_t a = 0, b = 0;
                std::memcpy(&a, top + x, 8);
                std::memcpy(&b, bottom + x, 8);
                const std::uint64_t mean = (a | b) - (((a ^ b) >> 1) & 0x7F7F7F7F7F7F7F7Full);
                std::memcpy(line + x, &mean, 8);
            }
            for (; x < inner; ++x)
                line[x] = uchar((top[x] + bottom[x] + 1) >> 1);
        }
        for (int x = inner; x < out_width; ++x) {
            const int left = std::min(x * across, width - 1);
            const int right = std::min(x * across + across - 1, width - 1);
            line[x] = uchar((top[left] + top[right] + bottom[left] + bottom[right] + 2) / 4);
        }
    }
}

// How many chroma samples across and down of a stream's `subsampling` make
// one of 4:2:0; false for the layouts the planes do not take.
bool chroma_blocks(int subsampling, int& across, int& down)
{
    switch (subsampling) {
    case TJSAMP_420:
    case TJSAMP_GRAY:
        across = down = 1;
        return true;
    case TJSAMP_444:
        across = down = 2;
        return true;
    case TJSAMP_422:
        across = 1;
        down = 2;
        return true;
    case TJSAMP_440:
        across = 2;
        down = 1;
        return true;
    default:
        return false;
    }
}

// Each plane turned half a turn, or a quarter turn clockwise or not. The
// planes have no padding here: grey, or an even width and height.
void turn_planes(JpegPlanes& planes, int orientation)
{
    const int count = plane_count(planes);
    if (orientation == 3) {
        for (int c = 0; c < count; ++c)
            turn_bytes_half(planes.plane(c), planes.plane_width(c), planes.plane_width(c), planes.plane_height(c));
        return;
    }
    JpegPlanes turned;
    turned.width = planes.height;
    turned.height = planes.width;
    turned.gray = planes.gray;
    turned.memory = PictureMemory(planes.memory.size());
    for (int c = 0; c < count; ++c)
        turn_pixels_quarter(planes.plane(c), planes.plane_width(c), planes.plane_width(c), planes.plane_height(c), 1,
                            turned.plane(c), turned.plane_width(c), orientation == 6);
    planes = std::move(turned);
}

} // namespace

uchar* JpegPlanes::plane(int component)
{
    return memory.data() + plane_layout(width, height, subsampling_of(*this)).offset[size_t(component)];
}

const uchar* JpegPlanes::plane(int component) const
{
    return memory.data() + plane_layout(width, height, subsampling_of(*this)).offset[size_t(component)];
}

int JpegPlanes::plane_width(int component) const
{
    return tjPlaneWidth(component, width, subsampling_of(*this));
}

int JpegPlanes::plane_height(int component) const
{
    return tjPlaneHeight(component, height, subsampling_of(*this));
}

std::optional<JpegPlanes> decode_jpeg_planes(const QByteArray& data, std::optional<int> orientation)
{
    const TjHandle tj = new_decompressor();
    const auto* jpeg = reinterpret_cast<const unsigned char*>(data.constData());
    const auto jpeg_size = static_cast<unsigned long>(data.size());
    const auto [width, height, subsampling, colorspace] = read_jpeg_header(tj.get(), data);
    const bool gray = colorspace == TJCS_GRAY;
    int across = 1, down = 1;
    if ((!gray && colorspace != TJCS_YCbCr) || !chroma_blocks(subsampling, across, down))
        return std::nullopt;
    const bool turns = orientation == 3 || orientation == 6 || orientation == 8;
    if (turns && !gray && (width % 2 != 0 || height % 2 != 0))
        return std::nullopt;

    JpegPlanes result;
    result.width = width;
    result.height = height;
    result.gray = gray;
    try {
        // The stream's own planes first, then, where they differ, brought
        // to those of 4:2:0.
        const PlaneLayout stream = plane_layout(width, height, subsampling);
        const PlaneLayout wanted = plane_layout(width, height, subsampling_of(result));
        PictureMemory decoded(stream.size);
        std::array<unsigned char*, 3> pointers{};
        for (int c = 0; c < stream.count; ++c)
            pointers[size_t(c)] = decoded.data() + stream.offset[size_t(c)];
        // LIMITSCANS refuses progressive files with absurd scan counts, which
        // would otherwise take minutes to decode. A warning means the stream
        // is damaged or cut short, and fails as in decode_image.
        std::array<int, 3> strides = stream.width; // TurboJPEG takes them as changeable
        if (tjDecompressToYUVPlanes(tj.get(), jpeg, jpeg_size, pointers.data(), width, strides.data(), height,
                                    TJFLAG_LIMITSCANS) != 0)
            throw tj_failure(tj.get());
        if (stream.width == wanted.width && stream.height == wanted.height) {
            result.memory = std::move(decoded);
        } else {
            result.memory = PictureMemory(wanted.size);
            for (int c = 0; c < wanted.count; ++c) {
                // Luma keeps its samples, only padded; chroma is averaged.
                average_blocks(decoded.data() + stream.offset[size_t(c)], stream.width[size_t(c)],
                               stream.height[size_t(c)], c == 0 ? 1 : across, c == 0 ? 1 : down, result.plane(c),
                               wanted.width[size_t(c)], wanted.height[size_t(c)]);
            }
        }
        if (turns)
            turn_planes(result, *orientation);
    } catch (const std::bad_alloc&) {
        throw out_of_memory(QSize(width, height));
    }
    return result;
}

QByteArray encode_jpeg_planes(const JpegPlanes& planes)
{
    const TjHandle tj = new_compressor();
    PlanePointers pointers(planes);
    unsigned char* jpeg = nullptr;
    unsigned long jpeg_size = 0;
    const int rc = tjCompressFromYUVPlanes(tj.get(), pointers.planes.data(), planes.width, pointers.strides.data(),
                                           planes.height, subsampling_of(planes), &jpeg, &jpeg_size, jpeg_quality, 0);
    std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(jpeg, tjFree);
    if (rc != 0)
        throw tj_failure(tj.get());
    return QByteArray(reinterpret_cast<const char*>(jpeg), qsizetype(jpeg_size));
}

QImage image_of_planes(const JpegPlanes& planes)
{
    const QSize size(planes.width, planes.height);
    QImage image(size, planes.gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    if (image.isNull())
        throw out_of_memory(size);
    const TjHandle tj = new_decompressor();
    PlanePointers pointers(planes);
    if (tjDecodeYUVPlanes(tj.get(), pointers.planes.data(), pointers.strides.data(), subsampling_of(planes),
                          image.bits(), planes.width, int(image.bytesPerLine()), planes.height,
                          planes.gray ? TJPF_GRAY : TJPF_RGB, 0) != 0)
        throw tj_failure(tj.get());
    return image;
}
