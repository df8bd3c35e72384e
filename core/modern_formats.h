#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/image_codec.h"

// Pictures in the formats that phones and the web hand out today: HEIC/HEIF
// and AVIF (decoded through libheif) and WebP (through Qt's webp plugin).
// Word and LibreOffice show none of them, so their copy in a document is a
// JPEG, or a PNG where the picture is transparent somewhere.

// ".heic", ".heif", ".hif", ".avif", ".webp": lower case, with their dot.
const QStringList& modern_image_extensions();

// True when some pixel of `picture` is not fully opaque.
bool has_transparency(const QImage& picture);

// The format of the copy of `picture`, read from a file whose lower-cased
// extension is `lower_extension`: for the formats above JPEG, or PNG when
// `picture` has transparency; for any other extension copy_format_for's answer.
std::optional<CopyFormat> copy_format_of(const QString& lower_extension, const QImage& picture);

// The extension a copy in `format` is written with: ".jpg", ".png", ...
QString copy_extension(CopyFormat format);
