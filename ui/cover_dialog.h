#pragma once

#include <QDialog>
#include <QStringList>
#include <vector>

#include "sheet/cover.h"

class QLineEdit;
struct GenerationPlaces;

namespace platform {
class SettingsStore;
}

// "表紙の項目": a line for each placeholder of the template's cover, filled
// with the remembered value of its name, for the user to edit.
class CoverDialog : public QDialog {
public:
    // `names` are the template's placeholders in their order; `remembered`
    // the values the window keeps.
    CoverDialog(const QStringList& names, const std::vector<CoverItem>& remembered, QWidget* parent);

    // The names with the texts as they stand in their lines, in order.
    std::vector<CoverItem> items() const;
    // The line of the name at `index`, in the order given.
    QLineEdit* line(int index) const { return lines_.at(index); }

private:
    QStringList names_;
    QList<QLineEdit*> lines_;
};

// "表紙の項目…" (F7) of the window whose frame is `frame`: the dialog over the
// window, in the frame's font, for the placeholders of the template that
// `places` lead to. The values given replace those of `items` and are
// remembered in `store`. Boxes say when the template is missing, when it
// has no placeholders and when the values could not be remembered.
void edit_cover_items(QWidget& frame, const GenerationPlaces& places, platform::SettingsStore& store,
                      std::vector<CoverItem>& items);
