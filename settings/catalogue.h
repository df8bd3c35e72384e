#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The settings: their names, labels, built-in lists and defaults, in one
// table, from which every count and every list of them is derived. Texts are
// UTF-8 and compared byte for byte (so code point for code point): no
// trimming, no case folding, no width folding.
namespace settings {

// The marker of a value that is not specified: the setting is switched off or
// left to the template.
inline constexpr std::string_view NOSPEC = "(指定なし)";

// The values that the program acts on, beside NOSPEC: code compares setting
// values with these names, never with a literal.
namespace value {
inline constexpr std::string_view PORTRAIT = "縦向き";
inline constexpr std::string_view LANDSCAPE = "横向き";
inline constexpr std::string_view ALIGN_LEFT = "左揃え";
inline constexpr std::string_view ALIGN_CENTER = "中央揃え";
inline constexpr std::string_view ALIGN_RIGHT = "右揃え";
// "max": as large as the box allows (sizes in mm).
inline constexpr std::string_view MAX = "max";
inline constexpr std::string_view TIME_TAKEN = "撮影日時";
inline constexpr std::string_view TIME_CREATED = "画像作成日時";
inline constexpr std::string_view TIME_MODIFIED = "画像更新日時";
inline constexpr std::string_view TIME_GENERATED = "docx生成日時";
// The page's layout: photos in a grid of rows and columns, or the photo
// ledger, one photo a row with its notes beside it.
inline constexpr std::string_view LAYOUT_GRID = "一覧";
inline constexpr std::string_view LAYOUT_LEDGER = "台帳";
} // namespace value

// One setting's state: the current value (`<name>_default`), which generation
// uses and which is saved, and the history list (`<name>_list`), the rows of
// its combo box's drop-down, top row first. The current value need not be an
// entry of the list.
struct Setting {
    std::string value;
    std::vector<std::string> list;

    friend bool operator==(const Setting&, const Setting&) = default;
};

// One value of type T per setting, named by the settings' base names, in
// catalogue order: `values[i]` is the value of CATALOGUE[i]. The stored
// settings are a PerSetting<Setting>; a run receives its values as a
// PerSetting of texts. A new setting is a field here, its place in members()
// and its row in CATALOGUE; nothing else counts or lists the settings.
template <class T> struct PerSetting {
    T muki;
    T gyousuu;
    T retsusuu;
    T page_title;
    T page_title_align;
    T page_size;
    T image_title;
    T image_width;
    T image_height;
    T cell_height;
    T font_name;
    T font_size;
    T output_name;
    T datetime_type;
    T layout;

    static constexpr auto members()
    {
        return std::array{&PerSetting::muki,        &PerSetting::gyousuu,          &PerSetting::retsusuu,
                          &PerSetting::page_title,  &PerSetting::page_title_align, &PerSetting::page_size,
                          &PerSetting::image_title, &PerSetting::image_width,      &PerSetting::image_height,
                          &PerSetting::cell_height, &PerSetting::font_name,        &PerSetting::font_size,
                          &PerSetting::output_name, &PerSetting::datetime_type,    &PerSetting::layout};
    }

    // The catalogue index of a field.
    static constexpr std::size_t index_of(T PerSetting::*member)
    {
        const auto all = members();
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i] == member)
                return i;
        }
        return all.size();
    }

    T& operator[](std::size_t catalogue_index) { return this->*members().at(catalogue_index); }
    const T& operator[](std::size_t catalogue_index) const { return this->*members().at(catalogue_index); }

    friend bool operator==(const PerSetting&, const PerSetting&) = default;
};

using Settings = PerSetting<Setting>;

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
    // Where the window shows the setting: the name of its label and the label's
    // top left corner, in pixels. The screen's order (left column top to
    // bottom, then the right one) is also the order in which a reset shows
    // the defaults.
    std::string_view label_name;
    int screen_x;
    int screen_y;
    // What the box's tool tip says; empty: no tool tip.
    std::string_view tooltip = {};
    // The box stands this many pixels right of its label's corner, and its
    // text field is this many digits wide.
    int combo_offset = 100;
    int combo_chars = 25;
};

namespace builtin {
inline constexpr std::array<std::string_view, 3> muki{NOSPEC, value::PORTRAIT, value::LANDSCAPE};
inline constexpr std::array<std::string_view, 4> one_to_four{"1", "2", "3", "4"};
inline constexpr std::array<std::string_view, 4> page_title{NOSPEC, "写真一覧(%N)", "私のアルバム(%N)", "実験結果(%N)"};
inline constexpr std::array<std::string_view, 3> page_title_align{value::ALIGN_LEFT, value::ALIGN_CENTER,
                                                                  value::ALIGN_RIGHT};
inline constexpr std::array<std::string_view, 7> page_size{NOSPEC, "A4", "A3", "A2", "B5", "B4", "B3"};
inline constexpr std::array<std::string_view, 7> image_title{
    NOSPEC, "%F", "(%N) %F", "%Y年%m月%d日", "%Y年%m月%d日 %H時%M分", "%Y.%m.%d", "%Y.%m.%d %H:%M"};
inline constexpr std::array<std::string_view, 5> sizes{NOSPEC, "30", "50", "80", value::MAX};
// "ＭＳ" is U+FF2D U+FF33 and "Ｐ" U+FF30, each followed by an ASCII space where shown.
inline constexpr std::array<std::string_view, 7> font_name{
    NOSPEC, "ＭＳ ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝", "ＭＳ Ｐ明朝", "メイリオ", "MS UI Gothic"};
inline constexpr std::array<std::string_view, 5> font_size{NOSPEC, "4", "5", "6", "7"};
inline constexpr std::array<std::string_view, 3> output_name{"写真一覧-%Y.%m.%d", "私のアルバム-%Y.%m.%d",
                                                             "実験結果-%Y.%m.%d"};
inline constexpr std::array<std::string_view, 4> datetime_type{value::TIME_TAKEN, value::TIME_CREATED,
                                                               value::TIME_MODIFIED, value::TIME_GENERATED};
inline constexpr std::array<std::string_view, 2> layout{value::LAYOUT_GRID, value::LAYOUT_LEDGER};
} // namespace builtin

// Catalogue order: the order of loading, saving and checking. The labels of
// the rows and columns begin with the full-width digit "１" (U+FF11).
inline constexpr auto CATALOGUE = std::to_array<SettingInfo>({
    {"muki", "muki", "用紙の向き:", "combobox_01", false, builtin::muki, NOSPEC, InputTest::none, "", "label_01", 20,
     20},
    // The ledger takes a photo a row: its rows are the photos of a page, and
    // the columns do not count.
    {"gyousuu", "gyousuu", "１ページの行数:", "combobox_02", true, builtin::one_to_four, "2", InputTest::whole_number,
     "行数", "label_02", 20, 50, "台帳では１ページに並べる写真の数です"},
    {"retsusuu", "retsusuu", "１ページの列数:", "combobox_03", true, builtin::one_to_four, "2", InputTest::whole_number,
     "列数", "label_03", 20, 80, "台帳では１ページの列数は使われません"},
    {"page_title", "page_title", "ページ見出し:", "combobox_04", true, builtin::page_title, "写真一覧(%N)",
     InputTest::none, "", "label_04", 20, 110},
    // The only setting whose stored names differ from its base name.
    {"page_title_align", "page_title_align_list", "ページ見出し揃え:", "combobox_05", false, builtin::page_title_align,
     value::ALIGN_CENTER, InputTest::none, "", "label_05", 20, 140},
    {"page_size", "page_size", "ページサイズ:", "combobox_06", false, builtin::page_size, NOSPEC, InputTest::none, "",
     "label_06", 20, 170},
    {"image_title", "image_title", "画像タイトル:", "combobox_07", true, builtin::image_title, "(%N) %F",
     InputTest::none, "", "label_07", 20, 200},
    {"image_width", "image_width", "画像の幅(mm):", "combobox_08", true, builtin::sizes, value::MAX,
     InputTest::whole_number_or_max, "画像の幅", "label_08", 320, 20},
    {"image_height", "image_height", "画像の高さ(mm):", "combobox_09", true, builtin::sizes, value::MAX,
     InputTest::whole_number_or_max, "画像の高さ", "label_09", 320, 50},
    {"cell_height", "cell_height", "セルの高さ(mm):", "combobox_10", true, builtin::sizes, value::MAX,
     InputTest::whole_number_or_max, "セルの高さ", "label_10", 320, 80},
    {"font_name", "font_name", "フォント名:", "combobox_11", true, builtin::font_name, NOSPEC, InputTest::none, "",
     "label_11", 320, 110},
    {"font_size", "font_size", "フォントサイズ(mm):", "combobox_12", true, builtin::font_size, NOSPEC,
     InputTest::whole_number, "フォントサイズ", "label_12", 320, 140},
    {"output_name", "output_name", "出力ファイル名:", "combobox_13", true, builtin::output_name, "写真一覧-%Y.%m.%d",
     InputTest::none, "", "label_13", 320, 200},
    // The time source stands above the output name on the screen. Its label
    // has a name of its own: the window gives "label_14" to the count of the
    // list.
    {"datetime_type", "datetime_type", "日時の種類:", "combobox_14", false, builtin::datetime_type, value::TIME_TAKEN,
     InputTest::none, "", "label_datetime", 320, 170},
    // A short row of its own right of the small preview, above the reset
    // button: a narrow box close to its label.
    {"layout", "layout", "レイアウト:", "combobox_15", false, builtin::layout, value::LAYOUT_GRID, InputTest::none, "",
     "label_layout", 455, 245, "", 62, 8},
});

inline constexpr std::size_t SETTING_COUNT = CATALOGUE.size();

static_assert(Settings::members().size() == SETTING_COUNT, "a field of PerSetting per row of CATALOGUE");

// The catalogue's indices in the screen's order.
std::array<std::size_t, SETTING_COUNT> screen_order();

// Gives every setting a fresh copy of its built-in list and its built-in
// default; no two settings share storage.
void reset_settings(Settings& settings);

// A Settings in the built-in state.
Settings builtin_settings();

} // namespace settings
