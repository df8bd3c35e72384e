#pragma once

#include <QSize>
#include <QtGlobal>

// The one check of the size that a picture's header declares, made by every
// decoder (image_codec, heif_decode) and by the guards before them
// (image_guards) before anything is allocated for the picture.

// Pictures with more pixels than this are refused before decoding.
inline constexpr qint64 max_picture_pixels = 200'000'000;

// Throws Failure with a Japanese sentence when a picture of `size` is too large
// to decode, or when its header declares more pixels than `data_bytes` bytes
// of the format can hold (`jpeg` picks the bound of JPEG, else of the
// lossless formats).
void check_declared_size(QSize size, qint64 data_bytes, bool jpeg);
