#include "platform/paths.h"

#include <windows.h>

namespace platform {

std::filesystem::path executable_dir()
{
    wchar_t buffer[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return {};
    return std::filesystem::path(std::wstring(buffer, n)).parent_path();
}

} // namespace platform
