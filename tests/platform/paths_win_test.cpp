#include "platform/paths.h"

#include "platform/testing/environment.h"

#include <gtest/gtest.h>

using platform::scratch::ScopedVariable;

// Without USERPROFILE the known folder Desktop of the user, an absolute path
// that ends in that folder.
TEST(DesktopDir, WithoutUserProfileTheKnownFolder)
{
    const ScopedVariable profile("USERPROFILE", std::nullopt);
    const std::filesystem::path desktop = platform::desktop_dir();
    EXPECT_TRUE(desktop.is_absolute()) << desktop.string();
    EXPECT_EQ(desktop.filename(), "Desktop") << desktop.string();
}
