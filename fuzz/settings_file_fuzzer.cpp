// Any settings file: loaded at start-up, then saved and loaded again, which
// must give back what was saved. The file's text stays in memory
// (settings_store_in_text): the store parses and writes it as it would the
// file, without a disk.
#include <optional>
#include <string>

#include "platform/settings_store.h"
#include "settings/persistence.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::optional<std::string> file(std::in_place, reinterpret_cast<const char*>(data), size);
    const auto store = platform::settings_store_in_text(file);
    settings::StartupSettings startup = settings::startup_settings(*store);
    if (settings::save_settings(*store, startup.settings)) {
        settings::Settings again = settings::builtin_settings();
        if (!settings::load_settings(*store, again) || !(again == startup.settings))
            __builtin_trap();
    }
    return 0;
}
