#include "pictures/picture_formats.h"

#include <algorithm>
#include <string_view>

#include "base/paths.h"
#include "pictures/heif_decode.h"

namespace {

bool starts_with(const QByteArray& head, std::string_view magic)
{
    return head.startsWith(QByteArrayView(magic.data(), qsizetype(magic.size())));
}

bool is_jpeg(const QByteArray& head)
{
    return starts_with(head, "\xFF\xD8\xFF");
}

bool is_png(const QByteArray& head)
{
    return starts_with(head, "\x89PNG\r\n\x1A\n");
}

bool is_gif(const QByteArray& head)
{
    return starts_with(head, "GIF87a") || starts_with(head, "GIF89a");
}

// Classic TIFF, either byte order: what Word and LibreOffice show.
bool is_classic_tiff(const QByteArray& head)
{
    return starts_with(head, std::string_view("II*\0", 4)) || starts_with(head, std::string_view("MM\0*", 4));
}

bool is_tiff(const QByteArray& head)
{
    // Classic and big TIFF, either byte order.
    return is_classic_tiff(head) || starts_with(head, std::string_view("II+\0", 4)) ||
           starts_with(head, std::string_view("MM\0+", 4));
}

// A bitmap file, with its file header; a ".dib" copy is written so as well,
// since a header-less bitmap is no file other programs open.
bool is_bmp(const QByteArray& head)
{
    return starts_with(head, "BM");
}

// A RIFF container of the "WEBP" form.
bool is_webp(const QByteArray& head)
{
    return starts_with(head, "RIFF") && head.mid(8, 4) == "WEBP";
}

using enum CopyFormat;
using enum Decoder;
using enum SourceCheck;

constexpr PictureFormat FORMATS[] = {
    {u"JPEG", {u".jpg", u".jpeg", u".jpe", u".jfif"}, is_jpeg, turbojpeg, "jpeg", jpeg, jpeg, is_jpeg, unchecked},
    {u"PNG", {u".png"}, is_png, qt, "png", png, png, is_png, png_structure},
    {u"GIF", {u".gif"}, is_gif, qt, "gif", gif, gif, is_gif, gif_structure},
    // A big TIFF is read, but its copy is written as a classic one.
    {u"TIFF", {u".tif", u".tiff"}, is_tiff, qt, "tiff", tiff, tiff, is_classic_tiff, unchecked},
    {u"BMP", {u".bmp", u".dib"}, is_bmp, qt, "bmp", bmp, bmp, is_bmp, bmp_structure},
    // The formats that phones and the web hand out today. Word and LibreOffice
    // show none of them, so a copy is a JPEG, or a PNG where the picture is
    // transparent somewhere. AVIF is a HEIF file of AV1 pictures: one check of
    // the container's brands, one decoder.
    {u"HEIF/AVIF",
     {u".heic", u".heif", u".hif", u".avif"},
     looks_like_heif,
     Decoder::heif,
     "",
     jpeg,
     png,
     nullptr,
     heif_structure},
    {u"WebP", {u".webp"}, is_webp, qt, "webp", jpeg, png, nullptr, unchecked},
};

// The names of each copy format, in the order of CopyFormat: the extension a
// copy is written with, and its name in the document's package (its media
// part's extension and content type).
struct CopyNames {
    CopyFormat format;
    QStringView extension;
    QStringView package;
};

constexpr CopyNames COPY_NAMES[] = {
    {jpeg, u".jpg", u"jpeg"}, {png, u".png", u"png"}, {gif, u".gif", u"gif"},
    {tiff, u".tif", u"tiff"}, {bmp, u".bmp", u"bmp"},
};

constexpr bool names_in_enum_order()
{
    for (std::size_t i = 0; i < std::size(COPY_NAMES); ++i) {
        if (std::size_t(COPY_NAMES[i].format) != i)
            return false;
    }
    return true;
}
static_assert(names_in_enum_order());

} // namespace

std::span<const PictureFormat> picture_formats()
{
    return FORMATS;
}

const PictureFormat* format_for_extension(QStringView lower_extension)
{
    if (lower_extension.isEmpty())
        return nullptr;
    for (const PictureFormat& format : FORMATS) {
        if (std::find(format.extensions.begin(), format.extensions.end(), lower_extension) != format.extensions.end())
            return &format;
    }
    return nullptr;
}

const PictureFormat* format_of_content(const QByteArray& data)
{
    for (const PictureFormat& format : FORMATS) {
        if (format.holds(data))
            return &format;
    }
    return nullptr;
}

QStringList accepted_extensions()
{
    QStringList list;
    for (const PictureFormat& format : FORMATS) {
        for (QStringView extension : format.extensions) {
            if (!extension.isEmpty())
                list << extension.toString();
        }
    }
    return list;
}

QString dialog_patterns()
{
    QStringList patterns;
    for (const QString& extension : accepted_extensions())
        patterns << QLatin1Char('*') + extension;
    return patterns.join(QLatin1Char(';'));
}

bool keeps_alpha(CopyFormat format)
{
    return format == CopyFormat::png || format == CopyFormat::tiff || format == CopyFormat::gif;
}

bool is_accepted_image(const QString& path)
{
    return format_for_extension(file_extension(path).toLower()) != nullptr;
}

std::optional<CopyFormat> copy_format_for(const QString& lower_extension, bool has_alpha)
{
    const PictureFormat* format = format_for_extension(lower_extension);
    if (!format)
        return std::nullopt;
    return has_alpha ? format->copy_with_alpha : format->copy;
}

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
    return COPY_NAMES[std::size_t(format)].extension.toString();
}

QString package_format(CopyFormat format)
{
    return COPY_NAMES[std::size_t(format)].package.toString();
}

std::optional<CopyFormat> document_format(const QByteArray& head)
{
    for (const PictureFormat& format : FORMATS) {
        if (format.shown_by_documents && format.shown_by_documents(head))
            return format.copy;
    }
    return std::nullopt;
}
