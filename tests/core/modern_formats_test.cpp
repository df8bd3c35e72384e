/*
 * Decodes, copies and previews HEIC, AVIF and WebP samples and reads their EXIF data, comparing
 * the results with known facts. sample_facts parses a table of samples, and three tests loop over
 * its rows; the other tests pin down single files whose transforms, second image, thumbnail or
 * damage matter. Where pixels or copies are checked, the reference comes from libheif called
 * directly or from Qt's image reader rather than from the code under test.
 */
#include "core/errors.h"
#include "core/heif_decode.h"
#include "core/image_codec.h"
#include "core/image_prep.h"
#include "core/modern_formats.h"
#include "tests/support/failure_text.h"

#include <cmath>
#include <optional>
#include <vector>

#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTransform>

namespace {

QString modern(const QString& relative)
{
    // The literals are joined at compile time, so the build must define TESTDATA_DIR as a quoted
    // string.
    return QStringLiteral(TESTDATA_DIR "/modern/") + relative;
}

QByteArray file_bytes(const QString& path)
{
    QFile file(path);
    // A non-fatal check, because the fatal ones need a function that returns void. A file that
    // cannot be opened is reported and yields an empty array.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// One row of modern/facts.csv: what the libheif and webp tools and exiftool
// report for a sample.
struct SampleFacts {
    QString file;
    QSize size; // after the container's own transforms
    // Empty when the table's field is empty, so a sample without the tag is compared with nullopt,
    // not with an empty string.
    std::optional<QString> date_time_original;
    std::optional<int> orientation;
    bool alpha = false;
    bool decodes = false;
};

std::vector<SampleFacts> sample_facts()
{
    std::vector<SampleFacts> facts;
    QFile file(modern(QStringLiteral("facts.csv")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&file);
    in.readLine(); // file,width,height,datetime_original,orientation,transform,alpha,decodes
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(u',');
        // Drops blank or malformed lines; the row count below reveals a sample lost this way.
        if (f.size() != 8)
            continue;
        SampleFacts row{f[0], QSize(f[1].toInt(), f[2].toInt()), {}, {}, f[6] == u"yes", f[7] == u"yes"};
        if (!f[3].isEmpty())
            row.date_time_original = f[3];
        if (!f[4].isEmpty())
            row.orientation = f[4].toInt();
        facts.push_back(row);
    }
    // Without this count an unreadable table would let the looping tests pass with nothing
    // checked. It has to follow the table when samples are added.
    EXPECT_EQ(facts.size(), 18u);
    return facts;
}

bool is_heif_sample(const QString& file)
{
    // The folder decides first, which covers names such as heic/sony_a7s3_10bit_422_grid.hif; the
    // suffix covers .heic files kept elsewhere, such as under broken/.
    return file.startsWith(u"heic/") || file.startsWith(u"avif/") || file.endsWith(u".heic");
}

// Mean absolute difference per channel (0 to 255) of two pictures of the same size.
double mean_difference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(x.size(), y.size());
    // 255 is the largest possible mean, so pictures of different size also fail an upper limit,
    // and no pixel outside the smaller one is read.
    if (x.size() != y.size())
        return 255;
    double sum = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    // Three channels per pixel: pictures that differ by 30 in red alone, everywhere, give 30 / 3 =
    // 10.
    return sum / (3.0 * x.width() * x.height());
}

// The stored pixels of a HEIF file's primary picture, without its transforms.
QImage heif_stored_pixels(const QByteArray& data)
{
    heif_context* context = heif_context_alloc();
    // The context keeps pointing into data, which therefore has to outlive it; it is freed before
    // this function returns.
    EXPECT_EQ(heif_context_read_from_memory_without_copy(context, data.constData(), size_t(data.size()), nullptr).code,
              heif_error_Ok);
    heif_image_handle* handle = nullptr;
    EXPECT_EQ(heif_context_get_primary_image_handle(context, &handle).code, heif_error_Ok);
    heif_decoding_options* options = heif_decoding_options_alloc();
    // Otherwise libheif would apply the container's rotation and mirroring while decoding.
    options->ignore_transformations = 1;
    heif_image* image = nullptr;
    EXPECT_EQ(heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, options).code,
              heif_error_Ok);
    int stride = 0;
    const uint8_t* pixels = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    // The QImage only wraps libheif's buffer, with its own row stride, so the deep copy must be
    // made before the image is released.
    const QImage stored = QImage(pixels, heif_image_get_primary_width(image), heif_image_get_primary_height(image),
                                 stride, QImage::Format_RGB888)
                              .copy();
    heif_image_release(image);
    heif_decoding_options_free(options);
    heif_image_handle_release(handle);
    heif_context_free(context);
    return stored;
}

QImage read_copy(const QString& path)
{
    QImageReader reader(path);
    // The content decides the format, so a wrong suffix on the copy cannot influence the reading.
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    EXPECT_FALSE(image.isNull()) << path.toStdString() << ": " << reader.errorString().toStdString();
    return image;
}

} // namespace

TEST(ModernFormats, EverySampleDecodesUprightAtItsSizeWithItsAlpha)
{
    for (const SampleFacts& facts : sample_facts()) {
        if (!facts.decodes)
            continue;
        SCOPED_TRACE(facts.file.toStdString());
        const QByteArray data = file_bytes(modern(facts.file));
        EXPECT_EQ(looks_like_heif(data), is_heif_sample(facts.file));
        const QImage picture = decode_image(data);
        EXPECT_EQ(picture.size(), facts.size);
        EXPECT_EQ(has_transparency(picture), facts.alpha);
    }
}

TEST(ModernFormats, ExifGivesTheCaptureTimeAndNoSecondTurnForHeif)
{
    // Samples marked as not decoding are included here: their EXIF facts are expected all the
    // same.
    for (const SampleFacts& facts : sample_facts()) {
        SCOPED_TRACE(facts.file.toStdString());
        const ExifInfo exif = read_exif_file(modern(facts.file));
        EXPECT_EQ(exif.date_time_original, facts.date_time_original);
        // The container's transforms turn a HEIF picture; its EXIF tag never does.
        if (is_heif_sample(facts.file))
            EXPECT_EQ(exif.orientation, std::nullopt);
        else
            EXPECT_EQ(exif.orientation, facts.orientation);
    }
}

TEST(ModernFormats, CopyIsJpegOrPngWhereTransparentNamedByItsFormat)
{
    for (const SampleFacts& facts : sample_facts()) {
        if (!facts.decodes)
            continue;
        SCOPED_TRACE(facts.file.toStdString());
        const QString copy = process_image(modern(facts.file));
        const QByteArray bytes = file_bytes(copy);
        EXPECT_TRUE(copy.endsWith(facts.alpha ? u".png" : u".jpg")) << copy.toStdString();
        if (facts.alpha)
            EXPECT_TRUE(bytes.startsWith("\x89PNG\r\n\x1a\n"));
        else
            EXPECT_TRUE(looks_like_jpeg(bytes));
        EXPECT_LE(bytes.size(), copy_size_limit);
        // Upright: the copy has the picture's shape, halved as often as its bytes needed.
        const QSize size = read_copy(copy).size();
        QSize expected = facts.size;
        // Halves with integer division until no wider than the copy: 1025×900 gives 512×450, then
        // 256×225. A copy scaled in another way ends up unequal. An unreadable copy has width 0,
        // which also ends the loop.
        while (expected.width() > size.width())
            expected = QSize(expected.width() / 2, expected.height() / 2);
        EXPECT_EQ(size, expected);
        QFile::remove(copy);
    }
}

TEST(ModernFormats, RotationAndMirrorOfTheContainerAreApplied)
{
    // Stored 1024×722; the container turns it a quarter counter-clockwise,
    // then mirrors it top to bottom (what libheif calls a vertical mirror,
    // and what link-u's reference picture of this file shows).
    const QByteArray data = file_bytes(modern(QStringLiteral("avif/kimono_imir_irot.avif")));
    const QImage stored = heif_stored_pixels(data);
    ASSERT_EQ(stored.size(), QSize(1024, 722));
    // With y pointing down, a negative angle turns counter-clockwise, so 1024×722 becomes
    // 722×1024. The turn has to come before the mirror; swapped, the result would be upside down
    // and reversed.
    const QImage expected = stored.transformed(QTransform().rotate(-90)).mirrored(false, true);
    const QImage picture = decode_image(data);
    EXPECT_LT(mean_difference(picture, expected), 1.0);
    // Shows that the mirror is visible in this picture: leaving it out has to change the mean by
    // more than 10, so the check above cannot pass by symmetry.
    EXPECT_GT(mean_difference(picture, stored.transformed(QTransform().rotate(-90))), 10.0);
}

TEST(ModernFormats, MultiImageFilesGiveThePrimaryPicture)
{
    // The second top-level image is 932×1044: the primary is 1025×900.
    const QImage picture = decode_image(file_bytes(modern(QStringLiteral("heic/iphonexs_edited_two_images.heic"))));
    EXPECT_EQ(picture.size(), QSize(1025, 900));
}

TEST(ModernFormats, PreviewUsesAThumbnailAndIsUpright)
{
    struct Case {
        const char* file;
        // The size the result has to cover: the 320×212 thumbnail covers 48×48 but not 400×400,
        // for which the full picture is expected.
        QSize at_least;
        QSize decoded;
    };
    const Case cases[] = {
        {"heic/example_single_hvc1.heic", QSize(48, 48), QSize(320, 212)},    // its thumbnail
        {"heic/example_single_hvc1.heic", QSize(400, 400), QSize(1280, 854)}, // none covers it
        {"avif/kimono_imir_irot.avif", QSize(48, 48), QSize(722, 1024)},      // no thumbnail
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(decode_image(file_bytes(modern(QString::fromLatin1(c.file))), c.at_least).size(), c.decoded);
    }
    // Unlike decode_image, which may return more than was asked for, load_preview is expected to
    // give exactly the requested size.
    EXPECT_EQ(load_preview(modern(QStringLiteral("heic/sony_a7s3_10bit_422_grid.hif")), QSize(48, 48)).size(),
              QSize(48, 48));
}

TEST(ModernFormats, BrokenFilesFailWithTheLibraryText)
{
    // Both messages are compared whole, so a libheif or Qt update that rewords them needs a change
    // here.
    EXPECT_EQ(failure_text([] { process_image(modern(QStringLiteral("broken/truncated_iloc_past_eof.heic"))); }),
              "Invalid input: Unexpected end of file: Extent in iloc box references data outside of file bounds "
              "(points to file position 1648)");
    EXPECT_EQ(failure_text([] { process_image(modern(QStringLiteral("broken/bricks_lossy_truncated_2048.webp"))); }),
              "Unable to read image data");
}
