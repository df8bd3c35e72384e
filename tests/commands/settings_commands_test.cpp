#include "commands/settings_commands.h"

#include "base/errors.h"
#include "platform/testing/scratch_store.h"
#include "settings/persistence.h"
#include "sheet/sheet_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <numeric>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using platform::scratch::ScratchStore;
using settings::SETTING_COUNT;
using settings::Settings;

namespace {

// The settings the cases name, found through the catalogue.
constexpr std::size_t MUKI = Settings::index_of(&Settings::muki);
constexpr std::size_t GYOUSUU = Settings::index_of(&Settings::gyousuu);
constexpr std::size_t RETSUSUU = Settings::index_of(&Settings::retsusuu);
constexpr std::size_t PAGE_TITLE = Settings::index_of(&Settings::page_title);
constexpr std::size_t IMAGE_WIDTH = Settings::index_of(&Settings::image_width);
constexpr std::size_t IMAGE_HEIGHT = Settings::index_of(&Settings::image_height);
constexpr std::size_t CELL_HEIGHT = Settings::index_of(&Settings::cell_height);
constexpr std::size_t FONT_NAME = Settings::index_of(&Settings::font_name);
constexpr std::size_t FONT_SIZE = Settings::index_of(&Settings::font_size);
constexpr std::size_t OUTPUT_NAME = Settings::index_of(&Settings::output_name);
constexpr std::size_t DATETIME_TYPE = Settings::index_of(&Settings::datetime_type);

// Every catalogue index, in catalogue order.
std::vector<std::size_t> catalogue_order()
{
    std::vector<std::size_t> order(SETTING_COUNT);
    std::iota(order.begin(), order.end(), std::size_t{0});
    return order;
}

const QString NOSPEC_TEXT = NOSPEC.toString();

std::string box(const char* kind, const QString& title, const QString& text)
{
    return std::string(kind) + " | " + title.toStdString() + " | " + text.toStdString();
}

std::string error_box(const QString& title, const QString& text)
{
    return box("error", title, text);
}

// The window, as the commands see it: a combo text per setting, the image list
// and the boxes shown, in order.
class FakeView final : public SettingsForm, public GenerationUi {
public:
    std::array<QString, SETTING_COUNT> combos;
    PhotoList files;
    std::vector<std::size_t> set_order;
    std::vector<std::string> boxes;
    std::vector<std::pair<int, int>> progress_calls;

    QString combo_text(std::size_t i) const override { return combos.at(i); }
    void set_combo_text(std::size_t i, const QString& text) override
    {
        combos.at(i) = text;
        set_order.push_back(i);
    }
    PhotoList file_list() const override { return files; }
    void show_error(const QString& title, const QString& text) override { boxes.push_back(box("error", title, text)); }
    void show_info(const QString& title, const QString& text) override { boxes.push_back(box("info", title, text)); }
    void progress(int done, int total) override { progress_calls.emplace_back(done, total); }
};

// Stands in for generate_docx: records what it received and then does what
// the test asks of it.
struct FakeGeneration {
    int calls = 0;
    PhotoList files;
    SettingValues values;
    GenerationPlaces places;
    std::function<bool(const SettingValues&, GenerationUi&, QString&)> behaviour;

    GenerateFunction function()
    {
        return [this](const PhotoList& file_list, const SettingValues& v, const GenerationPlaces& p, GenerationUi& ui,
                      QString& current_filename) {
            ++calls;
            files = file_list;
            values = v;
            places = p;
            return behaviour ? behaviour(v, ui, current_filename) : true;
        };
    }
};

// The commands over a fresh store, with the combo boxes showing the built-in
// defaults as the window would after a first start.
struct Rig {
    ScratchStore scratch;
    Settings settings = settings::builtin_settings();
    FakeView view;
    FakeGeneration generation;
    SettingsCommands commands{settings,
                              scratch.store(),
                              view,
                              view,
                              GenerationPlaces{QStringLiteral("C:/start"), QStringLiteral("C:/bin"), {}, {}},
                              generation.function()};

    Rig()
    {
        for (std::size_t i = 0; i < SETTING_COUNT; ++i)
            view.combos[i] = QString::fromStdString(settings[i].value);
        // The second photo carries a note of two lines; the run gets it beside its path.
        view.files = PhotoList(QStringList{QStringLiteral("C:/写真/a.jpg"), QStringLiteral("d:\\b.PNG")},
                               QStringList{QString(), QStringLiteral("北側の壁\n亀裂あり")});
    }

    Settings stored()
    {
        Settings s = settings::builtin_settings();
        load_settings(scratch.store(), s);
        return s;
    }
};

} // namespace

TEST(CommandOK, ChecksTheNumericSettings)
{
    struct Case {
        std::size_t setting;
        const char16_t* text;
        const char16_t* field; // the message's field when rejected, else null
    };
    const Case cases[] = {
        {GYOUSUU, u"", u"行数"},
        {GYOUSUU, u"   ", u"行数"},
        {GYOUSUU, u"\u3000", u"行数"},
        {GYOUSUU, u"max", u"行数"},
        {RETSUSUU, u"max", u"列数"},
        {FONT_SIZE, u"max", u"フォントサイズ"},
        {IMAGE_WIDTH, u"MAX", u"画像の幅"},
        {IMAGE_HEIGHT, u"Max", u"画像の高さ"},
        {CELL_HEIGHT, u"ｍａｘ", u"セルの高さ"},
        {IMAGE_WIDTH, u"", u"画像の幅"},
        {GYOUSUU, u"1.5", u"行数"},
        {RETSUSUU, u"1 2", u"列数"},
        {GYOUSUU, u"(指定なし)x", u"行数"},
        {FONT_SIZE, u"5pt", u"フォントサイズ"},
        {GYOUSUU, u"３", nullptr},
        {GYOUSUU, u"007", nullptr},
        {RETSUSUU, u"-3", nullptr},
        {RETSUSUU, u"0", nullptr},
        {GYOUSUU, u"(指定なし)", nullptr},
        {RETSUSUU, u" (指定なし) ", nullptr},
        {IMAGE_WIDTH, u"max", nullptr},
        {IMAGE_HEIGHT, u" max ", nullptr},
        {CELL_HEIGHT, u"+80", nullptr},
        {FONT_SIZE, u"\u30005\u3000", nullptr},
        {FONT_SIZE, u"(指定なし)", nullptr},
        {MUKI, u"", nullptr}, // untested settings take anything
        {OUTPUT_NAME, u"max", nullptr},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(std::string(settings::CATALOGUE[c.setting].base_name) + " = [" + text.toStdString() + "]");
        Rig rig;
        rig.view.combos[c.setting] = text;
        rig.commands.commandOK();

        EXPECT_EQ(rig.settings[c.setting].value, text.toStdString()) << "copied untrimmed";
        if (c.field) {
            const QString message =
                QStringLiteral("「") + QString::fromUtf16(c.field) + QStringLiteral("」の欄が間違っています。");
            EXPECT_EQ(rig.view.boxes, std::vector<std::string>{error_box(QStringLiteral("ERROR"), message)});
            EXPECT_EQ(rig.generation.calls, 0);
            EXPECT_TRUE(rig.view.set_order.empty()) << "boxes not tidied";
            EXPECT_FALSE(rig.scratch.exists()) << "nothing saved";
        } else {
            EXPECT_TRUE(rig.view.boxes.empty());
            EXPECT_EQ(rig.generation.calls, 1);
            EXPECT_TRUE(rig.scratch.exists());
        }
    }
}

TEST(CommandOK, ChecksStopAtTheFirstFailureInCatalogueOrder)
{
    const std::vector<std::pair<std::vector<std::size_t>, const char16_t*>> cases = {
        {{GYOUSUU, RETSUSUU, IMAGE_WIDTH, IMAGE_HEIGHT, CELL_HEIGHT, FONT_SIZE}, u"行数"},
        {{RETSUSUU, IMAGE_WIDTH, IMAGE_HEIGHT, CELL_HEIGHT, FONT_SIZE}, u"列数"},
        {{IMAGE_WIDTH, IMAGE_HEIGHT, CELL_HEIGHT, FONT_SIZE}, u"画像の幅"},
        {{IMAGE_HEIGHT, CELL_HEIGHT, FONT_SIZE}, u"画像の高さ"},
        {{CELL_HEIGHT, FONT_SIZE}, u"セルの高さ"},
        {{FONT_SIZE}, u"フォントサイズ"},
    };
    for (const auto& [bad, field] : cases) {
        SCOPED_TRACE(QString::fromUtf16(field).toStdString());
        Rig rig;
        for (const std::size_t i : bad)
            rig.view.combos[i] = QStringLiteral("x");
        rig.commands.commandOK();
        EXPECT_EQ(rig.view.boxes, std::vector<std::string>{error_box(QStringLiteral("ERROR"),
                                                                     QStringLiteral("「") + QString::fromUtf16(field) +
                                                                         QStringLiteral("」の欄が間違っています。"))});
        EXPECT_EQ(rig.generation.calls, 0);
    }
}

TEST(CommandOK, ShowsTidiedTextsButGeneratesAndSavesTheTypedOnes)
{
    Rig rig;
    rig.view.combos[IMAGE_WIDTH] = QStringLiteral(" max ");
    rig.view.combos[PAGE_TITLE] = QString();
    rig.view.combos[RETSUSUU] = QStringLiteral(" 3\u3000");
    rig.view.combos[FONT_NAME] = QStringLiteral("\u3000メイリオ");
    rig.view.combos[OUTPUT_NAME] = QStringLiteral("\t");
    rig.commands.commandOK();

    EXPECT_EQ(rig.view.combos[IMAGE_WIDTH], QStringLiteral("max"));
    EXPECT_EQ(rig.view.combos[PAGE_TITLE], NOSPEC_TEXT);
    EXPECT_EQ(rig.view.combos[RETSUSUU], QStringLiteral("3"));
    EXPECT_EQ(rig.view.combos[FONT_NAME], QStringLiteral("メイリオ"));
    EXPECT_EQ(rig.view.combos[OUTPUT_NAME], NOSPEC_TEXT);
    EXPECT_EQ(rig.view.set_order, catalogue_order());

    EXPECT_EQ(rig.generation.values.image_width, QStringLiteral(" max "));
    EXPECT_EQ(rig.generation.values.page_title, QString());
    EXPECT_EQ(rig.generation.values.retsusuu, QStringLiteral(" 3\u3000"));
    EXPECT_EQ(rig.generation.values.output_name, QStringLiteral("\t"));

    const Settings stored = rig.stored();
    EXPECT_EQ(stored, rig.settings);
    EXPECT_EQ(stored.image_width.value, " max ");
    EXPECT_EQ(stored.image_width.list.back(), " max ");
    EXPECT_EQ(stored.page_title.value, "");
    EXPECT_EQ(stored.page_title.list.back(), "");

    // The next press copies the tidied texts.
    rig.commands.commandOK();
    EXPECT_EQ(rig.generation.values.image_width, QStringLiteral("max"));
    EXPECT_EQ(rig.generation.values.page_title, NOSPEC_TEXT);
    EXPECT_EQ(rig.stored().image_width.list.size(), 6u) << "\"max\" was in the list already";
}

TEST(CommandOK, HandsEverySettingAndTheListToGeneration)
{
    Rig rig;
    for (std::size_t i = 0; i < SETTING_COUNT; ++i)
        rig.view.combos[i] = QString::number(i + 1);
    rig.generation.behaviour = [](const SettingValues&, GenerationUi& ui, QString&) {
        ui.progress(1, 2);
        ui.show_info(QStringLiteral("ズモレカ"), QStringLiteral("done"));
        return true;
    };
    rig.commands.commandOK();

    const SettingValues& v = rig.generation.values;
    for (std::size_t i = 0; i < SETTING_COUNT; ++i)
        EXPECT_EQ(v[i], QString::number(i + 1)) << settings::CATALOGUE[i].base_name;
    // Each under its own name.
    EXPECT_EQ(v.muki, QString::number(MUKI + 1));
    EXPECT_EQ(v.gyousuu, QString::number(GYOUSUU + 1));
    EXPECT_EQ(v.font_size, QString::number(FONT_SIZE + 1));
    EXPECT_EQ(v.output_name, QString::number(OUTPUT_NAME + 1));
    EXPECT_EQ(v.datetime_type, QString::number(DATETIME_TYPE + 1));
    EXPECT_EQ(rig.generation.files.paths, rig.view.files.paths);
    EXPECT_EQ(rig.generation.files.notes, rig.view.files.notes);
    EXPECT_EQ(rig.generation.places.start_dir, QStringLiteral("C:/start"));
    EXPECT_EQ(rig.generation.places.executable_dir, QStringLiteral("C:/bin"));
    EXPECT_EQ(rig.view.progress_calls, (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_EQ(rig.view.boxes,
              std::vector<std::string>{box("info", QStringLiteral("ズモレカ"), QStringLiteral("done"))});
    EXPECT_EQ(rig.stored().datetime_type.value, std::to_string(DATETIME_TYPE + 1));
}

TEST(CommandOK, ShowsTheGenerationFailureAndSavesNothing)
{
    const QString image = QStringLiteral("C:/写真/a.jpg");
    struct Case {
        const char* name;
        std::function<bool(const SettingValues&, GenerationUi&, QString&)> behaviour;
        QString shown;
    };
    const Case cases[] = {
        {"system error",
         [](const SettingValues&, GenerationUi&, QString&) -> bool {
             throw ZumorekaError(QStringLiteral("画像ファイルリストが空です。"));
         },
         QStringLiteral("画像ファイルリストが空です。")},
        {"facility failure with text",
         [&](const SettingValues&, GenerationUi&, QString& current) -> bool {
             current = image;
             throw Failure(QStringLiteral("JPEG: 壊れています"));
         },
         QStringLiteral("JPEG: 壊れています")},
        {"standard exception, UTF-8 text",
         [](const SettingValues&, GenerationUi&, QString&) -> bool { throw std::runtime_error("日本語の失敗"); },
         QStringLiteral("日本語の失敗")},
        {"empty text after an image was recorded",
         [&](const SettingValues&, GenerationUi&, QString& current) -> bool {
             current = image;
             throw Failure(QString());
         },
         QStringLiteral("ファイル「C:/写真/a.jpg」の処理に失敗しました。")},
        {"no text after an image was recorded",
         [&](const SettingValues&, GenerationUi&, QString& current) -> bool {
             current = image;
             throw 42;
         },
         QStringLiteral("ファイル「C:/写真/a.jpg」の処理に失敗しました。")},
        {"no text and no image recorded", [](const SettingValues&, GenerationUi&, QString&) -> bool { throw 42; },
         QStringLiteral("何らかの処理に失敗しました。")},
        {"empty standard exception and no image recorded",
         [](const SettingValues&, GenerationUi&, QString&) -> bool { throw std::runtime_error(""); },
         QStringLiteral("何らかの処理に失敗しました。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.view.combos[GYOUSUU] = QStringLiteral(" 5 ");
        rig.generation.behaviour = c.behaviour;
        rig.commands.commandOK();
        EXPECT_EQ(rig.view.boxes, std::vector<std::string>{error_box(QStringLiteral("ERROR: ズモレカ"), c.shown)});
        EXPECT_FALSE(rig.scratch.exists()) << "nothing saved";
        EXPECT_EQ(rig.view.combos[GYOUSUU], QStringLiteral("5")) << "tidied before the run";
        EXPECT_EQ(rig.settings.gyousuu.value, " 5 ");
        EXPECT_EQ(rig.settings.gyousuu.list.size(), 4u);
    }
}

TEST(CommandOK, FailureWithoutTextNamesTheLastImageOfAnEarlierRun)
{
    Rig rig;
    rig.generation.behaviour = [](const SettingValues&, GenerationUi&, QString& current) {
        current = QStringLiteral("D:/old.png");
        return true;
    };
    rig.commands.commandOK();
    EXPECT_EQ(rig.commands.current_filename(), QStringLiteral("D:/old.png"));
    rig.generation.behaviour = [](const SettingValues&, GenerationUi&, QString&) -> bool { throw 1; };
    rig.commands.commandOK();
    EXPECT_EQ(rig.view.boxes,
              std::vector<std::string>{error_box(QStringLiteral("ERROR: ズモレカ"),
                                                 QStringLiteral("ファイル「D:/old.png」の処理に失敗しました。"))});
}

TEST(CommandOK, NospecRowsPassTheCheckAndTheLayoutFailureIsShown)
{
    const auto layout = [](const SettingValues& v) {
        return compute_layout(210, 297, 20, 20, 25, 25, v.gyousuu, v.retsusuu, v.page_title, v.image_title, 4);
    };
    SettingValues nospec_rows;
    nospec_rows.gyousuu = NOSPEC_TEXT;
    nospec_rows.retsusuu = QStringLiteral("2");
    QString layout_text;
    try {
        layout(nospec_rows);
    } catch (const Failure& f) {
        layout_text = f.text();
    }
    ASSERT_FALSE(layout_text.isEmpty()) << "the layout should refuse NOSPEC rows";

    Rig rig;
    rig.view.combos[GYOUSUU] = NOSPEC_TEXT;
    rig.generation.behaviour = [&](const SettingValues& v, GenerationUi&, QString&) {
        layout(v);
        return true;
    };
    rig.commands.commandOK();
    EXPECT_EQ(rig.generation.calls, 1);
    EXPECT_EQ(rig.view.boxes, std::vector<std::string>{error_box(QStringLiteral("ERROR: ズモレカ"), layout_text)});
    EXPECT_FALSE(rig.scratch.exists());
}

TEST(CommandOK, SavesAfterEveryReturnOfGeneration)
{
    for (const bool document_saved : {true, false}) {
        SCOPED_TRACE(document_saved ? "document saved" : "template missing");
        Rig rig;
        rig.view.combos[GYOUSUU] = QStringLiteral("5");
        rig.generation.behaviour = [&](const SettingValues&, GenerationUi& ui, QString&) {
            if (!document_saved)
                ui.show_error(QStringLiteral("ERROR"),
                              QStringLiteral("生成に必要なファイル「template.docx」が見つかりません。"));
            return document_saved;
        };
        rig.commands.commandOK();
        EXPECT_EQ(rig.view.boxes.size(), document_saved ? 0u : 1u);
        EXPECT_EQ(rig.settings.gyousuu.list, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
        EXPECT_EQ(rig.stored(), rig.settings);
    }
}

TEST(CommandResetSettings, RestoresSavesAndShowsTheDefaults)
{
    Rig rig;
    rig.view.combos[GYOUSUU] = QStringLiteral("5");
    rig.view.combos[DATETIME_TYPE] = QStringLiteral("画像更新日時");
    rig.commands.commandOK();
    rig.view.combos[GYOUSUU] = QStringLiteral("6");
    rig.commands.commandOK();
    ASSERT_EQ(rig.stored().gyousuu.list.size(), 6u);
    rig.view.combos[OUTPUT_NAME] = QStringLiteral("typed, not saved");
    rig.view.boxes.clear();
    rig.view.set_order.clear();
    const int generations = rig.generation.calls;

    rig.commands.commandResetSettings();

    EXPECT_EQ(rig.settings, settings::builtin_settings());
    EXPECT_EQ(rig.stored(), settings::builtin_settings());
    // The screen's order: the left column top to bottom, then the right one;
    // the time source stands above the output name.
    const std::array screen = settings::screen_order();
    EXPECT_EQ(rig.view.set_order, std::vector<std::size_t>(screen.begin(), screen.end()));
    const auto shown_at = [&](std::size_t setting) {
        return std::find(rig.view.set_order.begin(), rig.view.set_order.end(), setting) - rig.view.set_order.begin();
    };
    EXPECT_LT(shown_at(DATETIME_TYPE), shown_at(OUTPUT_NAME));
    for (std::size_t i = 0; i < SETTING_COUNT; ++i)
        EXPECT_EQ(rig.view.combos[i], QString::fromUtf8(settings::CATALOGUE[i].builtin_default.data(),
                                                        settings::CATALOGUE[i].builtin_default.size()));
    EXPECT_EQ(rig.view.boxes, std::vector<std::string>{
                                  box("info", QStringLiteral("ズモレカ"), QStringLiteral("設定を初期化しました。"))});
    EXPECT_EQ(rig.generation.calls, generations);
}

TEST(CommandResetSettings, FailedSaveStillShowsTheBox)
{
    class NoKeyStore final : public platform::SettingsStore {
    public:
        std::unique_ptr<platform::SettingsReader> open_for_read() override { return nullptr; }
        std::unique_ptr<platform::SettingsWriter> create_for_write() override { return nullptr; }
    } store;
    Settings s;
    s.gyousuu.value = "9";
    FakeView view;
    FakeGeneration generation;
    SettingsCommands commands(s, store, view, view, {}, generation.function());
    commands.commandResetSettings();
    EXPECT_EQ(s, settings::builtin_settings());
    EXPECT_EQ(view.boxes, std::vector<std::string>{
                              box("info", QStringLiteral("ズモレカ"), QStringLiteral("設定を初期化しました。"))});
}

TEST(TryInt, AcceptsAnotherValueOnlyWhenGiven)
{
    FakeView view;
    EXPECT_FALSE(try_int(view, QStringLiteral("max"), QStringLiteral("X")));
    EXPECT_TRUE(try_int(view, QStringLiteral(" max "), QStringLiteral("X"), u"max"));
    EXPECT_FALSE(try_int(view, QStringLiteral("MAX"), QStringLiteral("X"), u"max"));
    EXPECT_TRUE(try_int(view, QStringLiteral("\u3000１２\u3000"), QStringLiteral("X")));
    EXPECT_EQ(view.boxes, (std::vector<std::string>{
                              error_box(QStringLiteral("ERROR"), QStringLiteral("「X」の欄が間違っています。")),
                              error_box(QStringLiteral("ERROR"), QStringLiteral("「X」の欄が間違っています。"))}));
}

TEST(NospecIfEmpty, TrimsOrGivesNospec)
{
    const std::pair<const char16_t*, QString> cases[] = {
        {u"", NOSPEC_TEXT},
        {u" \t\u3000", NOSPEC_TEXT},
        {u" a b ", QStringLiteral("a b")},
        {u"\u3000ＭＳ ゴシック\u3000", QStringLiteral("ＭＳ ゴシック")},
        {u"(指定なし)", NOSPEC_TEXT},
        {u"max", QStringLiteral("max")},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(NOSPEC_if_empty(QString::fromUtf16(text)), expected);
}
