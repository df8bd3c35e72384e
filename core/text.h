#pragma once

#include <QString>
#include <optional>

// Removes every Unicode white-space character (U+3000 included) from both ends.
QString trim_white(const QString& text);

// True when `text`, ignoring surrounding white space, is an optional "+" or "-"
// followed by one or more decimal digits, ASCII or full-width. Only the form
// counts: "007", "-3" and a 40-digit number all pass.
bool is_whole_number(const QString& text);

// Reads `text` as a whole number in the form of `is_whole_number`.
// Empty when the form does not match or the value does not fit in 64 bits.
std::optional<long long> read_whole_number(const QString& text);

// `read_whole_number`, or a Failure whose text names `what` and the text read.
long long whole_number_or_fail(const QString& text, const QString& what);
