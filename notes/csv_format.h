#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Comma-separated text as spreadsheets write and read it (RFC 4180): the
// cells, their quoting, the guard against cells that a spreadsheet would run
// as formulas, and the character encodings of such files on Japanese Windows.

// One record of a CSV text: its cells, and the line on which it starts
// (1 for the first).
struct CsvRecord {
    int line = 0;
    QStringList cells;
};

// The records of `text`. Records end at "\r\n", "\n" or "\r"; a cell in
// double quotes may hold commas, line breaks (kept as they stand) and quotes
// doubled (""). Quotes within an unquoted cell, and text between a closing
// quote and the next comma, are taken as they stand, as spreadsheets do. A
// line break at the end of the text ends the last record. Empty when the
// quote of the record starting on the returned line is never closed:
// `open_quote_line` receives that line then.
std::optional<std::vector<CsvRecord>> parse_csv(const QString& text, int* open_quote_line = nullptr);

// `cell` as a field of a CSV record: in double quotes, with its quotes
// doubled, when it holds a comma, a quote, a line break or white space at an
// end; as it stands otherwise. The guard (guard_formula) is not applied here.
QString csv_field(const QString& cell);

// `cell` made safe from a spreadsheet that opens the file: a cell whose text,
// after any number of leading apostrophes, starts with "=", "+", "-", "@", a
// tab or a carriage return (or the full-width "＝", "＋", "－", "＠", which
// Japanese Excel reads as those) gets one more apostrophe in front, so that
// Excel takes it as text and runs nothing (whether Excel then shows the
// apostrophe or not, reading either form back gives the note). unguard_formula
// undoes exactly that, so any text comes back unchanged.
QString guard_formula(const QString& cell);
QString unguard_formula(const QString& cell);

// The text of a CSV file's bytes: UTF-8 after a byte order mark; without one,
// UTF-8 when the bytes are valid UTF-8, else Windows' code page 932
// (Shift_JIS, what Excel writes on Japanese Windows as "CSV (コンマ区切り)")
// or EUC-JP, as decode_japanese (pictures/text_encoding.h) tells them apart.
// Empty when the bytes are none of these.
std::optional<QString> decode_csv_bytes(const QByteArray& bytes);

// Bytes in code page 932 as text (decode_shift_jis): through Qt's converter
// where Qt has one (Qt built with ICU, as Debian's), else through the
// system's (platform::cp932_to_utf16). Empty when the bytes are not valid in
// it.
std::optional<QString> decode_cp932(const QByteArray& bytes);
