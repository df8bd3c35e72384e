#pragma once

#include <QString>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "notes/recovery.h"

// Keeps the recovery copy of the list (notes/recovery.h) on a thread of its
// own, so that a slow disk never stalls typing. Copies handed in while one is
// being written wait as one: only the latest waits, and it is written after
// the one under way, so the file always ends as the last copy handed in.
// The thread starts with the first copy.
class RecoveryWriter {
public:
    // `failed` is called on the writing thread with the text of a write that
    // failed (save_recovery's ZumorekaError); the copy on disk is the last
    // one written whole then.
    RecoveryWriter(QString path, std::function<void(const QString&)> failed);
    // Writes what waits, then stops.
    ~RecoveryWriter();
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    const QString& path() const { return path_; }

    // Hands in the copy to write; returns at once.
    void write(RecoveryCopy copy);
    // Waits until every copy handed in is written (or failed).
    void flush();
    // Waits for the writes, then removes the copy from the disk. False when a
    // file stays there.
    bool remove();
    // How many copies were written whole since the start.
    int written() const;

private:
    void run();

    QString path_;
    std::function<void(const QString&)> failed_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<RecoveryCopy> waiting_;
    bool writing_ = false;
    bool stopping_ = false;
    int written_ = 0;
    std::thread thread_;
};
