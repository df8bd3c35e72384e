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

// Text in EUC-JP (what Japanese Unix software wrote before UTF-8) as UTF-16;
// empty when `bytes` are not valid EUC-JP. Windows converts with its code
// page 20932, which knows JIS X 0208 and the half-width katakana (0x8E) but
// not the three-byte JIS X 0212 characters (0x8F): text with those is empty
// there. Elsewhere the C library's iconv ("EUC-JP"), which knows all three.
// For Qt builds without ICU, whose QStringDecoder knows no EUC-JP.
// A byte of 0x80-0x9F other than the leads 0x8E and 0x8F is no EUC-JP.
std::optional<std::u16string> euc_jp_to_utf16(std::string_view bytes);

// The C1 control characters, U+0080-U+009F: no Japanese text holds them.
inline constexpr std::u16string_view C1_CONTROLS = u"\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F"
                                                   u"\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9D\x9E\x9F";

} // namespace platform
