#pragma once

#include <filesystem>

namespace platform {

// The file in which the window keeps its recovery copy of the list, beside
// the settings of the current user: on Windows
// %LOCALAPPDATA%\Velmoria\Zumoreka\recovery.json (the environment variable,
// else the known folder LocalAppData), elsewhere
// $XDG_CONFIG_HOME/Velmoria/Zumoreka-recovery.json, the settings file's folder
// (~/.config/... when the variable is unset or not absolute). Empty when the
// system cannot tell. Nothing is created or tested on disk.
std::filesystem::path recovery_file();

} // namespace platform
