#include "platform/testing/environment.h"

#include "platform/win32_util.h"

namespace platform::scratch {

namespace {

void put(const std::string& name, const std::optional<std::string>& value)
{
    const std::wstring wide_name = win32::widen(name);
    if (value) {
        const std::wstring wide_value = win32::widen(*value);
        SetEnvironmentVariableW(wide_name.c_str(), wide_value.c_str());
    } else {
        SetEnvironmentVariableW(wide_name.c_str(), nullptr);
    }
}

} // namespace

ScopedVariable::ScopedVariable(std::string name, const std::optional<std::string>& value) : name_(std::move(name))
{
    const std::wstring wide_name = win32::widen(name_);
    std::wstring old(32768, L'\0');
    SetLastError(ERROR_SUCCESS);
    const DWORD n = GetEnvironmentVariableW(wide_name.c_str(), old.data(), static_cast<DWORD>(old.size()));
    if (n > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND) {
        old.resize(n);
        saved_ = win32::narrow(old);
    }
    put(name_, value);
}

ScopedVariable::~ScopedVariable()
{
    put(name_, saved_);
}

} // namespace platform::scratch
