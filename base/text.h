#pragma once

#include <QString>
#include <QStringView>
#include <filesystem>
#include <optional>
#include <string_view>

// UTF-8 text (the settings' values, the catalogue's texts) as a QString.
// Malformed sequences become U+FFFD.
QString from_utf8(std::string_view text);

// A path as the system names it (UTF-16 on Windows, bytes taken as UTF-8
// elsewhere) as a QString.
QString from_path(const std::filesystem::path& path);

// Removes every Unicode white-space character (plain::is_white_space,
// U+3000 included) from both ends.
QString trim_white(const QString& text);

// True when `text` has nothing but white space (the same characters as
// trim_white): a note, a note's line or a cover value that says nothing.
bool is_blank(QStringView text);

// Reads `text` as a whole number with plain::read_whole_number: ignoring
// surrounding white space, an optional "+" or "-" followed by one or more
// decimal digits, ASCII or full-width. The form alone decides: a number
// beyond the range of long long reads as the nearest end of that range.
// Empty when the form does not match.
std::optional<long long> read_whole_number(const QString& text);

// True when `text` has the form of a whole number (read_whole_number gives a
// value): "007", "-3" and a 40-digit number all pass.
bool is_whole_number(const QString& text);

// `read_whole_number`, or a Failure whose text names `what` and the text read.
long long whole_number_or_fail(const QString& text, const QString& what);
