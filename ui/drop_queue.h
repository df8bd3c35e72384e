#pragma once

#include <functional>

#include <QObject>
#include <QStringList>
#include <QTimer>

class QMimeData;

// The drop queue `dropped` and the poll that drains it. A drop only queues the
// paths it carries; each poll hands everything queued so far, as one batch in
// the order of arrival, to the receiver, then runs again `interval` ms after
// the receiver returned. Paths that arrive while the receiver works wait for
// the next poll. Paths still queued when the queue is destroyed are discarded.
// Everything runs on the GUI thread, so nothing is locked.
class DropQueue : public QObject {
public:
    using Receiver = std::function<void(const QStringList& batch)>;

    // `receive` is called by `drop_check` only, never by `add`.
    explicit DropQueue(Receiver receive, QObject* parent = nullptr);

    // True when `data` carries file locations, so a drag over the window is taken.
    static bool offers_files(const QMimeData& data);

    // Queues, in order, each local path of `data` (with the platform's
    // separators) that names an existing regular file or folder at this
    // moment; missing files and other locations are skipped without a message.
    void add(const QMimeData& data);

    // Schedules the first poll for when the event loop is next idle.
    void start();

    // The poll: hands the queue to the receiver when it holds anything, then
    // re-arms itself after `interval()` ms.
    void drop_check();

    // Holds the poll while a command keeps the event loop turning inside it
    // (a dialog that paints); `resume` re-arms it after `interval()` ms.
    void pause();
    void resume();

    const QStringList& dropped() const { return dropped_; }
    int interval() const { return interval_; }
    void set_interval(int milliseconds) { interval_ = milliseconds; }

private:
    Receiver receive_;
    QStringList dropped_;
    int interval_ = 600;
    QTimer timer_;
};
