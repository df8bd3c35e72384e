#include "pictures/picture_resolution.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray data;
    for (int v : values)
        data.append(char(v & 0xFF));
    return data;
}
QByteArray be16(int v)
{
    return bytes({v >> 8, v});
}
QByteArray be32(quint32 v)
{
    return be16(int(v >> 16)) + be16(int(v & 0xFFFF));
}
QByteArray le16(int v)
{
    return bytes({v, v >> 8});
}
QByteArray le32(quint32 v)
{
    return le16(int(v & 0xFFFF)) + le16(int(v >> 16));
}

QByteArray jfif(int units, int x, int y)
{
    return QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\0\x01\x01", 13) + char(units) + be16(x) + be16(y) +
           QByteArray("\0\0\xFF\xDA", 4);
}

QByteArray png(const QByteArray& chunks)
{
    const QByteArray ihdr = be32(13) + "IHDR" + QByteArray(13, '\1') + be32(0);
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + ihdr + chunks;
}

QByteArray phys(quint32 x, quint32 y, int unit)
{
    return be32(9) + "pHYs" + be32(x) + be32(y) + char(unit) + be32(0);
}

QByteArray bmp(int info_size, qint32 x, qint32 y)
{
    QByteArray data = QByteArray("BM", 2) + QByteArray(12, '\0') + le32(quint32(info_size)) + QByteArray(20, '\0');
    return data + le32(quint32(x)) + le32(quint32(y)) + QByteArray(8, '\0');
}

// A TIFF whose first directory holds XResolution, YResolution and, when given, ResolutionUnit.
QByteArray tiff(bool little, quint32 x, quint32 y, int unit)
{
    const auto u16 = [little](int v) { return little ? le16(v) : be16(v); };
    const auto u32 = [little](quint32 v) { return little ? le32(v) : be32(v); };
    const int entries = unit > 0 ? 3 : 2;
    const quint32 values = 8 + 2 + quint32(entries) * 12 + 4;
    QByteArray data = QByteArray(little ? "II*\0" : "MM\0*", 4) + u32(8) + u16(entries);
    data += u16(282) + u16(5) + u32(1) + u32(values);
    data += u16(283) + u16(5) + u32(1) + u32(values + 8);
    if (unit > 0)
        data += u16(296) + u16(3) + u32(1) + u16(unit) + u16(0);
    data += u32(0);
    return data + u32(x) + u32(1) + u32(y) + u32(1);
}

} // namespace

TEST(PictureResolution, ReadsWhatTheFileStates)
{
    const struct {
        const char* what;
        QByteArray data;
        std::optional<std::pair<double, double>> dpi;
    } cases[] = {
        {"JPEG in dots per inch", jfif(1, 300, 200), std::pair{300.0, 200.0}},
        {"JPEG in dots per cm", jfif(2, 118, 118), std::pair{299.72, 299.72}},
        {"JPEG aspect ratio only", jfif(0, 1, 1), std::nullopt},
        {"JPEG density 0", jfif(1, 0, 0), std::nullopt},
        {"JPEG after an EXIF segment", QByteArray("\xFF\xD8\xFF\xE1\x00\x04xx", 8) + jfif(1, 72, 72).mid(2),
         std::pair{72.0, 72.0}},
        {"JPEG without JFIF", QByteArray("\xFF\xD8\xFF\xDA", 4), std::nullopt},
        {"JPEG cut short", jfif(1, 300, 300).left(15), std::nullopt},
        {"PNG in dots per metre", png(phys(11811, 3780, 1)), std::pair{299.9994, 96.012}},
        {"PNG aspect ratio only", png(phys(2, 1, 0)), std::nullopt},
        {"PNG pHYs after the image data", png(be32(0) + "IDAT" + be32(0) + phys(11811, 11811, 1)), std::nullopt},
        {"PNG without pHYs", png({}), std::nullopt},
        {"BMP", bmp(40, 3780, 11811), std::pair{96.012, 299.9994}},
        {"BMP of 0 pixels a metre", bmp(40, 0, 0), std::nullopt},
        {"BMP with the old 12-byte header", bmp(12, 3780, 3780), std::nullopt},
        {"TIFF, little-endian, inches by default", tiff(true, 72, 144, 0), std::pair{72.0, 144.0}},
        {"TIFF, big-endian, inches", tiff(false, 300, 300, 2), std::pair{300.0, 300.0}},
        {"TIFF in centimetres", tiff(true, 118, 118, 3), std::pair{299.72, 299.72}},
        {"TIFF without unit", tiff(false, 72, 72, 1), std::nullopt},
        {"TIFF cut short", tiff(true, 72, 72, 2).left(30), std::nullopt},
        {"GIF", QByteArray("GIF89a\x01\x00\x01\x00", 10), std::nullopt},
        {"empty", QByteArray(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<Resolution> got = stated_resolution(c.data);
        ASSERT_EQ(got.has_value(), c.dpi.has_value());
        if (got) {
            EXPECT_NEAR(got->x, c.dpi->first, 1e-9);
            EXPECT_NEAR(got->y, c.dpi->second, 1e-9);
        }
    }
}

// Files written by Qt, read back by Qt, agree with the reader here.
TEST(PictureResolution, AgreesWithQtOnFilesQtWrites)
{
    for (const char* format : {"PNG", "JPEG", "BMP", "TIFF"}) {
        SCOPED_TRACE(format);
        QImage image(6, 4, QImage::Format_RGB32);
        image.fill(Qt::white);
        image.setDotsPerMeterX(11811);
        image.setDotsPerMeterY(5906);
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, format));
        QImage back;
        ASSERT_TRUE(back.loadFromData(data));
        const std::optional<Resolution> got = stated_resolution(data);
        ASSERT_TRUE(got.has_value());
        EXPECT_NEAR(got->x, back.dotsPerMeterX() * 0.0254, 0.6);
        EXPECT_NEAR(got->y, back.dotsPerMeterY() * 0.0254, 0.6);
    }
}
