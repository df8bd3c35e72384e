#include "platform/paths.h"

#include "platform/testing/environment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using platform::scratch::ScopedVariable;

namespace {

// A folder of its own under the temporary folder, removed with the object.
struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zumoreka-paths-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~ScratchFolder() { std::filesystem::remove_all(path); }
};

} // namespace

TEST(DesktopDir, WithoutUserProfileTheUserDirsDesktopOrHomeDesktop)
{
    const ScratchFolder config;
    const ScopedVariable profile("USERPROFILE", std::nullopt);
    const ScopedVariable home("HOME", std::string("/home/山田"));
    const ScopedVariable xdg("XDG_CONFIG_HOME", config.path.string());
    const auto write_dirs = [&](const std::string& text) { std::ofstream(config.path / "user-dirs.dirs") << text; };

    EXPECT_EQ(platform::desktop_dir(), "/home/山田/Desktop") << "no user-dirs.dirs";
    const struct {
        const char* dirs;
        const char* desktop;
    } cases[] = {
        {"# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/dl\"\nXDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\n",
         "/home/山田/デスクトップ"},
        {"XDG_DESKTOP_DIR=\"/srv/desk\"\n", "/srv/desk"},
        {"XDG_DESKTOP_DIR=$HOME/plain\n", "/home/山田/plain"},
        {"XDG_DESKTOP_DIR=\"relative\"\n", "/home/山田/Desktop"}, // not a path the file may hold
        {"XDG_MUSIC_DIR=\"$HOME/m\"\n", "/home/山田/Desktop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dirs);
        write_dirs(c.dirs);
        EXPECT_EQ(platform::desktop_dir(), c.desktop);
    }
}

// QApplication takes "-title b.jpg" as its own option and removes both from
// argv; the copy keeps every argument.
TEST(ProgramArguments, KeepsWhatQtWouldTakeAsItsOptions)
{
    std::string a0 = "zumoreka", a1 = "-title", a2 = "b.jpg", a3 = "c.jpg", a4 = "写真.JPG";
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), nullptr};
    EXPECT_EQ(platform::program_arguments(5, argv),
              (std::vector<std::filesystem::path>{"zumoreka", "-title", "b.jpg", "c.jpg", "写真.JPG"}));
}
