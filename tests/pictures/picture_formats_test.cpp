#include "pictures/image_codec.h"
#include "pictures/picture_formats.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

namespace {

QByteArray written_by_qt(const char* format)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, format).write(image)) << format;
    return bytes;
}

} // namespace

TEST(PictureFormats, ExtensionsAndDialogPatternsInTheirFixedOrder)
{
    EXPECT_EQ(accepted_extensions(), (QStringList{".jpg", ".jpeg", ".jpe", ".jfif", ".png", ".gif", ".tif", ".tiff",
                                                  ".bmp", ".dib", ".heic", ".heif", ".hif", ".avif", ".webp"}));
    EXPECT_EQ(dialog_patterns(), QStringLiteral("*.jpg;*.jpeg;*.jpe;*.jfif;*.png;*.gif;*.tif;*.tiff;*.bmp;*.dib;"
                                                "*.heic;*.heif;*.hif;*.avif;*.webp"));
}

TEST(PictureFormats, CopyFormatByLowerCaseExtension)
{
    struct Case {
        const char* extension;
        std::optional<CopyFormat> format;
        std::optional<CopyFormat> format_with_alpha;
    };
    using enum CopyFormat;
    const Case cases[] = {
        {".jpg", jpeg, jpeg},
        {".jpeg", jpeg, jpeg},
        {".jpe", jpeg, jpeg},
        {".jfif", jpeg, jpeg},
        {".png", png, png},
        {".gif", gif, gif},
        {".tif", tiff, tiff},
        {".tiff", tiff, tiff},
        {".bmp", bmp, bmp},
        {".dib", bmp, bmp},
        // Formats the document cannot show: JPEG, or PNG where alpha is.
        {".heic", jpeg, png},
        {".heif", jpeg, png},
        {".hif", jpeg, png},
        {".avif", jpeg, png},
        {".webp", jpeg, png},
        {".JPG", std::nullopt, std::nullopt},
        {".HEIC", std::nullopt, std::nullopt},
        {".svg", std::nullopt, std::nullopt},
        {"jpg", std::nullopt, std::nullopt},
        {".", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        EXPECT_EQ(copy_format_for(QString::fromLatin1(c.extension), false), c.format);
        EXPECT_EQ(copy_format_for(QString::fromLatin1(c.extension), true), c.format_with_alpha);
        EXPECT_EQ(format_for_extension(QString::fromLatin1(c.extension)) != nullptr, c.format.has_value());
    }
}

TEST(PictureFormats, ContentPicksTheRowAndItsDecoder)
{
    struct Case {
        QByteArray bytes;
        const char16_t* name; // nullptr: no row
        Decoder decoder;
    };
    const Case cases[] = {
        {written_by_qt("jpeg"), u"JPEG", Decoder::turbojpeg},
        {written_by_qt("png"), u"PNG", Decoder::qt},
        {QByteArray("GIF87a\x01\x00", 8), u"GIF", Decoder::qt},
        {QByteArray("GIF89a\x01\x00", 8), u"GIF", Decoder::qt},
        {written_by_qt("tiff"), u"TIFF", Decoder::qt},
        {QByteArray("MM\0*\0\0\0\x08", 8), u"TIFF", Decoder::qt},
        {written_by_qt("bmp"), u"BMP", Decoder::qt},
        {written_by_qt("webp"), u"WebP", Decoder::qt},
        {QByteArray("\0\0\0\x18"
                    "ftypheic\0\0\0\0"
                    "mif1heic",
                    24),
         u"HEIF/AVIF", Decoder::heif},
        {QByteArray("\0\0\0\x1C"
                    "ftypavif\0\0\0\0"
                    "avifmif1miaf",
                    28),
         u"HEIF/AVIF", Decoder::heif},
        // Another RIFF form and another ISO media brand are none of ours.
        {QByteArray("RIFF\x04\0\0\0WAVE", 12), nullptr, Decoder::qt},
        {QByteArray("\0\0\0\x14"
                    "ftypisom\0\0\0\0"
                    "mp41",
                    20),
         nullptr, Decoder::qt},
        // A bitmap without its file header starts with the header's size.
        {written_by_qt("dib"), nullptr, Decoder::qt},
        {written_by_qt("ppm"), nullptr, Decoder::qt},
        {QByteArray("\xFF\xD8", 2), nullptr, Decoder::qt},
        {QByteArray(), nullptr, Decoder::qt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.left(8).toHex().toStdString());
        const PictureFormat* format = format_of_content(c.bytes);
        if (!c.name) {
            EXPECT_EQ(format, nullptr);
            continue;
        }
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format->name, QStringView(c.name));
        EXPECT_EQ(format->decoder, c.decoder);
    }
}

TEST(PictureFormats, OnlyJpegAndBmpCopiesLoseAlpha)
{
    EXPECT_FALSE(keeps_alpha(CopyFormat::jpeg));
    EXPECT_TRUE(keeps_alpha(CopyFormat::png));
    EXPECT_TRUE(keeps_alpha(CopyFormat::gif)); // one transparent colour
    EXPECT_TRUE(keeps_alpha(CopyFormat::tiff));
    EXPECT_FALSE(keeps_alpha(CopyFormat::bmp));
}

// The format the document's package names a copy by, from the copy's own
// bytes: what Word and LibreOffice show as it is, and nothing else.
TEST(PictureFormats, DocumentFormatOfACopysFirstBytes)
{
    const struct {
        QByteArray head;
        std::optional<CopyFormat> format;
        const char* package_name;
    } cases[] = {
        {QByteArray("\xFF\xD8\xFF\xE0", 4), CopyFormat::jpeg, "jpeg"},
        {QByteArray("\x89PNG\r\n\x1A\n", 8), CopyFormat::png, "png"},
        {"GIF89a", CopyFormat::gif, "gif"},
        {"GIF87a", CopyFormat::gif, "gif"},
        {QByteArray("II*\0", 4), CopyFormat::tiff, "tiff"},
        {QByteArray("MM\0*", 4), CopyFormat::tiff, "tiff"},
        {"BM", CopyFormat::bmp, "bmp"},
        // Read as pictures, but not shown by documents as they are.
        {QByteArray("II+\0", 4), std::nullopt, ""},
        {QByteArray("MM\0+", 4), std::nullopt, ""},
        {QByteArray("RIFF\0\0\0\0WEBPVP8 ", 16), std::nullopt, ""},
        {QByteArray("\0\0\0\x18"
                    "ftypheic",
                    12),
         std::nullopt, ""},
        {QByteArray("\x28\0\0\0", 4), std::nullopt, ""},
        {"", std::nullopt, ""},
        {"GIF8", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head.toHex().toStdString());
        EXPECT_EQ(document_format(c.head), c.format);
        if (c.format) {
            EXPECT_EQ(package_format(*c.format), QString::fromLatin1(c.package_name));
        }
    }
}
