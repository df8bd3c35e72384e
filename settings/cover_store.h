#pragma once

#include <string>
#include <vector>

namespace platform {
class SettingsStore;
} // namespace platform

// The cover's values that the window remembers, kept in the settings' key
// beside them: "cover_count" (n in decimal digits), and "cover_<k>_name" and
// "cover_<k>_value" for each k below n, in the order the entries were first
// given. As for the settings' lists, the count governs and nothing is ever
// deleted. Nothing here shows a message.
namespace settings {

struct CoverEntry {
    std::string name;
    std::string value;
    bool operator==(const CoverEntry&) const = default;
};

// The stored entries: none when the key cannot be opened or holds no count
// that is a whole number; the entries before the first one that cannot be
// read otherwise.
std::vector<CoverEntry> load_cover_entries(platform::SettingsStore& store);

// Writes every entry and the count. False when the key cannot be opened or
// created or the store refuses a value; values written before stay written.
bool save_cover_entries(platform::SettingsStore& store, const std::vector<CoverEntry>& entries);

} // namespace settings
