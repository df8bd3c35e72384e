#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Text in Windows' code page 932 (Japanese Shift_JIS with Microsoft's
// extensions, what Japanese Windows programs write as "ANSI") as UTF-16;
// empty when `bytes` are not valid in that code page. Windows converts with
// its own table (MultiByteToWideChar), elsewhere the C library's iconv
// ("CP932"). For Qt builds without ICU, whose QStringDecoder knows no
// Shift_JIS.
std::optional<std::u16string> cp932_to_utf16(std::string_view bytes);

} // namespace platform
