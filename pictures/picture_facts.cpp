#include "pictures/picture_facts.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <utility>

#include "base/errors.h"
#include "pictures/image_guards.h"

namespace {

// Points `reader` at `bytes` (through `buffer`) so that it goes by the bytes
// alone. Given a file name (or a QFile), Qt picks a reader by the extension
// first, and a ".dib" name picks the reader of bitmaps without a file header,
// which fails on the bitmap file that a ".dib" copy is.
void read_by_content(const QByteArray& bytes, QBuffer& buffer, QImageReader& reader)
{
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    reader.setDevice(&buffer);
    reader.setDecideFormatFromContent(true);
}

// Removes a file however the scope ends, unless released.
class RemoveFile {
public:
    explicit RemoveFile(QString path) : path_(std::move(path)) {}
    ~RemoveFile()
    {
        if (!path_.isEmpty())
            QFile::remove(path_);
    }
    RemoveFile(const RemoveFile&) = delete;
    RemoveFile& operator=(const RemoveFile&) = delete;
    const QString& path() const { return path_; }
    void release() { path_.clear(); }

private:
    QString path_;
};

// The copy's bytes and format as the package takes them: a file in another
// format (one Qt writes by an extension outside the image list) becomes a
// PNG beside it, and the first file goes.
struct PackageBytes {
    QString path;
    QByteArray bytes;
    CopyFormat format;
};

PackageBytes package_bytes(const QString& copy)
{
    QByteArray bytes = read_source_file(copy);
    if (const std::optional<CopyFormat> format = document_format(bytes.left(16)))
        return {copy, std::move(bytes), *format};
    QBuffer buffer;
    QImageReader reader;
    read_by_content(bytes, buffer, reader);
    const QImage image = reader.read();
    if (image.isNull())
        throw Failure(reader.errorString());
    QByteArray png_bytes;
    QBuffer png_buffer(&png_bytes);
    png_buffer.open(QIODevice::WriteOnly);
    if (!image.save(&png_buffer, "PNG"))
        throw Failure(QStringLiteral("画像「%1」を PNG にできません。").arg(copy));
    const QString png = write_temporary_copy(png_bytes, QStringLiteral(".png"));
    QFile::remove(copy);
    return {png, std::move(png_bytes), CopyFormat::png};
}

PictureFacts copy_facts(const QByteArray& copy_bytes)
{
    QBuffer buffer;
    QImageReader reader;
    read_by_content(copy_bytes, buffer, reader);
    const QSize size = reader.size();
    if (!size.isValid())
        throw Failure(reader.errorString());
    return {size.width(), size.height(), stated_resolution(copy_bytes)};
}

} // namespace

PackagedCopy make_packaged_copy(const QString& source, const ExifInfo* exif)
{
    RemoveFile prepared(exif ? process_image(source, *exif) : process_image(source));
    PackageBytes copy = package_bytes(prepared.path());
    RemoveFile packaged(copy.path);
    if (copy.path == prepared.path())
        prepared.release();
    PackagedCopy result{copy.path, copy.bytes.size(), copy.format, copy_facts(copy.bytes)};
    packaged.release();
    return result;
}

PictureFacts read_picture_facts(const QString& source)
{
    const PackagedCopy copy = make_packaged_copy(source);
    QFile::remove(copy.path);
    return copy.facts;
}
