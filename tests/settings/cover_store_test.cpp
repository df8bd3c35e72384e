// The cover's remembered values against the platform's own store: the JSON
// file here, the registry when this suite runs under Windows or Wine.
#include "settings/cover_store.h"

#include "platform/settings_store.h"
#include "platform/testing/scratch_store.h"
#include "settings/persistence.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using platform::scratch::ScratchStore;
using settings::CoverEntry;

namespace {

void store_texts(ScratchStore& scratch, const std::vector<std::pair<std::string, std::string>>& values)
{
    const auto key = scratch.store().create_for_write();
    ASSERT_TRUE(key);
    for (const auto& [name, text] : values)
        ASSERT_TRUE(key->write(name, text)) << name;
    ASSERT_TRUE(key->close());
}

} // namespace

TEST(CoverStore, EntriesRoundTripBesideTheSettings)
{
    ScratchStore scratch;
    EXPECT_TRUE(settings::load_cover_entries(scratch.store()).empty()); // no key yet
    settings::Settings saved = settings::builtin_settings();
    saved[0].value = "横向き";
    ASSERT_TRUE(settings::save_settings(scratch.store(), saved));

    const std::vector<CoverEntry> entries{{"工事名", "市民体育館 改修工事"}, {"日付", ""}, {"場所", "  八王子市\t"}};
    ASSERT_TRUE(settings::save_cover_entries(scratch.store(), entries));
    EXPECT_EQ(settings::load_cover_entries(scratch.store()), entries);
    // The settings are as they were, and they load as before.
    settings::Settings loaded = settings::builtin_settings();
    ASSERT_TRUE(settings::load_settings(scratch.store(), loaded));
    EXPECT_EQ(loaded, saved);

    // A shorter list later: the count governs, the old entry stays unread.
    ASSERT_TRUE(settings::save_cover_entries(scratch.store(), {{"工事名", "別"}}));
    EXPECT_EQ(settings::load_cover_entries(scratch.store()), (std::vector<CoverEntry>{{"工事名", "別"}}));
}

TEST(CoverStore, DamagedEntriesGiveWhatCanBeRead)
{
    const struct {
        const char* label;
        std::vector<std::pair<std::string, std::string>> values;
        std::vector<CoverEntry> entries;
    } cases[] = {
        {"no count", {{"cover_0_name", "A"}, {"cover_0_value", "a"}}, {}},
        {"a count that is no number", {{"cover_count", "two"}, {"cover_0_name", "A"}, {"cover_0_value", "a"}}, {}},
        {"a negative count", {{"cover_count", "-1"}, {"cover_0_name", "A"}, {"cover_0_value", "a"}}, {}},
        {"an entry missing its value",
         {{"cover_count", "3"}, {"cover_0_name", "A"}, {"cover_0_value", "a"}, {"cover_1_name", "B"}},
         {{"A", "a"}}},
        {"a count far beyond the entries", {{"cover_count", "99999999999"}, {"cover_0_name", "A"}, {"cover_0_value", "a"}},
         {{"A", "a"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchStore scratch;
        store_texts(scratch, c.values);
        EXPECT_EQ(settings::load_cover_entries(scratch.store()), c.entries);
    }
}
