#pragma once

#include "core/generate.h"
#include "settings/catalogue.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstddef>
#include <functional>
#include <optional>

namespace platform {
class SettingsStore;
}

// What the generate and reset commands need from the window: the fourteen
// combo box texts, the image list and modal message boxes.
class CommandView {
public:
    virtual ~CommandView() = default;

    // The text shown in, and typed into, the combo box of CATALOGUE[index].
    virtual QString combo_text(std::size_t catalogue_index) const = 0;
    virtual void set_combo_text(std::size_t catalogue_index, const QString& text) = 0;

    // The image paths in list order, exactly as they entered the list.
    virtual QStringList file_list() const = 0;

    // Modal boxes: each call returns once the user has closed the box.
    virtual void show_error(const QString& title, const QString& text) = 0;
    virtual void show_info(const QString& title, const QString& text) = 0;

    // Progress of a generation run, as GenerationUi::progress.
    virtual void progress(int done, int total)
    {
        (void)done;
        (void)total;
    }
};

// One generation run; generate_docx has this shape.
using GenerateFunction =
    std::function<bool(const QStringList& file_list, const SettingValues& values, const GenerationPlaces& places,
                       GenerationUi& ui, QString& current_filename)>;

// True when `value`, without surrounding white space, is NOSPEC, equals
// `another_value` when one is given (exactly: "max" only in lower case) or
// reads as a whole number (is_whole_number). Otherwise shows the box "ERROR" /
// "「<field>」の欄が間違っています。" and returns false.
bool try_int(CommandView& view, const QString& value, const QString& field,
             std::optional<QStringView> another_value = std::nullopt);

// `text` without surrounding white space, or NOSPEC when nothing is left.
QString NOSPEC_if_empty(const QString& text);

// The current values of `settings` as generation receives them.
SettingValues setting_values(const settings::Settings& settings);

// The commands behind "docx生成" and "設定の初期化". Holds references to the
// settings, the store and the view, which must outlive it, and the program's
// `current_filename` (empty at start, set by generation, never cleared).
class SettingsCommands {
public:
    SettingsCommands(settings::Settings& settings, platform::SettingsStore& store, CommandView& view,
                     GenerationPlaces places, GenerateFunction generate = generate_docx);

    // Copies the fourteen combo texts, untrimmed, into the current values;
    // checks the six numeric ones in catalogue order and stops at the first
    // failure (its box only, nothing saved); shows the tidied texts
    // (NOSPEC_if_empty) in the combo boxes; runs generation with the untrimmed
    // values. A failure is shown in "ERROR: ズモレカ" and nothing is saved;
    // otherwise the settings are saved and a failed save is ignored.
    void commandOK();

    // Built-in settings, saved (a failed save is ignored), shown in the combo
    // boxes, then the box "ズモレカ" / "設定を初期化しました。". The drop-down
    // lists are left alone.
    void commandResetSettings();

    const QString& current_filename() const { return current_filename_; }

private:
    settings::Settings& settings_;
    platform::SettingsStore& store_;
    CommandView& view_;
    GenerationPlaces places_;
    GenerateFunction generate_;
    QString current_filename_;
};
