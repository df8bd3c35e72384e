#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The fourteen settings: their names, labels, built-in lists and defaults, in
// one table. Texts are UTF-8 and compared byte for byte (so code point for
// code point): no trimming, no case folding, no width folding.
namespace settings {

// The marker of a value that is not specified: the setting is switched off or
// left to the template.
inline constexpr std::string_view NOSPEC = "(指定なし)";

// One setting's state: the current value (`<name>_default`), which generation
// uses and which is saved, and the history list (`<name>_list`), the rows of
// its combo box's drop-down, top row first. The current value need not be an
// entry of the list.
struct Setting {
    std::string value;
    std::vector<std::string> list;

    friend bool operator==(const Setting&, const Setting&) = default;
};

// The fourteen settings, named by their base names, in catalogue order.
// `settings[i]` is the setting of CATALOGUE[i].
struct Settings {
    Setting muki;
    Setting gyousuu;
    Setting retsusuu;
    Setting page_title;
    Setting page_title_align;
    Setting page_size;
    Setting image_title;
    Setting image_width;
    Setting image_height;
    Setting cell_height;
    Setting font_name;
    Setting font_size;
    Setting output_name;
    Setting datetime_type;

    Setting& operator[](std::size_t catalogue_index);
    const Setting& operator[](std::size_t catalogue_index) const;

    friend bool operator==(const Settings&, const Settings&) = default;
};

// What the generate command checks before a run.
enum class InputTest {
    none,
    whole_number,        // a whole number or NOSPEC
    whole_number_or_max, // a whole number, NOSPEC or "max"
};

struct SettingInfo {
    std::string_view base_name;     // "muki"
    std::string_view registry_name; // prefix of the stored value names
    std::string_view label;         // text of the label beside the combo box
    std::string_view combobox;      // "combobox_01"
    bool editable;                  // false: the user can only pick a row of the list
    std::span<const std::string_view> builtin_list;
    std::string_view builtin_default; // always an entry of builtin_list
    InputTest test;
    std::string_view field; // name in the check's message; empty when untested
    Setting Settings::*member;
};

namespace builtin {
inline constexpr std::array<std::string_view, 3> muki{NOSPEC, "縦向き", "横向き"};
inline constexpr std::array<std::string_view, 4> one_to_four{"1", "2", "3", "4"};
inline constexpr std::array<std::string_view, 4> page_title{NOSPEC, "写真一覧(%N)", "私のアルバム(%N)", "実験結果(%N)"};
inline constexpr std::array<std::string_view, 3> page_title_align{"左揃え", "中央揃え", "右揃え"};
inline constexpr std::array<std::string_view, 7> page_size{NOSPEC, "A4", "A3", "A2", "B5", "B4", "B3"};
inline constexpr std::array<std::string_view, 7> image_title{
    NOSPEC, "%F", "(%N) %F", "%Y年%m月%d日", "%Y年%m月%d日 %H時%M分", "%Y.%m.%d", "%Y.%m.%d %H:%M"};
inline constexpr std::array<std::string_view, 5> sizes{NOSPEC, "30", "50", "80", "max"};
// "ＭＳ" is U+FF2D U+FF33 and "Ｐ" U+FF30, each followed by an ASCII space where shown.
inline constexpr std::array<std::string_view, 7> font_name{
    NOSPEC, "ＭＳ ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝", "ＭＳ Ｐ明朝", "メイリオ", "MS UI Gothic"};
inline constexpr std::array<std::string_view, 5> font_size{NOSPEC, "4", "5", "6", "7"};
inline constexpr std::array<std::string_view, 3> output_name{"写真一覧-%Y.%m.%d", "私のアルバム-%Y.%m.%d",
                                                             "実験結果-%Y.%m.%d"};
inline constexpr std::array<std::string_view, 4> datetime_type{"撮影日時", "画像作成日時", "画像更新日時",
                                                               "docx生成日時"};
} // namespace builtin

inline constexpr std::size_t SETTING_COUNT = 14;

// Catalogue order: the order of loading, saving and checking. The labels of
// the rows and columns begin with the full-width digit "１" (U+FF11).
inline constexpr std::array<SettingInfo, SETTING_COUNT> CATALOGUE{{
    {"muki", "muki", "用紙の向き:", "combobox_01", false, builtin::muki, NOSPEC, InputTest::none, "", &Settings::muki},
    {"gyousuu", "gyousuu", "１ページの行数:", "combobox_02", true, builtin::one_to_four, "2", InputTest::whole_number,
     "行数", &Settings::gyousuu},
    {"retsusuu", "retsusuu", "１ページの列数:", "combobox_03", true, builtin::one_to_four, "2", InputTest::whole_number,
     "列数", &Settings::retsusuu},
    {"page_title", "page_title", "ページ見出し:", "combobox_04", true, builtin::page_title, "写真一覧(%N)",
     InputTest::none, "", &Settings::page_title},
    // The only setting whose stored names differ from its base name.
    {"page_title_align", "page_title_align_list", "ページ見出し揃え:", "combobox_05", false, builtin::page_title_align,
     "中央揃え", InputTest::none, "", &Settings::page_title_align},
    {"page_size", "page_size", "ページサイズ:", "combobox_06", false, builtin::page_size, NOSPEC, InputTest::none, "",
     &Settings::page_size},
    {"image_title", "image_title", "画像タイトル:", "combobox_07", true, builtin::image_title, "(%N) %F",
     InputTest::none, "", &Settings::image_title},
    {"image_width", "image_width", "画像の幅(mm):", "combobox_08", true, builtin::sizes, "max",
     InputTest::whole_number_or_max, "画像の幅", &Settings::image_width},
    {"image_height", "image_height", "画像の高さ(mm):", "combobox_09", true, builtin::sizes, "max",
     InputTest::whole_number_or_max, "画像の高さ", &Settings::image_height},
    {"cell_height", "cell_height", "セルの高さ(mm):", "combobox_10", true, builtin::sizes, "max",
     InputTest::whole_number_or_max, "セルの高さ", &Settings::cell_height},
    {"font_name", "font_name", "フォント名:", "combobox_11", true, builtin::font_name, NOSPEC, InputTest::none, "",
     &Settings::font_name},
    {"font_size", "font_size", "フォントサイズ(mm):", "combobox_12", true, builtin::font_size, NOSPEC,
     InputTest::whole_number, "フォントサイズ", &Settings::font_size},
    {"output_name", "output_name", "出力ファイル名:", "combobox_13", true, builtin::output_name, "写真一覧-%Y.%m.%d",
     InputTest::none, "", &Settings::output_name},
    {"datetime_type", "datetime_type", "日時の種類:", "combobox_14", false, builtin::datetime_type, "撮影日時",
     InputTest::none, "", &Settings::datetime_type},
}};

inline Setting& Settings::operator[](std::size_t catalogue_index)
{
    return this->*CATALOGUE.at(catalogue_index).member;
}

inline const Setting& Settings::operator[](std::size_t catalogue_index) const
{
    return this->*CATALOGUE.at(catalogue_index).member;
}

// Gives every setting a fresh copy of its built-in list and its built-in
// default; no two settings share storage.
void reset_settings(Settings& settings);

// A Settings in the built-in state.
Settings builtin_settings();

} // namespace settings
