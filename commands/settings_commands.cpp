#include "commands/settings_commands.h"

#include "base/text.h"
#include "settings/persistence.h"

#include <array>

namespace {

// The order in which the reset shows the defaults: the screen's order, where
// the time source stands above the output name.
constexpr std::array<std::size_t, settings::SETTING_COUNT> RESET_ORDER{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 12};

} // namespace

SettingsCommands::SettingsCommands(settings::Settings& settings, platform::SettingsStore& store, SettingsForm& form,
                                   GenerationUi& ui, GenerationPlaces places, GenerateFunction generate)
    : settings_(settings), store_(store), form_(form), ui_(ui),
      generate_(settings, ui, std::move(places), std::move(generate))
{
}

void SettingsCommands::commandOK()
{
    for (std::size_t i = 0; i < settings::SETTING_COUNT; ++i)
        settings_[i].value = form_.combo_text(i).toStdString();
    if (!generate_.check())
        return;
    for (std::size_t i = 0; i < settings::SETTING_COUNT; ++i)
        form_.set_combo_text(i, NOSPEC_if_empty(from_utf8(settings_[i].value)));
    if (generate_.run(form_.file_list()) == GenerateCommand::Outcome::failed)
        return;
    settings::save_settings(store_, settings_);
}

void SettingsCommands::commandResetSettings()
{
    settings::reset_settings(settings_);
    settings::save_settings(store_, settings_);
    for (const std::size_t i : RESET_ORDER)
        form_.set_combo_text(i, from_utf8(settings_[i].value));
    ui_.show_info(QStringLiteral("ズモレカ"), QStringLiteral("設定を初期化しました。"));
}
