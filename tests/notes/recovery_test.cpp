#include "notes/recovery.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QOperatingSystemVersion>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>

#include "base/errors.h"
#include "platform/testing/environment.h"
#include "tests/notes/note_printers.h"
#include "tests/support/failure_text.h"

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The variable that makes this test program a writer of recovery copies.
constexpr char WRITER_VARIABLE[] = "ZUMOREKA_TEST_RECOVERY_WRITER";

// Copy number `n`: n entries of a few kilobytes each, every note naming n,
// so that a copy read back tells whether it is whole.
RecoveryCopy numbered_copy(int n)
{
    RecoveryCopy copy;
    copy.list_file = QStringLiteral("/lists/%1.zmlist").arg(n);
    for (int i = 0; i < n; ++i)
        copy.entries.push_back({QDir::rootPath() + QStringLiteral("写真/%1/%2.jpg").arg(n).arg(i),
                                QStringLiteral("copy %1\n").arg(n) + QString(2000, QChar(u'港'))});
    return copy;
}

// Run as a writer (the variable names the file), the program writes copies
// 1, 2, 3, … 60, 1, 2, … to it until it is killed; it never reaches main.
const bool writer_started = [] {
    const char* file = std::getenv(WRITER_VARIABLE);
    if (!file)
        return false;
    for (int n = 1;; n = n % 60 + 1) {
        try {
            save_recovery(numbered_copy(n), QString::fromUtf8(file));
        } catch (const Failure&) {
            // A reader may hold the file for a moment on Windows; the next copy comes.
        }
    }
}();

class Recovery : public ::testing::Test {
protected:
    QString file() const { return dir_.filePath(QStringLiteral("Velmoria/Zumoreka-recovery.json")); }

    QTemporaryDir dir_;
};

} // namespace

TEST_F(Recovery, GivesBackWhatWasSavedWithAbsolutePaths)
{
    const RecoveryCopy copy{
        {{dir_.filePath(QStringLiteral("photos/a.jpg")), text("一行目\n二行目、\"引用\"")},
         {dir_.filePath(QStringLiteral("b.jpg")), QString()},
         {QDir::rootPath() + QStringLiteral("写真/c.jpg"), QStringLiteral("=1+1")}},
        dir_.filePath(QStringLiteral("lists/仕事.zmlist")),
    };
    EXPECT_EQ(read_recovery(file()), std::nullopt);
    save_recovery(copy, file()); // creates the folder
    EXPECT_EQ(read_recovery(file()), copy);

    // Nothing of the copy depends on where its file lies.
    ASSERT_TRUE(QFile::copy(file(), dir_.filePath(QStringLiteral("elsewhere.json"))));
    EXPECT_EQ(read_recovery(dir_.filePath(QStringLiteral("elsewhere.json"))), copy);

    EXPECT_TRUE(remove_recovery(file()));
    EXPECT_FALSE(QFileInfo::exists(file()));
    EXPECT_EQ(read_recovery(file()), std::nullopt);
    EXPECT_TRUE(remove_recovery(file()));
}

TEST(RecoveryWithoutAPlace, SaysSoAndFindsNothing)
{
    EXPECT_EQ(failure_text([] { save_recovery({}, QString()); }), "復元用のファイルの置き場所が分かりません。");
    EXPECT_EQ(read_recovery(QString()), std::nullopt);
}

TEST_F(Recovery, ALaterCopyReplacesTheEarlierWhole)
{
    save_recovery(numbered_copy(5), file());
    save_recovery(numbered_copy(2), file());
    EXPECT_EQ(read_recovery(file()), numbered_copy(2));
    EXPECT_EQ(QDir(QFileInfo(file()).absolutePath()).entryList(QDir::Files), QStringList{QFileInfo(file()).fileName()});
}

TEST_F(Recovery, AKilledWriterLeavesAWholeCopy)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(WRITER_VARIABLE), file());
    QProcess writer;
    writer.setProcessEnvironment(environment);
    writer.start(QCoreApplication::applicationFilePath(), {});
    ASSERT_TRUE(writer.waitForStarted(30000));
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(file()) && waited.elapsed() < 30000)
        QThread::msleep(5);
    ASSERT_TRUE(QFileInfo::exists(file())) << "the writer wrote nothing";
    // Killed while it writes copy after copy, at no chosen moment.
    QThread::msleep(300);
    writer.kill();
    ASSERT_TRUE(writer.waitForFinished(30000));

    const std::optional<RecoveryCopy> copy = read_recovery(file());
    ASSERT_TRUE(copy.has_value());
    const int n = int(copy->entries.size());
    ASSERT_GE(n, 1);
    EXPECT_EQ(*copy, numbered_copy(n));
}

TEST_F(Recovery, SaysWhenItsFileIsDamagedOrNewer)
{
    const QString native = QDir::toNativeSeparators(file());
    QDir().mkpath(QFileInfo(file()).absolutePath());
    const struct {
        const char* name;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"a newer version", R"({"format": "zumoreka-recovery", "version": 3, "entries": []})",
         QStringLiteral("復元用のファイル「%1」はこのズモレカより新しい版（3）で保存されたため開けません。"
                        "ズモレカを新しくしてください。")
             .arg(native)},
        {"a list file", R"({"format": "zumoreka-list", "version": 1, "entries": []})",
         QStringLiteral("「%1」はズモレカの復元用のファイルではありません。").arg(native)},
        {"entries damaged", R"({"format": "zumoreka-recovery", "version": 1, "entries": {}})",
         QStringLiteral("復元用のファイル「%1」は壊れているため開けません。").arg(native)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile out(file());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        out.close();
        EXPECT_EQ(failure_text([&] { read_recovery(file()); }), c.message.toStdString());
    }
}

TEST_F(Recovery, LivesBesideTheSettings)
{
    const QString config = dir_.filePath(QStringLiteral("config"));
    const QString local = dir_.filePath(QStringLiteral("local"));
    const platform::scratch::ScopedVariable xdg("XDG_CONFIG_HOME", QDir::toNativeSeparators(config).toStdString());
    const platform::scratch::ScopedVariable app_data("LOCALAPPDATA", QDir::toNativeSeparators(local).toStdString());
    const QString expected = QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows
                                 ? local + QStringLiteral("/Velmoria/Zumoreka/recovery.json")
                                 : config + QStringLiteral("/Velmoria/Zumoreka-recovery.json");
    EXPECT_EQ(recovery_file_path(), expected);
}
