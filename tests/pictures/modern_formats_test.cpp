#include "base/errors.h"
#include "pictures/heif_decode.h"
#include "pictures/image_codec.h"
#include "pictures/image_prep.h"
#include "pictures/picture_formats.h"
#include "tests/support/failure_text.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTransform>
#include <QtEndian>

namespace {

QString modern(const QString& relative)
{
    return QStringLiteral(TESTDATA_DIR "/modern/") + relative;
}

QByteArray file_bytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// One row of modern/facts.csv: what the libheif and webp tools and exiftool
// report for a sample.
struct SampleFacts {
    QString file;
    QSize size; // after the container's own transforms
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
        if (f.size() != 8)
            continue;
        SampleFacts row{f[0], QSize(f[1].toInt(), f[2].toInt()), {}, {}, f[6] == u"yes", f[7] == u"yes"};
        if (!f[3].isEmpty())
            row.date_time_original = f[3];
        if (!f[4].isEmpty())
            row.orientation = f[4].toInt();
        facts.push_back(row);
    }
    EXPECT_EQ(facts.size(), 18u);
    return facts;
}

bool is_heif_sample(const QString& file)
{
    return file.startsWith(u"heic/") || file.startsWith(u"avif/") || file.endsWith(u".heic");
}

// Mean absolute difference per channel (0 to 255) of two pictures of the same size.
double mean_difference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(x.size(), y.size());
    if (x.size() != y.size())
        return 255;
    double sum = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * x.width() * x.height());
}

// The stored pixels of a HEIF file's primary picture, without its transforms.
QImage heif_stored_pixels(const QByteArray& data)
{
    heif_context* context = heif_context_alloc();
    EXPECT_EQ(heif_context_read_from_memory_without_copy(context, data.constData(), size_t(data.size()), nullptr).code,
              heif_error_Ok);
    heif_image_handle* handle = nullptr;
    EXPECT_EQ(heif_context_get_primary_image_handle(context, &handle).code, heif_error_Ok);
    heif_decoding_options* options = heif_decoding_options_alloc();
    options->ignore_transformations = 1;
    heif_image* image = nullptr;
    EXPECT_EQ(heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, options).code,
              heif_error_Ok);
    int stride = 0;
    const uint8_t* pixels = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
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
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    EXPECT_FALSE(image.isNull()) << path.toStdString() << ": " << reader.errorString().toStdString();
    return image;
}

// Two halves, red on the left and blue on the right, to tell turns apart.
QImage red_blue(QSize size)
{
    QImage picture(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixelColor(x, y, x < size.width() / 2 ? QColor(220, 20, 20) : QColor(20, 20, 220));
    return picture;
}

// A TIFF structure with one EXIF Orientation tag.
QByteArray exif_with_orientation(int orientation)
{
    Exiv2::ExifData exif;
    exif["Exif.Image.Orientation"] = uint16_t(orientation);
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    return QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
}

// `picture` as a HEIC, with EXIF holding `orientation`, through libheif's encoder.
QByteArray heic_with_orientation(const QImage& picture, int orientation)
{
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    EXPECT_EQ(heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code, heif_error_Ok);
    heif_encoder_set_lossy_quality(encoder, 90);
    heif_image* image = nullptr;
    heif_image_create(picture.width(), picture.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, picture.width(), picture.height(), 8);
    int stride = 0;
    uint8_t* pixels = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(pixels + y * stride, picture.constScanLine(y), size_t(picture.width()) * 3);
    heif_image_handle* handle = nullptr;
    EXPECT_EQ(heif_context_encode_image(context, image, encoder, nullptr, &handle).code, heif_error_Ok);
    const QByteArray exif = exif_with_orientation(orientation);
    EXPECT_EQ(heif_context_add_exif_metadata(context, handle, exif.constData(), int(exif.size())).code, heif_error_Ok);
    QByteArray out;
    heif_writer writer{};
    writer.writer_api_version = 1;
    writer.write = [](heif_context*, const void* data, size_t size, void* userdata) {
        static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), qsizetype(size));
        return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
    };
    EXPECT_EQ(heif_context_write(context, &writer, &out).code, heif_error_Ok);
    heif_image_handle_release(handle);
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return out;
}

QByteArray riff_chunk(const char* tag, const QByteArray& payload)
{
    QByteArray chunk(tag, 4);
    const quint32 size = qToLittleEndian(quint32(payload.size()));
    chunk.append(reinterpret_cast<const char*>(&size), 4);
    chunk.append(payload);
    if (payload.size() % 2)
        chunk.append('\0');
    return chunk;
}

// `picture` as an extended-format lossless WebP with an EXIF chunk holding
// `orientation`, put together from Qt's simple-format file.
QByteArray webp_with_orientation(const QImage& picture, int orientation)
{
    QByteArray simple;
    QBuffer buffer(&simple);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "webp");
    writer.setQuality(100); // lossless
    EXPECT_TRUE(writer.write(picture)) << writer.errorString().toStdString();
    // RIFF, size, WEBP, then the one image chunk.
    const QByteArray image_chunk = simple.mid(12);
    QByteArray vp8x(10, '\0');
    vp8x[0] = 0x08; // EXIF present
    const quint32 w = quint32(picture.width() - 1), h = quint32(picture.height() - 1);
    for (int i = 0; i < 3; ++i) {
        vp8x[4 + i] = char((w >> (8 * i)) & 0xff);
        vp8x[7 + i] = char((h >> (8 * i)) & 0xff);
    }
    const QByteArray body = QByteArray("WEBP") + riff_chunk("VP8X", vp8x) + image_chunk +
                            riff_chunk("EXIF", exif_with_orientation(orientation));
    const quint32 size = qToLittleEndian(quint32(body.size()));
    return QByteArray("RIFF") + QByteArray(reinterpret_cast<const char*>(&size), 4) + body;
}

QString write_temporary(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// The prepared copy of `path`, read back; the copy itself is removed.
QImage prepared(const QString& path)
{
    const QString copy = process_image(path);
    const QImage image = read_copy(copy);
    QFile::remove(copy);
    return image;
}

bool reddish(QRgb p)
{
    return qRed(p) > 150 && qBlue(p) < 100;
}

bool bluish(QRgb p)
{
    return qBlue(p) > 150 && qRed(p) < 100;
}

} // namespace

TEST(ModernFormatsSlow, EverySampleDecodesUprightAtItsSizeWithItsAlpha)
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

TEST(ModernFormatsSlow, CopyIsJpegOrPngWhereTransparentNamedByItsFormat)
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
            EXPECT_TRUE(bytes.startsWith("\xFF\xD8\xFF"));
        EXPECT_LE(bytes.size(), copy_size_limit);
        // Upright: the copy has the picture's shape, halved as often as its bytes needed.
        const QSize size = read_copy(copy).size();
        QSize expected = facts.size;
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
    const QImage expected = stored.transformed(QTransform().rotate(-90)).mirrored(false, true);
    const QImage picture = decode_image(data);
    EXPECT_LT(mean_difference(picture, expected), 1.0);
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
    EXPECT_EQ(load_preview(modern(QStringLiteral("heic/sony_a7s3_10bit_422_grid.hif")), QSize(48, 48)).size(),
              QSize(48, 48));
}

TEST(ModernFormats, BrokenFilesFailWithTheLibraryText)
{
    EXPECT_EQ(failure_text([] { process_image(modern(QStringLiteral("broken/truncated_iloc_past_eof.heic"))); }),
              "Invalid input: Unexpected end of file: Extent in iloc box references data outside of file bounds "
              "(points to file position 1648)");
    EXPECT_EQ(failure_text([] { process_image(modern(QStringLiteral("broken/bricks_lossy_truncated_2048.webp"))); }),
              "Unable to read image data");
}

TEST(ModernFormats, EXIFOrientationTurnsAWebpButNeverAHeif)
{
    QTemporaryDir dir;
    const QImage picture = red_blue(QSize(64, 32));
    // A quarter turn clockwise brings the left (red) half to the top.
    const QString webp = write_temporary(dir, QStringLiteral("turned.webp"), webp_with_orientation(picture, 6));
    ASSERT_EQ(read_exif_file(webp).orientation, 6);
    const QImage webp_copy = prepared(webp);
    ASSERT_EQ(webp_copy.size(), QSize(32, 64));
    EXPECT_TRUE(reddish(webp_copy.pixel(16, 8)));
    EXPECT_TRUE(bluish(webp_copy.pixel(16, 56)));

    // The same tag in a HEIC describes a turn its container would make: none here.
    if (!heif_have_encoder_for_format(heif_compression_HEVC))
        GTEST_SKIP() << "this libheif has no HEVC encoder (the Windows build decodes only)";
    const QString heic = write_temporary(dir, QStringLiteral("tagged.heic"), heic_with_orientation(picture, 6));
    ASSERT_TRUE(heif_exif(file_bytes(heic)).has_value());
    const QImage heic_copy = prepared(heic);
    ASSERT_EQ(heic_copy.size(), QSize(64, 32));
    EXPECT_TRUE(reddish(heic_copy.pixel(8, 16)));
    EXPECT_TRUE(bluish(heic_copy.pixel(56, 16)));
}

TEST(ModernFormats, ADeclaredSizeOverTheLimitIsRefusedBeforeDecoding)
{
    if (!heif_have_encoder_for_format(heif_compression_HEVC))
        GTEST_SKIP() << "this libheif has no HEVC encoder (the Windows build decodes only)";
    // A small HEIC whose "ispe" boxes claim 20000×20000 pixels.
    QByteArray data = heic_with_orientation(red_blue(QSize(64, 32)), 1);
    int patched = 0;
    for (qsizetype at = data.indexOf("ispe"); at >= 0; at = data.indexOf("ispe", at + 4), ++patched) {
        const quint32 side = qToBigEndian(quint32(20000));
        data.replace(at + 8, 4, reinterpret_cast<const char*>(&side), 4);
        data.replace(at + 12, 4, reinterpret_cast<const char*>(&side), 4);
    }
    ASSERT_GT(patched, 0);
    EXPECT_EQ(failure_text([&] { decode_image(data); }),
              "画像が大きすぎます（20000×20000 画素）。扱えるのは 2 億画素までです。");
}

TEST(ModernFormats, AGridCanvasOverTheLimitIsRefusedBeforeDecoding)
{
    // The grid item's data of this photo: version 0, 16-bit sizes, 7 rows and
    // 6 columns of tiles on a canvas of 2566×3313. libheif allocates the
    // canvas the grid states, not the size its "ispe" declares.
    QByteArray data = file_bytes(modern(QStringLiteral("heic/iphone11promax_grid_oddsize.heic")));
    const qsizetype grid = data.indexOf(QByteArray::fromHex("000006050a060cf1"));
    ASSERT_GT(grid, 0);
    const quint16 side = qToBigEndian(quint16(30000));
    data.replace(grid + 4, 2, reinterpret_cast<const char*>(&side), 2);
    data.replace(grid + 6, 2, reinterpret_cast<const char*>(&side), 2);
    QTemporaryDir dir;
    const QString source = write_temporary(dir, QStringLiteral("grid.heic"), data);
    const std::string expected = "画像が大きすぎます（30000×30000 画素）。扱えるのは 2 億画素までです。";
    EXPECT_EQ(failure_text([&] { process_image(source); }), expected);
    EXPECT_EQ(failure_text([&] { load_preview(source, QSize(48, 48)); }), expected);
}

TEST(Halve, TwentyFourBitAndGreyPicturesAverageEachTwoByTwoBlockInTheirOwnFormat)
{
    // 5×3: the last column and row have no partner and drop out.
    QImage rgb(5, 3, QImage::Format_RGB888);
    QImage grey(5, 3, QImage::Format_Grayscale8);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const int v = 10 * x + 100 * y;
            rgb.setPixel(x, y, qRgb(v % 256, (v + 1) % 256, 255 - v % 256));
            grey.scanLine(y)[x] = uchar(v % 256);
        }
    const QImage half_rgb = halve(rgb);
    const QImage half_grey = halve(grey);
    ASSERT_EQ(half_rgb.size(), QSize(2, 1));
    ASSERT_EQ(half_rgb.format(), QImage::Format_RGB888);
    ASSERT_EQ(half_grey.format(), QImage::Format_Grayscale8);
    // Block (0..1, 0..1): values 0, 10, 100, 110: mean 55 (rounded); block (2..3): 20, 30, 120, 130: 75.
    EXPECT_EQ(half_rgb.pixel(0, 0), qRgb(55, 56, 200));
    EXPECT_EQ(half_rgb.pixel(1, 0), qRgb(75, 76, 180));
    EXPECT_EQ(qGray(half_grey.pixel(0, 0)), 55);
    EXPECT_EQ(qGray(half_grey.pixel(1, 0)), 75);
}
