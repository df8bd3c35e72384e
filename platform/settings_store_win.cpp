#include "platform/settings_store.h"

#include <utility>
#include <vector>

#include <windows.h>

#include "platform/win32_util.h"

namespace platform {

namespace {

using win32::Key;
using win32::narrow;
using win32::widen;

Key open_key(HKEY parent, const std::wstring& path, REGSAM access)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(parent, path.c_str(), 0, access | KEY_WOW64_64KEY, &handle) != ERROR_SUCCESS)
        return {};
    return Key(handle);
}

Key create_key(HKEY parent, const std::wstring& path)
{
    HKEY handle = nullptr;
    if (RegCreateKeyExW(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_WOW64_64KEY, nullptr,
                        &handle, nullptr) != ERROR_SUCCESS)
        return {};
    return Key(handle);
}

class RegistryReader final : public SettingsReader {
public:
    explicit RegistryReader(Key key) : key_(std::move(key)) {}

    std::optional<std::string> read(const std::string& name) const override
    {
        const std::wstring wide_name = widen(name);
        // RRF_RT_REG_SZ refuses values of other types and adds the terminating
        // NUL when the stored data lacks it; the size it reports includes it.
        std::vector<wchar_t> buffer(64);
        for (int attempt = 0; attempt < 4; ++attempt) {
            DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
            const LSTATUS status =
                RegGetValueW(key_.get(), nullptr, wide_name.c_str(), RRF_RT_REG_SZ, nullptr, buffer.data(), &bytes);
            if (status == ERROR_SUCCESS) {
                std::size_t length = bytes / sizeof(wchar_t);
                // The text ends at its first NUL.
                std::size_t end = 0;
                while (end < length && buffer[end] != L'\0')
                    ++end;
                return narrow(std::wstring(buffer.data(), end));
            }
            if (status != ERROR_MORE_DATA)
                return std::nullopt;
            // The value may grow between two calls; ask again with its new size.
            buffer.resize(bytes / sizeof(wchar_t) + 2);
        }
        return std::nullopt;
    }

private:
    Key key_;
};

class RegistryWriter final : public SettingsWriter {
public:
    RegistryWriter(Key company, Key product) : company_(std::move(company)), product_(std::move(product)) {}

    bool write(const std::string& name, const std::string& text) override
    {
        if (!product_)
            return false;
        const std::wstring wide_name = widen(name);
        const std::wstring data = widen(text);
        const DWORD bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
        return RegSetValueExW(product_.get(), wide_name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                              bytes) == ERROR_SUCCESS;
    }

    bool close() override
    {
        // The subkey first, then its parent.
        product_.close();
        company_.close();
        return true;
    }

private:
    Key company_; // declared first: destroyed after the subkey
    Key product_;
};

class RegistrySettingsStore final : public SettingsStore {
public:
    RegistrySettingsStore(std::wstring company, std::wstring product)
        : company_(std::move(company)), product_(std::move(product))
    {
    }

    std::unique_ptr<SettingsReader> open_for_read() override
    {
        Key key = open_key(HKEY_CURRENT_USER, company_ + L"\\" + product_, KEY_READ);
        if (!key)
            return nullptr;
        return std::make_unique<RegistryReader>(std::move(key));
    }

    std::unique_ptr<SettingsWriter> create_for_write() override
    {
        Key company = create_key(HKEY_CURRENT_USER, company_);
        if (!company)
            return nullptr;
        Key product = create_key(company.get(), product_);
        if (!product)
            return nullptr;
        return std::make_unique<RegistryWriter>(std::move(company), std::move(product));
    }

private:
    std::wstring company_;
    std::wstring product_;
};

} // namespace

std::unique_ptr<SettingsStore> default_settings_store()
{
    return settings_store_at("SOFTWARE\\Velmoria", "Zumoreka");
}

std::unique_ptr<SettingsStore> settings_store_at(const std::string& company, const std::string& product)
{
    return std::make_unique<RegistrySettingsStore>(widen(company), widen(product));
}

} // namespace platform
