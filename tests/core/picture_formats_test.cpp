/*
 * Pins down which picture formats are recognised, by extension and by leading bytes, which decoder
 * each one gets, which format a copy takes and which copies keep alpha. The content samples are
 * written by Qt at run time, or spelled out as bytes where a header is enough. The order of the
 * extensions is checked too.
 */
#include "core/image_codec.h"
#include "core/picture_formats.h"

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
    // A format Qt cannot write fails here and leaves the bytes empty.
    EXPECT_TRUE(QImageWriter(&buffer, format).write(image)) << format;
    return bytes;
}

} // namespace

TEST(PictureFormats, ExtensionsAndDialogPatternsInTheirFixedOrder)
{
    EXPECT_EQ(accepted_extensions(),
              (QStringList{".jpg", ".jpeg", ".jpe", ".jfif", ".png", ".gif", ".tif", ".tiff", ".bmp", ".dib"}));
    // The same extensions in the same order as above, so a new one has to be added to both
    // literals.
    EXPECT_EQ(dialog_patterns(), QStringLiteral("*.jpg;*.jpeg;*.jpe;*.jfif;*.png;*.gif;*.tif;*.tiff;*.bmp;*.dib"));
}

TEST(PictureFormats, CopyFormatByLowerCaseExtension)
{
    struct Case {
        const char* extension;
        // Empty for extensions that are refused: unknown ones, upper-case ones and those without
        // their dot.
        std::optional<CopyFormat> format;
    };
    const Case cases[] = {
        {".jpg", CopyFormat::jpeg},  {".jpeg", CopyFormat::jpeg}, {".jpe", CopyFormat::jpeg},
        {".jfif", CopyFormat::jpeg}, {".png", CopyFormat::png},   {".gif", CopyFormat::gif},
        {".tif", CopyFormat::tiff},  {".tiff", CopyFormat::tiff}, {".bmp", CopyFormat::bmp},
        {".dib", CopyFormat::bmp},   {".JPG", std::nullopt},      {".webp", std::nullopt},
        {"jpg", std::nullopt},       {".", std::nullopt},         {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        // For these extensions transparency must not change the answer.
        for (bool alpha : {false, true})
            EXPECT_EQ(copy_format_for(QString::fromLatin1(c.extension), alpha), c.format);
        // The look-up has to agree with copy_format_for: a null pointer exactly where no format is
        // expected.
        EXPECT_EQ(format_for_extension(QString::fromLatin1(c.extension)) != nullptr, c.format.has_value());
    }
}

TEST(PictureFormats, ContentPicksTheRowAndItsDecoder)
{
    struct Case {
        QByteArray bytes;
        const char16_t* name; // nullptr: no row
        // Not compared where name is nullptr; the value there only fills the field.
        Decoder decoder;
    };
    // Literals holding zero bytes are given an explicit length, since the text would otherwise end
    // at the first zero. The two bytes FF D8 alone are expected to be too little for JPEG.
    const Case cases[] = {
        {written_by_qt("jpeg"), u"JPEG", Decoder::turbojpeg},
        {written_by_qt("png"), u"PNG", Decoder::qt},
        {QByteArray("GIF87a\x01\x00", 8), u"GIF", Decoder::qt},
        {QByteArray("GIF89a\x01\x00", 8), u"GIF", Decoder::qt},
        {written_by_qt("tiff"), u"TIFF", Decoder::qt},
        {QByteArray("MM\0*\0\0\0\x08", 8), u"TIFF", Decoder::qt},
        {written_by_qt("bmp"), u"BMP", Decoder::qt},
        // A bitmap without its file header starts with the header's size.
        {written_by_qt("dib"), nullptr, Decoder::qt},
        {written_by_qt("ppm"), nullptr, Decoder::qt},
        {QByteArray("\xFF\xD8", 2), nullptr, Decoder::qt},
        {QByteArray(), nullptr, Decoder::qt},
    };
    for (const Case& c : cases) {
        // The first eight bytes as hex, because the content is not printable.
        SCOPED_TRACE(c.bytes.left(8).toHex().toStdString());
        const PictureFormat* format = format_of_content(c.bytes);
        if (!c.name) {
            EXPECT_EQ(format, nullptr);
            continue;
        }
        // Fatal, since the lines below read through the pointer.
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format->name, QStringView(c.name));
        EXPECT_EQ(format->decoder, c.decoder);
    }
}

TEST(PictureFormats, OnlyPngAndTiffCopiesKeepAlpha)
{
    EXPECT_FALSE(keeps_alpha(CopyFormat::jpeg));
    EXPECT_TRUE(keeps_alpha(CopyFormat::png));
    EXPECT_FALSE(keeps_alpha(CopyFormat::gif));
    EXPECT_TRUE(keeps_alpha(CopyFormat::tiff));
    EXPECT_FALSE(keeps_alpha(CopyFormat::bmp));
}
