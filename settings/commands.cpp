#include "settings/commands.h"

#include "core/errors.h"
#include "core/sheet_layout.h"
#include "core/text.h"
#include "settings/persistence.h"

#include <array>
#include <exception>

namespace {

QString to_qstring(const std::string& text)
{
    return QString::fromStdString(text);
}

QString to_qstring(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Generation shows its boxes and progress through the commands' view.
class ViewGenerationUi final : public GenerationUi {
public:
    explicit ViewGenerationUi(CommandView& view) : view_(view) {}

    void show_error(const QString& title, const QString& text) override { view_.show_error(title, text); }
    void show_info(const QString& title, const QString& text) override { view_.show_info(title, text); }
    void progress(int done, int total) override { view_.progress(done, total); }

private:
    CommandView& view_;
};

// The order in which the reset shows the defaults: the screen's order, where
// the time source stands above the output name.
constexpr std::array<std::size_t, settings::SETTING_COUNT> RESET_ORDER{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 12};

} // namespace

bool try_int(CommandView& view, const QString& value, const QString& field, std::optional<QStringView> another_value)
{
    const QString trimmed = trim_white(value);
    if (trimmed == NOSPEC || (another_value && trimmed == *another_value))
        return true;
    if (is_whole_number(trimmed))
        return true;
    view.show_error(QStringLiteral("ERROR"), QStringLiteral("「%1」の欄が間違っています。").arg(field));
    return false;
}

QString NOSPEC_if_empty(const QString& text)
{
    const QString trimmed = trim_white(text);
    return trimmed.isEmpty() ? NOSPEC.toString() : trimmed;
}

SettingValues setting_values(const settings::Settings& s)
{
    SettingValues values;
    values.muki = to_qstring(s.muki.value);
    values.gyousuu = to_qstring(s.gyousuu.value);
    values.retsusuu = to_qstring(s.retsusuu.value);
    values.page_title = to_qstring(s.page_title.value);
    values.page_title_align = to_qstring(s.page_title_align.value);
    values.page_size = to_qstring(s.page_size.value);
    values.image_title = to_qstring(s.image_title.value);
    values.image_width = to_qstring(s.image_width.value);
    values.image_height = to_qstring(s.image_height.value);
    values.cell_height = to_qstring(s.cell_height.value);
    values.font_name = to_qstring(s.font_name.value);
    values.font_size = to_qstring(s.font_size.value);
    values.output_name = to_qstring(s.output_name.value);
    values.datetime_type = to_qstring(s.datetime_type.value);
    return values;
}

SettingsCommands::SettingsCommands(settings::Settings& settings, platform::SettingsStore& store, CommandView& view,
                                   GenerationPlaces places, GenerateFunction generate)
    : settings_(settings), store_(store), view_(view), places_(std::move(places)), generate_(std::move(generate))
{
}

void SettingsCommands::commandOK()
{
    using settings::CATALOGUE;
    using settings::SETTING_COUNT;

    for (std::size_t i = 0; i < SETTING_COUNT; ++i)
        settings_[i].value = view_.combo_text(i).toStdString();

    for (std::size_t i = 0; i < SETTING_COUNT; ++i) {
        const settings::SettingInfo& info = CATALOGUE[i];
        if (info.test == settings::InputTest::none)
            continue;
        const std::optional<QStringView> another =
            info.test == settings::InputTest::whole_number_or_max ? std::optional<QStringView>(u"max") : std::nullopt;
        if (!try_int(view_, to_qstring(settings_[i].value), to_qstring(info.field), another))
            return;
    }

    for (std::size_t i = 0; i < SETTING_COUNT; ++i)
        view_.set_combo_text(i, NOSPEC_if_empty(to_qstring(settings_[i].value)));

    QString failure;
    bool failed = false;
    try {
        ViewGenerationUi ui(view_);
        generate_(view_.file_list(), setting_values(settings_), places_, ui, current_filename_);
    } catch (const Failure& error) {
        failed = true;
        failure = error.text();
    } catch (const std::exception& error) {
        failed = true;
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failed = true;
    }
    if (failed) {
        if (failure.isEmpty()) {
            failure = current_filename_.isEmpty() ? QStringLiteral("何らかの処理に失敗しました。")
                                                  : QStringLiteral("ファイル「") + current_filename_ +
                                                        QStringLiteral("」の処理に失敗しました。");
        }
        view_.show_error(QStringLiteral("ERROR: ズモレカ"), failure);
        return;
    }

    settings::save_settings(store_, settings_);
}

void SettingsCommands::commandResetSettings()
{
    settings::reset_settings(settings_);
    settings::save_settings(store_, settings_);
    for (const std::size_t i : RESET_ORDER)
        view_.set_combo_text(i, to_qstring(settings_[i].value));
    view_.show_info(QStringLiteral("ズモレカ"), QStringLiteral("設定を初期化しました。"));
}
