// Loading and saving against the platform's own store: the JSON file here,
// the registry when this suite runs under Windows or Wine.
#include "settings/persistence.h"

#include "platform/settings_store.h"
#include "platform/testing/scratch_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using platform::scratch::ScratchStore;
using settings::Settings;

namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

void store_texts(ScratchStore& scratch, const Values& values)
{
    const auto key = scratch.store().create_for_write();
    ASSERT_TRUE(key);
    for (const auto& [name, text] : values)
        ASSERT_TRUE(key->write(name, text)) << name;
    ASSERT_TRUE(key->close());
}

std::optional<std::string> stored(ScratchStore& scratch, const std::string& name)
{
    const auto key = scratch.store().open_for_read();
    if (!key)
        return std::nullopt;
    return key->read(name);
}

std::vector<std::string> sorted_names(const ScratchStore& scratch)
{
    auto names = scratch.value_names();
    std::sort(names.begin(), names.end());
    return names;
}

// Every value name that a save of `s` writes.
std::vector<std::string> names_written(const Settings& s)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < settings::SETTING_COUNT; ++i) {
        const std::string base(settings::CATALOGUE[i].registry_name);
        names.push_back(base + "_value");
        names.push_back(base + "_count");
        for (std::size_t k = 0; k < s[i].list.size(); ++k)
            names.push_back(base + "_" + std::to_string(k));
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct LoadCase {
    const char* name;
    bool key_exists;
    Values texts;                          // stored texts
    std::vector<std::string> non_text;     // values of another type
    Values unterminated;                   // texts stored without their NUL
    std::function<void(Settings&)> change; // the expected settings, from the built-in ones
};

const std::string SATSUEI = "\xE6\x92\xAE\xE5\xBD\xB1"; // 撮影, spelt out

// The texts a full save wrote before the layout setting came: every other
// setting, its rows of three set to 3.
Values key_before_the_layout()
{
    Settings older = settings::builtin_settings();
    older.gyousuu.value = "3";
    Values texts;
    for (std::size_t i = 0; i < settings::SETTING_COUNT; ++i) {
        if (settings::CATALOGUE[i].base_name == "layout")
            continue;
        const std::string base(settings::CATALOGUE[i].registry_name);
        texts.emplace_back(base + "_value", older[i].value);
        texts.emplace_back(base + "_count", std::to_string(older[i].list.size()));
        for (std::size_t k = 0; k < older[i].list.size(); ++k)
            texts.emplace_back(base + "_" + std::to_string(k), older[i].list[k]);
    }
    return texts;
}

std::vector<LoadCase> load_cases()
{
    return {
        {"no key", false, {}, {}, {}, [](Settings&) {}},
        {"a key saved before the layout setting loads the grid",
         true,
         key_before_the_layout(),
         {},
         {},
         [](Settings& s) {
             s.gyousuu.value = "3";
             EXPECT_EQ(s.layout.value, "一覧");
         }},
        {"the ledger read back",
         true,
         {{"layout_count", "2"}, {"layout_0", "一覧"}, {"layout_1", "台帳"}, {"layout_value", "台帳"}},
         {},
         {},
         [](Settings& s) { s.layout.value = "台帳"; }},
        {"empty key", true, {}, {}, {}, [](Settings&) {}},
        {"value without count", true, {{"gyousuu_value", "3"}}, {}, {}, [](Settings&) {}},
        {"count 0 empties the list and reads the value",
         true,
         {{"gyousuu_count", "0"}, {"gyousuu_value", "3"}, {"gyousuu_0", "1"}},
         {},
         {},
         [](Settings& s) {
             s.gyousuu = {"3", {}};
         }},
        {"negative count keeps the list and reads the value",
         true,
         {{"gyousuu_count", "-1"}, {"gyousuu_value", "9"}, {"gyousuu_0", "x"}},
         {},
         {},
         [](Settings& s) { s.gyousuu.value = "9"; }},
        {"count that is no integer",
         true,
         {{"gyousuu_count", "two"},
          {"gyousuu_value", "9"},
          {"gyousuu_0", "x"},
          {"retsusuu_count", "1.0"},
          {"retsusuu_value", "9"},
          {"retsusuu_0", "x"},
          {"font_size_count", ""},
          {"font_size_value", "9"},
          {"font_size_0", "x"}},
         {},
         {},
         [](Settings&) {}},
        {"count with white space around",
         true,
         {{"retsusuu_count", " 2\xE3\x80\x80"}, {"retsusuu_0", "a"}, {"retsusuu_1", "b"}, {"retsusuu_value", "b"}},
         {},
         {},
         [](Settings& s) {
             s.retsusuu = {"b", {"a", "b"}};
         }},
        {"count larger than the entries present",
         true,
         {{"gyousuu_count", "5"}, {"gyousuu_0", "7"}, {"gyousuu_1", "8"}, {"gyousuu_2", "9"}, {"gyousuu_value", "3"}},
         {},
         {},
         [](Settings& s) {
             s.gyousuu.list = {"7", "8", "9"};
         }},
        {"entries without value",
         true,
         {{"page_size_count", "2"}, {"page_size_0", "A5"}, {"page_size_1", "A4"}},
         {},
         {},
         [](Settings& s) {
             s.page_size.list = {"A5", "A4"};
         }},
        {"entries beyond the count are not read",
         true,
         {{"font_size_count", "1"}, {"font_size_0", "9"}, {"font_size_1", "10"}, {"font_size_value", "9"}},
         {},
         {},
         [](Settings& s) {
             s.font_size = {"9", {"9"}};
         }},
        {"plain base name of the alignment ignored",
         true,
         {{"page_title_align_value", "右揃え"}, {"page_title_align_count", "1"}, {"page_title_align_0", "右揃え"}},
         {},
         {},
         [](Settings&) {}},
        {"alignment read under its own names",
         true,
         {{"page_title_align_list_value", "右揃え"},
          {"page_title_align_list_count", "1"},
          {"page_title_align_list_0", "左揃え"}},
         {},
         {},
         [](Settings& s) {
             s.page_title_align = {"右揃え", {"左揃え"}};
         }},
        {"value outside its list taken as stored",
         true,
         {{"muki_count", "1"}, {"muki_0", "横向き"}, {"muki_value", " 斜め "}},
         {},
         {},
         [](Settings& s) {
             s.muki = {" 斜め ", {"横向き"}};
         }},
        {"count of another type",
         true,
         {{"image_width_value", "60"}, {"image_width_0", "60"}},
         {"image_width_count"},
         {},
         [](Settings&) {}},
        {"entry of another type ends the list",
         true,
         {{"image_height_count", "3"},
          {"image_height_0", "10"},
          {"image_height_2", "30"},
          {"image_height_value", "10"}},
         {"image_height_1"},
         {},
         [](Settings& s) { s.image_height.list = {"10"}; }},
        {"value of another type",
         true,
         {{"cell_height_count", "1"}, {"cell_height_0", "70"}},
         {"cell_height_value"},
         {},
         [](Settings& s) { s.cell_height.list = {"70"}; }},
        {"texts without their terminating NUL",
         true,
         {{"datetime_type_count", "1"}},
         {},
         {{"datetime_type_0", SATSUEI}, {"datetime_type_value", "docx生成日時"}},
         [](Settings& s) {
             s.datetime_type = {"docx生成日時", {SATSUEI}};
         }},
        {"each setting falls back on its own",
         true,
         {{"muki_count", "x"},
          {"muki_value", "横向き"},
          {"gyousuu_count", "1"},
          {"gyousuu_0", "6"},
          {"gyousuu_value", "6"},
          {"retsusuu_count", "2"},
          {"retsusuu_0", "1"},
          {"output_name_count", "1"},
          {"output_name_0", "ＭＳ %Y"},
          {"output_name_value", ""}},
         {},
         {},
         [](Settings& s) {
             s.gyousuu = {"6", {"6"}};
             s.retsusuu.list = {"1"};
             s.output_name = {"", {"ＭＳ %Y"}};
         }},
    };
}

} // namespace

TEST(SettingsPersistence, LoadFallsBackSettingBySetting)
{
    for (const LoadCase& c : load_cases()) {
        SCOPED_TRACE(c.name);
        ScratchStore scratch;
        if (c.key_exists)
            store_texts(scratch, c.texts);
        for (const auto& name : c.non_text)
            scratch.put_non_text(name);
        for (const auto& [name, text] : c.unterminated)
            scratch.put_unterminated_text(name, text);

        Settings loaded = settings::builtin_settings();
        Settings expected = settings::builtin_settings();
        c.change(expected);
        EXPECT_EQ(settings::load_settings(scratch.store(), loaded), c.key_exists);
        EXPECT_EQ(loaded, expected);
        EXPECT_EQ(scratch.exists(), c.key_exists) << "loading never creates the key";

        const auto startup = settings::startup_settings(scratch.store());
        EXPECT_EQ(startup.first_run, !c.key_exists);
        EXPECT_EQ(startup.settings, expected);
    }
}

TEST(SettingsPersistence, SaveAfterResetStoresExactlyTheBuiltInLists)
{
    ScratchStore scratch;
    Settings s = settings::builtin_settings();
    ASSERT_TRUE(settings::save_settings(scratch.store(), s));
    EXPECT_EQ(s, settings::builtin_settings()) << "nothing appended";

    // The built-in lists' lengths, by setting.
    const std::pair<settings::Setting Settings::*, const char*> counts[] = {
        {&Settings::muki, "3"},        {&Settings::gyousuu, "4"},          {&Settings::retsusuu, "4"},
        {&Settings::page_title, "4"},  {&Settings::page_title_align, "3"}, {&Settings::page_size, "7"},
        {&Settings::image_title, "7"}, {&Settings::image_width, "5"},      {&Settings::image_height, "5"},
        {&Settings::cell_height, "5"}, {&Settings::font_name, "7"},        {&Settings::font_size, "5"},
        {&Settings::output_name, "3"}, {&Settings::datetime_type, "4"},    {&Settings::layout, "2"},
    };
    for (const auto& [member, count] : counts) {
        const std::string base(settings::CATALOGUE[Settings::index_of(member)].registry_name);
        EXPECT_EQ(stored(scratch, base + "_count"), count) << base;
    }
    for (std::size_t i = 0; i < settings::SETTING_COUNT; ++i) {
        const std::string base(settings::CATALOGUE[i].registry_name);
        SCOPED_TRACE(base);
        EXPECT_EQ(stored(scratch, base + "_count"), std::to_string(s[i].list.size()));
        EXPECT_EQ(stored(scratch, base + "_value"), s[i].value);
        for (std::size_t k = 0; k < s[i].list.size(); ++k)
            EXPECT_EQ(stored(scratch, base + "_" + std::to_string(k)), s[i].list[k]);
    }
    EXPECT_EQ(sorted_names(scratch), names_written(s));
    EXPECT_EQ(stored(scratch, "page_title_align_value"), std::nullopt);
    EXPECT_EQ(stored(scratch, "page_title_align_list_0"), "左揃え");
}

TEST(SettingsPersistence, TypedValueIsAppendedOnce)
{
    ScratchStore scratch;
    Settings s = settings::builtin_settings();
    s.gyousuu.value = "5";
    for (int save = 1; save <= 2; ++save) {
        SCOPED_TRACE(save);
        ASSERT_TRUE(settings::save_settings(scratch.store(), s));
        EXPECT_EQ(s.gyousuu.list, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
        EXPECT_EQ(s.retsusuu.list, (std::vector<std::string>{"1", "2", "3", "4"}));
        EXPECT_EQ(stored(scratch, "gyousuu_value"), "5");
        EXPECT_EQ(stored(scratch, "gyousuu_count"), "5");
        EXPECT_EQ(stored(scratch, "gyousuu_4"), "5");
        EXPECT_EQ(stored(scratch, "gyousuu_5"), std::nullopt);
        EXPECT_EQ(stored(scratch, "retsusuu_count"), "4");
    }
    Settings loaded = settings::builtin_settings();
    ASSERT_TRUE(settings::load_settings(scratch.store(), loaded));
    EXPECT_EQ(loaded, s);
}

TEST(SettingsPersistence, SavedTextsAreUntrimmedAndComparedExactly)
{
    ScratchStore scratch;
    Settings s = settings::builtin_settings();
    s.image_width.value = " max ";
    s.image_height.value = "MAX";
    s.cell_height.value = "ｍａｘ";
    s.page_title.value = "";
    s.font_name.value = "MS ゴシック"; // ASCII look-alike of a built-in entry
    ASSERT_TRUE(settings::save_settings(scratch.store(), s));
    EXPECT_EQ(s.image_width.list.back(), " max ");
    EXPECT_EQ(s.image_height.list.back(), "MAX");
    EXPECT_EQ(s.cell_height.list.back(), "ｍａｘ");
    EXPECT_EQ(s.page_title.list.back(), "");
    EXPECT_EQ(s.font_name.list.size(), 8u);
    EXPECT_EQ(stored(scratch, "image_width_value"), " max ");
    EXPECT_EQ(stored(scratch, "image_width_5"), " max ");
    EXPECT_EQ(stored(scratch, "page_title_value"), "");
    EXPECT_EQ(stored(scratch, "page_title_4"), "");

    Settings loaded = settings::builtin_settings();
    ASSERT_TRUE(settings::load_settings(scratch.store(), loaded));
    EXPECT_EQ(loaded, s);
}

TEST(SettingsPersistence, SaveAfterResetOverALongerListKeepsTheOldEntries)
{
    ScratchStore scratch;
    Settings s = settings::builtin_settings();
    for (const char* typed : {"5", "6", "7"}) {
        s.gyousuu.value = typed;
        ASSERT_TRUE(settings::save_settings(scratch.store(), s));
    }
    ASSERT_EQ(stored(scratch, "gyousuu_count"), "7");
    const auto names_before = sorted_names(scratch);

    settings::reset_settings(s);
    ASSERT_TRUE(settings::save_settings(scratch.store(), s));
    EXPECT_EQ(stored(scratch, "gyousuu_count"), "4");
    EXPECT_EQ(stored(scratch, "gyousuu_value"), "2");
    EXPECT_EQ(stored(scratch, "gyousuu_6"), "7") << "entries beyond the count stay";
    EXPECT_EQ(sorted_names(scratch), names_before) << "nothing deleted";

    Settings loaded = settings::builtin_settings();
    loaded.gyousuu.list.push_back("stale");
    ASSERT_TRUE(settings::load_settings(scratch.store(), loaded));
    EXPECT_EQ(loaded, settings::builtin_settings());
}

TEST(SettingsPersistence, JapaneseAndFullWidthTextsRoundTrip)
{
    ScratchStore scratch;
    Settings s = settings::builtin_settings();
    s.output_name.value = "写真\xE3\x80\x80一覧\xF0\x9F\x93\xB7-%Y"; // U+3000 and a character beyond the BMP
    s.gyousuu.value = "\xEF\xBC\x93";                                // ３
    ASSERT_TRUE(settings::save_settings(scratch.store(), s));
    Settings loaded;
    settings::reset_settings(loaded);
    ASSERT_TRUE(settings::load_settings(scratch.store(), loaded));
    EXPECT_EQ(loaded, s);
}

TEST(SettingsPersistence, ExitStepCreatesTheKeyAndChangesNothingElse)
{
    ScratchStore scratch;
    ASSERT_FALSE(scratch.exists());
    EXPECT_TRUE(settings::create_settings_key(scratch.store()));
    EXPECT_TRUE(scratch.exists());
    EXPECT_TRUE(scratch.value_names().empty());
    const auto startup = settings::startup_settings(scratch.store());
    EXPECT_FALSE(startup.first_run);
    EXPECT_EQ(startup.settings, settings::builtin_settings());

    Settings s = settings::builtin_settings();
    s.font_size.value = "9";
    ASSERT_TRUE(settings::save_settings(scratch.store(), s));
    const auto names = sorted_names(scratch);
    EXPECT_TRUE(settings::create_settings_key(scratch.store()));
    EXPECT_EQ(sorted_names(scratch), names);
    Settings loaded = settings::builtin_settings();
    ASSERT_TRUE(settings::load_settings(scratch.store(), loaded));
    EXPECT_EQ(loaded, s);
}

namespace {

// A store whose writer refuses the value named `refuse`, to watch a save end early.
class RefusingStore final : public platform::SettingsStore {
public:
    explicit RefusingStore(std::string refuse) : refuse_(std::move(refuse)) {}

    std::map<std::string, std::string> values;
    bool closed = false;

    std::unique_ptr<platform::SettingsReader> open_for_read() override { return nullptr; }
    std::unique_ptr<platform::SettingsWriter> create_for_write() override { return std::make_unique<Writer>(*this); }

private:
    class Writer final : public platform::SettingsWriter {
    public:
        explicit Writer(RefusingStore& store) : store_(store) {}
        bool write(const std::string& name, const std::string& text) override
        {
            if (name == store_.refuse_)
                return false;
            store_.values[name] = text;
            return true;
        }
        bool close() override { return store_.closed = true; }

    private:
        RefusingStore& store_;
    };
    std::string refuse_;
};

} // namespace

TEST(SettingsPersistence, FirstRefusedValueEndsTheSave)
{
    RefusingStore store("image_width_1");
    Settings s = settings::builtin_settings();
    s.page_size.value = "A5";
    s.image_width.value = "60";
    s.image_height.value = "70";
    EXPECT_FALSE(settings::save_settings(store, s));
    EXPECT_TRUE(store.closed);
    EXPECT_EQ(store.values["page_size_6"], "B3");
    EXPECT_EQ(store.values["page_size_7"], "A5");
    EXPECT_EQ(store.values["image_width_value"], "60");
    EXPECT_EQ(store.values["image_width_0"], settings::NOSPEC);
    EXPECT_FALSE(store.values.contains("image_width_2")) << "the rest of the list is not written";
    EXPECT_FALSE(store.values.contains("image_height_value")) << "later settings are not written";
    EXPECT_EQ(s.image_width.list.back(), "60") << "the appended entry stays in memory";
    EXPECT_EQ(s.image_height.list.back(), "max") << "later lists are untouched";
}

TEST(SettingsPersistence, SaveFailsWhenTheKeyCannotBeCreated)
{
    class NoKeyStore final : public platform::SettingsStore {
    public:
        std::unique_ptr<platform::SettingsReader> open_for_read() override { return nullptr; }
        std::unique_ptr<platform::SettingsWriter> create_for_write() override { return nullptr; }
    } store;
    Settings s = settings::builtin_settings();
    s.gyousuu.value = "5";
    EXPECT_FALSE(settings::save_settings(store, s));
    EXPECT_FALSE(settings::create_settings_key(store));
    EXPECT_EQ(s.gyousuu.list.size(), 4u) << "no list touched before the key opened";
}
