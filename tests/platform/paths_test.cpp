#include "platform/paths.h"

#include "platform/testing/environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::scratch::ScopedVariable;

namespace {

std::string utf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace

TEST(DesktopDir, UserProfileJoinedWithDesktopAsWindowsJoinsPaths)
{
    const struct {
        const char* profile;
        const char* desktop;
    } cases[] = {
        {"C:\\Users\\user", "C:\\Users\\user\\Desktop"}, {"C:\\Users\\user\\", "C:\\Users\\user\\Desktop"},
        {"C:/Users/user/", "C:/Users/user/Desktop"},     {"C:/Users/user", "C:/Users/user\\Desktop"},
        {"C:\\Users\\山田", "C:\\Users\\山田\\Desktop"}, {"", "\\Desktop"}, // set but empty still counts as set
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        const ScopedVariable profile("USERPROFILE", std::string(c.profile));
        EXPECT_EQ(utf8(platform::desktop_dir()), c.desktop);
    }
}

// The arguments come back complete and in order, as the system passed them
// to this test program.
TEST(ProgramArguments, AllOfThemWithTheProgramFirst)
{
    const std::vector<std::string> given = ::testing::internal::GetArgvs();
    std::vector<std::string> copies = given;
    std::vector<char*> argv;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    std::vector<std::string> taken;
    for (const std::filesystem::path& argument : platform::program_arguments(int(given.size()), argv.data()))
        taken.push_back(utf8(argument));
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(std::filesystem::path(taken.front()).stem(), std::filesystem::path(given.front()).stem());
    EXPECT_EQ(std::vector<std::string>(taken.begin() + 1, taken.end()),
              std::vector<std::string>(given.begin() + 1, given.end()));
}
