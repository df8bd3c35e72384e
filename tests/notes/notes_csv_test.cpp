#include "notes/notes_csv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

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
    const NotesMatch match = match_notes(read_back, records);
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
    const NotesMatch match = match_notes(read_back, parse_notes_csv(saved, QStringLiteral("saved.csv")));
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
    EXPECT_EQ(rows[0].path, canon);
    EXPECT_EQ(rows[0].taken, QDateTime(QDate(2008, 5, 30), QTime(15, 56, 1)));
    EXPECT_EQ(rows[0].note, QStringLiteral("A"));
    EXPECT_FALSE(rows[1].taken.isValid());
    EXPECT_TRUE(notes_csv(rows).contains(",2008/05/30 15:56:01,A\r\n"));
}

TEST(MatchNotes, ByPathElseByTheOneEntryOfThatName)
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
        {12, QStringLiteral("IMG_1.JPG"), QString(), QStringLiteral("names are compared exactly")},
    };
    const NotesMatch match = match_notes(entries, records);
    EXPECT_EQ(match.unknown,
              (QStringList{QStringLiteral("gone.jpg"), QStringLiteral("10 行目"), QStringLiteral("IMG_1.JPG")}));
    EXPECT_EQ(match.ambiguous, QStringList{QStringLiteral("IMG_1.jpg")});

    std::vector<NoteEntry> notes = entries;
    apply_notes(notes, match);
    const char* const expected[] = {
        "old 0", "by path among equal names", "by name, path moved", "other separators", "resolved", "both", "both",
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
        QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg"),  QStringLiteral("d.jpg"),
                    QStringLiteral("e.jpg"), QStringLiteral("f.jpg"), QStringLiteral("12 行目")};
    match.ambiguous = QStringList{QStringLiteral("IMG_0001.JPG")};
    EXPECT_EQ(notes_match_message(match),
              text("次のファイルのメモは取り込みませんでした。\n"
                   "・一覧にないファイル（7 件）: a.jpg、b.jpg、c.jpg、d.jpg、e.jpg ほか 2 件\n"
                   "・一覧に同じ名前が複数あるファイル（1 件）: IMG_0001.JPG\n"
                   "同じ名前のファイルは「パス」の列で区別できます。"));

    match.unknown = match.unknown.mid(0, 5);
    match.ambiguous.clear();
    EXPECT_EQ(notes_match_message(match), text("次のファイルのメモは取り込みませんでした。\n"
                                               "・一覧にないファイル（5 件）: a.jpg、b.jpg、c.jpg、d.jpg、e.jpg"));

    match.unknown.clear();
    match.ambiguous = QStringList{QStringLiteral("%1.jpg"), QStringLiteral("x.jpg")};
    EXPECT_EQ(notes_match_message(match), text("次のファイルのメモは取り込みませんでした。\n"
                                               "・一覧に同じ名前が複数あるファイル（2 件）: %1.jpg、x.jpg\n"
                                               "同じ名前のファイルは「パス」の列で区別できます。"));
}
