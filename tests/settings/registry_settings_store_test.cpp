// The registry store's own place: the current user's Velmoria\Zumoreka key.
#include "platform/settings_store.h"
#include "settings/persistence.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(RegistrySettingsStore, DefaultStoreIsTheCurrentUsersVelmoriaKey)
{
    // This test writes to the real key; only scripts/test-windows, with its
    // throw-away Wine prefix, asks for it.
    const char* allowed = std::getenv("ZUMOREKA_SCRATCH_REGISTRY");
    if (!allowed || std::string(allowed) != "1")
        GTEST_SKIP() << "set ZUMOREKA_SCRATCH_REGISTRY=1 in a throw-away prefix";

    const auto store = platform::default_settings_store();
    const auto same_place = platform::settings_store_at("SOFTWARE\\Velmoria", "Zumoreka");
    ASSERT_FALSE(same_place->open_for_read()) << "the prefix should be fresh";
    EXPECT_TRUE(settings::startup_settings(*store).first_run);

    ASSERT_TRUE(settings::create_settings_key(*store));
    EXPECT_FALSE(settings::startup_settings(*same_place).first_run);

    settings::Settings s = settings::builtin_settings();
    s.muki.value = "横向き";
    ASSERT_TRUE(settings::save_settings(*store, s));
    const auto key = same_place->open_for_read();
    ASSERT_TRUE(key);
    EXPECT_EQ(key->read("muki_value"), "横向き");
}
