#include "settings/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using settings::CATALOGUE;
using settings::InputTest;
using settings::NOSPEC;
using settings::SETTING_COUNT;
using settings::Settings;

namespace {

std::vector<std::string> list_of(std::initializer_list<const char*> entries)
{
    return {entries.begin(), entries.end()};
}

} // namespace

TEST(Catalogue, NamesLabelsAndInputKindsInCatalogueOrder)
{
    struct Row {
        const char* base_name;
        const char* registry_name;
        const char* label;
        const char* combobox;
        bool editable;
    };
    // The labels of rows and columns begin with U+FF11, spelt out here.
    const Row rows[] = {
        {"muki", "muki", "用紙の向き:", "combobox_01", false},
        {"gyousuu", "gyousuu", "\xEF\xBC\x91ページの行数:", "combobox_02", true},
        {"retsusuu", "retsusuu", "\xEF\xBC\x91ページの列数:", "combobox_03", true},
        {"page_title", "page_title", "ページ見出し:", "combobox_04", true},
        {"page_title_align", "page_title_align_list", "ページ見出し揃え:", "combobox_05", false},
        {"page_size", "page_size", "ページサイズ:", "combobox_06", false},
        {"image_title", "image_title", "画像タイトル:", "combobox_07", true},
        {"image_width", "image_width", "画像の幅(mm):", "combobox_08", true},
        {"image_height", "image_height", "画像の高さ(mm):", "combobox_09", true},
        {"cell_height", "cell_height", "セルの高さ(mm):", "combobox_10", true},
        {"font_name", "font_name", "フォント名:", "combobox_11", true},
        {"font_size", "font_size", "フォントサイズ(mm):", "combobox_12", true},
        {"output_name", "output_name", "出力ファイル名:", "combobox_13", true},
        {"datetime_type", "datetime_type", "日時の種類:", "combobox_14", false},
        {"layout", "layout", "レイアウト:", "combobox_15", false},
    };
    ASSERT_EQ(std::size(rows), SETTING_COUNT);
    for (std::size_t i = 0; i < SETTING_COUNT; ++i) {
        SCOPED_TRACE(rows[i].base_name);
        EXPECT_EQ(CATALOGUE[i].base_name, rows[i].base_name);
        EXPECT_EQ(CATALOGUE[i].registry_name, rows[i].registry_name);
        EXPECT_EQ(CATALOGUE[i].label, rows[i].label);
        EXPECT_EQ(CATALOGUE[i].combobox, rows[i].combobox);
        EXPECT_EQ(CATALOGUE[i].editable, rows[i].editable);
        // Colons and parentheses of the labels are ASCII.
        EXPECT_EQ(CATALOGUE[i].label.find("："), std::string_view::npos);
        EXPECT_EQ(CATALOGUE[i].label.find("（"), std::string_view::npos);
        EXPECT_EQ(CATALOGUE[i].label.back(), ':');
    }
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
        std::vector<std::string> list;
        std::string value;
    };
    const std::vector<std::string> sizes{nospec, "30", "50", "80", "max"};
    const Row expected[] = {
        {{nospec, "縦向き", "横向き"}, nospec},
        {list_of({"1", "2", "3", "4"}), "2"},
        {list_of({"1", "2", "3", "4"}), "2"},
        {{nospec, "写真一覧(%N)", "私のアルバム(%N)", "実験結果(%N)"}, "写真一覧(%N)"},
        {list_of({"左揃え", "中央揃え", "右揃え"}), "中央揃え"},
        {{nospec, "A4", "A3", "A2", "B5", "B4", "B3"}, nospec},
        {{nospec, "%F", "(%N) %F", "%Y年%m月%d日", "%Y年%m月%d日 %H時%M分", "%Y.%m.%d", "%Y.%m.%d %H:%M"}, "(%N) %F"},
        {sizes, "max"},
        {sizes, "max"},
        {sizes, "max"},
        // ＭＳ = U+FF2D U+FF33, Ｐ = U+FF30, then an ASCII space.
        {{nospec, "\xEF\xBC\xAD\xEF\xBC\xB3 ゴシック", "\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0ゴシック",
          "\xEF\xBC\xAD\xEF\xBC\xB3 明朝", "\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0明朝", "メイリオ", "MS UI Gothic"},
         nospec},
        {{nospec, "4", "5", "6", "7"}, nospec},
        {list_of({"写真一覧-%Y.%m.%d", "私のアルバム-%Y.%m.%d", "実験結果-%Y.%m.%d"}), "写真一覧-%Y.%m.%d"},
        {list_of({"撮影日時", "画像作成日時", "画像更新日時", "docx生成日時"}), "撮影日時"},
        {list_of({"一覧", "台帳"}), "一覧"},
    };
    ASSERT_EQ(std::size(expected), SETTING_COUNT);

    Settings s;
    s.gyousuu = {"99", {"x"}};
    s.datetime_type = {"y", {}};
    settings::reset_settings(s);
    for (std::size_t i = 0; i < SETTING_COUNT; ++i) {
        SCOPED_TRACE(std::string(CATALOGUE[i].base_name));
        EXPECT_EQ(s[i].list, expected[i].list);
        EXPECT_EQ(s[i].value, expected[i].value);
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
