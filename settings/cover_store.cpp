#include "settings/cover_store.h"

#include "plain/whole_number.h"
#include "platform/settings_store.h"

namespace settings {

namespace {

std::string entry_name(std::size_t k, const char* part)
{
    return "cover_" + std::to_string(k) + "_" + part;
}

} // namespace

std::vector<CoverEntry> load_cover_entries(platform::SettingsStore& store)
{
    std::vector<CoverEntry> entries;
    const auto key = store.open_for_read();
    if (!key)
        return entries;
    const auto count_text = key->read("cover_count");
    const auto count = count_text ? plain::read_whole_number(*count_text) : std::nullopt;
    if (!count)
        return entries;
    for (long long k = 0; k < *count; ++k) {
        auto name = key->read(entry_name(std::size_t(k), "name"));
        auto value = key->read(entry_name(std::size_t(k), "value"));
        if (!name || !value)
            break;
        entries.push_back({std::move(*name), std::move(*value)});
    }
    return entries;
}

bool save_cover_entries(platform::SettingsStore& store, const std::vector<CoverEntry>& entries)
{
    const auto key = store.create_for_write();
    if (!key)
        return false;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        if (!key->write(entry_name(k, "name"), entries[k].name) || !key->write(entry_name(k, "value"), entries[k].value))
            return false;
    }
    return key->write("cover_count", std::to_string(entries.size())) && key->close();
}

} // namespace settings
