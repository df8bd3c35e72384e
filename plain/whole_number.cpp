#include "plain/whole_number.h"

#include <limits>
#include <string>

namespace plain {

namespace {

// Decodes UTF-8; empty on a malformed sequence.
std::optional<std::u32string> decode_utf8(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t c = 0;
        char32_t min = 0;
        if (lead < 0x80) {
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            c = lead & 0x1F;
            min = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            c = lead & 0x0F;
            min = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            c = lead & 0x07;
            min = 0x10000;
        } else {
            return std::nullopt;
        }
        if (i + static_cast<std::size_t>(extra) >= text.size() && extra > 0)
            return std::nullopt;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            c = (c << 6) | (next & 0x3F);
        }
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return std::nullopt;
        out.push_back(c);
        i += 1 + extra;
    }
    return out;
}

int digit_value(char32_t c)
{
    if (c >= U'0' && c <= U'9')
        return static_cast<int>(c - U'0');
    if (c >= U'\uFF10' && c <= U'\uFF19')
        return static_cast<int>(c - U'\uFF10');
    return -1;
}

} // namespace

bool is_white_space(char32_t c)
{
    // The separators of Unicode (Zs, Zl, Zp) and the ASCII and C1 controls that
    // act as white space.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::optional<long long> read_whole_number(std::string_view text)
{
    const auto decoded = decode_utf8(text);
    if (!decoded)
        return std::nullopt;
    const std::u32string& t = *decoded;
    std::size_t begin = 0;
    std::size_t end = t.size();
    while (begin < end && is_white_space(t[begin]))
        ++begin;
    while (end > begin && is_white_space(t[end - 1]))
        --end;

    bool negative = false;
    if (begin < end && (t[begin] == U'+' || t[begin] == U'-')) {
        negative = t[begin] == U'-';
        ++begin;
    }
    if (begin == end)
        return std::nullopt;

    constexpr long long max = std::numeric_limits<long long>::max();
    constexpr long long min = std::numeric_limits<long long>::min();
    // Accumulated toward the sign so that both ends of the range are reachable.
    long long value = 0;
    bool clamped = false;
    for (std::size_t i = begin; i < end; ++i) {
        const int d = digit_value(t[i]);
        if (d < 0)
            return std::nullopt;
        if (clamped)
            continue;
        if (negative) {
            if (value < (min + d) / 10) {
                value = min;
                clamped = true;
            } else {
                value = value * 10 - d;
            }
        } else {
            if (value > (max - d) / 10) {
                value = max;
                clamped = true;
            } else {
                value = value * 10 + d;
            }
        }
    }
    return value;
}

} // namespace plain
