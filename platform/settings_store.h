#pragma once

#include <memory>
#include <optional>
#include <string>

namespace platform {

// An open settings key, read side. Value names and texts are UTF-8.
class SettingsReader {
public:
    virtual ~SettingsReader() = default; // closes the key

    // The text of value `name`; empty when the value is absent, is not a text
    // or cannot be read for any other cause.
    virtual std::optional<std::string> read(const std::string& name) const = 0;
};

// An open settings key, write side. Nothing here ever deletes a value.
class SettingsWriter {
public:
    virtual ~SettingsWriter() = default; // closes the key; see close()

    // Sets value `name` to the text `text`, replacing what stood there.
    // False when the store refused the value.
    virtual bool write(const std::string& name, const std::string& text) = 0;

    // Closes the key. The file store writes its file here (to a temporary file
    // renamed over the old one); the registry store has written every value
    // already. False when that final write failed. Destroying an unclosed
    // writer closes it and ignores the result.
    virtual bool close() = 0;
};

// Where the settings of one user live: the registry key
// HKEY_CURRENT_USER\SOFTWARE\Velmoria\Zumoreka (64-bit view) on Windows, the
// file $XDG_CONFIG_HOME/Velmoria/Zumoreka.json (~/.config/... when the
// variable is unset) elsewhere. The file is a JSON object whose members are
// the registry's value names, each holding a string; its existence plays the
// part of the key's existence.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // Opens the existing key for reading; null when it is absent or cannot be
    // opened. A file that is not a valid JSON object opens as an empty key.
    virtual std::unique_ptr<SettingsReader> open_for_read() = 0;

    // Opens the key for writing in two steps (company, then product), creating
    // either when missing; null when that fails. A missing file is created,
    // as "{}" when nothing is written, when the writer closes.
    virtual std::unique_ptr<SettingsWriter> create_for_write() = 0;
};

// The store of the current user (see SettingsStore).
std::unique_ptr<SettingsStore> default_settings_store();

// A store of the same kind elsewhere. On Windows `company` is a key path below
// HKEY_CURRENT_USER (such as "SOFTWARE\Velmoria") and `product` the subkey
// below it; elsewhere `company` is a folder and the file is `product` + ".json"
// in it. Both are UTF-8.
std::unique_ptr<SettingsStore> settings_store_at(const std::string& company, const std::string& product);

#ifndef _WIN32
// The file store with the file's text in `text`, which the caller keeps alive
// and which stands for the file: none for a missing file. Readers parse it as
// they would the file; a closing writer replaces it with what it would write
// to the file, and always succeeds. No disk is touched.
std::unique_ptr<SettingsStore> settings_store_in_text(std::optional<std::string>& text);
#endif

} // namespace platform
