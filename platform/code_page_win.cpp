#include "platform/code_page.h"

#include <windows.h>

namespace platform {

std::optional<std::u16string> cp932_to_utf16(std::string_view bytes)
{
    if (bytes.empty())
        return std::u16string();
    // MB_ERR_INVALID_CHARS: a stray or cut sequence fails the whole text
    // rather than becoming a question mark.
    const int size = static_cast<int>(bytes.size());
    const int n = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (n <= 0)
        return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    if (MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(), n) != n)
        return std::nullopt;
    return std::u16string(wide.begin(), wide.end());
}

} // namespace platform
