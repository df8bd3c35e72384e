#include "ui/recovery_writer.h"

#include <exception>
#include <utility>

#include "base/errors.h"

RecoveryWriter::RecoveryWriter(QString path, std::function<void(const QString&)> failed)
    : path_(std::move(path)), failed_(std::move(failed))
{
}

RecoveryWriter::~RecoveryWriter()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void RecoveryWriter::write(RecoveryCopy copy)
{
    {
        const std::lock_guard lock(mutex_);
        waiting_ = std::move(copy);
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
    }
    changed_.notify_all();
}

void RecoveryWriter::flush()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !waiting_ && !writing_; });
}

bool RecoveryWriter::remove()
{
    flush();
    return remove_recovery(path_);
}

int RecoveryWriter::written() const
{
    const std::lock_guard lock(mutex_);
    return written_;
}

void RecoveryWriter::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return waiting_ || stopping_; });
        if (!waiting_)
            return; // stopping, with nothing left to write
        RecoveryCopy copy = std::move(*waiting_);
        waiting_.reset();
        writing_ = true;
        lock.unlock();
        QString failure;
        try {
            save_recovery(copy, path_);
        } catch (const Failure& error) {
            failure = error.text();
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        if (!failure.isEmpty() && failed_)
            failed_(failure);
        lock.lock();
        writing_ = false;
        if (failure.isEmpty())
            ++written_;
        changed_.notify_all();
    }
}
