#include "notes/save_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "base/errors.h"

namespace {

const QString OPEN_MESSAGE = QStringLiteral("「%1」を開けません。");
const QString SIZE_MESSAGE = QStringLiteral("「%1」は大きすぎます。");

} // namespace

TEST(ReadSmallFile, ReadsUpToTheLimitAndRefusesMore)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("small.json"));
    const struct {
        qsizetype size;
        qint64 limit;
        bool read;
    } cases[] = {
        {0, 10, true},
        {5, 10, true},
        {10, 10, true},
        {11, 10, false},
        // Larger than one read of the loop, within the limit and past it.
        {(qsizetype(1) << 20) * 3 + 7, qint64(4) << 20, true},
        {(qsizetype(1) << 20) * 3 + 7, qint64(3) << 20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, limit " << c.limit);
        QByteArray content(c.size, 'x');
        for (qsizetype i = 0; i < content.size(); i += 4093)
            content[i] = char('a' + i % 26);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(content), content.size());
        file.close();
        if (c.read) {
            EXPECT_EQ(read_small_file(path, c.limit, OPEN_MESSAGE, SIZE_MESSAGE), content);
        } else {
            try {
                read_small_file(path, c.limit, OPEN_MESSAGE, SIZE_MESSAGE);
                ADD_FAILURE() << "read past the limit";
            } catch (const ZumorekaError& error) {
                EXPECT_TRUE(error.msg().startsWith(QStringLiteral("「"))) << error.msg().toStdString();
                EXPECT_TRUE(error.msg().contains(QStringLiteral("大きすぎます")));
            }
        }
    }
}

TEST(ReadSmallFile, ReadsAFileThatTellsNoSize)
{
    // The system's own files report a size of 0 and hold text all the same.
    const QString status = QStringLiteral("/proc/self/status");
    if (!QFileInfo::exists(status))
        GTEST_SKIP() << "no /proc on this system";
    ASSERT_EQ(QFileInfo(status).size(), 0);
    const QByteArray bytes = read_small_file(status, 1 << 20, OPEN_MESSAGE, SIZE_MESSAGE);
    EXPECT_TRUE(bytes.startsWith("Name:")) << bytes.left(40).toStdString();
}
