#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <vector>

#include "notes/photo_note.h"

// The notes of a list as a spreadsheet: written as a CSV file that Excel on
// Japanese Windows opens as it is, and read back from that file or from what
// Excel saves of it. The columns are found by their header names:
//   ファイル名  the photo's file name
//   パス        the photo's path as the list holds it
//   撮影日時    the capture time, "yyyy/MM/dd HH:mm:ss" (written, never read)
//   メモ        the note

// One row of the written sheet.
struct NotesCsvRow {
    QString path;
    QDateTime taken; // invalid: the 撮影日時 cell stays empty
    QString note;
};

// The rows of `entries`, in their order, each with its photo's full path (a
// relative path taken from the working folder, "." and ".." resolved, in the
// system's form) and its capture time: picture_time with TimeSource::taken
// (EXIF DateTimeOriginal, else the file's creation), invalid where it cannot
// be read. Reads every photo's metadata.
std::vector<NotesCsvRow> notes_csv_rows(const std::vector<NoteEntry>& entries);

// The CSV file of `rows`: UTF-8 with a byte order mark, the header row
// "ファイル名,パス,撮影日時,メモ", one row per entry, each record ended by
// "\r\n", cells quoted as RFC 4180 says (csv_field) and guarded against
// formulas (guard_formula). Line breaks inside a note stay "\n", as Excel
// writes them in a cell.
QByteArray notes_csv(const std::vector<NotesCsvRow>& rows);

// Writes notes_csv(rows) to `csv_path` atomically (QSaveFile). Throws
// ZumorekaError "メモのファイル「PATH」を保存できません。" with the file
// system's text on the next line; an existing file is untouched then.
void write_notes_csv(const QString& csv_path, const std::vector<NotesCsvRow>& rows);

// One row of a sheet read back.
struct NotesCsvRecord {
    int line = 0; // where the row starts in the file, 1 for the header
    QString name; // the ファイル名 cell, else the last part of the パス cell
    QString path; // the パス cell; empty without that column
    QString note; // the メモ cell, its line breaks as notes keep them
};

// The rows of a notes CSV file's content, header left out. The text is UTF-8
// (with or without a byte order mark) or code page 932 (decode_csv_bytes).
// The header is the first record that has text; its cells are compared
// without white space at their ends, in any order, and other columns are left
// alone. Rows without text in any cell are left out; missing cells are empty.
// Cells are unguarded (unguard_formula). `file_name` names the file in
// messages. Throws ZumorekaError with one of these texts ("FILE" is
// `file_name`):
//   「FILE」からメモを読み込めません。文字コードが UTF-8 でも Shift_JIS でもありません。
//   「FILE」からメモを読み込めません。最初の行に「メモ」と、「ファイル名」か「パス」の見出しが要ります。
//   「FILE」からメモを読み込めません。N 行目で始まる「"」の囲みが閉じていません。
std::vector<NotesCsvRecord> parse_notes_csv(const QByteArray& bytes, const QString& file_name);

// parse_notes_csv of the file at `csv_path` (64 MiB at most), named by its
// path in the system's form. Throws ZumorekaError as parse_notes_csv, and
//   メモのファイル「PATH」を開けません。 (and the file system's text)
//   メモのファイル「PATH」は大きすぎます（64 MB まで）。
std::vector<NotesCsvRecord> read_notes_csv(const QString& csv_path);

// A note that a row gives to the entry at `index`.
struct NoteChange {
    std::size_t index = 0;
    QString note;
};

// What the rows of a sheet mean for a list.
struct NotesMatch {
    std::vector<NoteChange> changes; // in row order; a later row for the same entry wins
    QStringList unknown;             // names that match no entry, each once, in row order
    QStringList ambiguous;           // names of several files of the list that no path decided
    std::vector<int> nameless;       // the lines (NotesCsvRecord::line) of rows without a file name
};

// Matches `records` to `entries` by the file they name, not by their text.
// A row whose パス names the file of an entry sets the note of every entry of
// that file. Paths name one file when they are equal after "\" and "/" are
// taken alike, "." and ".." resolved, symbolic links followed where the file
// exists, and, where the file system ignores letter case
// (platform::file_names_ignore_case), letter case ignored. An entry's relative
// path starts at `working_folder`; a row's relative path is tried from
// `sheet_folder` first, then from `working_folder`. White space at the ends
// of a パス cell is no part of it.
// A row that no path decided is matched by its name: the file name of the
// entries compared without letter case, without white space at its ends, in
// Unicode's composed form (NFC). Where those entries are all the same file
// (one file listed twice) each of them takes the note; entries of several
// files are `ambiguous`. A row that matches no entry is `unknown`; a row
// without a file name (neither a ファイル名 cell nor a file name at the end
// of its パス) is `nameless`. Those rows change nothing.
NotesMatch match_notes(const std::vector<NoteEntry>& entries, const std::vector<NotesCsvRecord>& records,
                       const QString& sheet_folder, const QString& working_folder);

// Sets the notes of `match.changes` in `entries`, which `match` was made for.
void apply_notes(std::vector<NoteEntry>& entries, const NotesMatch& match);

// The one message about the rows that changed nothing, for the end of an
// import; empty when every row found its entry. It lists the first five
// names or lines of each kind:
//   次のファイルのメモは取り込みませんでした。
//   ・一覧にないファイル（7 件）: a.jpg、b.jpg、c.jpg、d.jpg、e.jpg ほか 2 件
//   ・ファイル名のない行（2 件）: 3 行目、9 行目
//   ・一覧に同じ名前が複数あるファイル（1 件）: IMG_0001.JPG
//   同じ名前のファイルは「パス」の列で区別できます。
// (the last line only with names of the third kind).
QString notes_match_message(const NotesMatch& match);

// The import of a sheet into a list, as the window and the command line do
// it: reads the sheet at `csv_path` (read_notes_csv, naming its full path),
// matches its rows to `entries` (match_notes from the sheet's folder and
// `working_folder`), gives the entries their notes (apply_notes) and returns
// notes_match_message: empty when every row found its photo. Throws
// ZumorekaError as read_notes_csv; `entries` are untouched then.
QString import_notes(const QString& csv_path, std::vector<NoteEntry>& entries, const QString& working_folder);
