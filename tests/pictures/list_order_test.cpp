#include "pictures/folder_paths.h"
#include "pictures/list_order.h"
#include "pictures/picture_formats.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QString modern(const QString& relative)
{
    return QStringLiteral(TESTDATA_DIR "/modern/") + relative;
}

void touch(const QString& path)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path())) << path.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

QStringList reordered(const QStringList& paths, const std::vector<qsizetype>& order)
{
    EXPECT_EQ(order.size(), size_t(paths.size()));
    std::vector<qsizetype> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < sorted.size(); ++i)
        EXPECT_EQ(sorted[i], qsizetype(i)) << "not a permutation";
    QStringList out;
    for (const qsizetype i : order)
        out << paths.at(i);
    return out;
}

} // namespace

TEST(NaturalOrder, DigitRunsCompareByValueAndCaseAside)
{
    struct Case {
        const char* a;
        const char* b;
    };
    // a comes before b.
    const Case cases[] = {
        {"IMG_2.jpg", "IMG_10.jpg"},    {"IMG_9", "IMG_10"}, {"img_1.JPG", "IMG_2.jpg"},
        {"DSC0009.jpg", "dsc0010.jpg"}, {"a.jpg", "B.jpg"},  {"photo 2 (1).jpg", "photo 2 (10).jpg"},
        {"写真2.jpg", "写真10.jpg"},    {"A.jpg", "a.jpg"},  {"x1y2", "x1y10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " < " + c.b);
        EXPECT_TRUE(natural_less(QString::fromUtf8(c.a), QString::fromUtf8(c.b)));
        EXPECT_FALSE(natural_less(QString::fromUtf8(c.b), QString::fromUtf8(c.a)));
    }
}

TEST(ExpandPaths, AFolderGivesItsAcceptedPicturesInNaturalOrderDownItsSubfolders)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("photos"));
    for (const char* name : {"IMG_10.jpg", "IMG_2.JPG", "notes.txt", "IMG_1.heic", "b/IMG_3.webp", "b/c/deep.avif",
                             "a.png", "c.gif", ".hidden.jpg", "Thumbs.db", "b/readme", ".cache/x.jpg"})
        touch(root + u'/' + QString::fromUtf8(name));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/empty.jpg")));
    const QString loose = QStringLiteral("/elsewhere/loose.txt");

    const QStringList paths = expand_paths({loose, root, root + QStringLiteral("/a.png")}, is_accepted_image);
    const QString r = QDir::toNativeSeparators(root) + QDir::separator();
    const QString s = QDir::separator();
    EXPECT_EQ(paths, QStringList({loose, r + "a.png", r + "b" + s + "c" + s + "deep.avif", r + "b" + s + "IMG_3.webp",
                                  r + "c.gif", r + "IMG_1.heic", r + "IMG_2.JPG", r + "IMG_10.jpg",
                                  root + QStringLiteral("/a.png")}));
}

TEST(ExpandPaths, EmptyOrUnreadableFoldersAddNothing)
{
    QTemporaryDir dir;
    EXPECT_EQ(expand_paths({dir.path()}, is_accepted_image), QStringList());
    EXPECT_EQ(expand_paths({}, is_accepted_image), QStringList());
}

TEST(ExpandPaths, ALinkToAFolderAboveIsNotFollowed)
{
    QTemporaryDir dir;
    touch(dir.filePath(QStringLiteral("a/x.jpg")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("a/loop"))));
    EXPECT_EQ(expand_paths({dir.filePath(QStringLiteral("a"))}, is_accepted_image),
              QStringList({QDir::toNativeSeparators(dir.filePath(QStringLiteral("a/x.jpg")))}));
}

TEST(OrderByName, FileNameInNaturalOrderThenFolderAndStable)
{
    const QStringList paths = {
        "/z/IMG_10.jpg", "/b/IMG_2.jpg", "/a/IMG_2.jpg", R"(C:\y\img_1.jpg)",
        "/a/IMG_10.jpg", "IMG_2.JPG",    "/a/IMG_2.jpg",
    };
    EXPECT_EQ(reordered(paths, order_by_name(paths)),
              QStringList({R"(C:\y\img_1.jpg)", "IMG_2.JPG", "/a/IMG_2.jpg", "/a/IMG_2.jpg", "/b/IMG_2.jpg",
                           "/a/IMG_10.jpg", "/z/IMG_10.jpg"}));
    EXPECT_TRUE(order_by_name({}).empty());
}

TEST(OrderByTime, CaptureTimeFirstAndFilesWithoutTimeKeepTheirOrderAfter)
{
    // DateTimeOriginal: flower 2003, irvine 2010, paris 2022, the Sony 2020.
    const QString flower = modern(QStringLiteral("webp/flower_exif_prefixed.webp"));
    const QString irvine = modern(QStringLiteral("avif/irvine_iphone3gs_exif.avif"));
    const QString paris = modern(QStringLiteral("avif/paris_exif_icc_xmp.avif"));
    const QString sony = modern(QStringLiteral("heic/sony_a7s3_10bit_422_grid.hif"));
    const QString gone_b = QStringLiteral("/nowhere/b.jpg");
    const QString gone_a = QStringLiteral("/nowhere/a.jpg");
    const QStringList paths = {paris, gone_b, flower, sony, gone_a, irvine, flower};
    EXPECT_EQ(reordered(paths, order_by_time(paths, TimeSource::taken)),
              QStringList({flower, flower, irvine, sony, paris, gone_b, gone_a}));
    // The run's own time is the same for every picture: nothing moves.
    EXPECT_EQ(reordered(paths, order_by_time(paths, TimeSource::generated)), paths);
}

TEST(OrderByTime, ModificationTimeWhenTheCaptionsShowIt)
{
    QTemporaryDir dir;
    const QDateTime base(QDate(2024, 5, 1), QTime(12, 0));
    struct File {
        const char* name;
        int minutes;
    };
    const File files[] = {{"c.jpg", 30}, {"a.jpg", 10}, {"b.jpg", 30}, {"d.jpg", 0}};
    QStringList paths;
    for (const File& f : files) {
        const QString path = dir.filePath(QString::fromLatin1(f.name));
        touch(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(base.addSecs(60 * f.minutes), QFileDevice::FileModificationTime));
        paths << path;
    }
    EXPECT_EQ(reordered(paths, order_by_time(paths, TimeSource::modified)),
              QStringList({paths[3], paths[1], paths[0], paths[2]}));
}

TEST(PictureTime, IsTheCaptionTimeOrNothing)
{
    const QString paris = modern(QStringLiteral("avif/paris_exif_icc_xmp.avif"));
    EXPECT_EQ(sort_time(paris, TimeSource::taken), QDateTime(QDate(2022, 8, 22), QTime(20, 30, 46)));
    EXPECT_EQ(sort_time(paris, TimeSource::generated), std::nullopt);
    EXPECT_EQ(sort_time(QStringLiteral("/nowhere/x.jpg"), TimeSource::modified), std::nullopt);
}
