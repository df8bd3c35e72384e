#include "pictures/turn.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies the pixels of `source`, `width` pixels of `Bytes` bytes by `height`
// rows, into `target`, turned a quarter turn clockwise (or counter-clockwise):
// `height` pixels by `width` rows. A turn reads one picture by rows and
// writes the other by columns. Done in square tiles, the lines of one tile
// stay in the cache while it is walked, where a whole column of a large photo
// would evict them line by line; and four target rows are filled at once, so
// that every source row gives four adjacent pixels per read.
template <size_t Bytes>
void turn_quarter_tiled(const uchar* source, qsizetype source_stride, int width, int height, uchar* target,
                        qsizetype target_stride, bool clockwise)
{
    // 64 lines of 64 pixels of up to 8 bytes: 32 KB of target lines, about a
    // level-1 data cache, and as many source lines open at once.
    constexpr int tile = 64;
    const int target_width = height;
    const int target_height = width;
    // Target row y is source column y read from the bottom up (clockwise), or
    // source column width-1-y read from the top down (counter-clockwise).
    auto source_pixel = [&](int column, int x) {
        return clockwise ? source + qsizetype(height - 1 - x) * source_stride + qsizetype(column) * Bytes
                         : source + qsizetype(x) * source_stride + qsizetype(width - 1 - column) * Bytes;
    };
    for (int ty = 0; ty < target_height; ty += tile) {
        const int ty_end = std::min(ty + tile, target_height);
        for (int tx = 0; tx < target_width; tx += tile) {
            const int tx_end = std::min(tx + tile, target_width);
            int y = ty;
            for (; y + 4 <= ty_end; y += 4) {
                uchar* rows[4];
                for (int i = 0; i < 4; ++i)
                    rows[i] = target + qsizetype(y + i) * target_stride;
                // The four pixels of target rows y..y+3 lie side by side in
                // one source row: ascending clockwise, descending otherwise.
                const qsizetype step = clockwise ? qsizetype(Bytes) : -qsizetype(Bytes);
                for (int x = tx; x < tx_end; ++x) {
                    const uchar* p = source_pixel(y, x);
                    std::memcpy(rows[0] + x * Bytes, p, Bytes);
                    std::memcpy(rows[1] + x * Bytes, p + step, Bytes);
                    std::memcpy(rows[2] + x * Bytes, p + 2 * step, Bytes);
                    std::memcpy(rows[3] + x * Bytes, p + 3 * step, Bytes);
                }
            }
            for (; y < ty_end; ++y) {
                uchar* row = target + qsizetype(y) * target_stride;
                for (int x = tx; x < tx_end; ++x)
                    std::memcpy(row + x * Bytes, source_pixel(y, x), Bytes);
            }
        }
    }
}

} // namespace

bool turn_pixels_quarter(const uchar* source, qsizetype source_stride, int width, int height, int bytes_per_pixel,
                         uchar* target, qsizetype target_stride, bool clockwise)
{
    switch (bytes_per_pixel) {
    case 1:
        turn_quarter_tiled<1>(source, source_stride, width, height, target, target_stride, clockwise);
        return true;
    case 2:
        turn_quarter_tiled<2>(source, source_stride, width, height, target, target_stride, clockwise);
        return true;
    case 3:
        turn_quarter_tiled<3>(source, source_stride, width, height, target, target_stride, clockwise);
        return true;
    case 4:
        turn_quarter_tiled<4>(source, source_stride, width, height, target, target_stride, clockwise);
        return true;
    case 8:
        turn_quarter_tiled<8>(source, source_stride, width, height, target, target_stride, clockwise);
        return true;
    default:
        return false;
    }
}

void turn_bytes_half(uchar* pixels, qsizetype stride, int width, int height)
{
    // Row y changes places with row height-1-y, each read backwards; the
    // middle row of an odd height is reversed in place.
    for (int top = 0, bottom = height - 1; top <= bottom; ++top, --bottom) {
        uchar* a = pixels + qsizetype(top) * stride;
        uchar* b = pixels + qsizetype(bottom) * stride;
        if (top == bottom) {
            std::reverse(a, a + width);
            break;
        }
        std::reverse(a, a + width);
        std::reverse(b, b + width);
        std::swap_ranges(a, a + width, b);
    }
}
