#include "platform/code_page.h"

#include <cerrno>
#include <vector>

#include <iconv.h>

namespace platform {

namespace {

// `bytes` in iconv's encoding `from` as UTF-16; empty when iconv has no such
// encoding or the bytes are not valid in it.
std::optional<std::u16string> iconv_to_utf16(const char* from, std::string_view bytes)
{
    if (bytes.empty())
        return std::u16string();
    const iconv_t converter = ::iconv_open("UTF-16LE", from);
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    // Every byte gives at most one UTF-16 unit (two bytes).
    std::vector<char> out(bytes.size() * 2);
    char* in_at = const_cast<char*>(bytes.data());
    size_t in_left = bytes.size();
    char* out_at = out.data();
    size_t out_left = out.size();
    const size_t result = ::iconv(converter, &in_at, &in_left, &out_at, &out_left);
    ::iconv_close(converter);
    // Stray and cut sequences fail (EILSEQ, EINVAL), as they do on Windows.
    if (result == static_cast<size_t>(-1) || in_left != 0)
        return std::nullopt;
    std::u16string text;
    const size_t length = out.size() - out_left;
    text.reserve(length / 2);
    for (size_t i = 0; i + 1 < length; i += 2)
        text.push_back(
            static_cast<char16_t>(static_cast<unsigned char>(out[i]) | (static_cast<unsigned char>(out[i + 1]) << 8)));
    return text;
}

} // namespace

std::optional<std::u16string> cp932_to_utf16(std::string_view bytes)
{
    return iconv_to_utf16("CP932", bytes);
}

std::optional<std::u16string> euc_jp_to_utf16(std::string_view bytes)
{
    std::optional<std::u16string> text = iconv_to_utf16("EUC-JP", bytes);
    // iconv passes the bytes 0x80-0x9F that lead nothing through as
    // themselves: no text of EUC-JP holds them.
    if (text && text->find_first_of(C1_CONTROLS) != std::u16string::npos)
        return std::nullopt;
    return text;
}

} // namespace platform
