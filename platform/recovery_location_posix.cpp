#include "platform/recovery_location.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace {

namespace fs = std::filesystem;

// The settings store's rule (settings_store_posix.cpp), so that both files
// stand in one folder; empty where that one falls back to a relative folder.
fs::path config_home()
{
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && fs::path(xdg).is_absolute())
        return xdg;
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".config";
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return fs::path(entry->pw_dir) / ".config";
    return {};
}

} // namespace

std::filesystem::path recovery_file()
{
    const fs::path config = config_home();
    if (config.empty())
        return {};
    return config / "Velmoria" / "Zumoreka-recovery.json";
}

} // namespace platform
