#include "platform/recovery_location.h"

#include <string>

#include <windows.h>

#include <shlobj.h>

namespace platform {

namespace {

// The variable LOCALAPPDATA, read wide so that any user name survives; empty
// when it is unset or empty.
std::wstring local_app_data_variable()
{
    std::wstring value(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", value.data(), static_cast<DWORD>(value.size()));
        if (n == 0)
            return {};
        if (n < value.size()) {
            value.resize(n);
            return value;
        }
        value.assign(n, L'\0'); // n counts the terminating zero here
    }
}

} // namespace

std::filesystem::path recovery_file()
{
    std::filesystem::path folder = local_app_data_variable();
    if (folder.empty()) {
        PWSTR known = nullptr;
        if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &known)))
            folder = std::wstring(known);
        CoTaskMemFree(known);
    }
    if (folder.empty())
        return {};
    return folder / L"Velmoria" / L"Zumoreka" / L"recovery.json";
}

} // namespace platform
