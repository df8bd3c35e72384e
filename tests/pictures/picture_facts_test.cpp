#include "pictures/picture_facts.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <optional>

#include "base/cancellation.h"
#include "pictures/image_codec.h"
#include "tests/support/failure_text.h"
#include "tests/support/temp_folder.h"

namespace {

class PictureFactsTest : public ::testing::Test {
protected:
    void SetUp() override { temp_folder_.emplace(temp_.path()); }
    void TearDown() override { temp_folder_.reset(); }

    QStringList leftovers() const { return QDir(temp_.path()).entryList(QDir::Files | QDir::Hidden); }

    QString save(const QImage& image, const QString& name, const char* format) const
    {
        const QString path = inputs_.filePath(name);
        QImageWriter writer(path, format);
        EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
        return path;
    }

    QTemporaryDir temp_;
    QTemporaryDir inputs_;

private:
    std::optional<TempFolderOverride> temp_folder_;
};

// Random pixels, which no encoder makes small.
QImage noise(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return image;
}

QImage solid(QSize size, double dpi)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    return image;
}

} // namespace

// The facts are those of the copy the package takes: halved, turned upright,
// at the resolution the copy states, converted where documents show no such file.
TEST_F(PictureFactsTest, AreThoseOfTheCopyThePackageTakes)
{
    const struct {
        const char* name;
        QString source;
        QSize copy;
        std::optional<double> dpi;
        CopyFormat format;
    } cases[] = {
        {"larger than the limit: halved", save(noise(QSize(700, 700)), QStringLiteral("noise.png"), "png"),
         QSize(350, 350), 96.012, CopyFormat::png},
        {"stated resolution", save(solid(QSize(300, 200), 150), QStringLiteral("solid.png"), "png"), QSize(300, 200),
         150.0, CopyFormat::png},
        {"quarter turn (EXIF 6); a JPEG copy states none",
         QStringLiteral(TESTDATA_DIR "/photos/orientation/Landscape_6.jpg"), QSize(1800, 1200), std::nullopt,
         CopyFormat::jpeg},
        {"a copy documents do not show", save(solid(QSize(40, 30), 96), QStringLiteral("icon.ico"), "png"),
         QSize(40, 30), 96.012, CopyFormat::png},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PackagedCopy copy = make_packaged_copy(c.source);
        EXPECT_EQ(copy.format, c.format);
        EXPECT_EQ(copy.bytes, QFileInfo(copy.path).size());
        EXPECT_LE(copy.bytes, copy_size_limit);
        // The copy itself, as another reader sees it; the reader is gone
        // before the copy is removed (Windows keeps an open file).
        {
            QImageReader reader(copy.path);
            reader.setDecideFormatFromContent(true);
            EXPECT_EQ(reader.size(), c.copy);
        }
        EXPECT_EQ(QSize(int(copy.facts.width), int(copy.facts.height)), c.copy);
        EXPECT_EQ(copy.facts.resolution.has_value(), c.dpi.has_value());
        if (c.dpi && copy.facts.resolution) {
            // Dots per metre, whole, in the file.
            EXPECT_NEAR(copy.facts.resolution->x, *c.dpi, 0.02);
            EXPECT_NEAR(copy.facts.resolution->y, *c.dpi, 0.02);
        }
        ASSERT_TRUE(QFile::remove(copy.path));

        // Read alone, the copy is made and removed again.
        const PictureFacts facts = read_picture_facts(c.source);
        EXPECT_EQ(facts.width, copy.facts.width);
        EXPECT_EQ(facts.height, copy.facts.height);
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
    }
    EXPECT_EQ(failure_text([&] { read_picture_facts(inputs_.filePath(QStringLiteral("gone.png"))); }),
              failure_text([&] { process_image(inputs_.filePath(QStringLiteral("gone.png"))); }));
    EXPECT_TRUE(leftovers().isEmpty());
}

// A file is read again when its size or modification time changed, not before;
// a failure is kept like facts.
TEST_F(PictureFactsTest, CacheReadsAFileAgainOnlyWhenItChanged)
{
    // 24-bit bitmaps of 24×40 and 40×24 pixels: rows of 72 and 120 bytes, files of one size.
    const QString path = inputs_.filePath(QStringLiteral("picture.bmp"));
    const auto write = [&](QSize size) {
        QFile::remove(path);
        QImageWriter writer(path, "bmp");
        ASSERT_TRUE(writer.write(solid(size, 96)));
    };
    write(QSize(24, 40));
    const qint64 bytes = QFileInfo(path).size();
    const QDateTime modified = QFileInfo(path).lastModified();
    PictureFactsCache cache;
    EXPECT_EQ(cache.facts(path).width, 24);

    write(QSize(40, 24));
    ASSERT_EQ(QFileInfo(path).size(), bytes);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(cache.facts(path).width, 24) << "the same size and time: kept";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified.addSecs(10), QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(cache.facts(path).width, 40);

    const QString missing = inputs_.filePath(QStringLiteral("later.png"));
    const std::string gone = failure_text([&] { cache.facts(missing); });
    EXPECT_NE(gone, "no failure");
    EXPECT_EQ(failure_text([&] { cache.facts(missing); }), gone);
    ASSERT_TRUE(solid(QSize(7, 5), 96).save(missing, "png"));
    EXPECT_EQ(cache.facts(missing).height, 5);
    EXPECT_TRUE(leftovers().isEmpty());
}

// Read ahead on several threads, the facts are those read one by one, each
// failure in its place; a cancelled read stops before the next picture.
TEST_F(PictureFactsTest, ReadAheadGivesWhatReadingOneByOneGives)
{
    const QString broken = inputs_.filePath(QStringLiteral("broken.png"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\x89PNG\r\n\x1a\n not a picture");
    }
    const QStringList paths{save(solid(QSize(30, 20), 96), QStringLiteral("a.png"), "png"),
                            save(noise(QSize(700, 700)), QStringLiteral("b.png"), "png"), broken,
                            QStringLiteral(TESTDATA_DIR "/photos/orientation/Portrait_8.jpg"),
                            save(solid(QSize(30, 20), 96), QStringLiteral("a.png"), "png")};
    PictureFactsCache ahead;
    ahead.read_ahead(paths, 3);
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        const std::string alone = failure_text([&] { read_picture_facts(path); });
        EXPECT_EQ(failure_text([&] { ahead.facts(path); }), alone);
        if (alone == "no failure") {
            const PictureFacts expected = read_picture_facts(path);
            const PictureFacts kept = ahead.facts(path);
            EXPECT_EQ(kept.width, expected.width);
            EXPECT_EQ(kept.height, expected.height);
        }
    }
    EXPECT_TRUE(leftovers().isEmpty());

    Cancellation cancellation;
    cancellation.request();
    PictureFactsCache cancelled;
    EXPECT_THROW(cancelled.read_ahead(paths, 2, &cancellation), Cancelled);
    EXPECT_TRUE(leftovers().isEmpty());
}
