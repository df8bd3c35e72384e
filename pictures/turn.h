#pragma once

#include <QtGlobal>

// Turning blocks of pixels a quarter or half turn, for the upright copy of a
// photo whose EXIF says it was taken sideways or upside down. The pixels are
// plain bytes: `bytes_per_pixel` bytes each (1, 2, 3, 4 or 8), rows
// `stride` bytes apart.

// True for the pixel sizes turn_pixels_quarter takes: 1, 2, 3, 4 or 8 bytes.
constexpr bool turnable_pixel_size(int bytes_per_pixel)
{
    return bytes_per_pixel == 1 || bytes_per_pixel == 2 || bytes_per_pixel == 3 || bytes_per_pixel == 4 ||
           bytes_per_pixel == 8;
}

// Copies `width`×`height` pixels of `source` into `target`, turned a quarter
// turn clockwise (or counter-clockwise): `height` pixels by `width` rows.
// Returns false, copying nothing, for another pixel size.
bool turn_pixels_quarter(const uchar* source, qsizetype source_stride, int width, int height, int bytes_per_pixel,
                         uchar* target, qsizetype target_stride, bool clockwise);

// Turns `width`×`height` pixels of one byte each half a turn where they are.
void turn_bytes_half(uchar* pixels, qsizetype stride, int width, int height);
