#include "pictures/image_codec.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include <QColorSpace>
#include <QImage>
#include <QTransform>

namespace {

// Every byte of every pixel different from its neighbours, so that a pixel
// put one place off, or with its bytes in another order, shows.
QImage scrambled(QSize size, QImage::Format format)
{
    QImage image(size, format);
    if (format == QImage::Format_Indexed8) {
        QList<QRgb> table(256);
        for (int i = 0; i < 256; ++i)
            table[i] = qRgb(i, 255 - i, (i * 7) & 255);
        image.setColorTable(table);
    }
    quint32 state = 12345;
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (qsizetype i = 0; i < image.bytesPerLine(); ++i) {
            state = state * 1664525u + 1013904223u;
            line[i] = uchar(state >> 24);
        }
    }
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(2835);
    image.setText(QStringLiteral("Comment"), QStringLiteral("turned"));
    image.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    return image;
}

// The pixel bytes of both pictures alike, row by row (the padding at the end
// of a row is not part of the picture), and what else a turn keeps. Qt's
// transformed() drops the colour space, which a turn must keep; it is
// compared with the source's instead.
void expect_same_pixels(const QImage& got, const QImage& expected)
{
    ASSERT_EQ(got.format(), expected.format());
    ASSERT_EQ(got.size(), expected.size());
    if (expected.depth() < 8) {
        // The unused bits of a row's last byte are not pixels.
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                ASSERT_EQ(got.pixelIndex(x, y), expected.pixelIndex(x, y)) << "pixel " << x << ", " << y;
    } else {
        const size_t row_bytes = size_t(expected.width()) * size_t(expected.depth()) / 8;
        for (int y = 0; y < expected.height(); ++y)
            ASSERT_EQ(std::memcmp(got.constScanLine(y), expected.constScanLine(y), row_bytes), 0) << "row " << y;
    }
    EXPECT_EQ(got.colorTable(), expected.colorTable());
    EXPECT_EQ(got.dotsPerMeterX(), expected.dotsPerMeterX());
    EXPECT_EQ(got.dotsPerMeterY(), expected.dotsPerMeterY());
    EXPECT_EQ(got.text(), expected.text());
}

} // namespace

TEST(TurnUpright, QuarterTurnsMatchQtForEveryPixelSize)
{
    const QImage::Format formats[] = {
        QImage::Format_RGB32,      QImage::Format_ARGB32,      QImage::Format_ARGB32_Premultiplied,
        QImage::Format_RGBA8888,   QImage::Format_RGB888,      QImage::Format_BGR888,
        QImage::Format_Grayscale8, QImage::Format_Indexed8,    QImage::Format_Alpha8,
        QImage::Format_RGB16,      QImage::Format_Grayscale16, QImage::Format_ARGB8565_Premultiplied,
        QImage::Format_RGBA64,     QImage::Format_RGBA32FPx4,  QImage::Format_Mono,
    };
    // One pixel, odd sizes, rows narrower than one tile, and sizes crossing
    // tile edges in both directions.
    const QSize sizes[] = {{1, 1}, {3, 5}, {5, 3}, {1, 70}, {70, 1}, {67, 33}, {130, 65}, {64, 128}};
    for (const QImage::Format format : formats) {
        for (const QSize size : sizes) {
            for (const int orientation : {6, 8}) {
                SCOPED_TRACE("format " + std::to_string(int(format)) + ", " + std::to_string(size.width()) + "x" +
                             std::to_string(size.height()) + ", orientation " + std::to_string(orientation));
                const QImage source = scrambled(size, format);
                const QImage expected = source.transformed(QTransform().rotate(orientation == 6 ? 90 : 270));
                const QImage got = turn_upright(source, orientation);
                expect_same_pixels(got, expected);
                EXPECT_EQ(got.colorSpace(), source.colorSpace());
            }
        }
    }
}

TEST(TurnUpright, HalfTurnAndOtherValues)
{
    const QImage source = scrambled(QSize(67, 33), QImage::Format_RGB888);
    const QImage half = turn_upright(source, 3);
    expect_same_pixels(half, source.transformed(QTransform().rotate(180)));
    EXPECT_EQ(half.colorSpace(), source.colorSpace());
    for (const std::optional<int> orientation :
         {std::optional<int>(), std::optional<int>(0), std::optional<int>(1), std::optional<int>(2),
          std::optional<int>(4), std::optional<int>(5), std::optional<int>(7), std::optional<int>(9)}) {
        SCOPED_TRACE(orientation ? *orientation : -1);
        const QImage same = turn_upright(source, orientation);
        expect_same_pixels(same, source);
        EXPECT_EQ(same.colorSpace(), source.colorSpace());
    }
}

TEST(TurnUpright, NullPictureStaysNull)
{
    EXPECT_TRUE(turn_upright(QImage(), 6).isNull());
    EXPECT_TRUE(turn_upright(QImage(), 8).isNull());
}

TEST(EncodeGif, KeepsExactColoursUpToTwoHundredFiftySix)
{
    // Colours in runs of a few pixels and scattered again further on, as the
    // colour count meets them in a real picture; the 257th comes last.
    const struct {
        int colours;
        bool exact;
    } cases[] = {{2, true}, {256, true}, {257, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colours);
        QImage picture(61, 40, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const int n = (y * picture.width() + x) / 3 % (c.colours - 1);
                picture.setPixel(x, y, qRgb(n, 255 - n, (n * 37) & 255));
            }
        picture.setPixel(60, 39, qRgb(1, 2, 3)); // the last colour, in the last pixel
        const QByteArray gif = encode_image(picture, CopyFormat::gif);
        const QImage decoded = QImage::fromData(gif, "GIF").convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(decoded.size(), picture.size());
        int differing = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                differing += decoded.pixel(x, y) != picture.pixel(x, y);
        // 257 colours cannot all stay in a table of 256.
        if (c.exact)
            EXPECT_EQ(differing, 0);
        else
            EXPECT_GT(differing, 0);
    }
}
