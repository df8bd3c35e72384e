#pragma once

#include "settings/catalogue.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {
class SettingsReader;
class SettingsWriter;
class SettingsStore;
} // namespace platform

// Loading and saving the settings of the catalogue. For a setting with stored name B
// (CATALOGUE[i].registry_name) and a list of n entries the key holds the texts
// B + "_value" (current value), B + "_count" (n in decimal digits) and
// B + "_0" ... B + "_<n-1>" (the list, top row first). Entries numbered n or
// higher may remain from a longer list saved earlier: the count governs, and
// nothing is ever deleted. Nothing here shows a message.
namespace settings {

// Reads one setting from the open key. Refills `the_list` in place and
// returns the stored current value; `value` is the fallback returned when any
// read fails (a missing or unreadable count, a count that is no integer, a
// missing entry, a missing current value). Entries read before a failure stay
// in the list; a negative count leaves the list alone. Never fails.
std::string read_settings(const platform::SettingsReader& key, std::string_view name,
                          std::vector<std::string>& the_list, const std::string& value);

// Writes one setting: appends `value` to `the_list` when no entry equals it,
// then writes the current value, the count and every entry. False at the first
// value the store refused (the list keeps an entry appended before).
bool write_settings(platform::SettingsWriter& key, std::string_view name, std::vector<std::string>& the_list,
                    const std::string& value);

// Replaces, setting by setting in catalogue order, what the store's key holds.
// True when the key could be opened (even when it held nothing); false, with
// `settings` unchanged, otherwise. Each setting falls back on its own.
bool load_settings(platform::SettingsStore& store, Settings& settings);

// Writes every setting in catalogue order; the current values are
// written exactly as they stand (untrimmed). True when everything was written;
// false after the first failure, which ends the save: values written before
// it stay written. Lists may gain their current value as a new last entry.
bool save_settings(platform::SettingsStore& store, Settings& settings);

// The settings at start-up: the built-in ones replaced by what the store
// holds. `first_run` is true exactly when the key could not be opened.
struct StartupSettings {
    Settings settings;
    bool first_run = true;
};
StartupSettings startup_settings(platform::SettingsStore& store);

// The exit step, run once the window is gone: creates the key when it is
// missing and writes nothing, so that the next start is no first run. False
// when the key could not be created; there is nothing else to do then.
bool create_settings_key(platform::SettingsStore& store);

} // namespace settings
