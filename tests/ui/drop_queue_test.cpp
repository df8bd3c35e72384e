#include "ui/drop_queue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include "tests/ui/qt_printers.h"

namespace {

std::unique_ptr<QMimeData> files(const QStringList& paths)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

QString touch(const QTemporaryDir& dir, const char* name)
{
    const QString path = dir.filePath(QLatin1String(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name;
    return QDir::toNativeSeparators(path);
}

} // namespace

TEST(DropQueue, OnlyThePollHandsTheQueueOnAsOneBatchInArrivalOrder)
{
    QTemporaryDir dir;
    const QString a = touch(dir, "a.jpg");
    const QString b = touch(dir, "b.txt");
    const QString c = touch(dir, "c.png");
    const QString folder = QDir::toNativeSeparators(dir.filePath(QStringLiteral("folder")));
    ASSERT_TRUE(QDir().mkpath(folder));

    std::vector<QStringList> batches;
    DropQueue queue([&](const QStringList& batch) { batches.push_back(batch); });
    queue.add(*files({a, folder, dir.filePath(QStringLiteral("missing.jpg")), b}));
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.org/d.jpg"))});
    EXPECT_TRUE(DropQueue::offers_files(web));
    queue.add(web);
    queue.add(*files({c}));
    EXPECT_TRUE(batches.empty());
    EXPECT_EQ(queue.dropped(), QStringList({a, folder, b, c}));

    queue.drop_check();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0], QStringList({a, folder, b, c}));
    EXPECT_TRUE(queue.dropped().isEmpty());
    // An empty queue hands nothing on.
    queue.drop_check();
    EXPECT_EQ(batches.size(), 1u);

    QMimeData text;
    text.setText(QStringLiteral("a.jpg"));
    EXPECT_FALSE(DropQueue::offers_files(text));
}

TEST(DropQueue, APathDroppedWhileABatchIsHandledWaitsForTheNextPoll)
{
    QTemporaryDir dir;
    const QString first = touch(dir, "first.jpg");
    const QString second = touch(dir, "second.jpg");
    std::vector<QStringList> batches;
    DropQueue* self = nullptr;
    DropQueue queue([&](const QStringList& batch) {
        batches.push_back(batch);
        if (batches.size() == 1)
            self->add(*files({second}));
    });
    self = &queue;
    EXPECT_EQ(queue.interval(), 600);
    queue.add(*files({first}));
    queue.drop_check();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0], QStringList({first}));
    EXPECT_EQ(queue.dropped(), QStringList({second}));
    queue.drop_check();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[1], QStringList({second}));
}
