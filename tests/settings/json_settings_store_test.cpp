// The file store's own behaviour: where the file lives, what it holds, and
// how it copes with a damaged file or a failed write.
#include "platform/settings_store.h"
#include "platform/testing/scratch_store.h"
#include "settings/persistence.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>

namespace fs = std::filesystem;
using platform::scratch::ScratchStore;

namespace {

fs::path file_of(const ScratchStore& scratch)
{
    return fs::path(scratch.company()) / (scratch.product() + ".json");
}

std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put_file(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace

TEST(JsonSettingsStore, FileIsAnObjectOfStringsNamedLikeTheRegistryValues)
{
    ScratchStore scratch;
    settings::Settings s = settings::builtin_settings();
    s.gyousuu.value = "5";
    ASSERT_TRUE(settings::save_settings(scratch.store(), s));

    const auto json = nlohmann::json::parse(contents(file_of(scratch)));
    ASSERT_TRUE(json.is_object());
    for (const auto& [name, member] : json.items())
        EXPECT_TRUE(member.is_string()) << name;
    EXPECT_EQ(json.at("gyousuu_value"), "5");
    EXPECT_EQ(json.at("gyousuu_count"), "5");
    EXPECT_EQ(json.at("page_title_align_list_1"), "中央揃え");
    EXPECT_EQ(json.at("font_name_1"), "ＭＳ ゴシック");
    EXPECT_EQ(json.at("layout_value"), "一覧");
    // Each setting's value, count and rows, and nothing else (the rows of five
    // include the typed one).
    std::size_t names = 0;
    for (std::size_t i = 0; i < settings::SETTING_COUNT; ++i)
        names += 2 + s[i].list.size();
    EXPECT_EQ(json.size(), names);
}

TEST(JsonSettingsStore, AFileWrittenBeforeTheLayoutSettingLoadsTheGrid)
{
    ScratchStore scratch;
    put_file(file_of(scratch), R"({"gyousuu_value": "3", "gyousuu_count": "1", "gyousuu_0": "3",
                                  "datetime_type_value": "画像更新日時"})");
    const auto startup = settings::startup_settings(scratch.store());
    EXPECT_FALSE(startup.first_run);
    EXPECT_EQ(startup.settings.gyousuu.value, "3");
    EXPECT_EQ(startup.settings.datetime_type.value, "撮影日時") << "a value without its count falls back";
    EXPECT_EQ(startup.settings.layout, settings::builtin_settings().layout);
    EXPECT_EQ(startup.settings.layout.value, "一覧");
}

TEST(JsonSettingsStore, DefaultFileFollowsXdgConfigHome)
{
    ScratchStore scratch; // only for its temporary folder
    const fs::path folder = fs::path(scratch.company()).parent_path();
    struct Case {
        const char* name;
        std::optional<std::string> xdg;
        fs::path expected;
    };
    const Case cases[] = {
        {"set", (folder / "xdg").string(), folder / "xdg" / "Velmoria" / "Zumoreka.json"},
        {"unset", std::nullopt, folder / "home" / ".config" / "Velmoria" / "Zumoreka.json"},
        {"relative, so ignored", std::string("relative"), folder / "home" / ".config" / "Velmoria" / "Zumoreka.json"},
    };
    const ScopedEnv home("HOME", (folder / "home").c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg ? c.xdg->c_str() : nullptr);
        const auto store = platform::default_settings_store();
        EXPECT_TRUE(settings::startup_settings(*store).first_run);
        ASSERT_TRUE(settings::create_settings_key(*store));
        EXPECT_EQ(contents(c.expected), "{}\n");
        EXPECT_FALSE(settings::startup_settings(*store).first_run);
        fs::remove(c.expected);
    }
}

TEST(JsonSettingsStore, DamagedFileLoadsAsBuiltInAndTheNextSaveRewritesIt)
{
    const char* damaged[] = {"{\"gyousuu_value\": \"5\",", "[\"gyousuu_value\"]", "\"text\"", "", "\xFF\xFE{}"};
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        ScratchStore scratch;
        put_file(file_of(scratch), text);

        const auto startup = settings::startup_settings(scratch.store());
        EXPECT_FALSE(startup.first_run) << "the file exists";
        EXPECT_EQ(startup.settings, settings::builtin_settings());

        EXPECT_TRUE(settings::create_settings_key(scratch.store()));
        EXPECT_EQ(contents(file_of(scratch)), text) << "the exit step leaves an existing file alone";

        settings::Settings s = settings::builtin_settings();
        s.font_size.value = "6";
        ASSERT_TRUE(settings::save_settings(scratch.store(), s));
        settings::Settings loaded = settings::builtin_settings();
        ASSERT_TRUE(settings::load_settings(scratch.store(), loaded));
        EXPECT_EQ(loaded, s);
    }
}

TEST(JsonSettingsStore, SaveKeepsMembersItDoesNotWrite)
{
    ScratchStore scratch;
    put_file(file_of(scratch), R"({"note": "kept", "gyousuu_9": "old", "muki_count": 2})");
    settings::Settings s = settings::builtin_settings();
    ASSERT_TRUE(settings::save_settings(scratch.store(), s));
    const auto json = nlohmann::json::parse(contents(file_of(scratch)));
    EXPECT_EQ(json.at("note"), "kept");
    EXPECT_EQ(json.at("gyousuu_9"), "old");
    EXPECT_EQ(json.at("muki_count"), "3") << "a member of another type is replaced by the text";
}

TEST(JsonSettingsStore, FailedWriteLeavesTheOldFileWhole)
{
    ScratchStore scratch;
    settings::Settings s = settings::builtin_settings();
    ASSERT_TRUE(settings::save_settings(scratch.store(), s));
    const std::string before = contents(file_of(scratch));

    // A file size limit makes the write fail part-way, as a full disk would.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    rlimit small = old_limit;
    small.rlim_cur = 512;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    s.output_name.value = std::string(2000, 'x');
    const bool saved = settings::save_settings(scratch.store(), s);
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(contents(file_of(scratch)), before);
    for (const auto& entry : fs::directory_iterator(file_of(scratch).parent_path()))
        EXPECT_EQ(entry.path().filename(), "Zumoreka.json") << "no temporary file left behind";
}

TEST(JsonSettingsStore, UnreadableFileIsNoKey)
{
    ScratchStore scratch;
    fs::create_directories(file_of(scratch)); // a folder where the file should be
    EXPECT_TRUE(settings::startup_settings(scratch.store()).first_run);
    settings::Settings s = settings::builtin_settings();
    EXPECT_FALSE(settings::save_settings(scratch.store(), s));
    EXPECT_FALSE(settings::create_settings_key(scratch.store()));
}

TEST(JsonSettingsStore, ListOfAHundredThousandEntriesLoadsWhole)
{
    ScratchStore scratch;
    const int count = 100000;
    std::string text = R"({"gyousuu_value": "7", "gyousuu_count": ")" + std::to_string(count) + "\"";
    for (int i = 0; i < count; ++i)
        text += ", \"gyousuu_" + std::to_string(i) + "\": \"" + std::to_string(count - i) + "\"";
    put_file(file_of(scratch), text + "}");

    settings::Settings loaded = settings::builtin_settings();
    ASSERT_TRUE(settings::load_settings(scratch.store(), loaded));
    EXPECT_EQ(loaded.gyousuu.value, "7");
    ASSERT_EQ(loaded.gyousuu.list.size(), std::size_t(count));
    EXPECT_EQ(loaded.gyousuu.list.front(), std::to_string(count));
    EXPECT_EQ(loaded.gyousuu.list.back(), "1");
    EXPECT_EQ(loaded.muki, settings::builtin_settings().muki);
}

TEST(JsonSettingsStore, MembersKeepTheirOrderAndALaterDuplicateWins)
{
    ScratchStore scratch;
    put_file(file_of(scratch),
             R"({"note": {"a": [1, 2]}, "muki_value": "横", "muki_count": "0", "zeta": "z", "muki_value": "縦"})");
    settings::Settings loaded = settings::builtin_settings();
    ASSERT_TRUE(settings::load_settings(scratch.store(), loaded));
    EXPECT_EQ(loaded.muki.value, "縦");

    const auto key = scratch.store().create_for_write();
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->write("zeta", "new"));
    ASSERT_TRUE(key->write("added", "1"));
    ASSERT_TRUE(key->close());
    EXPECT_EQ(contents(file_of(scratch)), "{\n"
                                          "  \"note\": {\n"
                                          "    \"a\": [\n"
                                          "      1,\n"
                                          "      2\n"
                                          "    ]\n"
                                          "  },\n"
                                          "  \"muki_value\": \"縦\",\n"
                                          "  \"muki_count\": \"0\",\n"
                                          "  \"zeta\": \"new\",\n"
                                          "  \"added\": \"1\"\n"
                                          "}\n");
}

TEST(JsonSettingsStore, WriterKeepsEachMemberOnceInItsPlace)
{
    struct Case {
        const char* name;
        std::string before; // the file's text
        std::vector<std::pair<std::string, std::string>> writes;
        std::string after;
    };
    // More members than a settings file of this program holds, so that the
    // table of names must grow while the file is read.
    std::string many = "{";
    std::string many_after = "{";
    for (int i = 0; i < 1000; ++i) {
        const std::string name = "m" + std::to_string(i);
        const char* value = i == 0 || i == 999 ? "new" : "old";
        many += (i == 0 ? "\"" : ", \"") + name + "\": \"old\"";
        many_after += (i == 0 ? "\n  \"" : ",\n  \"") + name + "\": \"" + value + "\"";
    }
    many += "}";
    many_after += ",\n  \"m1000\": \"added\"\n}\n";
    const Case cases[] = {
        {"many members", many, {{"m999", "new"}, {"m0", "new"}, {"m1000", "added"}}, many_after},
        {"a later duplicate of another kind replaces the first",
         R"({"a": [true], "b": "t", "a": "text", "b": {"y": [1, {"z": null}], "x": [2.50, 1E2]}})",
         {{"c", "1"}},
         "{\n"
         "  \"a\": \"text\",\n"
         "  \"b\": {\n"
         "    \"x\": [\n"
         "      2.5,\n"
         "      100.0\n"
         "    ],\n"
         "    \"y\": [\n"
         "      1,\n"
         "      {\n"
         "        \"z\": null\n"
         "      }\n"
         "    ]\n"
         "  },\n"
         "  \"c\": \"1\"\n"
         "}\n"},
        {"texts escaped as JSON",
         R"({"\u0041\/": "\u00e9\t\"\\"})",
         {{"ctl", std::string("\x01\x7f", 2)}},
         "{\n"
         "  \"A/\": \"\u00e9\\t\\\"\\\\\",\n"
         "  \"ctl\": \"\\u0001\x7f\"\n"
         "}\n"},
        {"invalid UTF-8 written as U+FFFD",
         "{}",
         {{"\xFFname", "a\xE3\x81-\xC0"}}, // a character cut short, a byte never valid
         "{\n"
         "  \"\uFFFDname\": \"a\uFFFD-\uFFFD\"\n"
         "}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchStore scratch;
        put_file(file_of(scratch), c.before);
        const auto key = scratch.store().create_for_write();
        ASSERT_TRUE(key);
        for (const auto& [name, text] : c.writes)
            ASSERT_TRUE(key->write(name, text));
        ASSERT_TRUE(key->close());
        EXPECT_EQ(contents(file_of(scratch)), c.after);
    }
}

TEST(JsonSettingsStore, StoreInTextReadsAndWritesWhatTheFileWould)
{
    // What the file holds before: nothing, an empty object, damage, members
    // of other names with a duplicate, settings of their own.
    const std::optional<std::string> cases[] = {
        std::nullopt,
        std::string("{}"),
        std::string("{\"gyousuu_value\": "),
        std::string(R"({"note": "kept", "muki_count": 2, "note": "again"})"),
        std::string(R"({"gyousuu_value": "4", "gyousuu_count": "1", "gyousuu_0": "4"})"),
    };
    for (const std::optional<std::string>& before : cases) {
        SCOPED_TRACE(before.value_or("(no file)"));
        ScratchStore scratch;
        if (before)
            put_file(file_of(scratch), *before);
        std::optional<std::string> text = before;
        const auto in_text = platform::settings_store_in_text(text);

        const settings::StartupSettings from_file = settings::startup_settings(scratch.store());
        const settings::StartupSettings from_text = settings::startup_settings(*in_text);
        EXPECT_EQ(from_text.first_run, from_file.first_run);
        EXPECT_TRUE(from_text.settings == from_file.settings);

        settings::Settings changed = from_file.settings;
        changed.gyousuu.value = "5";
        settings::Settings changed_too = changed;
        ASSERT_TRUE(settings::save_settings(scratch.store(), changed));
        ASSERT_TRUE(settings::save_settings(*in_text, changed_too));
        ASSERT_TRUE(text);
        EXPECT_EQ(*text, contents(file_of(scratch)));
    }
}
