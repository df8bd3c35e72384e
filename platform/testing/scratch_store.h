#pragma once

#include "platform/settings_store.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::scratch {

// A settings store of the platform's kind at a fresh place of its own, removed
// again with the object: a folder under the temporary folder, or a key below
// HKEY_CURRENT_USER\SOFTWARE\ZumorekaTests. For tests only.
class ScratchStore {
public:
    ScratchStore();
    ~ScratchStore();
    ScratchStore(const ScratchStore&) = delete;
    ScratchStore& operator=(const ScratchStore&) = delete;

    SettingsStore& store() { return *store_; }

    // The arguments of settings_store_at for this place.
    const std::string& company() const { return company_; }
    const std::string& product() const { return product_; }

    // Whether the key (the file) exists.
    bool exists() const;

    // The names of every value the key holds, in no particular order; empty
    // when the key is absent.
    std::vector<std::string> value_names() const;

    // Puts a value that is not a text: a REG_DWORD, a JSON number.
    void put_non_text(const std::string& name);

    // Puts a text stored without its terminating NUL (REG_SZ); a file stores
    // no terminator, so there it is a plain text.
    void put_unterminated_text(const std::string& name, const std::string& text);

private:
    std::string root_; // removed with everything below it
    std::string company_;
    std::string product_;
    std::unique_ptr<SettingsStore> store_;
};

} // namespace platform::scratch
