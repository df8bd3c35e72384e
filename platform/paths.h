#pragma once

#include <filesystem>

namespace platform {

// The folder of the running executable (GetModuleFileNameW on Windows,
// /proc/self/exe elsewhere); empty when the system cannot tell.
std::filesystem::path executable_dir();

} // namespace platform
