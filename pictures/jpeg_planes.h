#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

#include "pictures/picture_memory.h"

// A JPEG photo copied as JPEG without leaving JPEG's own colour planes: the
// stream is decoded to its luma and chroma samples, turned there and encoded
// from them again. Converting to RGB and back, with chroma stretched to full
// size and shrunk again, is most of what decoding and encoding otherwise
// cost; here it is skipped, and luma and chroma are turned at 1.5 bytes a
// pixel instead of 3.

// Luma (Y) and chroma (Cb, Cr) samples of a picture, chroma at half the width
// and half the height (4:2:0), as a copy is encoded; or one plane of grey.
// The planes are laid out as TurboJPEG's: a 4:2:0 picture of odd width or
// height has luma of one more column or row, whose samples repeat the last.
// Rows are packed: a plane's row is its width long. The memory is kept for
// the next picture of the thread (picture_memory.h).
struct JpegPlanes {
    int width = 0;
    int height = 0;
    bool gray = false;
    PictureMemory memory; // the planes one after another: Y, Cb, Cr

    // Plane `component` (0 luma, 1 and 2 chroma) and its width and height.
    uchar* plane(int component);
    const uchar* plane(int component) const;
    int plane_width(int component) const;
    int plane_height(int component) const;
};

// Decodes the JPEG stream `data` at full size to planes, turned by the EXIF
// `orientation` as turn_upright turns a picture (3 half a turn, 6 a quarter
// turn clockwise, 8 counter-clockwise). The chroma of 4:4:4, 4:2:2 and 4:4:0
// streams is averaged down to 4:2:0. Empty, with nothing decoded, for the
// streams that decode_image takes instead: CMYK and YCCK inks, RGB without a
// colour transform, 4:1:1 chroma, and colour pictures of odd width or height
// that are to be turned (their chroma blocks would no longer line up with
// the luma). Throws Failure like decode_image: for a damaged or cut stream,
// a size beyond the limits, memory that runs out.
std::optional<JpegPlanes> decode_jpeg_planes(const QByteArray& data, std::optional<int> orientation);

// The planes encoded as JPEG at jpeg_quality, 4:2:0 (or grey), as
// encode_image encodes a picture.
QByteArray encode_jpeg_planes(const JpegPlanes& planes);

// The planes as a picture: Format_RGB888, or Format_Grayscale8 for grey.
QImage image_of_planes(const JpegPlanes& planes);
