#include "core/jpeg_planes.h"

#include <algorithm>
#include <new>
#include <utility>

#include "core/image_codec.h"
#include "core/turbojpeg_handle.h"
#include "core/turn.h"

namespace {

int subsampling_of(const JpegPlanes& planes)
{
    return planes.gray ? TJSAMP_GRAY : TJSAMP_420;
}

int plane_count(const JpegPlanes& planes)
{
    return planes.gray ? 1 : 3;
}

int plane_width(const JpegPlanes& planes, int component)
{
    return tjPlaneWidth(component, planes.width, subsampling_of(planes));
}

int plane_height(const JpegPlanes& planes, int component)
{
    return tjPlaneHeight(component, planes.height, subsampling_of(planes));
}

// `source` (`width`×`height` samples) over blocks of `across`×`down` samples
// (1 or 2 each) as a plane of `out_width`×`out_height`, each sample the mean
// of its block. A block sums four samples: one of a single column or row
// counts each twice, and one past the edge repeats the last row or column.
// With blocks of one sample, the plane is `source` with its last row and
// column repeated to the new size.
std::vector<uchar> average_blocks(const std::vector<uchar>& source, int width, int height, int across, int down,
                                  int out_width, int out_height)
{
    std::vector<uchar> out(size_t(out_width) * size_t(out_height));
    for (int y = 0; y < out_height; ++y) {
        const uchar* top = source.data() + size_t(std::min(y * down, height - 1)) * size_t(width);
        const uchar* bottom = source.data() + size_t(std::min(y * down + down - 1, height - 1)) * size_t(width);
        uchar* line = out.data() + size_t(y) * size_t(out_width);
        for (int x = 0; x < out_width; ++x) {
            const int left = std::min(x * across, width - 1);
            const int right = std::min(x * across + across - 1, width - 1);
            line[x] = uchar((top[left] + top[right] + bottom[left] + bottom[right] + 2) / 4);
        }
    }
    return out;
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
    if (orientation != 3 && orientation != 6 && orientation != 8)
        return;
    const int count = plane_count(planes);
    if (orientation == 3) {
        for (int c = 0; c < count; ++c) {
            const int width = plane_width(planes, c);
            turn_bytes_half(planes.planes[size_t(c)].data(), width, width, plane_height(planes, c));
        }
        return;
    }
    for (int c = 0; c < count; ++c) {
        const int width = plane_width(planes, c);
        const int height = plane_height(planes, c);
        std::vector<uchar> turned(planes.planes[size_t(c)].size());
        turn_pixels_quarter(planes.planes[size_t(c)].data(), width, width, height, 1, turned.data(), height,
                            orientation == 6);
        planes.planes[size_t(c)] = std::move(turned);
    }
    std::swap(planes.width, planes.height);
}

} // namespace

std::optional<JpegPlanes> decode_jpeg_planes(const QByteArray& data, std::optional<int> orientation)
{
    TjHandle tj(tjInitDecompress());
    if (!tj)
        throw tj_failure(nullptr);
    const auto* jpeg = reinterpret_cast<const unsigned char*>(data.constData());
    const auto jpeg_size = static_cast<unsigned long>(data.size());
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    // A stream cut inside its header passes with a warning and no size.
    if (tjDecompressHeader3(tj.get(), jpeg, jpeg_size, &width, &height, &subsampling, &colorspace) != 0 || width < 1 ||
        height < 1)
        throw tj_failure(tj.get());
    check_declared_size(QSize(width, height), data.size(), true);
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
        // The stream's own planes first, then each brought to 4:2:0.
        std::array<std::vector<uchar>, 3> decoded;
        std::array<unsigned char*, 3> pointers{};
        std::array<int, 3> strides{};
        for (int c = 0; c < plane_count(result); ++c) {
            strides[size_t(c)] = tjPlaneWidth(c, width, subsampling);
            decoded[size_t(c)].resize(size_t(strides[size_t(c)]) * size_t(tjPlaneHeight(c, height, subsampling)));
            pointers[size_t(c)] = decoded[size_t(c)].data();
        }
        // LIMITSCANS refuses progressive files with absurd scan counts, which
        // would otherwise take minutes to decode. A warning means the stream
        // is damaged or cut short, and fails as in decode_image.
        if (tjDecompressToYUVPlanes(tj.get(), jpeg, jpeg_size, pointers.data(), width, strides.data(), height,
                                    TJFLAG_LIMITSCANS) != 0)
            throw tj_failure(tj.get());
        for (int c = 0; c < plane_count(result); ++c) {
            const int stream_width = strides[size_t(c)];
            const int stream_height = tjPlaneHeight(c, height, subsampling);
            const int out_width = plane_width(result, c);
            const int out_height = plane_height(result, c);
            if (stream_width == out_width && stream_height == out_height) {
                result.planes[size_t(c)] = std::move(decoded[size_t(c)]);
                continue;
            }
            // Luma keeps its samples, only padded; chroma is averaged.
            const int block_across = c == 0 ? 1 : across;
            const int block_down = c == 0 ? 1 : down;
            result.planes[size_t(c)] = average_blocks(decoded[size_t(c)], stream_width, stream_height, block_across,
                                                      block_down, out_width, out_height);
            decoded[size_t(c)] = std::vector<uchar>();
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
    TjHandle tj(tjInitCompress());
    if (!tj)
        throw tj_failure(nullptr);
    std::array<const unsigned char*, 3> pointers{};
    std::array<int, 3> strides{};
    for (int c = 0; c < plane_count(planes); ++c) {
        pointers[size_t(c)] = planes.planes[size_t(c)].data();
        strides[size_t(c)] = plane_width(planes, c);
    }
    unsigned char* jpeg = nullptr;
    unsigned long jpeg_size = 0;
    const int rc = tjCompressFromYUVPlanes(tj.get(), pointers.data(), planes.width, strides.data(), planes.height,
                                           subsampling_of(planes), &jpeg, &jpeg_size, jpeg_quality, 0);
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
    TjHandle tj(tjInitDecompress());
    if (!tj)
        throw tj_failure(nullptr);
    std::array<const unsigned char*, 3> pointers{};
    std::array<int, 3> strides{};
    for (int c = 0; c < plane_count(planes); ++c) {
        pointers[size_t(c)] = planes.planes[size_t(c)].data();
        strides[size_t(c)] = plane_width(planes, c);
    }
    if (tjDecodeYUVPlanes(tj.get(), pointers.data(), strides.data(), subsampling_of(planes), image.bits(), planes.width,
                          int(image.bytesPerLine()), planes.height, planes.gray ? TJPF_GRAY : TJPF_RGB, 0) != 0)
        throw tj_failure(tj.get());
    return image;
}
