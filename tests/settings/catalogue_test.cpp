#include "settings/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using settings::CATALOGUE;
using settings::InputTest;
using settings::NOSPEC;
using settings::SETTING_COUNT;
using settings::Settings;

namespace {

using Member = settings::Setting Settings::*;

std::vector<std::string> list_of(std::initializer_list<const char*> entries)
{
    return {entries.begin(), entries.end()};
}

} // namespace

TEST(Catalogue, NamesLabelsAndInputKindsInCatalogueOrder)
{
    struct Row {
        Member member;
        const char* base_name;
        const char* registry_name;
        const char* label;
        const char* combobox;
        bool editable;
    };
    // In catalogue order. The labels of rows and columns begin with U+FF11, spelt out here.
    const Row rows[] = {
        {&Settings::muki, "muki", "muki", "用紙の向き:", "combobox_01", false},
        {&Settings::gyousuu, "gyousuu", "gyousuu", "\xEF\xBC\x91ページの行数:", "combobox_02", true},
        {&Settings::retsusuu, "retsusuu", "retsusuu", "\xEF\xBC\x91ページの列数:", "combobox_03", true},
        {&Settings::page_title, "page_title", "page_title", "ページ見出し:", "combobox_04", true},
        {&Settings::page_title_align, "page_title_align", "page_title_align_list", "ページ見出し揃え:", "combobox_05",
         false},
        {&Settings::page_size, "page_size", "page_size", "ページサイズ:", "combobox_06", false},
        {&Settings::image_title, "image_title", "image_title", "画像タイトル:", "combobox_07", true},
        {&Settings::image_width, "image_width", "image_width", "画像の幅(mm):", "combobox_08", true},
        {&Settings::image_height, "image_height", "image_height", "画像の高さ(mm):", "combobox_09", true},
        {&Settings::cell_height, "cell_height", "cell_height", "セルの高さ(mm):", "combobox_10", true},
        {&Settings::font_name, "font_name", "font_name", "フォント名:", "combobox_11", true},
        {&Settings::font_size, "font_size", "font_size", "フォントサイズ(mm):", "combobox_12", true},
        {&Settings::output_name, "output_name", "output_name", "出力ファイル名:", "combobox_13", true},
        {&Settings::datetime_type, "datetime_type", "datetime_type", "日時の種類:", "combobox_14", false},
        {&Settings::layout, "layout", "layout", "レイアウト:", "combobox_15", false},
    };
    std::size_t previous = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.base_name);
        const std::size_t i = Settings::index_of(row.member);
        ASSERT_LT(i, SETTING_COUNT);
        EXPECT_TRUE(&row == rows || i > previous) << "out of catalogue order";
        previous = i;
        EXPECT_EQ(CATALOGUE[i].base_name, row.base_name);
        EXPECT_EQ(CATALOGUE[i].registry_name, row.registry_name);
        EXPECT_EQ(CATALOGUE[i].label, row.label);
        EXPECT_EQ(CATALOGUE[i].combobox, row.combobox);
        EXPECT_EQ(CATALOGUE[i].editable, row.editable);
    }
    EXPECT_EQ(Settings::index_of(&Settings::muki), 0u) << "loading and saving begin with the orientation";
}

// What every row of the catalogue must be, whatever setting it holds.
TEST(Catalogue, EveryRowIsWellFormed)
{
    std::set<std::string_view> names, registry_names, comboboxes, label_names;
    for (const auto& info : CATALOGUE) {
        SCOPED_TRACE(std::string(info.base_name));
        EXPECT_TRUE(names.insert(info.base_name).second) << "a base name twice";
        EXPECT_TRUE(registry_names.insert(info.registry_name).second) << "a stored name twice";
        EXPECT_TRUE(comboboxes.insert(info.combobox).second) << "a box name twice";
        EXPECT_TRUE(label_names.insert(info.label_name).second) << "a label name twice";
        // Colons and parentheses of the labels are ASCII.
        EXPECT_EQ(info.label.find("："), std::string_view::npos);
        EXPECT_EQ(info.label.find("（"), std::string_view::npos);
        EXPECT_EQ(info.label.back(), ':');
        EXPECT_NE(std::find(info.builtin_list.begin(), info.builtin_list.end(), info.builtin_default),
                  info.builtin_list.end())
            << "the default is a row of the built-in list";
        EXPECT_EQ(info.test == InputTest::none, info.field.empty()) << "a tested setting names its field";
    }
}

TEST(Catalogue, ScreenOrderIsTheLeftColumnThenTheRightEachTopToBottom)
{
    const auto order = settings::screen_order();
    std::set<std::size_t> seen(order.begin(), order.end());
    EXPECT_EQ(seen.size(), SETTING_COUNT) << "every setting once";
    for (std::size_t k = 1; k < order.size(); ++k) {
        const auto& before = CATALOGUE[order[k - 1]];
        const auto& after = CATALOGUE[order[k]];
        SCOPED_TRACE(std::string(before.base_name) + " before " + std::string(after.base_name));
        EXPECT_TRUE(before.screen_x < after.screen_x ||
                    (before.screen_x == after.screen_x && before.screen_y < after.screen_y));
    }
    // The time source stands above the output name, though it comes after it in the catalogue.
    const auto at = [&](Member member) {
        return std::find(order.begin(), order.end(), Settings::index_of(member)) - order.begin();
    };
    EXPECT_EQ(at(&Settings::muki), 0);
    EXPECT_LT(at(&Settings::datetime_type), at(&Settings::output_name));
    EXPECT_GT(Settings::index_of(&Settings::datetime_type), Settings::index_of(&Settings::output_name));
}

TEST(Catalogue, InputTestsAndTheirFieldNames)
{
    struct Row {
        const char* base_name;
        InputTest test;
        const char* field;
    };
    const Row tested[] = {
        {"gyousuu", InputTest::whole_number, "行数"},
        {"retsusuu", InputTest::whole_number, "列数"},
        {"image_width", InputTest::whole_number_or_max, "画像の幅"},
        {"image_height", InputTest::whole_number_or_max, "画像の高さ"},
        {"cell_height", InputTest::whole_number_or_max, "セルの高さ"},
        {"font_size", InputTest::whole_number, "フォントサイズ"},
    };
    std::size_t next = 0;
    for (const auto& info : CATALOGUE) {
        SCOPED_TRACE(std::string(info.base_name));
        if (next < std::size(tested) && info.base_name == tested[next].base_name) {
            EXPECT_EQ(info.test, tested[next].test);
            EXPECT_EQ(info.field, tested[next].field);
            ++next;
        } else {
            EXPECT_EQ(info.test, InputTest::none);
            EXPECT_TRUE(info.field.empty());
        }
    }
    EXPECT_EQ(next, std::size(tested)) << "tested settings out of catalogue order";
}

TEST(Catalogue, ResetGivesTheBuiltInListsAndDefaults)
{
    const std::string nospec(NOSPEC);
    EXPECT_EQ(nospec, "(\xE6\x8C\x87\xE5\xAE\x9A\xE3\x81\xAA\xE3\x81\x97)"); // (指定なし), ASCII parentheses
    struct Row {
        Member member;
        std::vector<std::string> list;
        std::string value;
    };
    const std::vector<std::string> sizes{nospec, "30", "50", "80", "max"};
    const Row expected[] = {
        {&Settings::muki, {nospec, "縦向き", "横向き"}, nospec},
        {&Settings::gyousuu, list_of({"1", "2", "3", "4"}), "2"},
        {&Settings::retsusuu, list_of({"1", "2", "3", "4"}), "2"},
        {&Settings::page_title, {nospec, "写真一覧(%N)", "私のアルバム(%N)", "実験結果(%N)"}, "写真一覧(%N)"},
        {&Settings::page_title_align, list_of({"左揃え", "中央揃え", "右揃え"}), "中央揃え"},
        {&Settings::page_size, {nospec, "A4", "A3", "A2", "B5", "B4", "B3"}, nospec},
        {&Settings::image_title,
         {nospec, "%F", "(%N) %F", "%Y年%m月%d日", "%Y年%m月%d日 %H時%M分", "%Y.%m.%d", "%Y.%m.%d %H:%M"},
         "(%N) %F"},
        {&Settings::image_width, sizes, "max"},
        {&Settings::image_height, sizes, "max"},
        {&Settings::cell_height, sizes, "max"},
        // ＭＳ = U+FF2D U+FF33, Ｐ = U+FF30, then an ASCII space.
        {&Settings::font_name,
         {nospec, "\xEF\xBC\xAD\xEF\xBC\xB3 ゴシック", "\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0ゴシック",
          "\xEF\xBC\xAD\xEF\xBC\xB3 明朝", "\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0明朝", "メイリオ", "MS UI Gothic"},
         nospec},
        {&Settings::font_size, {nospec, "4", "5", "6", "7"}, nospec},
        {&Settings::output_name, list_of({"写真一覧-%Y.%m.%d", "私のアルバム-%Y.%m.%d", "実験結果-%Y.%m.%d"}),
         "写真一覧-%Y.%m.%d"},
        {&Settings::datetime_type, list_of({"撮影日時", "画像作成日時", "画像更新日時", "docx生成日時"}), "撮影日時"},
        {&Settings::layout, list_of({"一覧", "台帳"}), "一覧"},
    };

    Settings s;
    s.gyousuu = {"99", {"x"}};
    s.datetime_type = {"y", {}};
    settings::reset_settings(s);
    for (const Row& row : expected) {
        SCOPED_TRACE(std::string(CATALOGUE[Settings::index_of(row.member)].base_name));
        EXPECT_EQ((s.*row.member).list, row.list);
        EXPECT_EQ((s.*row.member).value, row.value);
    }
    // Every other setting too: its built-in list, and a default from that list.
    for (std::size_t i = 0; i < SETTING_COUNT; ++i) {
        SCOPED_TRACE(std::string(CATALOGUE[i].base_name));
        EXPECT_EQ(s[i].list,
                  std::vector<std::string>(CATALOGUE[i].builtin_list.begin(), CATALOGUE[i].builtin_list.end()));
        EXPECT_NE(std::find(s[i].list.begin(), s[i].list.end(), s[i].value), s[i].list.end());
    }
    EXPECT_EQ(settings::builtin_settings(), s);
}

TEST(Catalogue, IndexReachesTheNamedSetting)
{
    Settings s;
    for (std::size_t i = 0; i < SETTING_COUNT; ++i)
        s[i].value = std::string(CATALOGUE[i].base_name);
    EXPECT_EQ(s.muki.value, "muki");
    EXPECT_EQ(s.page_title_align.value, "page_title_align");
    EXPECT_EQ(s.font_size.value, "font_size");
    EXPECT_EQ(s.output_name.value, "output_name");
    EXPECT_EQ(s.datetime_type.value, "datetime_type");
    EXPECT_EQ(s.layout.value, "layout");
}

TEST(Catalogue, ListsAreIndependentEvenWhereBuiltInsAreEqual)
{
    Settings s = settings::builtin_settings();
    s.gyousuu.list.push_back("5");
    s.image_width.list.push_back("60");
    EXPECT_EQ(s.retsusuu.list.size(), 4u);
    EXPECT_EQ(s.image_height.list.size(), 5u);
    EXPECT_EQ(s.cell_height.list.size(), 5u);
    settings::reset_settings(s);
    EXPECT_EQ(s, settings::builtin_settings());
}
