#include "commands/settings_commands.h"

#include "base/text.h"
#include "settings/persistence.h"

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
    // The defaults are shown in the screen's order.
    for (const std::size_t i : settings::screen_order())
        form_.set_combo_text(i, from_utf8(settings_[i].value));
    ui_.show_info(QStringLiteral("ズモレカ"), QStringLiteral("設定を初期化しました。"));
}
