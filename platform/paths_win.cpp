#include "platform/paths.h"

#include <string>

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

namespace platform {

namespace {

// A variable of the process environment, read wide so that any user name
// survives; empty when it is unset.
bool read_environment(const wchar_t* name, std::wstring& value)
{
    value.assign(64, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD n = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
        if (n == 0) {
            value.clear();
            return GetLastError() != ERROR_ENVVAR_NOT_FOUND;
        }
        if (n < value.size()) {
            value.resize(n);
            return true;
        }
        value.assign(n, L'\0'); // n counts the terminating zero here
    }
}

} // namespace

std::filesystem::path executable_dir()
{
    wchar_t buffer[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return {};
    return std::filesystem::path(std::wstring(buffer, n)).parent_path();
}

std::filesystem::path desktop_dir()
{
    std::wstring profile;
    if (read_environment(L"USERPROFILE", profile)) {
        if (!profile.empty() && (profile.back() == L'\\' || profile.back() == L'/'))
            return profile + L"Desktop";
        return profile + L"\\Desktop";
    }
    PWSTR known = nullptr;
    std::filesystem::path desktop;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Desktop, KF_FLAG_DEFAULT, nullptr, &known)))
        desktop = std::wstring(known);
    CoTaskMemFree(known);
    return desktop;
}

std::vector<std::filesystem::path> program_arguments(int, char**)
{
    std::vector<std::filesystem::path> arguments;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr)
        return arguments;
    for (int i = 0; i < count; ++i)
        arguments.emplace_back(std::wstring(wide[i]));
    LocalFree(wide);
    return arguments;
}

bool file_names_ignore_case()
{
    return true;
}

} // namespace platform
