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

bool is_tiff(const QByteArray& head)
{
    // Classic and big TIFF, either byte order.
    return starts_with(head, std::string_view("II*\0", 4)) || starts_with(head, std::string_view("MM\0*", 4)) ||
           starts_with(head, std::string_view("II+\0", 4)) || starts_with(head, std::string_view("MM\0+", 4));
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

constexpr PictureFormat FORMATS[] = {
    {u"JPEG", {u".jpg", u".jpeg", u".jpe", u".jfif"}, is_jpeg, turbojpeg, "jpeg", jpeg, jpeg},
    {u"PNG", {u".png"}, is_png, qt, "png", png, png},
    {u"GIF", {u".gif"}, is_gif, qt, "gif", gif, gif},
    {u"TIFF", {u".tif", u".tiff"}, is_tiff, qt, "tiff", tiff, tiff},
    {u"BMP", {u".bmp", u".dib"}, is_bmp, qt, "bmp", bmp, bmp},
    // The formats that phones and the web hand out today. Word and LibreOffice
    // show none of them, so a copy is a JPEG, or a PNG where the picture is
    // transparent somewhere. AVIF is a HEIF file of AV1 pictures: one check of
    // the container's brands, one decoder.
    {u"HEIF/AVIF", {u".heic", u".heif", u".hif", u".avif"}, looks_like_heif, Decoder::heif, "", jpeg, png},
    {u"WebP", {u".webp"}, is_webp, qt, "webp", jpeg, png},
};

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
    return format == CopyFormat::png || format == CopyFormat::tiff;
}

bool is_accepted_image(const QString& path)
{
    return format_for_extension(file_extension(path).toLower()) != nullptr;
}
