#pragma once

#include <optional>
#include <string_view>

namespace plain {

// True for every Unicode white-space character (U+3000 included).
bool is_white_space(char32_t c);

// Reads UTF-8 `text` as a whole number: surrounding white space, then an
// optional "+" or "-" and one or more decimal digits, ASCII or full-width.
// Values beyond the range of long long are clamped to it. Empty when the text
// has another form or is no valid UTF-8.
std::optional<long long> read_whole_number(std::string_view text);

} // namespace plain
