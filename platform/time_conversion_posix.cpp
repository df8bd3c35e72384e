#include "platform/time_conversion.h"

#include <array>
#include <cwchar>

namespace platform {

std::wstring format_time_conversion(const std::wstring& spec, const std::tm& tm)
{
    std::array<wchar_t, 256> buffer{};
    const std::size_t n = std::wcsftime(buffer.data(), buffer.size(), spec.c_str(), &tm);
    return std::wstring(buffer.data(), n);
}

} // namespace platform
