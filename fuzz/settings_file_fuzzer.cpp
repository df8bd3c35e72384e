// Any settings file: loaded at start-up, then saved and loaded again, which
// must give back what was saved.
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/settings_store.h"
#include "settings/persistence.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fs::path folder = [] {
        fs::path p = fs::temp_directory_path() / ("zumoreka-settings-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(p);
        return p;
    }();
    std::ofstream(folder / "Zumoreka.json", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    const auto store = platform::settings_store_at(folder.string(), "Zumoreka");
    settings::StartupSettings startup = settings::startup_settings(*store);
    if (settings::save_settings(*store, startup.settings)) {
        settings::Settings again = settings::builtin_settings();
        if (!settings::load_settings(*store, again) || !(again == startup.settings))
            __builtin_trap();
    }
    return 0;
}
