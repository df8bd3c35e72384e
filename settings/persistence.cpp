#include "settings/persistence.h"

#include "plain/whole_number.h"
#include "platform/settings_store.h"

#include <algorithm>
#include <exception>

namespace settings {

std::string read_settings(const platform::SettingsReader& key, std::string_view name,
                          std::vector<std::string>& the_list, const std::string& value)
{
    const std::string base(name);
    const auto count_text = key.read(base + "_count");
    if (!count_text)
        return value;
    const auto count = plain::read_whole_number(*count_text);
    if (!count)
        return value;
    // A negative count keeps the list as it was and still reads the value.
    if (*count >= 0) {
        the_list.clear();
        for (long long i = 0; i < *count; ++i) {
            auto entry = key.read(base + "_" + std::to_string(i));
            if (!entry)
                return value;
            the_list.push_back(std::move(*entry));
        }
    }
    auto stored = key.read(base + "_value");
    return stored ? std::move(*stored) : value;
}

bool write_settings(platform::SettingsWriter& key, std::string_view name, std::vector<std::string>& the_list,
                    const std::string& value)
{
    if (std::find(the_list.begin(), the_list.end(), value) == the_list.end())
        the_list.push_back(value);
    const std::string base(name);
    if (!key.write(base + "_value", value))
        return false;
    if (!key.write(base + "_count", std::to_string(the_list.size())))
        return false;
    for (std::size_t i = 0; i < the_list.size(); ++i) {
        if (!key.write(base + "_" + std::to_string(i), the_list[i]))
            return false;
    }
    return true;
}

bool load_settings(platform::SettingsStore& store, Settings& settings)
{
    const auto key = store.open_for_read();
    if (!key)
        return false;
    for (std::size_t i = 0; i < SETTING_COUNT; ++i) {
        Setting& setting = settings[i];
        try {
            setting.value = read_settings(*key, CATALOGUE[i].registry_name, setting.list, setting.value);
        } catch (const std::exception&) {
            // Out of memory while reading a huge list: this setting keeps what it
            // had, and the next one is read all the same.
        }
    }
    return true;
}

bool save_settings(platform::SettingsStore& store, Settings& settings)
{
    try {
        const auto key = store.create_for_write();
        if (!key)
            return false;
        for (std::size_t i = 0; i < SETTING_COUNT; ++i) {
            Setting& setting = settings[i];
            if (!write_settings(*key, CATALOGUE[i].registry_name, setting.list, setting.value)) {
                key->close();
                return false;
            }
        }
        return key->close();
    } catch (const std::exception&) {
        return false;
    }
}

StartupSettings startup_settings(platform::SettingsStore& store)
{
    StartupSettings result;
    reset_settings(result.settings);
    result.first_run = !load_settings(store, result.settings);
    return result;
}

bool create_settings_key(platform::SettingsStore& store)
{
    try {
        const auto key = store.create_for_write();
        return key && key->close();
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace settings
