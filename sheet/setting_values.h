#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <cstddef>
#include <string_view>

#include "pictures/capture_time.h"
#include "settings/catalogue.h"

// The setting texts of one run, exactly as the generate command hands them
// over: one QString per setting of the catalogue, named as there.
using SettingValues = settings::PerSetting<QString>;

namespace setting_detail {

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

template <const std::string_view& UTF8> inline constexpr auto utf16_units = utf16_constant<UTF8.size()>(UTF8);

// A catalogue text as the UTF-16 text that setting values are compared with.
template <const std::string_view& UTF8>
inline constexpr QStringView utf16_view(utf16_units<UTF8>.units.data(), static_cast<qsizetype>(utf16_units<UTF8>.size));

} // namespace setting_detail

// A catalogue text (settings::NOSPEC, a named value of settings::value) as
// the UTF-16 text that setting values are compared with, made at compile
// time: `values.muki == setting_text<settings::value::LANDSCAPE>`. A value
// named in the catalogue needs nothing here.
template <const std::string_view& UTF8> inline constexpr QStringView setting_text = setting_detail::utf16_view<UTF8>;

// settings::NOSPEC as a setting value.
inline constexpr QStringView NOSPEC = setting_text<settings::NOSPEC>;

// The texts of `settings`' current values, as a run receives them.
SettingValues setting_values(const settings::Settings& settings);

// The time source that `datetime_type` names; the run's own time for any
// other text.
TimeSource time_source(const QString& datetime_type);
