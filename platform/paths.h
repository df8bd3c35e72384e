#pragma once

#include <filesystem>
#include <vector>

namespace platform {

// The folder of the running executable (GetModuleFileNameW on Windows,
// /proc/self/exe elsewhere); empty when the system cannot tell.
std::filesystem::path executable_dir();

// The folder that receives documents: the environment variable USERPROFILE
// joined with "Desktop" as Windows joins paths (a "\" between them unless the
// value ends in "\" or "/"), also when it is set but empty. Where it is unset,
// the platform's desktop folder: the known folder Desktop on Windows,
// XDG_DESKTOP_DIR of user-dirs.dirs or else $HOME/Desktop elsewhere. Empty
// when none of them can be told. Nothing is created or tested on disk.
std::filesystem::path desktop_dir();

// The program's arguments, its own path first, as the system passed them:
// on Windows from the wide command line (`argc` and `argv` are not read),
// elsewhere a copy of `argv`. Take them before a QApplication exists, which
// removes from `argv` the arguments that Qt knows (-title, -style, ...).
std::vector<std::filesystem::path> program_arguments(int argc, char** argv);

// True where the file system takes names without regard to letter case, so
// that "C:\Photos\A.JPG" and "c:/photos/a.jpg" name one file: Windows. Elsewhere
// a name in another case is another file.
bool file_names_ignore_case();

} // namespace platform
