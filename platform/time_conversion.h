#pragma once

#include <ctime>
#include <string>

namespace platform {

// One conversion specification of strftime, `spec` ("%Y"; with the E or O
// modifier "%Ey", "%Od"), applied to `tm`, as the Universal C runtime and
// glibc write it in the C locale. The C runtime that mingw-w64 links
// (msvcrt.dll) knows only C89's conversions and stops the program on the
// others: on Windows those of C99 are spelt out, and the E and O modifiers
// dropped as the Universal C runtime does. Elsewhere this is wcsftime. `spec`
// must be one the caller checked: a conversion of C99 or POSIX.
std::wstring format_time_conversion(const std::wstring& spec, const std::tm& tm);

} // namespace platform
