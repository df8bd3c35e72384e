#include "notes/list_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "tests/notes/note_printers.h"
#include "tests/support/failure_text.h"

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

void write_bytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QJsonObject json_of(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object();
}

QStringList stored_paths(const QString& list_path)
{
    QStringList paths;
    for (const QJsonValue& entry : json_of(list_path).value(QStringLiteral("entries")).toArray())
        paths << entry.toObject().value(QStringLiteral("path")).toString();
    return paths;
}

class ListFile : public ::testing::Test {
protected:
    QString path(const char* relative) const { return dir_.filePath(text(relative)); }
    // A photo's path far from the temporary folder: below the root.
    static QString far_away() { return QDir::rootPath() + QStringLiteral("zumoreka-elsewhere/遠く.jpg"); }

    QTemporaryDir dir_;
};

} // namespace

TEST_F(ListFile, StoresPathsRelativeToTheListWherePossible)
{
    const QString list = path("lists/仕事.zmlist");
    const std::vector<NoteEntry> entries = {
        {path("lists/photos/a.jpg"), text("下の写真")},
        {path("lists/b.jpg"), QString()},
        {path("other/c.jpg"), text("隣の木の写真")},
        {far_away(), text("根を越える写真")},
    };
    QDir().mkpath(path("lists"));
    save_list_file(list, entries);

    const QJsonObject json = json_of(list);
    EXPECT_EQ(json.value(QStringLiteral("format")), QJsonValue(QStringLiteral("zumoreka-list")));
    EXPECT_EQ(json.value(QStringLiteral("version")), QJsonValue(1));
    EXPECT_EQ(stored_paths(list), (QStringList{QStringLiteral("photos/a.jpg"), QStringLiteral("b.jpg"),
                                               QStringLiteral("../other/c.jpg"), far_away()}));
    EXPECT_EQ(open_list_file(list), entries);
}

TEST_F(ListFile, AFolderMovedWithItsListKeepsItsPhotos)
{
    QDir().mkpath(path("before/photos"));
    const std::vector<NoteEntry> entries = {
        {path("before/photos/a.jpg"), text("一行目\n二行目、\"引用\"")},
        {far_away(), text("absolute")},
    };
    save_list_file(path("before/list.zmlist"), entries);
    ASSERT_TRUE(QDir().rename(path("before"), path("after")));

    const std::vector<NoteEntry> opened = open_list_file(path("after/list.zmlist"));
    const std::vector<NoteEntry> expected = {
        {path("after/photos/a.jpg"), entries[0].note},
        {far_away(), entries[1].note},
    };
    EXPECT_EQ(opened, expected);
}

TEST_F(ListFile, SavesAndOpensAnEmptyListAndReplacesAnOlderFileWhole)
{
    const QString list = path("list.zmlist");
    save_list_file(list, {{path("a.jpg"), QStringLiteral("A")}, {path("b.jpg"), QStringLiteral("B")}});
    save_list_file(list, {});
    EXPECT_EQ(open_list_file(list), std::vector<NoteEntry>());
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("list.zmlist")});
}

TEST_F(ListFile, PassesOverMembersItDoesNotKnow)
{
    const QString list = path("later.zmlist");
    write_bytes(list, R"({"format": "zumoreka-list", "version": 1, "title": "from a later program",
                          "entries": [{"path": "a.jpg", "note": "A", "rating": 5}, {"path": "b.jpg"}]})");
    const std::vector<NoteEntry> expected = {{path("a.jpg"), QStringLiteral("A")}, {path("b.jpg"), QString()}};
    EXPECT_EQ(open_list_file(list), expected);
}

TEST_F(ListFile, RefusesWhatItCannotOpenWithAClearMessage)
{
    const QString list = path("list.zmlist");
    const QString native = QDir::toNativeSeparators(list);
    const QString damaged = QStringLiteral("リストファイル「%1」は壊れているため開けません。").arg(native);
    const QString not_ours = QStringLiteral("「%1」はズモレカのリストファイルではありません。").arg(native);
    const auto json_error = [](const QByteArray& bytes) {
        QJsonParseError error;
        QJsonDocument::fromJson(bytes, &error);
        return error.errorString();
    };
    const struct {
        const char* name;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"cut off", R"({"format": "zumoreka-list", "version": 1, "entries": [{"pa)",
         damaged + u'\n' + json_error(R"({"format": "zumoreka-list", "version": 1, "entries": [{"pa)")},
        {"empty", "", damaged + u'\n' + json_error("")},
        {"an array", "[]", damaged},
        {"another program's JSON", R"({"gyousuu": "3"})", not_ours},
        {"another kind of ours", R"({"format": "zumoreka-recovery", "version": 1, "entries": []})", not_ours},
        {"a newer version", R"({"format": "zumoreka-list", "version": 2, "entries": []})",
         QStringLiteral("リストファイル「%1」はこのズモレカより新しい版（2）で保存されたため開けません。"
                        "ズモレカを新しくしてください。")
             .arg(native)},
        {"no version", R"({"format": "zumoreka-list", "entries": []})", damaged},
        {"version as text", R"({"format": "zumoreka-list", "version": "1", "entries": []})", damaged},
        {"version 0", R"({"format": "zumoreka-list", "version": 0, "entries": []})", damaged},
        {"version 1.5", R"({"format": "zumoreka-list", "version": 1.5, "entries": []})", damaged},
        {"no entries", R"({"format": "zumoreka-list", "version": 1})", damaged},
        {"entry without path", R"({"format": "zumoreka-list", "version": 1, "entries": [{"note": "A"}]})", damaged},
        {"empty path", R"({"format": "zumoreka-list", "version": 1, "entries": [{"path": ""}]})", damaged},
        {"note as a number", R"({"format": "zumoreka-list", "version": 1, "entries": [{"path": "a", "note": 1}]})",
         damaged},
        {"entry as text", R"({"format": "zumoreka-list", "version": 1, "entries": ["a.jpg"]})", damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_bytes(list, c.bytes);
        EXPECT_EQ(failure_text([&] { open_list_file(list); }), c.message.toStdString());
    }
}

TEST_F(ListFile, FailsToOpenOrSaveWithThePathAndTheSystemsWords)
{
    const QString missing = path("ない/list.zmlist");
    const std::string native = QDir::toNativeSeparators(missing).toStdString();

    const std::string opened = failure_text([&] { open_list_file(missing); });
    EXPECT_EQ(opened.substr(0, opened.find('\n')), "リストファイル「" + native + "」を開けません。");
    EXPECT_GT(opened.size(), opened.find('\n') + 1) << "the file system's own words follow";

    const std::string saved = failure_text([&] { save_list_file(missing, {{path("a.jpg"), QString()}}); });
    EXPECT_EQ(saved.substr(0, saved.find('\n')), "リストファイル「" + native + "」を保存できません。");
    EXPECT_GT(saved.size(), saved.find('\n') + 1) << "the file system's own words follow";
    EXPECT_TRUE(QDir(dir_.path()).isEmpty());
}
