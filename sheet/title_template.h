#pragma once

#include <QDateTime>
#include <QString>

// Expands a heading, caption or file-name template for one image.
//
// Directives: %F the stem of `filename`'s last component, %N image_index + 1,
// %n image_index, and every time conversion of `format_time` (%Y %m %d %H %M
// %% and the other POSIX ones) from `the_time`. Runs of characters that file
// names cannot hold (\ / : * ? " < > |) become one "_". The text is cut by
// cut_to_cell to `char_limit` (when above 0). The
// extension of `filename` (in its own letter case) is always appended.
// Throws Failure when the time formatting rejects the text.
QString convert_title(const QString& title, const QString& filename, long long image_index, const QDateTime& the_time,
                      long long char_limit = 0);

// Shortens `string` to about `length` half-width units (a code point above 127
// counts 2, any other 1), marking the cut with `ellipsis`.
QString truncate(const QString& string, long long length, const QString& ellipsis = QStringLiteral("..."));

// A caption or note line as a cell of `char_limit` half-width units shows it:
// cut to char_limit - 4 units and marked "[...]". With no limit (0 or less)
// the text is left whole.
QString cut_to_cell(const QString& text, long long char_limit);

// The half-width units of one code point.
inline int half_width_units(char32_t c)
{
    return c > 127 ? 2 : 1;
}
