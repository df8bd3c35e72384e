#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

#include "base/errors.h"
#include "pictures/picture_formats.h"

// Decoders and encoders behind image preparation, on memory buffers only.
// JPEG goes through TurboJPEG; PNG, GIF, TIFF and BMP are read through Qt's
// image readers; GIF is written through giflib, the rest through Qt's writers.
// Every function throws Failure with the library's own text (or a Japanese
// sentence where the check is ours) and never writes to a console.

// A prepared copy holds at most this many bytes.
inline constexpr qint64 copy_size_limit = 1048576;

// True when a copy of `bytes` bytes must be halved again: only a copy larger
// than the limit is, one of exactly 1048576 bytes stays.
inline bool exceeds_copy_limit(qint64 bytes)
{
    return bytes > copy_size_limit;
}

// JPEG quality of every copy: the customary default of JPEG encoders.
inline constexpr int jpeg_quality = 75;

// The failure of a picture of `size` that memory cannot hold, in Japanese.
Failure out_of_memory(QSize size);

// Decodes the first frame or page of an image file held in `data`, as
// whatever format its bytes are, with the decoder the table of picture
// formats names for them (Qt's readers for bytes the table does not know;
// HEIF and AVIF: see decode_heif). With a valid `at_least`, a JPEG is decoded
// at the smallest of TurboJPEG's reduced scales whose size covers `at_least`
// in both directions (the full size when none does); other formats are
// decoded at full size. The result is Format_RGB888 or Format_Grayscale8 for
// JPEG, whatever the reader gives otherwise.
QImage decode_image(const QByteArray& data, QSize at_least = QSize());

// Turns `image` by the EXIF orientation: 3 half a turn, 6 a quarter turn
// clockwise, 8 a quarter turn counter-clockwise, the canvas enlarged to the
// turned picture. Any other value, or none, leaves it as it is.
QImage turn_upright(QImage image, std::optional<int> orientation);

// `image` composited onto white when it has an alpha channel; otherwise
// `image` itself.
QImage flatten_onto_white(QImage image);

// Halves width and height, each rounded down, with a smooth filter. Throws
// Failure when either would reach 0.
QImage halve(const QImage& image);

// Encodes `image` as one picture in `format` (JPEG at `jpeg_quality`; GIF as
// GIF89a with a palette of at most 256 colours). A picture with alpha is
// flattened onto white first for JPEG and BMP, which keep no alpha here. GIF
// keeps one transparent colour and no partial alpha: its pixels less than
// half opaque are transparent, the others opaque, flattened onto white.
QByteArray encode_image(const QImage& image, CopyFormat format);

// Encodes `image` in the format Qt's writers know by `qt_format` ("webp", ...).
QByteArray encode_with_qt(const QImage& image, const QByteArray& qt_format);
