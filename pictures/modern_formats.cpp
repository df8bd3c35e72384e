#include "pictures/modern_formats.h"

bool has_transparency(const QImage& picture)
{
    if (!picture.hasAlphaChannel())
        return false;
    // Qt hands out some opaque pictures with an alpha channel (the frames of
    // an animated WebP): only the pixels tell.
    const QImage argb = picture.format() == QImage::Format_ARGB32 || picture.format() == QImage::Format_RGBA8888 ||
                                picture.format() == QImage::Format_ARGB32_Premultiplied ||
                                picture.format() == QImage::Format_RGBA8888_Premultiplied
                            ? picture
                            : picture.convertToFormat(QImage::Format_ARGB32);
    const bool rgba =
        argb.format() == QImage::Format_RGBA8888 || argb.format() == QImage::Format_RGBA8888_Premultiplied;
    for (int y = 0; y < argb.height(); ++y) {
        const uchar* line = argb.constScanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            const uchar alpha = rgba ? line[4 * x + 3] : uchar(qAlpha(reinterpret_cast<const QRgb*>(line)[x]));
            if (alpha != 255)
                return true;
        }
    }
    return false;
}

std::optional<CopyFormat> copy_format_of(const QString& lower_extension, const QImage& picture)
{
    return copy_format_for(lower_extension, has_transparency(picture));
}

QString copy_extension(CopyFormat format)
{
    switch (format) {
    case CopyFormat::jpeg:
        return QStringLiteral(".jpg");
    case CopyFormat::png:
        return QStringLiteral(".png");
    case CopyFormat::gif:
        return QStringLiteral(".gif");
    case CopyFormat::tiff:
        return QStringLiteral(".tif");
    case CopyFormat::bmp:
        return QStringLiteral(".bmp");
    }
    return {};
}
