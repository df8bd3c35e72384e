#include "notes/photo_note.h"

#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A small JPEG whose EXIF ImageDescription is `description`, written by Exiv2.
void write_described_jpeg(const QString& path, const std::string& description)
{
    QByteArray plain;
    QBuffer buffer(&plain);
    buffer.open(QIODevice::WriteOnly);
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ASSERT_TRUE(picture.save(&buffer, "JPEG"));
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(plain.constData()), long(plain.size()));
    Exiv2::ExifData exif;
    exif["Exif.Image.ImageDescription"] = description;
    image->setExifData(exif);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf written = io.read(long(io.size()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(written.pData_), written.size_);
}

} // namespace

TEST(NoteText, KeepsLineBreaksAsOneLineFeed)
{
    const struct {
        const char* text;
        const char* note;
    } cases[] = {
        {"", ""},
        {"one line", "one line"},
        {"a\nb", "a\nb"},
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\rb", "a\nb"},
        {"a\r\r\nb\n\r", "a\n\nb\n\n"},
        {"  spaces\tstay  ", "  spaces\tstay  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(note_text(text(c.text)), text(c.note));
    }
}

TEST(FillEmptyNotes, FillsOnlyEmptyNotesFromThePhotosThatDescribeThemselves)
{
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    const QTemporaryDir dir;
    const QString described = dir.filePath(QStringLiteral("described.jpg"));
    const QString windows_lines = dir.filePath(QStringLiteral("lines.jpg"));
    const QString camera = dir.filePath(QStringLiteral("camera.jpg"));
    write_described_jpeg(described, "港の朝");
    write_described_jpeg(windows_lines, "一行目\r\n二行目");
    write_described_jpeg(camera, "OLYMPUS DIGITAL CAMERA         ");

    std::vector<NoteEntry> entries = {
        {described, QString()},
        {described, text(" \u3000\n")},
        {described, text("自分のメモ")},
        {windows_lines, QString()},
        {camera, QString()},
        {dir.filePath(QStringLiteral("missing.jpg")), QString()},
    };
    EXPECT_EQ(fill_empty_notes(entries), 3);
    const char* const notes[] = {"港の朝", "港の朝", "自分のメモ", "一行目\n二行目", "", ""};
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].note, text(notes[i])) << i;
    EXPECT_EQ(note_from_photo(windows_lines), text("一行目\n二行目"));
}
