// The files that an installation gives the desktop, checked against the programs themselves: every
// picture type the image list accepts is offered in "Open with", and the theme's icons are the .ico's
// own pictures.

#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include "pictures/image_codec.h"
#include "tests/ui/qt_printers.h"
#include "ui/image_list.h"

namespace {

const QString GENERATED = QStringLiteral(BINARY_DIR "/data/");

QString read_text(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The value of `key` in the desktop entry's main group, split at ";".
QStringList desktop_list(const QString& entry, const QString& key)
{
    const QRegularExpression line(QStringLiteral("^%1=(.*)$").arg(QRegularExpression::escape(key)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(entry);
    if (!match.hasMatch())
        return {};
    return match.captured(1).split(u';', Qt::SkipEmptyParts);
}

QStringList metainfo_mediatypes(const QString& metainfo)
{
    QStringList types;
    const QRegularExpression element(QStringLiteral("<mediatype>([^<]*)</mediatype>"));
    for (const QRegularExpressionMatch& match : element.globalMatch(metainfo))
        types << match.captured(1);
    return types;
}

} // namespace

TEST(DesktopFiles, OpenWithOffersEveryAcceptedPictureType)
{
    const QString entry = read_text(GENERATED + QStringLiteral(ZUMOREKA_APP_ID ".desktop"));
    ASSERT_FALSE(entry.isEmpty());
    const QStringList offered = desktop_list(entry, QStringLiteral("MimeType"));
    ASSERT_FALSE(offered.isEmpty());

    // The desktop decides by the shared MIME database which entries may open a file: by the name, and
    // by the content where no name pattern matches (.jfif has none in Debian 12's database). Each
    // accepted extension's type, for a picture as the programs write it, must be among the offered ones.
    const QMimeDatabase database;
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    for (const QString& extension : image_ext_list()) {
        SCOPED_TRACE(extension.toStdString());
        const std::optional<CopyFormat> format = copy_format_for(extension);
        ASSERT_TRUE(format.has_value());
        const QMimeType type =
            database.mimeTypeForFileNameAndData(QStringLiteral("photo") + extension, encode_image(picture, *format));
        ASSERT_TRUE(type.isValid());
        ASSERT_NE(type.name(), QStringLiteral("application/octet-stream"));
        EXPECT_TRUE(offered.contains(type.name())) << type.name().toStdString();
    }
    // Nothing is offered that the list would refuse.
    for (const QString& name : offered) {
        SCOPED_TRACE(name.toStdString());
        const QStringList suffixes = database.mimeTypeForName(name).suffixes();
        const bool accepted = std::any_of(suffixes.begin(), suffixes.end(), [](const QString& suffix) {
            return image_ext_list().contains(QStringLiteral(".") + suffix.toLower());
        });
        EXPECT_TRUE(accepted);
    }

    const QString metainfo = read_text(GENERATED + QStringLiteral(ZUMOREKA_APP_ID ".metainfo.xml"));
    const QStringList mediatypes = metainfo_mediatypes(metainfo);
    EXPECT_EQ(QSet<QString>(mediatypes.begin(), mediatypes.end()), QSet<QString>(offered.begin(), offered.end()));
}

TEST(DesktopFiles, ThemeIconsAreTheIconFilesPictures)
{
    QImageReader reader(QStringLiteral(SOURCE_DIR "/data/ZM.ico"), "ico");
    ASSERT_GT(reader.imageCount(), 0);
    QSet<int> sizes;
    for (int i = 0; i < reader.imageCount(); ++i) {
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage picture = reader.read();
        ASSERT_FALSE(picture.isNull());
        sizes.insert(picture.width());
        SCOPED_TRACE(picture.width());
        const QImage png(GENERATED + QStringLiteral("icons/hicolor/%1x%1/apps/zumoreka.png").arg(picture.width()));
        ASSERT_FALSE(png.isNull());
        EXPECT_EQ(png.convertToFormat(QImage::Format_ARGB32), picture.convertToFormat(QImage::Format_ARGB32));
    }
    // No size folder beyond the .ico's.
    const QStringList folders =
        QDir(GENERATED + QStringLiteral("icons/hicolor")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_EQ(folders.size(), sizes.size());
}
