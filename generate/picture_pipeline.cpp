#include "generate/picture_pipeline.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include "base/cancellation.h"
#include "base/errors.h"
#include "pictures/capture_time.h"
#include "pictures/image_guards.h"
#include "pictures/image_prep.h"
#include "sheet/page_plan.h"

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

// A prepared copy as the package takes it: its path, its bytes, read once,
// and its format.
struct PackagedCopy {
    QString path;
    QByteArray bytes;
    CopyFormat format;
};

// A copy in a format the package can hold: a file in another format (one
// Qt writes by an extension outside the image list) becomes a PNG beside it.
PackagedCopy packaged_copy(const QString& copy)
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

PixelFacts read_pixel_size(const QByteArray& copy_bytes)
{
    QBuffer buffer;
    QImageReader reader;
    read_by_content(copy_bytes, buffer, reader);
    const QSize size = reader.size();
    if (!size.isValid())
        throw Failure(reader.errorString());
    return {size.width(), size.height()};
}

} // namespace

TemporaryFileGuard::~TemporaryFileGuard()
{
    if (!path_.isEmpty())
        QFile::remove(path_);
}

TemporaryFileGuard& TemporaryFileGuard::operator=(TemporaryFileGuard&& other) noexcept
{
    if (this != &other) {
        if (!path_.isEmpty())
            QFile::remove(path_);
        path_ = std::exchange(other.path_, QString());
    }
    return *this;
}

PreparedPicture prepare_picture(const QString& source, TimeSource time_source, const Clock& clock)
{
    PreparedPicture picture;
    std::optional<ExifInfo> exif;
    if (time_from_file(time_source))
        picture.time = picture_time(source, time_source, clock, exif);
    try {
        TemporaryFileGuard prepared(exif ? process_image(source, *exif) : process_image(source));
        PackagedCopy copy = packaged_copy(prepared.path());
        picture.copy = TemporaryFileGuard(copy.path);
        if (copy.path == prepared.path())
            prepared.release();
        picture.copy_bytes = copy.bytes.size();
        picture.format = copy.format;
        picture.pixels = read_pixel_size(copy.bytes);
        picture.resolution = stated_resolution(copy.bytes);
    } catch (...) {
        picture.failure = std::current_exception();
    }
    return picture;
}

PicturePipeline::PicturePipeline(long long count, int workers, const Cancellation* cancellation,
                                 std::function<PreparedPicture(long long)> prepare)
    : count_(count), cancellation_(cancellation), prepare_(std::move(prepare)), window_(2LL * workers)
{
    if (workers <= 1) {
        keep_memory_.emplace();
        return;
    }
    threads_.reserve(std::size_t(workers));
    for (int i = 0; i < workers; ++i)
        threads_.emplace_back([this] { work(); });
}

PicturePipeline::~PicturePipeline()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    more_room_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

PreparedPicture PicturePipeline::take(long long index)
{
    if (threads_.empty()) {
        if (cancellation_ && cancellation_->requested())
            throw Cancelled();
        return prepare_(index);
    }
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return slots_.count(index) != 0; });
    Slot slot = std::move(slots_.at(index));
    slots_.erase(index);
    taken_ = index + 1;
    lock.unlock();
    more_room_.notify_all();
    if (slot.failure)
        std::rethrow_exception(slot.failure);
    return std::move(*slot.picture);
}

void PicturePipeline::work()
{
    const KeepPictureMemory keep_memory;
    for (;;) {
        long long index = 0;
        {
            std::unique_lock lock(mutex_);
            more_room_.wait(lock, [&] { return stopping_ || next_ < taken_ + window_; });
            if (stopping_ || next_ >= count_)
                return;
            index = next_++;
        }
        Slot slot;
        try {
            if (cancellation_ && cancellation_->requested())
                throw Cancelled();
            slot.picture = prepare_(index);
        } catch (...) {
            slot.failure = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex_);
            slots_.emplace(index, std::move(slot));
        }
        ready_.notify_all();
    }
}
