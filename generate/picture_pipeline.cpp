#include "generate/picture_pipeline.h"

#include <QFile>

#include "base/cancellation.h"
#include "base/errors.h"
#include "pictures/capture_time.h"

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
        const PackagedCopy copy = make_packaged_copy(source, exif ? &*exif : nullptr);
        picture.copy = TemporaryFileGuard(copy.path);
        picture.copy_bytes = copy.bytes;
        picture.format = copy.format;
        picture.facts = copy.facts;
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
