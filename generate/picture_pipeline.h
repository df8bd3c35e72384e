#pragma once

#include <QDateTime>
#include <QString>
#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "pictures/capture_time.h"
#include "pictures/picture_facts.h"
#include "pictures/picture_formats.h"
#include "pictures/picture_memory.h"

class Cancellation;
class Clock;

// A prepared copy (or its stand-in) is removed however the picture's turn
// ends, unless it was handed on (release) or taken into the package.
class TemporaryFileGuard {
public:
    TemporaryFileGuard() = default;
    explicit TemporaryFileGuard(QString path) : path_(std::move(path)) {}
    ~TemporaryFileGuard();
    TemporaryFileGuard(TemporaryFileGuard&& other) noexcept : path_(std::exchange(other.path_, QString())) {}
    TemporaryFileGuard& operator=(TemporaryFileGuard&& other) noexcept;

    const QString& path() const { return path_; }
    void release() { path_.clear(); }

private:
    QString path_;
};

// A picture ready for the package: everything a run learns of it without the
// document. The copy is a file in the temporary folder, removed with this
// object unless the package took it.
struct PreparedPicture {
    // The picture's own time, where the titles take it from the file.
    std::optional<QDateTime> time;
    // What preparing the copy threw; the walk reports it when it comes to
    // the picture itself, after the picture's time and progress.
    std::exception_ptr failure;
    TemporaryFileGuard copy;
    long long copy_bytes = 0;            // the size of the copy, as the package will hold it
    CopyFormat format = CopyFormat::png; // the format the package holds it in
    PictureFacts facts;                  // what sizes it on the page
};

// The picture's time first (its EXIF, read for that, is reused for the copy),
// then its copy (make_packaged_copy). Throws what reading the time threw.
PreparedPicture prepare_picture(const QString& source, TimeSource time_source, const Clock& clock);

// Prepares the pictures of a list on `workers` threads, ahead of a writer that
// takes them one by one in list order. At most two pictures per worker are
// prepared and not yet taken, so that memory and temporary files stay bounded
// whatever the length of the list. With one worker, each picture is prepared
// on the writer's thread when it is taken, and nothing runs ahead.
class PicturePipeline {
public:
    // `prepare(i)` prepares picture i of `count`; it runs on the workers.
    PicturePipeline(long long count, int workers, const Cancellation* cancellation,
                    std::function<PreparedPicture(long long)> prepare);

    // Stops the workers after their current picture and removes every
    // prepared copy not taken.
    ~PicturePipeline();

    PicturePipeline(const PicturePipeline&) = delete;
    PicturePipeline& operator=(const PicturePipeline&) = delete;

    // The picture at `index`, which is the index after the one taken last
    // (from 0). Throws what preparing it threw; Cancelled when the run was
    // cancelled before it was prepared.
    PreparedPicture take(long long index);

private:
    struct Slot {
        std::optional<PreparedPicture> picture;
        std::exception_ptr failure;
    };

    void work();

    const long long count_;
    const Cancellation* cancellation_;
    const std::function<PreparedPicture(long long)> prepare_;
    const long long window_;
    std::mutex mutex_;
    std::condition_variable more_room_; // workers wait for the writer
    std::condition_variable ready_;     // the writer waits for a worker
    std::map<long long, Slot> slots_;   // prepared, not yet taken
    long long next_ = 0;                // the next picture to prepare
    long long taken_ = 0;               // pictures the writer has taken
    bool stopping_ = false;
    std::vector<std::thread> threads_;
    // Pictures prepared on the writer's thread reuse their memory there.
    std::optional<KeepPictureMemory> keep_memory_;
};
