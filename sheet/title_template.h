#pragma once

#include <QDateTime>
#include <QString>

// Expands a heading, caption or file-name template for one image.
//
// Directives: %F the stem of `filename`'s last component, %N image_index + 1,
// %n image_index, and every time conversion of `format_time` (%Y %m %d %H %M
// %% and the other POSIX ones) from `the_time`. Runs of characters that file
// names cannot hold (\ / : * ? " < > |) become one "_". With `char_limit` > 0
// the text is cut to char_limit - 4 half-width units with "[...]". The
// extension of `filename` (in its own letter case) is always appended.
// Throws Failure when the time formatting rejects the text.
QString convert_title(const QString& title, const QString& filename, long long image_index, const QDateTime& the_time,
                      long long char_limit = 0);

// Shortens `string` to about `length` half-width units (a code point above 127
// counts 2, any other 1), marking the cut with `ellipsis`.
QString truncate(const QString& string, long long length, const QString& ellipsis = QStringLiteral("..."));

// The half-width units of one code point.
inline int half_width_units(char32_t c)
{
    return c > 127 ? 2 : 1;
}
