#include "platform/paths.h"

#include <system_error>

namespace platform {

std::filesystem::path executable_dir()
{
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return exe.parent_path();
}

} // namespace platform
