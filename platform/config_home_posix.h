#pragma once

#include <filesystem>

namespace platform {

// The user's folder of settings off Windows: $XDG_CONFIG_HOME when it is an
// absolute path, else ~/.config from $HOME or the password database; empty
// when none of them tells. The settings file and the recovery copy of the
// list both stand below it.
std::filesystem::path config_home();

} // namespace platform
