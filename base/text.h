#pragma once

#include "settings/catalogue.h"

#include <QString>
#include <QStringView>
#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

// UTF-8 text (the settings' values, the catalogue's texts) as a QString.
// Malformed sequences become U+FFFD.
QString from_utf8(std::string_view text);

// A path as the system names it (UTF-16 on Windows, bytes taken as UTF-8
// elsewhere) as a QString.
QString from_path(const std::filesystem::path& path);

namespace text_detail {

// The UTF-16 form of a UTF-8 constant, made at compile time. Only code points
// of the Basic Multilingual Plane (one to three bytes) are taken.
template <std::size_t N> struct Utf16Constant {
    std::array<char16_t, N> units{};
    std::size_t size = 0;
};

template <std::size_t N> consteval Utf16Constant<N> utf16_constant(std::string_view utf8)
{
    Utf16Constant<N> out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : 3;
        if (extra == 3)
            throw "outside the Basic Multilingual Plane"; // stops compilation
        char32_t c = extra == 0 ? lead : extra == 1 ? (lead & 0x1F) : (lead & 0x0F);
        for (std::size_t k = 1; k <= extra; ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out.units[out.size++] = static_cast<char16_t>(c);
        i += 1 + extra;
    }
    return out;
}

inline constexpr auto NOSPEC_UTF16 = utf16_constant<settings::NOSPEC.size()>(settings::NOSPEC);

} // namespace text_detail

// settings::NOSPEC, as the UTF-16 text that setting values are compared with.
inline constexpr QStringView NOSPEC(text_detail::NOSPEC_UTF16.units.data(),
                                    static_cast<qsizetype>(text_detail::NOSPEC_UTF16.size));

// Removes every Unicode white-space character (settings::is_white_space,
// U+3000 included) from both ends.
QString trim_white(const QString& text);

// Reads `text` as a whole number with settings::read_whole_number: ignoring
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
