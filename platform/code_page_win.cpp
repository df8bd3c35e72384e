#include "platform/code_page.h"

#include <windows.h>

namespace platform {

namespace {

// `bytes` in Windows' code page `code_page` as UTF-16; empty when they are
// not valid in it.
std::optional<std::u16string> code_page_to_utf16(UINT code_page, std::string_view bytes)
{
    if (bytes.empty())
        return std::u16string();
    // MB_ERR_INVALID_CHARS: a stray or cut sequence fails the whole text
    // rather than becoming a question mark.
    const int size = static_cast<int>(bytes.size());
    const int n = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (n <= 0)
        return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    if (MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(), n) != n)
        return std::nullopt;
    return std::u16string(wide.begin(), wide.end());
}

} // namespace

std::optional<std::u16string> cp932_to_utf16(std::string_view bytes)
{
    return code_page_to_utf16(932, bytes);
}

std::optional<std::u16string> euc_jp_to_utf16(std::string_view bytes)
{
    std::optional<std::u16string> text = code_page_to_utf16(20932, bytes);
    // Code page 20932 passes the bytes 0x80-0x9F through as themselves: a
    // JIS X 0212 lead (0x8F) as U+008F, reading its two bytes as a JIS X 0208
    // character, which is a wrong text; others lead nothing. Both refused.
    if (text && text->find_first_of(C1_CONTROLS) != std::u16string::npos)
        return std::nullopt;
    return text;
}

} // namespace platform
