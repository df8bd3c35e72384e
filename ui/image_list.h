#pragma once

#include <QItemSelectionModel>
#include <QString>
#include <QStringList>
#include <QStringListModel>
#include <vector>

// The accepted extensions, lower case with their dot: those of the table of
// picture formats, in its order.
const QStringList& image_ext_list();

// True when the lower-cased extension of `path` (file_extension: the last "." of
// its final component and what follows; none for ".png" alone) names a format
// of the table of picture formats, that is, is in image_ext_list().
bool is_accepted_image(const QString& path);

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

    // Removes the selected entries; nothing is selected afterwards.
    void delete_selected();

    // Move every selected entry one place up (down). Nothing moves when
    // nothing is selected or the first (last) entry is among the selected.
    // The moved entries stay selected at their new places.
    void move_up();
    void move_down();

    // "全部で" + count + "個"; empty for an empty list.
    QString total_number() const;

private:
    void swap_rows(int a, int b);
    void select_rows(const std::vector<int>& rows);

    QStringListModel model_;
    QItemSelectionModel selection_;
};
