#include "platform/recovery_location.h"

#include "platform/config_home_posix.h"

namespace platform {

std::filesystem::path recovery_file()
{
    namespace fs = std::filesystem;
    const fs::path config = config_home();
    if (config.empty())
        return {};
    return config / "Velmoria" / "Zumoreka-recovery.json";
}

} // namespace platform
