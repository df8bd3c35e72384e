#include "ui/recovery_writer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <mutex>

#include "tests/notes/note_printers.h"

namespace {

RecoveryCopy copy_with_note(int number)
{
    return {{{QDir::rootPath() + QStringLiteral("photos/a.jpg"), QStringLiteral("メモ %1").arg(number)},
             {QDir::rootPath() + QStringLiteral("photos/b.jpg"), {}}},
            QString()};
}

} // namespace

TEST(RecoveryWriter, TheFileEndsAsTheLastCopyHandedIn)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("config/recovery.json"));
    RecoveryWriter writer(path, [](const QString& text) { ADD_FAILURE() << text.toStdString(); });
    // Handed in faster than they are written: those that wait give way to the latest.
    for (int i = 1; i <= 200; ++i)
        writer.write(copy_with_note(i));
    writer.flush();
    EXPECT_EQ(read_recovery(path), copy_with_note(200));
    EXPECT_GE(writer.written(), 1);
    EXPECT_LE(writer.written(), 200);

    writer.write(copy_with_note(201));
    EXPECT_TRUE(writer.remove());
    EXPECT_FALSE(QFile::exists(path));
}

TEST(RecoveryWriter, WhatWaitsIsWrittenBeforeTheWriterGoes)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("recovery.json"));
    {
        RecoveryWriter writer(path, nullptr);
        writer.write(copy_with_note(1));
        writer.write(copy_with_note(2));
    }
    EXPECT_EQ(read_recovery(path), copy_with_note(2));
}

TEST(RecoveryWriter, AFailedWriteIsReportedWithTheNotesTextAndTheNextOneStillTried)
{
    QTemporaryDir folder;
    // A folder that cannot be made: a file stands where it should be.
    QFile blocker(folder.filePath(QStringLiteral("config")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = folder.filePath(QStringLiteral("config/Velmoria/recovery.json"));
    std::mutex mutex;
    QStringList failures;
    RecoveryWriter writer(path, [&](const QString& text) {
        const std::lock_guard lock(mutex);
        failures << text;
    });
    writer.write(copy_with_note(1));
    writer.flush();
    writer.write(copy_with_note(2));
    writer.flush();
    const std::lock_guard lock(mutex);
    ASSERT_EQ(failures.size(), 2);
    EXPECT_TRUE(failures[0].startsWith(
        QStringLiteral("復元用のファイル「%1」を保存できません。\n").arg(QDir::toNativeSeparators(path))))
        << failures[0].toStdString();
    EXPECT_EQ(writer.written(), 0);
    EXPECT_FALSE(QFile::exists(path));
}
