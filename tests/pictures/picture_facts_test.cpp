#include "pictures/picture_facts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <optional>

#include "base/errors.h"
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
        // The copy itself, as another reader sees it.
        QImageReader reader(copy.path);
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.size(), c.copy);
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
