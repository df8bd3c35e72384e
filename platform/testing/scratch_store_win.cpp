#include "platform/testing/scratch_store.h"

#include <atomic>
#include <stdexcept>

#include <windows.h>

#include "platform/win32_util.h"

namespace platform::scratch {

namespace {

constexpr const wchar_t* TEST_ROOT = L"SOFTWARE\\ZumorekaTests";

using win32::Key;
using win32::narrow;
using win32::widen;

HKEY open(const std::string& company, const std::string& product, REGSAM access)
{
    HKEY handle = nullptr;
    const std::wstring path = widen(company + "\\" + product);
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, access | KEY_WOW64_64KEY, &handle) != ERROR_SUCCESS)
        return nullptr;
    return handle;
}

void put(const std::string& company, const std::string& product, const std::string& name, DWORD type, const void* data,
         DWORD bytes)
{
    HKEY handle = nullptr;
    const std::wstring path = widen(company + "\\" + product);
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_WRITE | KEY_WOW64_64KEY, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        throw std::runtime_error("cannot create the scratch key");
    const Key key(handle);
    if (RegSetValueExW(key.get(), widen(name).c_str(), 0, type, static_cast<const BYTE*>(data), bytes) != ERROR_SUCCESS)
        throw std::runtime_error("cannot set a scratch value");
}

} // namespace

ScratchStore::ScratchStore()
{
    static std::atomic<unsigned> counter{0};
    root_ = std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
    company_ = narrow(TEST_ROOT) + "\\" + root_ + "\\Velmoria";
    product_ = "Zumoreka";
    store_ = settings_store_at(company_, product_);
}

ScratchStore::~ScratchStore()
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, TEST_ROOT, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &handle) == ERROR_SUCCESS) {
        const Key key(handle);
        RegDeleteTreeW(key.get(), widen(root_).c_str());
        RegDeleteKeyExW(key.get(), widen(root_).c_str(), KEY_WOW64_64KEY, 0);
    }
}

bool ScratchStore::exists() const
{
    const Key key(open(company_, product_, KEY_READ));
    return key.get() != nullptr;
}

std::vector<std::string> ScratchStore::value_names() const
{
    std::vector<std::string> names;
    const Key key(open(company_, product_, KEY_READ));
    if (!key.get())
        return names;
    for (DWORD i = 0;; ++i) {
        wchar_t name[16384];
        DWORD length = 16384;
        if (RegEnumValueW(key.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.push_back(narrow(std::wstring(name, length)));
    }
    return names;
}

void ScratchStore::put_non_text(const std::string& name)
{
    const DWORD five = 5;
    put(company_, product_, name, REG_DWORD, &five, sizeof five);
}

void ScratchStore::put_unterminated_text(const std::string& name, const std::string& text)
{
    const std::wstring data = widen(text);
    put(company_, product_, name, REG_SZ, data.data(), static_cast<DWORD>(data.size() * sizeof(wchar_t)));
}

} // namespace platform::scratch
