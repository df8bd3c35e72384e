#include "platform/paths.h"

#include "platform/config_home_posix.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <pwd.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace {

std::optional<std::string> environment(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

std::string home_dir()
{
    if (const auto home = environment("HOME"); home && !home->empty())
        return *home;
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? std::string(entry->pw_dir) : std::string();
}

// XDG_DESKTOP_DIR from user-dirs.dirs, in its shell form: `XDG_DESKTOP_DIR="$HOME/Desktop"`,
// an absolute path or one that starts with $HOME.
std::optional<std::string> xdg_desktop_dir(const std::string& home)
{
    std::string config;
    if (const auto value = environment("XDG_CONFIG_HOME"); value && !value->empty())
        config = *value;
    else if (!home.empty())
        config = home + "/.config";
    else
        return std::nullopt;
    std::ifstream file(config + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DESKTOP_DIR=";
    while (std::getline(file, line)) {
        if (line.compare(0, key.size(), key) != 0)
            continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.compare(0, 5, "$HOME") == 0) {
            if (home.empty())
                return std::nullopt;
            value = home + value.substr(5);
        }
        if (!value.empty() && value.front() == '/')
            return value;
    }
    return std::nullopt;
}

} // namespace

std::filesystem::path executable_dir()
{
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return exe.parent_path();
}

std::filesystem::path desktop_dir()
{
    if (const auto profile = environment("USERPROFILE")) {
        if (!profile->empty() && (profile->back() == '\\' || profile->back() == '/'))
            return *profile + "Desktop";
        return *profile + "\\Desktop";
    }
    const std::string home = home_dir();
    if (const auto xdg = xdg_desktop_dir(home))
        return *xdg;
    if (home.empty())
        return {};
    return home + "/Desktop";
}

std::vector<std::filesystem::path> program_arguments(int argc, char** argv)
{
    std::vector<std::filesystem::path> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return arguments;
}

std::filesystem::path config_home()
{
    namespace fs = std::filesystem;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && fs::path(xdg).is_absolute())
        return xdg;
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".config";
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return fs::path(entry->pw_dir) / ".config";
    return {};
}

bool file_names_ignore_case()
{
    return false;
}

} // namespace platform
