#include "notes/notes_csv.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <optional>

#include "base/errors.h"
#include "base/paths.h"
#include "base/text.h"
#include "notes/csv_format.h"
#include "notes/save_file.h"
#include "pictures/capture_time.h"
#include "platform/paths.h"

namespace {

const QString NAME_COLUMN = QStringLiteral("ファイル名");
const QString PATH_COLUMN = QStringLiteral("パス");
const QString TAKEN_COLUMN = QStringLiteral("撮影日時");
const QString NOTE_COLUMN = QStringLiteral("メモ");

constexpr qint64 MAX_CSV_BYTES = qint64(64) << 20;
constexpr int LISTED_NAMES = 5;

QString csv_record(const QStringList& cells)
{
    QStringList fields;
    for (const QString& cell : cells)
        fields << csv_field(guard_formula(cell));
    return fields.join(u',') + QStringLiteral("\r\n");
}

[[noreturn]] void unreadable(const QString& file_name, const QString& why)
{
    throw ZumorekaError(QStringLiteral("「%1」からメモを読み込めません。").arg(file_name) + why);
}

bool has_text(const CsvRecord& record)
{
    for (const QString& cell : record.cells) {
        if (!cell.isEmpty())
            return true;
    }
    return false;
}

// The index of the header cell `name`; -1 when there is none.
qsizetype column_of(const QStringList& header, const QString& name)
{
    for (qsizetype i = 0; i < header.size(); ++i) {
        if (trim_white(header[i]) == name)
            return i;
    }
    return -1;
}

QString cell_at(const CsvRecord& record, qsizetype column)
{
    if (column < 0 || column >= record.cells.size())
        return {};
    return unguard_formula(record.cells[column]);
}

// A path with "/" for "\", as Qt takes paths on every system.
QString with_slashes(const QString& path)
{
    QString slashes = path;
    slashes.replace(u'\\', u'/');
    return slashes;
}

// The full path of `slashed_path` from `folder`, "." and ".." resolved.
QString full_path(const QString& slashed_path, const QDir& folder)
{
    // On Windows a path from the drive's root ("/photos/a.jpg") has no full
    // path from a folder without a drive: Qt gives none, and the path then
    // stands as it is rather than as an empty name that every file shares.
    const QString full = folder.absoluteFilePath(slashed_path);
    return QDir::cleanPath(full.isEmpty() ? slashed_path : full);
}

// A full path in one letter case where the file system ignores case.
QString folded(const QString& path)
{
    return platform::file_names_ignore_case() ? path.toCaseFolded() : path;
}

// What makes the full paths of one file equal: symbolic links followed where
// the file exists, and one letter case where the file system ignores case.
// Looks on disk.
QString file_key(const QString& full)
{
    // Empty where the file does not exist.
    const QString canonical = QFileInfo(full).canonicalFilePath();
    return folded(canonical.isEmpty() ? full : canonical);
}

// A file name as a sheet's name is compared with the list's: white space at
// its ends left out, in the composed form, without letter case.
QString name_key(const QString& name)
{
    return trim_white(name).normalized(QString::NormalizationForm_C).toCaseFolded();
}

// Adds `name` to `names` unless a name of the same key is there (`keys`).
void add_once(QStringList& names, QSet<QString>& keys, const QString& name, const QString& key)
{
    if (!keys.contains(key)) {
        keys.insert(key);
        names << name;
    }
}

QString listed(const QStringList& names)
{
    QString text = names.mid(0, LISTED_NAMES).join(QStringLiteral("、"));
    if (names.size() > LISTED_NAMES)
        text += QStringLiteral(" ほか %1 件").arg(names.size() - LISTED_NAMES);
    return text;
}

} // namespace

std::vector<NotesCsvRow> notes_csv_rows(const std::vector<NoteEntry>& entries)
{
    std::vector<NotesCsvRow> rows;
    rows.reserve(entries.size());
    for (const NoteEntry& entry : entries) {
        QDateTime taken;
        try {
            taken = picture_time(entry.path, TimeSource::taken, Clock::system());
        } catch (const Failure&) {
            // A photo whose time cannot be read has an empty cell.
        }
        // The full path, so that the sheet names its photos from wherever it is read.
        const QString full = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(entry.path).absoluteFilePath()));
        rows.push_back({full, taken, entry.note});
    }
    return rows;
}

QByteArray notes_csv(const std::vector<NotesCsvRow>& rows)
{
    QString text = csv_record({NAME_COLUMN, PATH_COLUMN, TAKEN_COLUMN, NOTE_COLUMN});
    for (const NotesCsvRow& row : rows) {
        const QString taken =
            row.taken.isValid() ? row.taken.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) : QString();
        text += csv_record({file_name(row.path), row.path, taken, row.note});
    }
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

void write_notes_csv(const QString& csv_path, const std::vector<NotesCsvRow>& rows)
{
    save_file_atomically(csv_path, notes_csv(rows), QStringLiteral("メモのファイル「%1」を保存できません。"));
}

std::vector<NotesCsvRecord> parse_notes_csv(const QByteArray& bytes, const QString& file_name)
{
    std::optional<QString> text = decode_csv_bytes(bytes);
    if (!text)
        unreadable(file_name, QStringLiteral("文字コードが UTF-8 でも Shift_JIS でもありません。"));
    int open_quote_line = 0;
    const std::optional<std::vector<CsvRecord>> records = parse_csv(*text, &open_quote_line);
    if (!records)
        unreadable(file_name, QStringLiteral("%1 行目で始まる「\"」の囲みが閉じていません。").arg(open_quote_line));

    std::vector<NotesCsvRecord> rows;
    bool header_seen = false;
    qsizetype name_column = -1;
    qsizetype path_column = -1;
    qsizetype note_column = -1;
    for (const CsvRecord& record : *records) {
        if (!has_text(record))
            continue;
        if (!header_seen) {
            header_seen = true;
            name_column = column_of(record.cells, NAME_COLUMN);
            path_column = column_of(record.cells, PATH_COLUMN);
            note_column = column_of(record.cells, NOTE_COLUMN);
            if (note_column < 0 || (name_column < 0 && path_column < 0))
                break;
            continue;
        }
        NotesCsvRecord row;
        row.line = record.line;
        row.path = cell_at(record, path_column);
        row.name = cell_at(record, name_column);
        if (row.name.isEmpty())
            row.name = ::file_name(row.path);
        row.note = note_text(cell_at(record, note_column));
        rows.push_back(std::move(row));
    }
    if (note_column < 0 || (name_column < 0 && path_column < 0))
        unreadable(file_name, QStringLiteral("最初の行に「メモ」と、「ファイル名」か「パス」の見出しが要ります。"));
    return rows;
}

std::vector<NotesCsvRecord> read_notes_csv(const QString& csv_path)
{
    const QByteArray bytes =
        read_small_file(csv_path, MAX_CSV_BYTES, QStringLiteral("メモのファイル「%1」を開けません。"),
                        QStringLiteral("メモのファイル「%1」は大きすぎます（64 MB まで）。"));
    return parse_notes_csv(bytes, QDir::toNativeSeparators(csv_path));
}

NotesMatch match_notes(const std::vector<NoteEntry>& entries, const std::vector<NotesCsvRecord>& records,
                       const QString& sheet_folder, const QString& working_folder)
{
    const QDir working(working_folder);
    const QDir sheet(sheet_folder);
    std::vector<QString> files; // the file key of each entry
    files.reserve(entries.size());
    QHash<QString, std::vector<std::size_t>> by_file;
    QHash<QString, std::vector<std::size_t>> by_name;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        files.push_back(file_key(full_path(with_slashes(entries[i].path), working)));
        by_file[files.back()].push_back(i);
        by_name[name_key(file_name(entries[i].path))].push_back(i);
    }
    // The entries of the file that a row's path names; nothing when it names none of the list.
    const auto entries_at = [&](const QString& path) -> const std::vector<std::size_t>* {
        const QString slashed = with_slashes(trim_white(path));
        if (slashed.isEmpty())
            return nullptr;
        const QDir* const folders[] = {&sheet, &working};
        for (const QDir* folder : folders) {
            // The path as it stands first: a sheet this tool wrote names each file as its key does.
            const QString full = full_path(slashed, *folder);
            auto found = by_file.constFind(folded(full));
            if (found == by_file.cend())
                found = by_file.constFind(file_key(full));
            if (found != by_file.cend())
                return &*found;
            if (QDir::isAbsolutePath(slashed))
                break; // the same from any folder
        }
        return nullptr;
    };

    NotesMatch match;
    QSet<QString> unknown_keys;
    QSet<QString> ambiguous_keys;
    for (const NotesCsvRecord& record : records) {
        if (const std::vector<std::size_t>* same_file = entries_at(record.path)) {
            for (const std::size_t index : *same_file)
                match.changes.push_back({index, record.note});
            continue;
        }
        const QString name = trim_white(record.name);
        if (name.isEmpty()) {
            match.nameless.push_back(record.line);
            continue;
        }
        const QString key = name_key(name);
        const auto found = by_name.constFind(key);
        if (found == by_name.cend()) {
            add_once(match.unknown, unknown_keys, name, key);
            continue;
        }
        const bool one_file = std::all_of(found->begin(), found->end(),
                                          [&](std::size_t index) { return files[index] == files[found->front()]; });
        if (!one_file) {
            add_once(match.ambiguous, ambiguous_keys, name, key);
            continue;
        }
        for (const std::size_t index : *found)
            match.changes.push_back({index, record.note});
    }
    return match;
}

void apply_notes(std::vector<NoteEntry>& entries, const NotesMatch& match)
{
    for (const NoteChange& change : match.changes) {
        if (change.index < entries.size())
            entries[change.index].note = change.note;
    }
}

QString notes_match_message(const NotesMatch& match)
{
    if (match.unknown.isEmpty() && match.ambiguous.isEmpty() && match.nameless.empty())
        return {};
    QStringList lines{QStringLiteral("次のファイルのメモは取り込みませんでした。")};
    if (!match.unknown.isEmpty())
        lines
            << QStringLiteral("・一覧にないファイル（%1 件）: %2").arg(match.unknown.size()).arg(listed(match.unknown));
    if (!match.nameless.empty()) {
        QStringList rows;
        for (const int line : match.nameless)
            rows << QStringLiteral("%1 行目").arg(line);
        lines << QStringLiteral("・ファイル名のない行（%1 件）: %2").arg(rows.size()).arg(listed(rows));
    }
    if (!match.ambiguous.isEmpty()) {
        lines << QStringLiteral("・一覧に同じ名前が複数あるファイル（%1 件）: %2")
                     .arg(match.ambiguous.size())
                     .arg(listed(match.ambiguous));
        lines << QStringLiteral("同じ名前のファイルは「パス」の列で区別できます。");
    }
    return lines.join(u'\n');
}

QString import_notes(const QString& csv_path, std::vector<NoteEntry>& entries, const QString& working_folder)
{
    const QFileInfo sheet(csv_path);
    const std::vector<NotesCsvRecord> records = read_notes_csv(sheet.absoluteFilePath());
    const NotesMatch match = match_notes(entries, records, sheet.absolutePath(), working_folder);
    apply_notes(entries, match);
    return notes_match_message(match);
}
