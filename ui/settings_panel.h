#pragma once

#include <array>
#include <functional>

#include <QString>

#include "commands/settings_commands.h"
#include "settings/catalogue.h"

class QComboBox;
class QLabel;
class QWidget;

// The setting boxes of the window, built from the catalogue: for each row its
// label and its combo box, made as children of the window's frame at the
// row's place in the screen's order (so the keyboard focus follows it), each
// box holding its setting's list, showing its current value and carrying the
// row's tool tip. It is the form that the settings commands read and write.
class SettingsPanel final : public SettingsForm {
public:
    // Builds the rows in `frame` from `settings` (the lists are taken once,
    // here). `photos` gives the list that "docx生成" hands to the run.
    SettingsPanel(QWidget& frame, const settings::Settings& settings, std::function<PhotoList()> photos);

    // SettingsForm: the box of CATALOGUE[index].
    QString combo_text(std::size_t catalogue_index) const override;
    void set_combo_text(std::size_t catalogue_index, const QString& text) override;
    PhotoList file_list() const override { return photos_(); }

    // The text as typed in the box of `member`.
    QString text_of(settings::Setting settings::Settings::*member) const
    {
        return combo_text(settings::Settings::index_of(member));
    }
    // `settings` with every current value as its box shows it now: what
    // "docx生成" would take.
    settings::Settings as_typed(settings::Settings settings) const;

    // Calls `changed` whenever the text of a box changes.
    void on_text_changed(const std::function<void()>& changed);

    // Puts the rows that stand at `y` or below above every control made so
    // far: the wide texts that reach into their strip would otherwise take
    // their clicks.
    void raise_rows_from(int y);

private:
    std::array<QLabel*, settings::SETTING_COUNT> labels_{}; // by catalogue index
    std::array<QComboBox*, settings::SETTING_COUNT> combos_{};
    std::function<PhotoList()> photos_;
};
