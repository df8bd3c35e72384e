#include "base/errors.h"
#include "pictures/image_codec.h"
#include "pictures/image_guards.h"
#include "pictures/image_prep.h"
#include "tests/support/failure_text.h"
#include "tests/support/temp_folder.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>

#include <exiv2/exiv2.hpp>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTransform>
#include <QtEndian>

namespace {

QString photo(const QString& relative)
{
    return QStringLiteral(TESTDATA_DIR "/photos/") + relative;
}

QByteArray file_bytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void write_bytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The pixels as stored, without any turn by metadata.
QImage stored_pixels(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(false);
    // By content: a ".dib" copy is a bitmap file with its file header, which
    // Qt's "dib" reader (chosen by name) does not expect.
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    EXPECT_FALSE(image.isNull()) << path.toStdString() << ": " << reader.errorString().toStdString();
    return image;
}

// What a reader makes of a file's bytes, by content, not by name.
QByteArray content_format(const QString& path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.format();
}

// Mean absolute difference per channel (0 to 255) of two pictures of the same
// size, compared at 64×64 so that codec noise averages out.
double mean_difference(const QImage& a, const QImage& b)
{
    const QSize probe(64, 64);
    const QImage x =
        a.scaled(probe, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    const QImage y =
        b.scaled(probe, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int j = 0; j < probe.height(); ++j)
        for (int i = 0; i < probe.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * probe.width() * probe.height());
}

// One row of exif-facts.csv: what an independent reader sees in a test photo.
struct PhotoFacts {
    QString file;
    QSize stored;
    std::optional<int> orientation;
    std::optional<QString> date_time_original;
};

std::vector<PhotoFacts> photo_facts()
{
    std::vector<PhotoFacts> facts;
    QFile file(QStringLiteral(TESTDATA_DIR "/exif-facts.csv"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&file);
    in.readLine(); // header
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(u',');
        if (f.size() != 5)
            continue;
        PhotoFacts row{f[0], QSize(f[1].toInt(), f[2].toInt()), {}, {}};
        if (!f[3].isEmpty())
            row.orientation = f[3].toInt();
        if (!f[4].isEmpty())
            row.date_time_original = f[4];
        facts.push_back(row);
    }
    EXPECT_GT(facts.size(), 40u);
    return facts;
}

// CRC-32 of PNG chunks.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A GIF on a screen of `screen` whose frame i fills `places[i]` with colour
// i of `colours` (at most four), written with giflib.
QByteArray gif_of_frames(QSize screen, const std::vector<QRect>& places, const std::vector<QRgb>& colours)
{
    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(
        &out,
        [](GifFileType* g, const GifByteType* bytes, int count) {
            static_cast<QByteArray*>(g->UserData)->append(reinterpret_cast<const char*>(bytes), count);
            return count;
        },
        &error);
    ColorMapObject* map = GifMakeMapObject(4, nullptr);
    for (int i = 0; i < 4; ++i) {
        const QRgb c = i < int(colours.size()) ? colours[i] : 0;
        map->Colors[i] = GifColorType{GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))};
    }
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, screen.width(), screen.height(), 8, 0, map);
    for (size_t frame = 0; frame < places.size(); ++frame) {
        const QRect& place = places[frame];
        EGifPutImageDesc(gif, place.x(), place.y(), place.width(), place.height(), false, nullptr);
        std::vector<GifPixelType> line(place.width(), GifPixelType(frame));
        for (int y = 0; y < place.height(); ++y)
            EGifPutLine(gif, line.data(), place.width());
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

// A GIF of equal-sized frames, each filled with one colour.
QByteArray animated_gif(QSize size, const std::vector<QRgb>& frames)
{
    return gif_of_frames(size, std::vector<QRect>(frames.size(), QRect(QPoint(0, 0), size)), frames);
}

// A GIF of two colours written with giflib: index 0 (green) is the
// transparent one and fills the left half, index 1 (red) the right half.
QByteArray two_colour_gif(QSize size)
{
    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(
        &out,
        [](GifFileType* g, const GifByteType* bytes, int count) {
            static_cast<QByteArray*>(g->UserData)->append(reinterpret_cast<const char*>(bytes), count);
            return count;
        },
        &error);
    ColorMapObject* map = GifMakeMapObject(2, nullptr);
    map->Colors[0] = GifColorType{0, 255, 0};
    map->Colors[1] = GifColorType{255, 0, 0};
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, size.width(), size.height(), 8, 0, map);
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, 0};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
    EGifPutImageDesc(gif, 0, 0, size.width(), size.height(), false, nullptr);
    std::vector<GifPixelType> line(size.width());
    for (int x = 0; x < size.width(); ++x)
        line[x] = GifPixelType(x < size.width() / 2 ? 0 : 1);
    for (int y = 0; y < size.height(); ++y)
        EGifPutLine(gif, line.data(), size.width());
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

// A little-endian TIFF with one uncompressed 8-bit grey page per entry of
// `pages`, each page filled with that grey level.
QByteArray multi_page_tiff(QSize size, const std::vector<int>& pages)
{
    QByteArray out("II*\0\0\0\0\0", 8);
    auto put16 = [&out](quint16 v) { out.append(char(v & 0xff)).append(char(v >> 8)); };
    auto put32 = [&out](quint32 v) {
        for (int i = 0; i < 4; ++i)
            out.append(char((v >> (8 * i)) & 0xff));
    };
    auto patch32 = [&out](qsizetype at, quint32 v) { qToLittleEndian(v, out.data() + at); };
    qsizetype link = 4; // where the offset of the next IFD goes
    const quint32 strip = quint32(size.width() * size.height());
    for (const int grey : pages) {
        const quint32 pixels_at = quint32(out.size());
        out.append(QByteArray(qsizetype(strip), char(grey)));
        if (out.size() % 2)
            out.append('\0');
        patch32(link, quint32(out.size()));
        const struct {
            quint16 tag, type;
            quint32 value;
        } entries[] = {
            {256, 4, quint32(size.width())},
            {257, 4, quint32(size.height())},
            {258, 3, 8},
            {259, 3, 1},
            {262, 3, 1},
            {273, 4, pixels_at},
            {277, 3, 1},
            {278, 4, quint32(size.height())},
            {279, 4, strip},
        };
        put16(quint16(std::size(entries)));
        for (const auto& e : entries) {
            put16(e.tag);
            put16(e.type);
            put32(1);
            put32(e.value); // a SHORT sits in the first two bytes, little-endian
        }
        link = out.size();
        put32(0);
    }
    return out;
}

// Points the temporary folder at a fresh directory for each test, so that
// what a preparation leaves behind can be counted.
class ImagePrep : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp_.isValid());
        ASSERT_TRUE(inputs_.isValid());
        temp_folder_.emplace(temp_.path());
        ASSERT_EQ(QDir(QDir::tempPath()).canonicalPath(), QDir(temp_.path()).canonicalPath());
    }
    void TearDown() override { temp_folder_.reset(); }

    QStringList leftovers() const { return QDir(temp_.path()).entryList(QDir::Files | QDir::Hidden); }

    QString input(const QString& name) const { return inputs_.filePath(name); }

    QString save(const QImage& image, const QString& name, const char* format) const
    {
        QImageWriter writer(input(name), format);
        EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
        return input(name);
    }

    // Prepares `source` and checks what every copy must be: a file of the
    // temporary folder whose name ends in the lower-cased extension.
    QString prepare(const QString& source)
    {
        const QString copy = process_image(source);
        EXPECT_EQ(QFileInfo(copy).absolutePath(), QFileInfo(temp_.path()).absoluteFilePath());
        EXPECT_TRUE(copy.endsWith(QFileInfo(source).suffix().toLower().prepend(u'.')));
        EXPECT_NE(copy, source);
        EXPECT_LE(QFileInfo(copy).size(), copy_size_limit);
        return copy;
    }

    QTemporaryDir temp_;
    QTemporaryDir inputs_;

private:
    std::optional<TempFolderOverride> temp_folder_;
};

QTransform expected_turn(int orientation)
{
    switch (orientation) {
    case 3:
        return QTransform().rotate(180);
    case 6:
        return QTransform().rotate(90);
    case 8:
        return QTransform().rotate(270);
    default:
        return {};
    }
}

} // namespace

TEST_F(ImagePrep, TurnsEveryOrientationUpright)
{
    for (const char* kind : {"Landscape", "Portrait"}) {
        // The upright picture of this series, independent of our turning.
        const QImage upright = stored_pixels(photo(QStringLiteral("orientation/%1_1.jpg").arg(kind)));
        for (int orientation = 0; orientation <= 8; ++orientation) {
            const QString source = photo(QStringLiteral("orientation/%1_%2.jpg").arg(kind).arg(orientation));
            SCOPED_TRACE(source.toStdString());
            const QString copy = prepare(source);
            const QImage got = stored_pixels(copy);
            const QImage expected = stored_pixels(source).transformed(expected_turn(orientation));
            ASSERT_EQ(got.size(), expected.size());
            EXPECT_LT(mean_difference(got, expected), 3.0);
            // 0, 1, 3, 6 and 8 come out as the upright "F"; the mirrored ones stay mirrored.
            const bool mirrored = orientation == 2 || orientation == 4 || orientation == 5 || orientation == 7;
            if (!mirrored) {
                ASSERT_EQ(got.size(), upright.size());
                EXPECT_LT(mean_difference(got, upright), 3.0);
            } else if (got.size() == upright.size()) {
                EXPECT_GT(mean_difference(got, upright), 10.0);
            }
        }
    }
    EXPECT_EQ(leftovers().size(), 18);
}

TEST_F(ImagePrep, CopySizeFollowsStoredSizeAndOrientation)
{
    for (const PhotoFacts& facts : photo_facts()) {
        if (facts.file.startsWith(u"broken/"))
            continue;
        SCOPED_TRACE(facts.file.toStdString());
        const QString copy = prepare(photo(facts.file));
        const bool quarter = facts.orientation == 6 || facts.orientation == 8;
        EXPECT_EQ(QImageReader(copy).size(), quarter ? facts.stored.transposed() : facts.stored);
        QFile::remove(copy);
    }
}

TEST(ReadExif, MatchesAnIndependentReader)
{
    for (const PhotoFacts& facts : photo_facts()) {
        SCOPED_TRACE(facts.file.toStdString());
        const ExifInfo from_file = read_exif_file(photo(facts.file));
        const ExifInfo from_bytes = read_exif(file_bytes(photo(facts.file)));
        EXPECT_EQ(from_file.orientation, from_bytes.orientation);
        EXPECT_EQ(from_file.date_time_original, from_bytes.date_time_original);
        // The other reader finds a date in two files without EXIF, in their
        // makers' own segments (Olympus APP12 text, a Canon CIFF heap).
        const bool maker_segment =
            facts.file.endsWith(u"olympus-d320l.jpg") || facts.file.endsWith(u"sony-powershota5.jpg");
        EXPECT_EQ(from_bytes.date_time_original, maker_segment ? std::nullopt : facts.date_time_original);
        // The other reader reports 1 for two files whose EXIF has no
        // Orientation in the main image directory; both mean "as stored".
        EXPECT_EQ(from_bytes.orientation.value_or(1), facts.orientation.value_or(1));
    }
    EXPECT_EQ(read_exif_file(photo("camera/Canon_40D.jpg")).date_time_original, u"2008:05:30 15:56:01");
    EXPECT_EQ(read_exif_file(photo("large/canon_hdr_NO.jpg")).orientation, 6);
}

TEST(ReadExif, WithoutExifGivesNothing)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(4, 4, QImage::Format_RGB32).save(&buffer, "PNG");
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"PNG without EXIF", png},
        {"empty", QByteArray()},
        {"text", QByteArray("hello, not a picture")},
        {"cut JPEG header", file_bytes(photo("camera/Canon_40D.jpg")).left(40)},
        // ISO media content of none of our formats: Exiv2's QuickTime reader
        // took minutes over these 145 bytes.
        {"ISO media, not ours", QByteArray("\x01\x1d\x00\x1c\x66\x74\x79\x70\x68\x00\xae\x63\x00\x00\x4f\x72"
                                           "\x69\x65\x6e\x74\x61\x74\x69\x6f\x6e\x72\x00\x00\x00\x00\x00\x00"
                                           "\x02\x00\x70\x69\xff\xff\x00\x00\x00\x00\x00\x00\x00\x80\x00\x00"
                                           "\x00\x80\x00\x00\x00\x0e\x70\x69\x78\x69\x00\x52\x20\x00\xcf\xfa"
                                           "\x90\x9b\xad\xa5\x24\x55\x39\xa1\xc3\xe7\xf9\x45\x9f\x00\x03\xdf"
                                           "\x22\x1e\x22\xcf\xba\xfc\x1f\x13\x62\xd1\x00\x0a\xf6\xa0\xe6\x47"
                                           "\x1b\x70\xc2\xb3\xd6\x33\x14\xb8\x37\x5b\xc6\x7e\xc5\xcb\x1a\x02"
                                           "\x27\x71\x76\x14\x19\xc3\x67\xe0\x8c\xc3\x23\x5a\x3b\x13\x33\x3b"
                                           "\xd2\x1d\x87\x44\x00\x2b\xda\x83\x99\x1c\x93\x37\x0a\xcf\x50\xbb"
                                           "\xd8",
                                           145)},
        // A BigTIFF header, which Exiv2 does not read, over ISO media: Exiv2
        // went on to its QuickTime reader, which took minutes.
        {"BigTIFF header over ISO media", QByteArray("\x4d\x4d\x00\x2b\x66\x74\x79\x70\x61\x76\x69\x66\x00\x00\x00\x69"
                                                     "\x00\x00\x6d\x6c\x75\x63\x00\x00\x00\x00\x00\x70\x00\x79\x00\x72"
                                                     "\x00\x69\x00\x67\x00\x68\x00\x74\x00\x20\x00\x28\x00\x63\x00\x29"
                                                     "\x00\x20\x00\x32\x00\x30\x00\xd9\x58\x59\x5a\x20\x00\x00\x00\x00"
                                                     "\x00\x00\x24\x9f\x00\x00\x50\xda\xbf\x82\x6a\x4f\xb9\xc2\xff\xc0",
                                                     80)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ExifInfo info = read_exif(c.bytes);
        EXPECT_FALSE(info.orientation.has_value());
        EXPECT_FALSE(info.date_time_original.has_value());
    }
    // Makers' own segments that are not EXIF.
    for (const char* file : {"camera/olympus-d320l.jpg", "camera/sony-powershota5.jpg"}) {
        SCOPED_TRACE(file);
        const ExifInfo info = read_exif_file(photo(file));
        EXPECT_FALSE(info.orientation.has_value());
        EXPECT_FALSE(info.date_time_original.has_value());
    }
    EXPECT_FALSE(read_exif_file(QStringLiteral("/nonexistent/photo.jpg")).date_time_original.has_value());
}

TEST(CopyLimit, OnlyLargerThanOneMebibyteIsHalved)
{
    const struct {
        qint64 bytes;
        bool halve;
    } cases[] = {{0, false}, {1, false}, {1048575, false}, {1048576, false}, {1048577, true}, {50'000'000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(exceeds_copy_limit(c.bytes), c.halve);
    }
}

TEST_F(ImagePrep, CopyOfExactlyOneMebibyteStays)
{
    // An uncompressed grey TIFF one pixel high grows by one byte a pixel of
    // width, so its width can be chosen to make the file exactly 1048576
    // bytes; the copy is encoded alike and has the same size. A larger file
    // (the writer pads odd strips to an even size) must be halved, which a
    // picture one pixel high cannot be.
    QImage probe(1000, 1, QImage::Format_Grayscale8);
    probe.fill(128);
    const qint64 overhead = QFileInfo(save(probe, "probe.tif", "tiff")).size() - 1000;
    QFile::remove(input("probe.tif"));
    for (const qint64 bytes : {copy_size_limit, copy_size_limit + 2}) {
        SCOPED_TRACE(bytes);
        QImage image(int(bytes - overhead), 1, QImage::Format_Grayscale8);
        image.fill(128);
        const QString source = save(image, QStringLiteral("line%1.tif").arg(bytes), "tiff");
        ASSERT_EQ(QFileInfo(source).size(), bytes);
        if (bytes == copy_size_limit) {
            const QString copy = prepare(source);
            EXPECT_EQ(QFileInfo(copy).size(), bytes);
            EXPECT_EQ(stored_pixels(copy).size(), image.size());
            QFile::remove(copy);
        } else {
            EXPECT_EQ(failure_text([&] { process_image(source); }),
                      QStringLiteral("画像を半分に縮小すると幅か高さが 0 になるため、1048576 バイト以下にできません"
                                     "（%1×1 画素）。")
                          .arg(image.width())
                          .toStdString());
        }
        EXPECT_TRUE(leftovers().isEmpty());
    }
}

TEST_F(ImagePrep, HalvesUntilTheCopyFits)
{
    // Uncompressed TIFF and BMP have sizes that follow from the pixels alone.
    const struct {
        const char* name;
        const char* format;
        QImage::Format pixels;
        QSize expected;
    } cases[] = {
        // 12 MB grey, 3 MB at 2000×1500, 750 kB at 1000×750: two passes.
        {"grey.tif", "tiff", QImage::Format_Grayscale8, QSize(1000, 750)},
        // 24-bit: 2.25 MB at 1000×750 is still too large, 560 kB at 500×375.
        {"colour.bmp", "bmp", QImage::Format_RGB888, QSize(500, 375)},
        // Small enough at once.
        {"small.bmp", "bmp", QImage::Format_RGB888, QSize()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QSize stored = c.expected.isValid() ? QSize(4001, 3001) : QSize(401, 301);
        QImage image(stored, c.pixels);
        image.fill(QColor(90, 140, 200));
        const QString copy = prepare(save(image, c.name, c.format));
        const QImage got = stored_pixels(copy);
        EXPECT_EQ(got.size(), c.expected.isValid() ? c.expected : stored);
        EXPECT_LT(mean_difference(got, image), 2.0);
    }
}

TEST_F(ImagePrep, TakesTheFirstFrameOrPage)
{
    const QSize size(16, 8);
    const QString gif = input("animated.gif");
    write_bytes(gif, animated_gif(size, {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0)}));
    const QString tiff = input("pages.tif");
    write_bytes(tiff, multi_page_tiff(size, {200, 40}));
    // The fixtures really hold several frames and pages.
    for (const QString& source : {gif, tiff}) {
        QImageReader reader(source);
        EXPECT_GT(reader.imageCount(), 1) << source.toStdString();
    }
    const struct {
        QString source;
        QRgb first;
    } cases[] = {{gif, qRgb(255, 0, 0)}, {tiff, qRgb(200, 200, 200)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        const QString copy = prepare(c.source);
        QImageReader reader(copy);
        EXPECT_EQ(reader.imageCount(), 1);
        const QImage got = reader.read();
        ASSERT_EQ(got.size(), size);
        EXPECT_EQ(got.pixel(5, 5), c.first);
    }
}

TEST_F(ImagePrep, FormatFollowsTheLowerCasedExtension)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(20, 160, 90));
    const QString png = save(image, "source.png", "png");
    const struct {
        const char* extension;
        const char* format;
    } cases[] = {
        {".jpg", "jpeg"},  {".JPG", "jpeg"}, {".jpeg", "jpeg"}, {".Jpe", "jpeg"}, {".jfif", "jpeg"},
        {".png", "png"},   {".PNG", "png"},  {".gif", "gif"},   {".GIF", "gif"},  {".tif", "tiff"},
        {".TIFF", "tiff"}, {".bmp", "bmp"},  {".dib", "bmp"},   {".DIB", "bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        // The content is PNG whatever the name says.
        const QString source = input(QStringLiteral("photo.%1").arg(c.extension));
        QFile::remove(source);
        ASSERT_TRUE(QFile::copy(png, source));
        const QString copy = prepare(source);
        EXPECT_TRUE(copy.endsWith(QString::fromLatin1(c.extension).toLower()));
        EXPECT_EQ(content_format(copy), c.format);
        EXPECT_LT(mean_difference(stored_pixels(copy), image), 2.0);
    }
    // Every call makes a new file.
    EXPECT_EQ(leftovers().size(), int(std::size(cases)));
    EXPECT_NE(prepare(png), prepare(png));
}

namespace {

// A colourful picture that looks different under every turn and mirror:
// smooth gradients and a red block near the top-left corner.
QImage asymmetric_picture(QSize size)
{
    QImage image(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const bool block = x < size.width() / 3 && y < size.height() / 4;
            image.setPixel(x, y,
                           block ? qRgb(230, 20, 30)
                                 : qRgb(40 + 180 * x / size.width(), 200 - 150 * y / size.height(),
                                        60 + 120 * (x + y) / (size.width() + size.height())));
        }
    return image;
}

// `image` as a JPEG of `subsampling` (a TJSAMP_ value) at quality 95.
QByteArray jpeg_of(const QImage& image, int subsampling)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    tjhandle tj = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    EXPECT_EQ(tjCompress2(tj, rgb.constBits(), rgb.width(), int(rgb.bytesPerLine()), rgb.height(), TJPF_RGB, &jpeg,
                          &size, subsampling, 95, 0),
              0);
    QByteArray out(reinterpret_cast<const char*>(jpeg), qsizetype(size));
    tjFree(jpeg);
    tjDestroy(tj);
    return out;
}

// `jpeg` with an EXIF Orientation tag, written through Exiv2.
QByteArray with_orientation(const QByteArray& jpeg, int orientation)
{
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()), jpeg.size());
    image->readMetadata();
    Exiv2::ExifData exif;
    exif["Exif.Image.Orientation"] = uint16_t(orientation);
    image->setExifData(exif);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf buffer = io.read(long(io.size()));
    return QByteArray(reinterpret_cast<const char*>(buffer.pData_), qsizetype(buffer.size_));
}

} // namespace

TEST_F(ImagePrep, JpegOfEveryLayoutIsTurnedAlike)
{
    // Every chroma layout, grey, and odd sizes (whose chroma blocks overhang
    // the picture) turn and keep the picture alike.
    const struct {
        const char* name;
        int subsampling;
        QSize size;
    } layouts[] = {
        {"4:4:4", TJSAMP_444, QSize(96, 64)},     {"4:2:2", TJSAMP_422, QSize(96, 64)},
        {"4:4:0", TJSAMP_440, QSize(96, 64)},     {"4:2:0", TJSAMP_420, QSize(96, 64)},
        {"grey", TJSAMP_GRAY, QSize(95, 63)},     {"4:1:1", TJSAMP_411, QSize(96, 64)},
        {"4:2:0 odd", TJSAMP_420, QSize(95, 63)}, {"4:4:4 odd", TJSAMP_444, QSize(95, 64)},
    };
    for (const auto& layout : layouts) {
        QImage picture = asymmetric_picture(layout.size);
        if (layout.subsampling == TJSAMP_GRAY)
            picture = picture.convertToFormat(QImage::Format_Grayscale8);
        const QByteArray jpeg = jpeg_of(picture, layout.subsampling);
        for (const int orientation : {1, 3, 6, 8}) {
            SCOPED_TRACE(testing::Message() << layout.name << ", orientation " << orientation);
            const QString source = input(QStringLiteral("layout%1-%2-%3.jpg")
                                             .arg(layout.subsampling)
                                             .arg(layout.size.width() % 2)
                                             .arg(orientation));
            write_bytes(source, with_orientation(jpeg, orientation));
            ASSERT_EQ(read_exif_file(source).orientation, orientation);
            const QImage got = stored_pixels(prepare(source));
            const QImage expected = stored_pixels(source).transformed(expected_turn(orientation));
            ASSERT_EQ(got.size(), expected.size());
            EXPECT_LT(mean_difference(got, expected), 3.0);
            // A grey picture stays grey.
            EXPECT_EQ(got.format() == QImage::Format_Grayscale8, layout.subsampling == TJSAMP_GRAY);
        }
    }
}

TEST_F(ImagePrep, JpegTooLargeForOneMebibyteIsTurnedThenHalved)
{
    // Noise keeps the JPEG copy of 2400×1600 pixels above the limit; spread
    // over 64×64 probes, it leaves the picture's shape to compare.
    for (const int subsampling : {TJSAMP_420, TJSAMP_GRAY}) {
        QImage picture = asymmetric_picture(QSize(2400, 1600));
        quint32 state = 12345;
        for (int y = 0; y < picture.height(); ++y) {
            uchar* line = picture.scanLine(y);
            for (int x = 0; x < 3 * picture.width(); ++x) {
                state = state * 1664525u + 1013904223u;
                line[x] = uchar(std::clamp(int(line[x]) + int(state >> 25) - 64, 0, 255));
            }
        }
        if (subsampling == TJSAMP_GRAY)
            picture = picture.convertToFormat(QImage::Format_Grayscale8);
        const QByteArray jpeg = jpeg_of(picture, subsampling);
        for (const int orientation : {1, 6}) {
            SCOPED_TRACE(testing::Message() << "subsampling " << subsampling << ", orientation " << orientation);
            const QString source = input(QStringLiteral("noise%1-%2.jpg").arg(subsampling).arg(orientation));
            write_bytes(source, with_orientation(jpeg, orientation));
            const QString copy = prepare(source);
            EXPECT_LE(QFileInfo(copy).size(), copy_size_limit);
            const QImage got = stored_pixels(copy);
            const QImage expected = stored_pixels(source).transformed(expected_turn(orientation));
            EXPECT_TRUE(got.size() == expected.size() / 2 || got.size() == expected.size() / 4) << got.width();
            EXPECT_LT(mean_difference(got, expected), 3.0);
            EXPECT_EQ(got.format() == QImage::Format_Grayscale8, subsampling == TJSAMP_GRAY);
            QFile::remove(copy);
        }
    }
}

TEST_F(ImagePrep, CmykJpegIsReadThroughQt)
{
    // TurboJPEG writes CMYK pixels as a YCCK JPEG with an Adobe marker, whose
    // readers take the values as inverted ink (255 = none): the left half
    // without ink, the right half with cyan.
    const QSize size(32, 16);
    std::vector<unsigned char> cmyk(size_t(size.width() * size.height() * 4), 255);
    for (int y = 0; y < size.height(); ++y)
        for (int x = size.width() / 2; x < size.width(); ++x)
            cmyk[size_t(y * size.width() + x) * 4] = 55;
    tjhandle tj = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long jpeg_size = 0;
    ASSERT_EQ(
        tjCompress2(tj, cmyk.data(), size.width(), 0, size.height(), TJPF_CMYK, &jpeg, &jpeg_size, TJSAMP_444, 90, 0),
        0);
    const QString source = input("cmyk.jpg");
    const QByteArray bytes(reinterpret_cast<const char*>(jpeg), qsizetype(jpeg_size));
    write_bytes(source, bytes);
    tjFree(jpeg);
    tjDestroy(tj);
    // Cut short, it fails as any cut JPEG does, although Qt's reader would
    // pass it with grey rows.
    const QString cut = input("cmyk-cut.jpg");
    write_bytes(cut, bytes.left(bytes.size() - 10));
    EXPECT_EQ(failure_text([&] { process_image(cut); }), "Premature end of JPEG file");

    const QImage got = stored_pixels(prepare(source));
    const QImage expected = stored_pixels(source);
    ASSERT_EQ(got.size(), size);
    EXPECT_LT(mean_difference(got, expected), 3.0);
    // White on the left; cyan takes red away on the right.
    EXPECT_GE(qRed(got.pixel(4, 8)), 245);
    EXPECT_LE(qRed(got.pixel(28, 8)), 80);
    EXPECT_GE(qBlue(got.pixel(28, 8)), 200);
}

TEST_F(ImagePrep, GifOfAPhotoKeepsItsColours)
{
    // A photo of thousands of colours gets a palette of its own: pixel by
    // pixel it stays close to the source (a fixed 216-colour cube with error
    // diffusion lands about 16 levels away on this photo).
    const QString source = input("photo.gif");
    ASSERT_TRUE(QFile::copy(photo("camera/fujifilm-dx10.jpg"), source));
    const QImage got = stored_pixels(prepare(source)).convertToFormat(QImage::Format_RGB32);
    const QImage expected = stored_pixels(source).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(got.size(), expected.size());
    double sum = 0;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x) {
            const QRgb p = got.pixel(x, y), q = expected.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    EXPECT_LT(sum / (3.0 * got.width() * got.height()), 10.0);
    EXPECT_LT(mean_difference(got, expected), 2.0);
}

TEST_F(ImagePrep, FlattensTransparencyOntoWhiteWhereTheFormatHasNone)
{
    // Left half fully transparent, right half half-transparent red.
    QImage image(32, 16, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, x < 16 ? qRgba(0, 0, 0, 0) : qRgba(255, 0, 0, 128));
    const QString png = save(image, "alpha.png", "png");
    for (const char* extension : {".jpg", ".bmp"}) {
        SCOPED_TRACE(extension);
        const QString source = input(QStringLiteral("alpha%1").arg(extension));
        ASSERT_TRUE(QFile::copy(png, source));
        const QImage got = stored_pixels(prepare(source));
        EXPECT_FALSE(got.hasAlphaChannel());
        const QColor clear = got.pixelColor(4, 8), half = got.pixelColor(27, 8);
        EXPECT_GE(std::min({clear.red(), clear.green(), clear.blue()}), 250);
        EXPECT_NEAR(half.red(), 255, 6);
        EXPECT_NEAR(half.green(), 127, 12);
        EXPECT_NEAR(half.blue(), 127, 12);
    }
    // PNG keeps the alpha channel.
    const QImage kept = stored_pixels(prepare(png));
    ASSERT_TRUE(kept.hasAlphaChannel());
    EXPECT_EQ(qAlpha(kept.pixel(4, 8)), 0);
    EXPECT_EQ(qAlpha(kept.pixel(27, 8)), 128);
}

// A GIF copy keeps one transparent colour, as GIF can: a pixel less than
// half opaque stays transparent, the others are opaque on white.
TEST_F(ImagePrep, GifKeepsItsTransparentPixels)
{
    write_bytes(input("two.gif"), two_colour_gif(QSize(8, 4)));
    // Red in columns of alpha 0, 127, 128 and 255.
    QImage columns(8, 4, QImage::Format_ARGB32);
    for (int y = 0; y < columns.height(); ++y)
        for (int x = 0; x < columns.width(); ++x)
            columns.setPixel(x, y, qRgba(255, 0, 0, std::array{0, 127, 128, 255}[std::size_t(x / 2)]));
    // More colours than a palette holds, with a clear square in the middle.
    QImage many(64, 64, QImage::Format_ARGB32);
    for (int y = 0; y < many.height(); ++y)
        for (int x = 0; x < many.width(); ++x)
            many.setPixel(x, y, x >= 16 && x < 48 && y >= 16 && y < 48 ? qRgba(0, 0, 0, 0) : qRgb(x * 4, y * 4, 128));
    QImage two(8, 4, QImage::Format_ARGB32);
    for (int y = 0; y < two.height(); ++y)
        for (int x = 0; x < two.width(); ++x)
            two.setPixel(x, y, x < 4 ? qRgba(0, 0, 0, 0) : qRgb(255, 0, 0));
    QImage thresholded(8, 4, QImage::Format_ARGB32);
    for (int y = 0; y < thresholded.height(); ++y)
        for (int x = 0; x < thresholded.width(); ++x)
            thresholded.setPixel(x, y,
                                 std::array{qRgba(0, 0, 0, 0), qRgba(0, 0, 0, 0), qRgb(255, 127, 127),
                                            qRgb(255, 0, 0)}[std::size_t(x / 2)]);
    const struct {
        const char* name;
        QString source;
        QImage expected;          // alpha 0 or 255
        double colour_difference; // the most a colour channel may differ on average
    } cases[] = {
        {"two colours, one transparent", input("two.gif"), two, 0.0},
        {"partly transparent", save(columns, "columns.gif", "png"), thresholded, 1.0},
        // A palette of its own, dithered: the colours are near.
        {"a full palette", save(many, "many.gif", "png"), many, 6.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage got = stored_pixels(prepare(c.source)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(got.size(), c.expected.size());
        double difference = 0;
        int opaque = 0;
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x) {
                const QRgb p = got.pixel(x, y), q = c.expected.pixel(x, y);
                ASSERT_EQ(qAlpha(p), qAlpha(q)) << x << "," << y;
                if (qAlpha(q) == 255) {
                    difference +=
                        std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
                    ++opaque;
                }
            }
        EXPECT_LE(difference / (3.0 * opaque), c.colour_difference);
    }
}

// Records what reaches Qt's message handler and std::cerr (where Exiv2
// writes unless muted) while it lives.
class ConsoleCapture {
public:
    ConsoleCapture() : previous_(qInstallMessageHandler(record)), cerr_(std::cerr.rdbuf(captured_cerr_.rdbuf()))
    {
        messages().clear();
    }
    ~ConsoleCapture()
    {
        std::cerr.rdbuf(cerr_);
        qInstallMessageHandler(previous_);
    }
    std::string text() const { return messages().join(u'\n').toStdString() + captured_cerr_.str(); }

private:
    static QStringList& messages()
    {
        static QStringList list;
        return list;
    }
    static void record(QtMsgType, const QMessageLogContext&, const QString& message) { messages().append(message); }

    QtMessageHandler previous_;
    std::ostringstream captured_cerr_;
    std::streambuf* cerr_;
};

TEST_F(ImagePrep, DamagedSourcesFailWithTheLibraryTextAndLeaveNothing)
{
    const ConsoleCapture console;
    const QByteArray jpeg = file_bytes(photo("orientation/Landscape_1.jpg"));
    // A baseline JPEG header that declares 15000×15000 pixels, followed by
    // almost nothing.
    QByteArray huge_jpeg = file_bytes(photo("camera/Canon_40D.jpg"));
    // The last SOF0 is the picture's own; the first may be its thumbnail's.
    const qsizetype sof = huge_jpeg.lastIndexOf("\xFF\xC0");
    ASSERT_GT(sof, 0);
    qToBigEndian<quint16>(15000, huge_jpeg.data() + sof + 5);
    qToBigEndian<quint16>(15000, huge_jpeg.data() + sof + 7);
    QByteArray big_jpeg = huge_jpeg;
    qToBigEndian<quint16>(14000, big_jpeg.data() + sof + 5);
    qToBigEndian<quint16>(14000, big_jpeg.data() + sof + 7);
    // A PNG header that declares 12000×12000 pixels.
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage(2, 2, QImage::Format_RGB32).save(&buffer, "PNG");
    }
    QByteArray huge_png = png;
    qToBigEndian<quint32>(12000, huge_png.data() + 16);
    qToBigEndian<quint32>(12000, huge_png.data() + 20);
    qToBigEndian<quint32>(crc32(huge_png.mid(12, 17)), huge_png.data() + 29);
#ifdef _WIN32
    // The system's own words for a missing folder (ERROR_PATH_NOT_FOUND); Wine's differ from Windows'.
    const std::string missing_text = qt_error_string(3).toStdString();
#else
    const std::string missing_text = "No such file or directory";
#endif
    const struct {
        const char* name;
        QByteArray bytes; // written to `name`; empty with `testdata` set
        const char* testdata;
        const char* text;
    } cases[] = {
        {"corrupted.jpg", {}, "broken/corrupted.jpg", "Corrupt JPEG data: premature end of data segment"},
        {"empty.jpg", "", nullptr, "Unsupported image format"},
        {"cut.jpg", jpeg.left(jpeg.size() / 2), nullptr, "Premature end of JPEG file"},
        {"header.jpg", jpeg.left(300), nullptr, "Invalid JPEG file structure: missing SOS marker"},
        {"start.jpg", jpeg.left(100), nullptr, "Premature end of JPEG file"},
        {"text.png", "This is a text file, not a picture.\n", nullptr, "Unsupported image format"},
        {"huge.jpg", huge_jpeg, nullptr, "画像が大きすぎます（15000×15000 画素）。扱えるのは 2 億画素までです。"},
        {"hollow.jpg", big_jpeg, nullptr,
         "画像ファイルが壊れています。ヘッダーが示す大きさ（14000×14000 画素）に対して、データ（"},
        {"hollow.png", huge_png, nullptr,
         "画像ファイルが壊れています。ヘッダーが示す大きさ（12000×12000 画素）に対して、データ（"},
        {"missing.jpg", {}, "no/such/file.jpg", missing_text.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString source = c.testdata ? photo(QString::fromLatin1(c.testdata)) : input(QString::fromLatin1(c.name));
        if (!c.testdata)
            write_bytes(source, c.bytes);
        const std::string text = failure_text([&] { process_image(source); });
        EXPECT_EQ(text.substr(0, std::string(c.text).size()), c.text);
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
        // The preview decodes the same way and fails alike.
        EXPECT_EQ(failure_text([&] { load_preview(source, QSize(48, 48)); }), text);
    }
    // Nothing was written to the console, and the handler in place before is back.
    EXPECT_EQ(console.text(), "");
    qWarning("still recorded");
    EXPECT_EQ(console.text(), "still recorded");
}

TEST(DecodeImage, JpegIsDecodedAtTheSmallestScaleThatCoversTheTarget)
{
    const QByteArray jpeg = file_bytes(photo("orientation/Landscape_1.jpg")); // 1800×1200
    const struct {
        QSize at_least, decoded;
    } cases[] = {
        {QSize(), QSize(1800, 1200)},           {QSize(48, 48), QSize(225, 150)},
        {QSize(225, 150), QSize(225, 150)},     {QSize(226, 150), QSize(450, 300)},
        {QSize(451, 300), QSize(675, 450)},     {QSize(300, 300), QSize(450, 300)},
        {QSize(1, 1000), QSize(1575, 1050)},    {QSize(1800, 1200), QSize(1800, 1200)},
        {QSize(4000, 4000), QSize(1800, 1200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at_least.width() << "x" << c.at_least.height());
        EXPECT_EQ(decode_image(jpeg, c.at_least).size(), c.decoded);
    }
}

TEST(LoadPreview, IsUprightAndSqueezedToTheSize)
{
    const QSize size(48, 48);
    for (const char* file : {"orientation/Portrait_3.jpg", "orientation/Portrait_6.jpg", "orientation/Portrait_8.jpg",
                             "orientation/Landscape_6.jpg", "orientation/Landscape_1.jpg"}) {
        SCOPED_TRACE(file);
        const QImage preview = load_preview(photo(file), size);
        ASSERT_EQ(preview.size(), size);
        const QString upright = QString::fromLatin1(file).replace(QRegularExpression("_\\d"), "_1");
        const QImage expected =
            stored_pixels(photo(upright)).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LT(mean_difference(preview, expected), 6.0);
    }
    // A tall picture of three bands is squeezed whole, not cropped to its middle.
    QTemporaryDir dir;
    QImage tall(20, 300, QImage::Format_RGB32);
    for (int y = 0; y < tall.height(); ++y)
        for (int x = 0; x < tall.width(); ++x)
            tall.setPixel(x, y, y < 100 ? qRgb(255, 0, 0) : y < 200 ? qRgb(0, 255, 0) : qRgb(0, 0, 255));
    const QString path = dir.filePath("tall.png");
    ASSERT_TRUE(tall.save(path));
    const QImage preview = load_preview(path, size);
    ASSERT_EQ(preview.size(), size);
    EXPECT_EQ(preview.pixel(24, 2), qRgb(255, 0, 0));
    EXPECT_EQ(preview.pixel(24, 24), qRgb(0, 255, 0));
    EXPECT_EQ(preview.pixel(24, 45), qRgb(0, 0, 255));
}

TEST(DecodeImage, DecodesPicturesBeyondQtsDefaultAllocationLimit)
{
    // 5800×5800 pixels take 128.3 MiB as Qt's 32-bit pixels, just over the
    // 128 MiB that Qt allows by default. A 24-bit bitmap, all black.
    const int side = 5800;
    const quint32 row = side * 3, pixels = row * side;
    QByteArray bmp(54, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    qToLittleEndian<quint32>(54 + pixels, bmp.data() + 2);
    qToLittleEndian<quint32>(54, bmp.data() + 10);
    qToLittleEndian<quint32>(40, bmp.data() + 14);
    qToLittleEndian<qint32>(side, bmp.data() + 18);
    qToLittleEndian<qint32>(side, bmp.data() + 22);
    qToLittleEndian<quint16>(1, bmp.data() + 26);
    qToLittleEndian<quint16>(24, bmp.data() + 28);
    bmp.append(QByteArray(qsizetype(pixels), '\0'));
    const QImage image = decode_image(bmp);
    EXPECT_EQ(image.size(), QSize(side, side));
    EXPECT_EQ(image.pixel(side - 1, side - 1), qRgb(0, 0, 0));
}

namespace {

// Sends what is written to file descriptor 2 (stderr, where C libraries such
// as libtiff print) into a temporary file while it lives.
class StderrCapture {
public:
    StderrCapture() : file_(std::tmpfile()), saved_(::dup(2))
    {
        std::fflush(stderr);
        ::dup2(::fileno(file_), 2);
    }
    ~StderrCapture()
    {
        restore();
        std::fclose(file_);
    }
    std::string text()
    {
        restore();
        std::string out;
        std::rewind(file_);
        char buffer[512];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;)
            out.append(buffer, n);
        return out;
    }

private:
    void restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }
    std::FILE* file_;
    int saved_;
};

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, format).write(image)) << format;
    return out;
}

// 64×48 pixels of a gradient: no two rows alike.
QImage gradient()
{
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 5, 200));
    return image;
}

// A PNG chunk with its CRC.
QByteArray png_chunk(const char* type, const QByteArray& data, quint32 declared_length)
{
    QByteArray chunk(8, '\0');
    qToBigEndian<quint32>(declared_length, chunk.data());
    std::memcpy(chunk.data() + 4, type, 4);
    chunk.append(data);
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32(chunk.mid(4)), crc.data());
    return chunk + crc;
}

// An 8-bit bitmap of `width`×`rows` pixels, run-length coded: every row one
// run of colour 1, then the end of the picture.
QByteArray rle8_bmp(int width, int rows)
{
    QByteArray pixels;
    for (int y = 0; y < rows; ++y)
        pixels.append(char(width)).append(char(1)).append('\0').append('\0');
    pixels.append('\0').append('\1');
    QByteArray bmp(54 + 2 * 4, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    qToLittleEndian<quint32>(quint32(bmp.size() + pixels.size()), bmp.data() + 2);
    qToLittleEndian<quint32>(quint32(bmp.size()), bmp.data() + 10);
    qToLittleEndian<quint32>(40, bmp.data() + 14);
    qToLittleEndian<qint32>(width, bmp.data() + 18);
    qToLittleEndian<qint32>(rows, bmp.data() + 22);
    qToLittleEndian<quint16>(1, bmp.data() + 26);
    qToLittleEndian<quint16>(8, bmp.data() + 28);
    qToLittleEndian<quint32>(1, bmp.data() + 30);          // RLE8
    qToLittleEndian<quint32>(2, bmp.data() + 46);          // colours used
    qToLittleEndian<quint32>(0x00ff0000, bmp.data() + 58); // colour 1: red
    return bmp + pixels;
}

// A little-endian TIFF whose directory comes before its one strip of 8-bit
// grey pixels, so that a cut file still has its directory; `extra_tag`, when
// not 0, adds a tag that no reader knows.
QByteArray tiff_directory_first(QSize size, quint16 extra_tag = 0)
{
    struct Entry {
        quint16 tag, type;
        quint32 value;
    };
    std::vector<Entry> entries = {
        {256, 4, quint32(size.width())},
        {257, 4, quint32(size.height())},
        {258, 3, 8},
        {259, 3, 1},
        {262, 3, 1},
        {273, 4, 0},
        {277, 3, 1},
        {278, 4, quint32(size.height())},
        {279, 4, quint32(size.width() * size.height())},
    };
    if (extra_tag)
        entries.push_back({extra_tag, 3, 7});
    const quint32 pixels_at = quint32(8 + 2 + 12 * entries.size() + 4);
    QByteArray out("II*\0\x08\0\0\0", 8);
    auto put = [&out](quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.append(char((v >> (8 * i)) & 0xff));
    };
    put(quint32(entries.size()), 2);
    for (const Entry& e : entries) {
        put(e.tag, 2);
        put(e.type, 2);
        put(1, 4);
        put(e.tag == 273 ? pixels_at : e.value, 4);
    }
    put(0, 4);
    for (int i = 0; i < size.width() * size.height(); ++i)
        out.append(char(i % 251));
    return out;
}

const QString CUT_SHORT = QStringLiteral("画像「%1」が壊れています。データが途中で切れています。");

} // namespace

TEST_F(ImagePrep, PictureCutShortFailsNamingIt)
{
    const QImage picture = gradient();
    const QByteArray bmp = encoded(picture, "bmp");
    const QByteArray gif = encode_image(picture, CopyFormat::gif);
    const QByteArray png = encoded(picture, "png");
    const QByteArray rle = rle8_bmp(40, 30);
    const QByteArray tiff = tiff_directory_first(QSize(40, 30));
    // A PNG of 44 bytes whose text chunk declares 2^31 - 1 bytes: libpng
    // would allocate them before reading.
    const QByteArray ihdr = png.mid(8, 25);
    QByteArray bomb = png.left(8) + ihdr + png_chunk("tEXt", "Comm", 0x7fffffff).left(11);
    ASSERT_EQ(bomb.size(), 44);
    const struct {
        const char* name;
        QByteArray bytes;
        const char* text; // nullptr: the picture's own name in CUT_SHORT
    } cases[] = {
        {"bomb.png", bomb, nullptr},
        {"cut.png", png.left(png.size() - 20), nullptr},
        {"cut.bmp", bmp.left(bmp.size() * 6 / 10), nullptr},
        {"last-row-short.bmp", bmp.left(bmp.size() - 1), nullptr},
        {"pixels-missing.bmp", bmp.left(54), nullptr},
        {"cut-rle.bmp", rle.left(rle.size() - 3), nullptr},
        {"cut.gif", gif.left(gif.size() * 6 / 10), nullptr},
        {"header-only.gif", gif.left(13), nullptr},
        // libtiff reports a strip that ends early itself.
        {"cut.tif", tiff.left(tiff.size() - 10), "Unable to read image data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = input(QString::fromLatin1(c.name));
        write_bytes(source, c.bytes);
        const std::string expected = c.text ? std::string(c.text) : CUT_SHORT.arg(source).toStdString();
        EXPECT_EQ(failure_text([&] { process_image(source); }), expected);
        EXPECT_EQ(failure_text([&] { load_preview(source, QSize(48, 48)); }), expected);
        EXPECT_TRUE(leftovers().isEmpty());
    }
    // The whole files, and a bitmap whose last row lacks only its padding,
    // are read as they are.
    QImage odd(63, 2, QImage::Format_RGB888);
    odd.fill(qRgb(0, 128, 255));
    const QByteArray odd_bmp = encoded(odd, "bmp"); // rows of 189 bytes, padded to 192
    const struct {
        const char* name;
        QByteArray bytes;
        QSize size;
    } whole[] = {
        {"whole.bmp", bmp, picture.size()}, {"whole.gif", gif, picture.size()},
        {"whole.png", png, picture.size()}, {"whole-rle.bmp", rle, QSize(40, 30)},
        {"whole.tif", tiff, QSize(40, 30)}, {"unpadded.bmp", odd_bmp.left(odd_bmp.size() - 3), odd.size()},
    };
    for (const auto& c : whole) {
        SCOPED_TRACE(c.name);
        const QString source = input(QString::fromLatin1(c.name));
        write_bytes(source, c.bytes);
        const QString copy = prepare(source);
        EXPECT_EQ(stored_pixels(copy).size(), c.size);
        QFile::remove(copy);
    }
    const QImage rle_copy = stored_pixels(prepare(input("whole-rle.bmp")));
    EXPECT_EQ(rle_copy.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(rle_copy.pixel(39, 29), qRgb(255, 0, 0));
}

TEST_F(ImagePrep, GifScreenFarBeyondItsFramesIsRefused)
{
    // 35 bytes: a logical screen of 65312×2559 pixels, a table of two
    // colours, one frame of 1×1 pixel and the trailer. Qt's reader reports
    // the frame's size, then draws it on the whole screen: 167 million pixels.
    const QByteArray screen_bomb("GIF89a"
                                 "\x20\xff\xff\x09\x80\x00\x00"
                                 "\x00\x00\x00\xff\xff\xff"
                                 ",\x00\x00\x00\x00\x01\x00\x01\x00\x00"
                                 "\x02\x02\x44\x01\x00"
                                 ";",
                                 35);
    // A comment of 2048 bytes before the trailer: bytes enough for the
    // screens below, by the bound of pixels a byte.
    const auto padded = [](QByteArray gif) {
        QByteArray comment("!\xfe", 2);
        for (int block = 0; block < 8; ++block)
            comment += char(255) + QByteArray(255, 'z');
        return gif.insert(gif.size() - 1, comment + '\0');
    };
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
    const QSize strips_screen(1200, 1000);
    const std::vector<QRect> strips = {QRect(0, 0, 1200, 50), QRect(0, 950, 1200, 50)};
    const struct {
        const char* name;
        QByteArray bytes;
        const char* text; // nullptr: the picture is decoded at `size`
        QSize size;
    } cases[] = {
        {"screen.gif",
         screen_bomb,
         "画像ファイルが壊れています。ヘッダーが示す大きさ（65312×2559 画素）に対して、データ（35 "
         "バイト）が少なすぎます。",
         {}},
        {"bounds.gif",
         padded(gif_of_frames({4000, 4000}, {QRect(0, 0, 1, 1), QRect(9, 9, 1, 1)}, {red, blue})),
         "画像「%1」が壊れています。GIF の画面（4000×4000 画素）のうち、コマが描かれるのは 10×10 画素の範囲だけです。",
         {}},
        // A screen of 2^20 pixels is decoded however little of it is drawn.
        {"small-screen.gif", padded(gif_of_frames({1024, 1024}, {QRect(0, 0, 1, 1)}, {red})), nullptr, {1024, 1024}},
        // The second frame's strip takes the frames' bounds over the whole screen.
        {"strips.gif", gif_of_frames(strips_screen, strips, {red, blue}), nullptr, strips_screen},
        {"first-strip.gif",
         gif_of_frames(strips_screen, {strips[0]}, {red}),
         "画像「%1」が壊れています。GIF の画面（1200×1000 画素）のうち、コマが描かれるのは 1200×50 "
         "画素の範囲だけです。",
         {}},
    };
    ASSERT_EQ(screen_bomb.size(), 35);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = input(QString::fromLatin1(c.name));
        write_bytes(source, c.bytes);
        if (!c.text) {
            const QString copy = prepare(source);
            EXPECT_EQ(stored_pixels(copy).size(), c.size);
            QFile::remove(copy);
            continue;
        }
        const QString text = QString::fromUtf8(c.text);
        const std::string expected = (text.contains(u"%1") ? text.arg(source) : text).toStdString();
        EXPECT_EQ(failure_text([&] { process_image(source); }), expected);
        EXPECT_EQ(failure_text([&] { load_preview(source, QSize(48, 48)); }), expected);
        EXPECT_TRUE(leftovers().isEmpty());
    }
}

TEST_F(ImagePrep, OnlyOurFormatsAreDecodedWhateverTheName)
{
    QImage small(8, 8, QImage::Format_ARGB32);
    small.fill(qRgb(10, 200, 30));
    const QByteArray xpm = encoded(small, "xpm");
    const QByteArray ico = encoded(small, "ico");
    const QString refused = QStringLiteral(
        "画像「%1」は扱えない形式です。扱えるのは JPEG、PNG、GIF、TIFF、BMP、HEIF/AVIF、WebP の画像です。");
    for (const auto& [name, bytes] : {std::pair{"icon.xpm.jpg", xpm}, std::pair{"icon.png", xpm},
                                      std::pair{"icon.bmp", ico}, std::pair{"icon.gif", ico}}) {
        SCOPED_TRACE(name);
        const QString source = input(QString::fromLatin1(name));
        write_bytes(source, bytes);
        const std::string expected = refused.arg(source).toStdString();
        EXPECT_EQ(failure_text([&] { process_image(source); }), expected);
        EXPECT_EQ(failure_text([&] { load_preview(source, QSize(48, 48)); }), expected);
    }
    // Content of one of them still goes by its content, as before.
    const QString png_named_jpg = input("picture.jpg");
    write_bytes(png_named_jpg, encoded(gradient(), "png"));
    EXPECT_EQ(stored_pixels(prepare(png_named_jpg)).size(), QSize(64, 48));
}

TEST_F(ImagePrep, OnlyRegularFilesOfAtMostOneGibibyteAreRead)
{
    QFile sparse(input("huge.png"));
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    ASSERT_TRUE(sparse.resize(max_source_bytes + 1)); // sparse: takes no room
    sparse.close();
    const struct {
        QString path;
        std::string text;
    } cases[] = {
#ifndef _WIN32 // a device that reads without end; Windows has no such path
        {QStringLiteral("/dev/zero"), "ファイル「/dev/zero」は通常のファイルではないため、画像として読めません。"},
#endif
        {inputs_.path(), QStringLiteral("ファイル「%1」は通常のファイルではないため、画像として読めません。")
                             .arg(inputs_.path())
                             .toStdString()},
        {input("huge.png"), QStringLiteral("ファイル「%1」が大きすぎます（1073741825 バイト）。"
                                           "画像として読めるのは 1073741824 バイトまでです。")
                                .arg(input("huge.png"))
                                .toStdString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(failure_text([&] { process_image(c.path); }), c.text);
        EXPECT_EQ(failure_text([&] { load_preview(c.path, QSize(48, 48)); }), c.text);
        const ExifInfo none = read_exif_file(c.path);
        EXPECT_FALSE(none.orientation || none.date_time_original);
    }
}

TEST_F(ImagePrep, TiffReaderWritesNothingToTheConsole)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows: Qt's TIFF plugin carries its own libtiff, and the window program has no console";
#endif
    const QString unknown_tag = input("unknown-tag.tif");
    write_bytes(unknown_tag, tiff_directory_first(QSize(16, 8), 65000));
    const QString cut = input("cut.tif");
    write_bytes(cut, tiff_directory_first(QSize(16, 8)).left(100));
    StderrCapture console;
    const QString copy = process_image(unknown_tag);
    EXPECT_EQ(stored_pixels(copy).size(), QSize(16, 8));
    EXPECT_EQ(failure_text([&] { process_image(cut); }), "Unable to read image data");
    EXPECT_EQ(load_preview(unknown_tag, QSize(4, 4)).size(), QSize(4, 4));
    EXPECT_EQ(console.text(), "");
}

TEST_F(ImagePrep, GivenExifFactsAreUsedInsteadOfReadingThemAgain)
{
    const QString png = input("plain.png");
    write_bytes(png, encoded(gradient(), "png"));
    const QString turned = prepare(png); // no EXIF of its own
    EXPECT_EQ(stored_pixels(turned).size(), QSize(64, 48));
    ExifInfo quarter;
    quarter.orientation = 6;
    EXPECT_EQ(stored_pixels(process_image(png, quarter)).size(), QSize(48, 64));
    // A photo whose own EXIF says 6, given facts without an orientation.
    const QString photo_6 = photo("orientation/Landscape_6.jpg");
    const QSize stored = stored_pixels(photo_6).size();
    EXPECT_EQ(stored_pixels(process_image(photo_6, ExifInfo{})).size(), stored);
    EXPECT_EQ(stored_pixels(process_image(photo_6)).size(), stored.transposed());
}
