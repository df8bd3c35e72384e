#include "notes/notes_csv.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <optional>

#include "base/errors.h"
#include "base/paths.h"
#include "base/text.h"
#include "notes/csv_format.h"
#include "notes/save_file.h"
#include "pictures/capture_time.h"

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

// A path as compared with the list's paths: "\" and "/" alike, "." and ".."
// resolved.
QString comparable_path(const QString& path)
{
    QString slashes = path;
    slashes.replace(u'\\', u'/');
    return QDir::cleanPath(slashes);
}

void add_once(QStringList& names, const QString& name)
{
    if (!names.contains(name))
        names << name;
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
        rows.push_back({entry.path, taken, entry.note});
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

NotesMatch match_notes(const std::vector<NoteEntry>& entries, const std::vector<NotesCsvRecord>& records)
{
    QHash<QString, std::vector<std::size_t>> by_path;
    QHash<QString, std::vector<std::size_t>> by_name;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        by_path[comparable_path(entries[i].path)].push_back(i);
        by_name[file_name(entries[i].path)].push_back(i);
    }
    NotesMatch match;
    for (const NotesCsvRecord& record : records) {
        if (!record.path.isEmpty()) {
            if (const auto found = by_path.constFind(comparable_path(record.path)); found != by_path.cend()) {
                for (const std::size_t index : *found)
                    match.changes.push_back({index, record.note});
                continue;
            }
        }
        if (record.name.isEmpty()) {
            add_once(match.unknown, QStringLiteral("%1 行目").arg(record.line));
            continue;
        }
        const auto found = by_name.constFind(record.name);
        if (found == by_name.cend())
            add_once(match.unknown, record.name);
        else if (found->size() > 1)
            add_once(match.ambiguous, record.name);
        else
            match.changes.push_back({found->front(), record.note});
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
    if (match.unknown.isEmpty() && match.ambiguous.isEmpty())
        return {};
    QStringList lines{QStringLiteral("次のファイルのメモは取り込みませんでした。")};
    if (!match.unknown.isEmpty())
        lines
            << QStringLiteral("・一覧にないファイル（%1 件）: %2").arg(match.unknown.size()).arg(listed(match.unknown));
    if (!match.ambiguous.isEmpty()) {
        lines << QStringLiteral("・一覧に同じ名前が複数あるファイル（%1 件）: %2")
                     .arg(match.ambiguous.size())
                     .arg(listed(match.ambiguous));
        lines << QStringLiteral("同じ名前のファイルは「パス」の列で区別できます。");
    }
    return lines.join(u'\n');
}
