#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

#include "pictures/image_codec.h"

// Helpers for the copies of pictures in a format the document cannot show
// (HEIC/HEIF, AVIF and WebP: see the table of picture formats), which are
// copied as JPEG, or as PNG where the picture is transparent somewhere.

// True when some pixel of `picture` is not fully opaque: the pixels decide,
// not whether the picture has an alpha channel.
bool has_transparency(const QImage& picture);

// The format of the copy of `picture`, read from a file whose lower-cased
// extension is `lower_extension`: copy_format_for's answer, with the picture's
// pixels telling whether it has alpha.
std::optional<CopyFormat> copy_format_of(const QString& lower_extension, const QImage& picture);

// The extension a copy in `format` is written with: ".jpg", ".png", ...
QString copy_extension(CopyFormat format);
