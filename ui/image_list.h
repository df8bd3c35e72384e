#pragma once

#include <QItemSelectionModel>
#include <QString>
#include <QStringList>
#include <QStringListModel>
#include <vector>

#include "notes/photo_note.h"
#include "pictures/picture_formats.h"
#include "sheet/photo_list.h"

class QIcon;

// The accepted extensions, lower case with their dot: those of the table of
// picture formats, in its order. is_accepted_image (core/picture_formats.h)
// tells whether a path has one of them.
const QStringList& image_ext_list();

// The paths of the list (its display text, exactly as given) and beside each
// its note. Rows inserted, removed or moved through the model take their
// notes along; a new row, and every row after setStringList, has an empty
// note. NOTE_ROLE reads and writes a row's note; a row whose note has text
// shows the note mark (note_mark) as its decoration and the note as its tool
// tip, so the path text itself stays as it is.
class PhotoListModel : public QStringListModel {
public:
    static constexpr int NOTE_ROLE = Qt::UserRole + 1;

    explicit PhotoListModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool moveRows(const QModelIndex& source_parent, int source_row, int count, const QModelIndex& destination_parent,
                  int destination_child) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The notes, one per row.
    const QStringList& notes() const { return notes_; }
    // Every row at once: `paths` with `notes` (missing notes are empty), as one reset.
    void set_entries(const QStringList& paths, const QStringList& notes);
    // Gives each row of `rows` the note `note`; one dataChanged over them.
    void set_note(const std::vector<int>& rows, const QString& note);
    // Gives row i the note notes[i], for every row; one dataChanged.
    void set_notes(const QStringList& notes);
    // Exchanges rows `a` and `b`, paths and notes.
    void swap_rows(int a, int b);

private:
    void notes_changed(int first, int last);

    QStringList notes_;
    // The notes that the reset of set_entries gives; the reset of any other
    // setStringList gives empty notes.
    QStringList next_notes_;
    bool setting_entries_ = false;
};

// The little mark that stands at the right end of a row whose photo has a
// note: a yellow memo sheet with two lines of writing.
const QIcon& note_mark();

// The ordered image paths of the window, each with its note, with the user's
// selection. Entries are kept exactly as given; the same path may stand
// several times, each with a note of its own. A list view shows `model()`
// with `selection()`; every change made here goes through them, so the view
// follows, and every move keeps each note with its photo. Plain object: no
// widgets.
class ImageList {
public:
    ImageList();

    PhotoListModel& model() { return model_; }
    QItemSelectionModel& selection() { return selection_; }

    int count() const { return model_.rowCount(); }
    QStringList file_list() const { return model_.stringList(); }

    // The entries with their notes, in list order.
    std::vector<NoteEntry> entries() const;
    // The same as a run takes them: paths and notes side by side.
    PhotoList photo_list() const { return PhotoList(model_.stringList(), model_.notes()); }
    // Replaces every entry by `entries` (paths as they stand, no extension
    // check); nothing is selected afterwards.
    void set_entries(const std::vector<NoteEntry>& entries);

    // The note of `row`; empty outside the list.
    QString note(int row) const { return model_.notes().value(row); }
    // Gives every row of `rows` the note `note` (line breaks as notes keep them).
    void set_note(const std::vector<int>& rows, const QString& note);
    // Gives every entry the note of `entries` at its row (which must be
    // entries() with changed notes); rows whose note did not change stay.
    void set_notes(const std::vector<NoteEntry>& entries);
    // True when some entry has a note with text.
    bool has_notes() const { return photo_list().has_notes(); }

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
    void select_rows(const std::vector<int>& rows);

    PhotoListModel model_;
    QItemSelectionModel selection_;
};
