#include "notes/notes_csv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <filesystem>
#include <system_error>

#include "notes/csv_format.h"
#include "platform/paths.h"
#include "tests/notes/cp932_fixture.h"
#include "tests/notes/note_printers.h"
#include "tests/support/failure_text.h"

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QByteArray file_bytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void write_bytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Notes that a CSV file could spoil: separators, quotes, line breaks, cells
// that Excel would run, apostrophes, white space, Japanese.
const char* const TRICKY_NOTES[] = {
    "",
    "plain",
    "a,b",
    "\"quoted\"",
    "ends with a quote\"",
    "one\ntwo\nthree",
    "trailing line break\n",
    "\n",
    " spaced ",
    "   ",
    "=1+1",
    "=HYPERLINK(\"http://example.com\",\"x\")",
    "+81 3 1234 5678",
    "-",
    "-5℃",
    "@SUM(A1)",
    "\ttab first",
    "'=already guarded",
    "''",
    "'",
    "＝全角の式",
    "港の朝、晴れ。①～－∥",
    "コンマ,と\"引用\"と\n改行",
};

// One entry per tricky note, with paths as tricky.
std::vector<NoteEntry> tricky_entries()
{
    std::vector<NoteEntry> entries;
    int i = 0;
    for (const char* note : TRICKY_NOTES) {
        const QString name = i % 3 == 0   ? QStringLiteral("写真 %1.jpg").arg(i)
                             : i % 3 == 1 ? QStringLiteral("=a,b %1.jpg").arg(i)
                                          : QStringLiteral("-\"q\" %1.jpg").arg(i);
        entries.push_back({QStringLiteral("/photos/旅行/") + name, text(note)});
        ++i;
    }
    return entries;
}

std::vector<NotesCsvRow> rows_of(const std::vector<NoteEntry>& entries)
{
    std::vector<NotesCsvRow> rows;
    for (const NoteEntry& entry : entries)
        rows.push_back({entry.path, QDateTime(), entry.note});
    return rows;
}

// The entries with their notes emptied: what a sheet read back must fill.
std::vector<NoteEntry> without_notes(std::vector<NoteEntry> entries)
{
    for (NoteEntry& entry : entries)
        entry.note.clear();
    return entries;
}

} // namespace

TEST(NotesCsv, WritesTheSheetThatExcelOpens)
{
    const std::vector<NotesCsvRow> rows = {
        {text("/photos/港の朝.jpg"), QDateTime(QDate(2023, 7, 15), QTime(9, 30)), text("一行目\n二行目, \"引用\"")},
        {text("/photos/a,b.jpg"), QDateTime(), text("=HYPERLINK(\"http://x\")")},
        {text("/photos/-draft.jpg"), QDateTime(QDate(2001, 4, 6), QTime(11, 51, 40)), QString()},
    };
    const QByteArray expected = "\xEF\xBB\xBF"
                                "ファイル名,パス,撮影日時,メモ\r\n"
                                "港の朝.jpg,/photos/港の朝.jpg,2023/07/15 09:30:00,\"一行目\n二行目, \"\"引用\"\"\"\r\n"
                                "\"a,b.jpg\",\"/photos/a,b.jpg\",,\"'=HYPERLINK(\"\"http://x\"\")\"\r\n"
                                "'-draft.jpg,/photos/-draft.jpg,2001/04/06 11:51:40,\r\n";
    EXPECT_EQ(notes_csv(rows), expected);
    EXPECT_EQ(notes_csv({}), QByteArray("\xEF\xBB\xBF"
                                        "ファイル名,パス,撮影日時,メモ\r\n"));
}

TEST(NotesCsv, RoundTripGivesEveryNoteBackUnchanged)
{
    const QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("メモ.csv"));
    const std::vector<NoteEntry> entries = tricky_entries();
    write_notes_csv(csv, rows_of(entries));

    const std::vector<NotesCsvRecord> records = read_notes_csv(csv);
    ASSERT_EQ(records.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(entries[i].note.toStdString());
        EXPECT_EQ(records[i].path, entries[i].path);
        EXPECT_EQ(records[i].name, entries[i].path.section(u'/', -1));
        EXPECT_EQ(records[i].note, entries[i].note);
    }
    std::vector<NoteEntry> read_back = without_notes(entries);
    const NotesMatch match = match_notes(read_back, records, dir.path(), QDir::currentPath());
    EXPECT_EQ(notes_match_message(match), QString());
    apply_notes(read_back, match);
    EXPECT_EQ(read_back, entries);
}

TEST(NotesCsv, RoundTripThroughExcelsShiftJis)
{
    // Excel opens the written file and saves it as "CSV (コンマ区切り)":
    // the same text in code page 932, without the byte order mark.
    QStringEncoder cp932("Shift_JIS");
    if (!cp932.isValid())
        GTEST_SKIP() << "this Qt has no Shift_JIS encoder to make the file with (Qt without ICU)";
    const std::vector<NoteEntry> entries = tricky_entries();
    const QByteArray utf8 = notes_csv(rows_of(entries));
    const QByteArray saved = cp932(QString::fromUtf8(utf8.mid(3)));
    ASSERT_FALSE(cp932.hasError());
    ASSERT_NE(saved, utf8.mid(3)); // the Japanese text is in another encoding now

    std::vector<NoteEntry> read_back = without_notes(entries);
    const NotesMatch match = match_notes(read_back, parse_notes_csv(saved, QStringLiteral("saved.csv")),
                                         QDir::currentPath(), QDir::currentPath());
    EXPECT_EQ(notes_match_message(match), QString());
    apply_notes(read_back, match);
    EXPECT_EQ(read_back, entries);
}

TEST(NotesCsv, ReadsTheSheetThatExcelSavesOnJapaneseWindows)
{
    const std::vector<NotesCsvRecord> records = parse_notes_csv(cp932_fixture(), QStringLiteral("excel.csv"));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].line, 2);
    EXPECT_EQ(records[0].name, QStringLiteral("IMG_0001.JPG"));
    EXPECT_EQ(records[0].path, text("C:\\Users\\山田\\写真\\IMG_0001.JPG"));
    EXPECT_EQ(records[0].note, text("港の朝、晴れ\n表示ソフト \"引用\" ①～－∥ ｶﾀｶﾅ"));
    EXPECT_EQ(records[1].line, 4);
    EXPECT_EQ(records[1].name, text("伊豆.jpg"));
    EXPECT_EQ(records[1].path, QString());
    EXPECT_EQ(records[1].note, QStringLiteral("=1+1"));
}

TEST(NotesCsv, FindsItsColumnsByTheirNames)
{
    struct Record {
        int line;
        const char* name;
        const char* path;
        const char* note;
    };
    const struct {
        const char* name;
        const char* csv;
        std::vector<Record> records;
    } cases[] = {
        {"file name and note only", "ファイル名,メモ\r\na.jpg,A\r\n", {{2, "a.jpg", "", "A"}}},
        {"path and note, the name from the path",
         "メモ,パス\r\nA,/p/a.jpg\r\nB,C:\\p\\b.jpg\r\n",
         {{2, "a.jpg", "/p/a.jpg", "A"}, {3, "b.jpg", "C:\\p\\b.jpg", "B"}}},
        {"other columns and spaces around the header names",
         "番号, メモ ,撮影日時,ファイル名\u3000,パス\r\n1,A,2023/07/15 9:30,a.jpg,/p/a.jpg\r\n",
         {{2, "a.jpg", "/p/a.jpg", "A"}}},
        {"blank lines and empty rows are passed over",
         "\r\nファイル名,メモ\r\n\r\n,,\r\na.jpg,A\r\n,\r\n",
         {{5, "a.jpg", "", "A"}}},
        {"missing cells are empty", "ファイル名,パス,メモ\r\na.jpg\r\n", {{2, "a.jpg", "", ""}}},
        {"LF line ends, no byte order mark, no last line break",
         "ファイル名,メモ\nb.jpg,\"x\ny\"\nc.jpg,z",
         {{2, "b.jpg", "", "x\ny"}, {4, "c.jpg", "", "z"}}},
        {"CR LF inside a note becomes LF", "ファイル名,メモ\r\nd.jpg,\"x\r\ny\"\r\n", {{2, "d.jpg", "", "x\ny"}}},
        {"guarded cells", "ファイル名,メモ\r\n'=e.jpg,'+1\r\n", {{2, "=e.jpg", "", "+1"}}},
        {"header only", "ファイル名,パス,撮影日時,メモ\r\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<NotesCsvRecord> records = parse_notes_csv(QByteArray(c.csv), QStringLiteral("x.csv"));
        ASSERT_EQ(records.size(), c.records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].line, c.records[i].line);
            EXPECT_EQ(records[i].name, text(c.records[i].name));
            EXPECT_EQ(records[i].path, text(c.records[i].path));
            EXPECT_EQ(records[i].note, text(c.records[i].note));
        }
    }
}

TEST(NotesCsv, SaysWhyASheetCannotBeRead)
{
    const char* const no_columns =
        "「x.csv」からメモを読み込めません。最初の行に「メモ」と、「ファイル名」か「パス」の見出しが要ります。";
    const struct {
        const char* name;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"empty file", QByteArray(), no_columns},
        {"no note column", "ファイル名,パス\r\na.jpg,/a.jpg\r\n", no_columns},
        {"no name or path column", "撮影日時,メモ\r\n,A\r\n", no_columns},
        {"header not in the first row with text", "a.jpg,A\r\nファイル名,メモ\r\n", no_columns},
        {"a quote never closed", "ファイル名,メモ\r\na.jpg,A\r\nb.jpg,\"B\r\n\r\nc.jpg,C\r\n",
         "「x.csv」からメモを読み込めません。3 行目で始まる「\"」の囲みが閉じていません。"},
        {"neither UTF-8 nor Shift_JIS", "ファイル名,メモ\r\na.jpg,\xFF\r\n",
         "「x.csv」からメモを読み込めません。文字コードが UTF-8 でも Shift_JIS でもありません。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure_text([&] { parse_notes_csv(c.bytes, QStringLiteral("x.csv")); }), c.message);
    }
}

TEST(NotesCsv, FailsToReadOrWriteAFileWithThePathAndTheSystemsWords)
{
    const QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("ない/メモ.csv"));
    const std::string native = QDir::toNativeSeparators(missing).toStdString();

    const std::string read = failure_text([&] { read_notes_csv(missing); });
    EXPECT_EQ(read.substr(0, read.find('\n')), "メモのファイル「" + native + "」を開けません。");
    EXPECT_GT(read.size(), read.find('\n') + 1) << "the file system's own words follow";

    const std::string written = failure_text([&] { write_notes_csv(missing, {}); });
    EXPECT_EQ(written.substr(0, written.find('\n')), "メモのファイル「" + native + "」を保存できません。");
    EXPECT_GT(written.size(), written.find('\n') + 1) << "the file system's own words follow";
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST(NotesCsv, WritingReplacesAnOlderSheetWhole)
{
    const QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("notes.csv"));
    write_bytes(csv, QByteArray(100000, 'x'));
    const std::vector<NotesCsvRow> rows = {{QStringLiteral("/a.jpg"), QDateTime(), QStringLiteral("A")}};
    write_notes_csv(csv, rows);
    EXPECT_EQ(file_bytes(csv), notes_csv(rows));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("notes.csv")});
}

TEST(NotesCsv, RowsCarryThePhotosCaptureTime)
{
    const QString canon = QStringLiteral(TESTDATA_DIR "/photos/camera/Canon_40D.jpg");
    const QString missing = QStringLiteral(TESTDATA_DIR "/photos/camera/missing.jpg");
    const std::vector<NotesCsvRow> rows = notes_csv_rows({{canon, QStringLiteral("A")}, {missing, QString()}});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].path, QDir::toNativeSeparators(QDir::cleanPath(canon))); // the full path, ".." resolved
    EXPECT_EQ(rows[0].taken, QDateTime(QDate(2008, 5, 30), QTime(15, 56, 1)));
    EXPECT_EQ(rows[0].note, QStringLiteral("A"));
    EXPECT_FALSE(rows[1].taken.isValid());
    EXPECT_TRUE(notes_csv(rows).contains(",2008/05/30 15:56:01,A\r\n"));
}

TEST(MatchNotes, ByPathElseByTheOneFileOfThatName)
{
    const std::vector<NoteEntry> entries = {
        {QStringLiteral("/a/IMG_1.jpg"), QStringLiteral("old 0")},
        {QStringLiteral("/b/IMG_1.jpg"), QStringLiteral("old 1")},
        {QStringLiteral("/a/only.jpg"), QStringLiteral("old 2")},
        {QStringLiteral("C:\\photos\\win.jpg"), QStringLiteral("old 3")},
        {QStringLiteral("/a/x/../dot.jpg"), QStringLiteral("old 4")},
        {QStringLiteral("/same/twice.jpg"), QStringLiteral("old 5")},
        {QStringLiteral("/same/twice.jpg"), QStringLiteral("old 6")},
        {QStringLiteral("/a/untouched.jpg"), QStringLiteral("old 7")},
    };
    const std::vector<NotesCsvRecord> records = {
        {2, QStringLiteral("IMG_1.jpg"), QStringLiteral("/b/IMG_1.jpg"), QStringLiteral("by path among equal names")},
        {3, QStringLiteral("IMG_1.jpg"), QString(), QStringLiteral("ambiguous")},
        {4, QStringLiteral("only.jpg"), QString(), QStringLiteral("by name")},
        {5, QStringLiteral("only.jpg"), QStringLiteral("/moved/only.jpg"), QStringLiteral("by name, path moved")},
        {6, QStringLiteral("win.jpg"), QStringLiteral("C:/photos/win.jpg"), QStringLiteral("other separators")},
        {7, QStringLiteral("dot.jpg"), QStringLiteral("/a/dot.jpg"), QStringLiteral("resolved")},
        {8, QStringLiteral("twice.jpg"), QStringLiteral("/same/twice.jpg"), QStringLiteral("both")},
        {9, QStringLiteral("gone.jpg"), QString(), QStringLiteral("unknown")},
        {10, QString(), QString(), QStringLiteral("no name")},
        {11, QStringLiteral("gone.jpg"), QStringLiteral("/x/gone.jpg"), QStringLiteral("unknown again")},
        {12, QStringLiteral("img_1.JPG "), QString(), QStringLiteral("the same name in another case: once")},
        {13, QStringLiteral(" ONLY.JPG"), QString(), QStringLiteral("names without case and spaces")},
        {14, QStringLiteral(" \u3000"), QStringLiteral("/a/"), QStringLiteral("a folder names no file")},
    };
    const NotesMatch match = match_notes(entries, records, QStringLiteral("/sheets"), QStringLiteral("/work"));
    EXPECT_EQ(match.unknown, QStringList{QStringLiteral("gone.jpg")});
    EXPECT_EQ(match.ambiguous, QStringList{QStringLiteral("IMG_1.jpg")});
    EXPECT_EQ(match.nameless, (std::vector<int>{10, 14}));

    std::vector<NoteEntry> notes = entries;
    apply_notes(notes, match);
    const char* const expected[] = {
        "old 0",
        "by path among equal names",
        "names without case and spaces",
        "other separators",
        "resolved",
        "both",
        "both",
        "old 7",
    };
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i].path, entries[i].path);
        EXPECT_EQ(notes[i].note, text(expected[i])) << i;
    }
}

TEST(MatchNotes, OneMessageNamesTheFirstFiveOfEachKind)
{
    NotesMatch match;
    EXPECT_EQ(notes_match_message(match), QString());

    match.changes.push_back({0, QStringLiteral("A")});
    match.unknown =
        QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg"), QStringLiteral("d.jpg"),
                    QStringLiteral("e.jpg"), QStringLiteral("f.jpg"), QStringLiteral("g.jpg")};
    match.nameless = {3, 9};
    match.ambiguous = QStringList{QStringLiteral("IMG_0001.JPG")};
    EXPECT_EQ(notes_match_message(match),
              text("次のファイルのメモは取り込みませんでした。\n"
                   "・一覧にないファイル（7 件）: a.jpg、b.jpg、c.jpg、d.jpg、e.jpg ほか 2 件\n"
                   "・ファイル名のない行（2 件）: 3 行目、9 行目\n"
                   "・一覧に同じ名前が複数あるファイル（1 件）: IMG_0001.JPG\n"
                   "同じ名前のファイルは「パス」の列で区別できます。"));

    match.nameless = {2, 4, 6, 8, 10, 12};
    match.unknown.clear();
    match.ambiguous.clear();
    EXPECT_EQ(notes_match_message(match),
              text("次のファイルのメモは取り込みませんでした。\n"
                   "・ファイル名のない行（6 件）: 2 行目、4 行目、6 行目、8 行目、10 行目 ほか 1 件"));
    match.nameless.clear();

    match.unknown = QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg"),
                                QStringLiteral("d.jpg"), QStringLiteral("e.jpg")};
    EXPECT_EQ(notes_match_message(match), text("次のファイルのメモは取り込みませんでした。\n"
                                               "・一覧にないファイル（5 件）: a.jpg、b.jpg、c.jpg、d.jpg、e.jpg"));

    match.unknown.clear();
    match.ambiguous = QStringList{QStringLiteral("%1.jpg"), QStringLiteral("x.jpg")};
    EXPECT_EQ(notes_match_message(match), text("次のファイルのメモは取り込みませんでした。\n"
                                               "・一覧に同じ名前が複数あるファイル（2 件）: %1.jpg、x.jpg\n"
                                               "同じ名前のファイルは「パス」の列で区別できます。"));
}

namespace {

// A folder of photos, a working folder and a sheet's folder apart from it:
//   work/pics/Pier_ガ.jpg    the photo whose note the rows give
//   work/pics/other.jpg      a photo no row names
//   elsewhere/Pier_ガ.jpg    another photo of the same name
//   sheets/notes.csv         the sheet
class NotesImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        for (const QString& folder :
             {QStringLiteral("work/pics"), QStringLiteral("elsewhere"), QStringLiteral("sheets")})
            ASSERT_TRUE(QDir(root_.path()).mkpath(folder));
        for (const QString& photo : {target(), other(), namesake()})
            write_bytes(photo, "not read");
    }

    QString path(const QString& relative) const { return root_.filePath(relative); }
    QString working() const { return path(QStringLiteral("work")); }
    QString target() const { return path(QStringLiteral("work/pics/Pier_ガ.jpg")); }
    QString other() const { return path(QStringLiteral("work/pics/other.jpg")); }
    QString namesake() const { return path(QStringLiteral("elsewhere/Pier_ガ.jpg")); }
    QString sheet() const { return path(QStringLiteral("sheets/notes.csv")); }

    // Writes the sheet with one row of the cells `name` and `path` and the note "N".
    void write_sheet(const QString& name, const QString& path) const
    {
        write_bytes(sheet(),
                    ("ファイル名,パス,メモ\r\n" + csv_field(name) + u',' + csv_field(path) + ",N\r\n").toUtf8());
    }

    QTemporaryDir root_;
};

enum class Outcome { matched, ambiguous, unknown, nameless };

// What the import says about the sheet's one row (line 2) named `name`.
QString message_of(Outcome outcome, const QString& name)
{
    const QString head = QStringLiteral("次のファイルのメモは取り込みませんでした。\n");
    switch (outcome) {
    case Outcome::matched:
        return {};
    case Outcome::ambiguous:
        return head + QStringLiteral("・一覧に同じ名前が複数あるファイル（1 件）: %1\n"
                                     "同じ名前のファイルは「パス」の列で区別できます。")
                          .arg(name);
    case Outcome::unknown:
        return head + QStringLiteral("・一覧にないファイル（1 件）: %1").arg(name);
    case Outcome::nameless:
        return head + QStringLiteral("・ファイル名のない行（1 件）: 2 行目");
    }
    return {};
}

} // namespace

// Each way a sheet may name the photo, against each way the list may hold it,
// with and without another photo of the same name in the list: the row finds
// the photo by the file its path names, else by a name that one file has.
TEST_F(NotesImport, ARowFindsItsPhotoByTheFileItNames)
{
    const QString absolute = target();
    QString backslashed = absolute;
    backslashed.replace(u'/', u'\\');
    // Another case in the folders and the name: the same file only where the file system ignores case.
    const QString other_case = path(QStringLiteral("WORK/Pics/pier_ガ.JPG"));
    const Outcome by_other_case = platform::file_names_ignore_case() ? Outcome::matched : Outcome::ambiguous;
    const struct {
        const char* label;
        QString name;     // the ファイル名 cell
        QString path;     // the パス cell
        QString shown;    // the name the message gives
        Outcome alone;    // the outcome with the photo the only one of its name
        Outcome namesake; // the outcome beside elsewhere/Pier_ガ.jpg
    } rows[] = {
        {"absolute path", "", absolute, "", Outcome::matched, Outcome::matched},
        {"absolute path with its name", "Pier_ガ.jpg", absolute, "", Outcome::matched, Outcome::matched},
        {"path from the sheet's folder", "", "../work/pics/Pier_ガ.jpg", "", Outcome::matched, Outcome::matched},
        {"path from the working folder", "", "pics/Pier_ガ.jpg", "", Outcome::matched, Outcome::matched},
        {"path with \".\" and \"..\"", "", "./pics/../pics/Pier_ガ.jpg", "", Outcome::matched, Outcome::matched},
        {"path with the other separator", "", backslashed, "", Outcome::matched, Outcome::matched},
        {"path with spaces around it", "", "  " + absolute + "\t", "", Outcome::matched, Outcome::matched},
        {"path in another case", "", other_case, "pier_ガ.JPG", Outcome::matched, by_other_case},
        {"name only", "Pier_ガ.jpg", "", "Pier_ガ.jpg", Outcome::matched, Outcome::ambiguous},
        {"name in another case", "PIER_ガ.JPG", "", "PIER_ガ.JPG", Outcome::matched, Outcome::ambiguous},
        {"name with stray spaces", " Pier_ガ.jpg\u3000 ", "", "Pier_ガ.jpg", Outcome::matched, Outcome::ambiguous},
        {"name decomposed (NFD)", "Pier_カ\u3099.jpg", "", "Pier_カ\u3099.jpg", Outcome::matched, Outcome::ambiguous},
        {"name, the path of a moved folder", "Pier_ガ.jpg", path("moved/Pier_ガ.jpg"), "Pier_ガ.jpg", Outcome::matched,
         Outcome::ambiguous},
        {"another name", "Pier_2.jpg", "", "Pier_2.jpg", Outcome::unknown, Outcome::unknown},
        {"a path to no photo of the list", "", path("work/pics/gone.jpg"), "gone.jpg", Outcome::unknown,
         Outcome::unknown},
        {"no name", "", "", "", Outcome::nameless, Outcome::nameless},
        {"white space for a name", " \u3000", "", "", Outcome::nameless, Outcome::nameless},
        {"a folder for a path", "", path("work/pics/"), "", Outcome::nameless, Outcome::nameless},
    };
    const struct {
        const char* label;
        QString path;
    } held[] = {
        {"list holds the full path", target()},
        {"list holds the path from the working folder", QStringLiteral("pics/Pier_ガ.jpg")},
    };
    for (const auto& entry : held) {
        for (const bool with_namesake : {false, true}) {
            for (const auto& row : rows) {
                SCOPED_TRACE(std::string(entry.label) + (with_namesake ? ", a namesake listed: " : ": ") + row.label);
                std::vector<NoteEntry> entries = {{other(), QStringLiteral("O")}, {entry.path, QString()}};
                if (with_namesake)
                    entries.push_back({namesake(), QStringLiteral("S")});
                const std::vector<NoteEntry> before = entries;
                write_sheet(row.name, row.path);
                const Outcome outcome = with_namesake ? row.namesake : row.alone;

                const QString message = import_notes(sheet(), entries, working());
                EXPECT_EQ(message, message_of(outcome, row.shown));
                std::vector<NoteEntry> expected = before;
                if (outcome == Outcome::matched)
                    expected[1].note = QStringLiteral("N");
                EXPECT_EQ(entries, expected);
            }
        }
    }
}

// One photo listed twice is one file: a row by path or by name gives its
// note to both entries, and another photo of the name still needs the path.
TEST_F(NotesImport, AFileListedTwiceTakesTheNoteInBothPlaces)
{
    const QString twice = QStringLiteral("pics/../pics/Pier_ガ.jpg");
    const struct {
        const char* label;
        QString name;
        QString path;
        bool with_namesake;
        const char* notes; // of the entries target, other, twice[, namesake]
        bool reported;
    } cases[] = {
        {"by name", "pier_ガ.jpg", "", false, "N,,N", false},
        {"by path", "", "pics/Pier_ガ.jpg", false, "N,,N", false},
        {"by path beside a namesake", "", target(), true, "N,,N,", false},
        {"by name beside a namesake", "Pier_ガ.jpg", "", true, ",,,", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<NoteEntry> entries = {{target(), QString()}, {other(), QString()}, {twice, QString()}};
        if (c.with_namesake)
            entries.push_back({namesake(), QString()});
        write_sheet(c.name, c.path);
        const QString message = import_notes(sheet(), entries, working());
        EXPECT_EQ(message.isEmpty(), !c.reported) << message.toStdString();
        QStringList notes;
        for (const NoteEntry& entry : entries)
            notes << entry.note;
        EXPECT_EQ(notes.join(u','), QString::fromUtf8(c.notes));
    }
}

// A path through a symbolic link names the file the link leads to, from
// either side: the sheet's row or the list's entry.
TEST_F(NotesImport, APathThroughALinkNamesTheFileItLeadsTo)
{
    const QString link = path(QStringLiteral("link"));
    std::error_code error;
    std::filesystem::create_directory_symlink(working().toStdU16String(), link.toStdU16String(), error);
    if (error)
        GTEST_SKIP() << "no symbolic link here: " << error.message();
    const QString through_link = path(QStringLiteral("link/pics/Pier_ガ.jpg"));
    const struct {
        const char* label;
        QString entry;
        QString row;
    } cases[] = {
        {"the row through the link", target(), through_link},
        {"the entry through the link", through_link, target()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Beside a namesake, so that only the path can decide.
        std::vector<NoteEntry> entries = {{c.entry, QString()}, {namesake(), QString()}};
        write_sheet(QString(), c.row);
        EXPECT_EQ(import_notes(sheet(), entries, working()), QString());
        EXPECT_EQ(entries, (std::vector<NoteEntry>{{c.entry, QStringLiteral("N")}, {namesake(), QString()}}));
    }
}

// A sheet that cannot be read changes no note and says why, naming the sheet by its full path.
TEST_F(NotesImport, ASheetThatCannotBeReadChangesNothing)
{
    write_bytes(sheet(), "a,b\r\n");
    std::vector<NoteEntry> entries = {{target(), QStringLiteral("T")}};
    // Given by a path from the current folder.
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(path(QStringLiteral("sheets"))));
    const std::string failure = failure_text([&] { import_notes(QStringLiteral("notes.csv"), entries, working()); });
    ASSERT_TRUE(QDir::setCurrent(current));
    EXPECT_EQ(failure,
              QStringLiteral("「%1」からメモを読み込めません。最初の行に「メモ」と、「ファイル名」か「パス」の見出し"
                             "が要ります。")
                  .arg(QDir::toNativeSeparators(sheet()))
                  .toStdString());
    EXPECT_EQ(entries, (std::vector<NoteEntry>{{target(), QStringLiteral("T")}}));
}

// The written sheet names every photo by its full path.
TEST(NotesCsv, RowsNameThePhotosByTheirFullPaths)
{
    const QString relative = QStringLiteral("no/such/../photo.jpg");
    const std::vector<NotesCsvRow> rows = notes_csv_rows({{relative, QString()}});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].path, QDir::toNativeSeparators(QDir::current().filePath(QStringLiteral("no/photo.jpg"))));
    EXPECT_TRUE(QDir::isAbsolutePath(rows[0].path));
}
