#include "ui/drop_queue.h"

#include <utility>

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

DropQueue::DropQueue(Receiver receive, QObject* parent) : QObject(parent), receive_(std::move(receive))
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &DropQueue::drop_check);
}

bool DropQueue::offers_files(const QMimeData& data)
{
    return data.hasUrls();
}

void DropQueue::add(const QMimeData& data)
{
    const QList<QUrl> urls = data.urls();
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = QDir::toNativeSeparators(url.toLocalFile());
        // A folder stands for the pictures inside it; the receiver expands it.
        if (const QFileInfo info(path); info.isFile() || info.isDir())
            dropped_.append(path);
    }
}

void DropQueue::start()
{
    timer_.start(0);
}

void DropQueue::drop_check()
{
    if (!dropped_.isEmpty()) {
        const QStringList batch = std::exchange(dropped_, {});
        receive_(batch);
    }
    timer_.start(interval_);
}

void DropQueue::pause()
{
    timer_.stop();
}

void DropQueue::resume()
{
    timer_.start(interval_);
}
