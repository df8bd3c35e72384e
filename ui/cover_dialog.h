#pragma once

#include <QDialog>
#include <QStringList>
#include <vector>

#include "sheet/cover.h"

class QLineEdit;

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
