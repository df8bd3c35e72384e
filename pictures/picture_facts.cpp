#include "pictures/picture_facts.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/cancellation.h"
#include "base/errors.h"
#include "pictures/image_guards.h"
#include "pictures/picture_memory.h"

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

PictureFactsCache::Stamp PictureFactsCache::stamp_of(const QString& path)
{
    const QFileInfo info(path);
    return {info.size(), info.lastModified()};
}

std::optional<PictureFactsCache::Kept> PictureFactsCache::kept(const QString& path, const Stamp& stamp)
{
    const std::lock_guard lock(mutex_);
    const auto found = kept_.find(path);
    if (found == kept_.end() || !(found->second.stamp == stamp))
        return std::nullopt;
    return found->second;
}

void PictureFactsCache::keep(const QString& path, Kept entry)
{
    const std::lock_guard lock(mutex_);
    kept_.insert_or_assign(path, std::move(entry));
}

PictureFactsCache::Kept PictureFactsCache::read(const QString& path, const Stamp& stamp)
{
    Kept entry{stamp, std::nullopt, nullptr};
    try {
        entry.facts = read_picture_facts(path);
    } catch (...) {
        entry.failure = std::current_exception();
    }
    return entry;
}

PictureFacts PictureFactsCache::facts(const QString& path)
{
    const Stamp stamp = stamp_of(path);
    std::optional<Kept> entry = kept(path, stamp);
    if (!entry) {
        entry = read(path, stamp);
        keep(path, *entry);
    }
    if (entry->failure)
        std::rethrow_exception(entry->failure);
    return *entry->facts;
}

void PictureFactsCache::read_ahead(const QStringList& paths, int threads, const Cancellation* cancellation)
{
    // The files to read, each once, with their stamps as they are before reading.
    std::vector<std::pair<QString, Stamp>> missing;
    for (const QString& path : paths) {
        const auto same = [&path](const auto& item) { return item.first == path; };
        if (std::any_of(missing.begin(), missing.end(), same))
            continue;
        const Stamp stamp = stamp_of(path);
        if (!kept(path, stamp))
            missing.emplace_back(path, stamp);
    }
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stopped{false};
    const auto work = [&]() noexcept {
        const KeepPictureMemory keep_memory;
        for (std::size_t k = next++; k < missing.size(); k = next++) {
            if (cancellation && cancellation->requested()) {
                stopped = true;
                return;
            }
            try {
                keep(missing[k].first, read(missing[k].first, missing[k].second));
            } catch (...) {
                // Not kept: facts() reads it again and reports what it meets.
            }
        }
    };
    const std::size_t wanted = std::min(missing.size(), std::size_t(std::max(1, threads)));
    std::vector<std::thread> helpers;
    for (std::size_t i = 1; i < wanted; ++i) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break; // fewer threads do the same work
        }
    }
    work();
    for (std::thread& thread : helpers)
        thread.join();
    if (stopped)
        throw Cancelled();
}
