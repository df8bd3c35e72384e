#pragma once

#include "commands/generate_command.h"
#include "settings/catalogue.h"
#include "sheet/photo_list.h"

#include <QString>
#include <QStringList>
#include <cstddef>

namespace platform {
class SettingsStore;
}

// The window's side of the settings commands: the combo box texts (one per setting)
// and the image list. Messages go through GenerationUi.
class SettingsForm {
public:
    virtual ~SettingsForm() = default;

    // The text shown in, and typed into, the combo box of CATALOGUE[index].
    virtual QString combo_text(std::size_t catalogue_index) const = 0;
    virtual void set_combo_text(std::size_t catalogue_index, const QString& text) = 0;

    // The image paths in list order, exactly as they entered the list, each
    // with its note: what "docx生成" hands to the run.
    virtual PhotoList file_list() const = 0;
};

// The commands behind "docx生成" and "設定の初期化" over a form. Holds
// references to the settings, the store, the form and the user interface,
// which must outlive it.
class SettingsCommands {
public:
    SettingsCommands(settings::Settings& settings, platform::SettingsStore& store, SettingsForm& form, GenerationUi& ui,
                     GenerationPlaces places, GenerateFunction generate = default_generate());

    // Copies the combo texts, untrimmed, into the current values;
    // runs the generate command's check (its box only, nothing saved on a
    // failure); shows the tidied texts (NOSPEC_if_empty) in the combo boxes;
    // runs generation with the untrimmed values. After a failed run nothing
    // is saved; after a run that returned the settings are saved and a failed
    // save is ignored.
    void commandOK();

    // Built-in settings, saved (a failed save is ignored), shown in the combo
    // boxes, then the box "ズモレカ" / "設定を初期化しました。". The drop-down
    // lists are left alone.
    void commandResetSettings();

    const QString& current_filename() const { return generate_.current_filename(); }

private:
    settings::Settings& settings_;
    platform::SettingsStore& store_;
    SettingsForm& form_;
    GenerationUi& ui_;
    GenerateCommand generate_;
};
