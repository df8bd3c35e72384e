#include "notes/csv_format.h"

#include <QStringDecoder>

#include "pictures/text_encoding.h"

namespace {

bool is_formula_start(QChar c)
{
    switch (c.unicode()) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r':
    case u'\uFF1D': // ＝
    case u'\uFF0B': // ＋
    case u'\uFF0D': // －
    case u'\uFF20': // ＠
        return true;
    default:
        return false;
    }
}

// True when `cell`, after its leading apostrophes, starts like a formula.
bool reads_as_formula(const QString& cell)
{
    qsizetype at = 0;
    while (at < cell.size() && cell[at] == u'\'')
        ++at;
    return at < cell.size() && is_formula_start(cell[at]);
}

} // namespace

std::optional<std::vector<CsvRecord>> parse_csv(const QString& text, int* open_quote_line)
{
    std::vector<CsvRecord> records;
    const qsizetype size = text.size();
    qsizetype at = 0;
    int line = 1;
    while (at < size) {
        CsvRecord record;
        record.line = line;
        bool record_done = false;
        while (!record_done) {
            QString cell;
            if (at < size && text[at] == u'"') {
                ++at;
                bool closed = false;
                while (at < size) {
                    const QChar c = text[at++];
                    if (c == u'"') {
                        if (at < size && text[at] == u'"') {
                            cell += u'"';
                            ++at;
                            continue;
                        }
                        closed = true;
                        break;
                    }
                    if (c == u'\n' || (c == u'\r' && !(at < size && text[at] == u'\n')))
                        ++line;
                    cell += c;
                }
                if (!closed) {
                    if (open_quote_line)
                        *open_quote_line = record.line;
                    return std::nullopt;
                }
            }
            // An unquoted cell, or what follows a closing quote.
            while (at < size && text[at] != u',' && text[at] != u'\n' && text[at] != u'\r')
                cell += text[at++];
            record.cells << cell;
            if (at >= size) {
                record_done = true;
            } else if (text[at] == u',') {
                ++at;
            } else {
                if (text[at] == u'\r' && at + 1 < size && text[at + 1] == u'\n')
                    ++at;
                ++at;
                ++line;
                record_done = true;
            }
        }
        records.push_back(std::move(record));
    }
    return records;
}

QString csv_field(const QString& cell)
{
    const bool quoted = cell.contains(u',') || cell.contains(u'"') || cell.contains(u'\n') || cell.contains(u'\r') ||
                        (!cell.isEmpty() && (cell.front().isSpace() || cell.back().isSpace()));
    if (!quoted)
        return cell;
    QString field = cell;
    field.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + field + u'"';
}

QString guard_formula(const QString& cell)
{
    return reads_as_formula(cell) ? u'\'' + cell : cell;
}

QString unguard_formula(const QString& cell)
{
    return cell.startsWith(u'\'') && reads_as_formula(cell) ? cell.mid(1) : cell;
}

std::optional<QString> decode_cp932(const QByteArray& bytes)
{
    return decode_shift_jis(bytes);
}

std::optional<QString> decode_csv_bytes(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        QString text = utf8(QByteArrayView(bytes).sliced(3));
        if (utf8.hasError())
            return std::nullopt;
        return text;
    }
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return decode_japanese(bytes);
}
