#pragma once

#include <QDateTime>
#include <QString>

// Formats `format` with the date and time `the_time` (local, without zone).
//
// Every POSIX strftime conversion specification is supported, with the E and
// O modifiers; all other text, Japanese included, is copied unchanged. An
// unknown specification, or a "%" standing last, throws Failure with a text
// that names it (the C runtime of Windows would end the process instead).
QString format_time(const QString& format, const QDateTime& the_time);
