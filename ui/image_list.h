#pragma once

#include <QItemSelectionModel>
#include <QString>
#include <QStringList>
#include <QStringListModel>
#include <vector>

#include "pictures/picture_formats.h"

// The accepted extensions, lower case with their dot: those of the table of
// picture formats, in its order. is_accepted_image (core/picture_formats.h)
// tells whether a path has one of them.
const QStringList& image_ext_list();

// The ordered image paths of the window, with the user's selection. Entries are
// kept exactly as given; the same path may stand several times. A list view
// shows `model()` with `selection()`; every change made here goes through them,
// so the view follows. Plain object: no widgets.
class ImageList {
public:
    ImageList();

    QStringListModel& model() { return model_; }
    QItemSelectionModel& selection() { return selection_; }

    int count() const { return model_.rowCount(); }
    QStringList file_list() const { return model_.stringList(); }

    // Selected rows, ascending.
    std::vector<int> selected_rows() const;

    // Clears the selection; appends `path` and selects it alone when its
    // extension is accepted. Returns whether it was appended.
    bool insert(const QString& path);

    // Appends the accepted ones of `paths` in their order, at once, with the
    // selection that inserting them one by one leaves: the last entry alone
    // when the last path was accepted, none otherwise. Returns how many were
    // appended.
    int append(const QStringList& paths);

    // Puts the entries in the order `order` gives (entry i of `order` is the
    // present row of the entry that goes to row i; a permutation of all rows).
    // The selected entries stay selected at their new places.
    void reorder(const std::vector<qsizetype>& order);

    // Reverses the order of all entries; the selection moves along.
    void reverse();

    // Moves the selected entries, in their order, to stand together before the
    // entry now at `row` (after the last entry when `row` is count()), as a
    // drag within the list does. They stay selected. Nothing moves when
    // nothing is selected.
    void move_selected_to(int row);

    // Removes the selected entries; nothing is selected afterwards.
    void delete_selected();

    // Move every selected entry one place up (down). Nothing moves when
    // nothing is selected or the first (last) entry is among the selected.
    // The moved entries stay selected at their new places.
    void move_up();
    void move_down();

    // "全部で" + count + "個"; empty for an empty list.
    QString total_number() const;

    // total_number() followed by how many entries one addition brought, as
    // "（N個追加）".
    QString total_number_with_added(int added) const;

private:
    void swap_rows(int a, int b);
    void select_rows(const std::vector<int>& rows);

    QStringListModel model_;
    QItemSelectionModel selection_;
};
