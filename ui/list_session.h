#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QObject>
#include <QString>

#include "notes/photo_note.h"

class ImageList;
class RecoveryWriter;
class QWidget;

// The list's life beyond the widgets: the list file it came from or was last
// saved to, whether a note changed since (the unsaved flag), the recovery copy
// that outlives a session that did not close, the questions asked before
// notes would be lost, and the notes' ways in and out (the photos'
// descriptions, CSV sheets). A plain object over an ImageList, which it
// follows through its model: every box and file dialog goes through Dialogs,
// over `dialog_parent` (which may be null), so tests drive it without a
// window. Every call comes on the GUI thread.
class ListSession {
public:
    // The list's notes are kept in a recovery copy at `recovery_path` after
    // every change while the list has notes. `list` and `dialog_parent`
    // outlive the session.
    ListSession(ImageList& list, const QString& recovery_path, QWidget* dialog_parent = nullptr);
    // The last copy handed in reaches the disk first.
    ~ListSession();
    ListSession(const ListSession&) = delete;
    ListSession& operator=(const ListSession&) = delete;

    // How a list from a file or the recovery copy replaces the list's entries
    // (the window keeps its count and preview); by default the list's own
    // set_entries.
    void set_replace(std::function<void(const std::vector<NoteEntry>&)> replace) { replace_ = std::move(replace); }

    // Offers the recovery copy of a session that did not close: brought back
    // on "復元する" (its notes then count as not saved), removed on "復元しない"
    // and when none of its notes has text; a copy that cannot be read is
    // reported and left where it is.
    void offer_recovery();

    // "リストを保存…": the list with its notes as a list file. False when
    // nothing was saved (cancelled or failed).
    bool commandSaveList();
    // "リストを開く…": replaces the list by a list file's, after asking to
    // save notes not saved yet.
    void commandOpenList();
    // "写真の説明をメモに取り込む": the empty notes of the selected entries
    // (of all when none is selected) from the photos' own descriptions; a box
    // says how many.
    void commandFillNotes();
    // "メモを書き出す…": the notes as a CSV sheet, to a file the dialog names.
    void commandExportNotes();
    // "メモを読み込む…": notes from a CSV sheet, matched to the entries; a box
    // names the rows that matched none.
    void commandImportNotes();

    // Before the window closes: asks to save notes not saved yet. False when
    // the user chose to stay (or the save failed or was cancelled).
    bool may_close();
    // The window closed: the recovery copy is removed.
    void closed();

    // True when a note changed since the list was last saved to or opened
    // from a list file (or since the start).
    bool notes_unsaved() const { return notes_unsaved_; }
    // The list file that the list came from or was last saved to; empty when none.
    const QString& list_file() const { return list_file_; }
    const QString& recovery_path() const;
    // Waits until the recovery copy holds the list as it is now.
    void flush_recovery();

private:
    // A note changed, or the list around notes: the recovery copy follows.
    void notes_changed();
    void keep_recovery_copy();
    void show_recovery_failure(const QString& text);
    // Asks whether to save notes not saved yet before they would be lost.
    // True when the caller may go on (saved, or not wanted).
    bool ask_to_save_notes(const QString& text);
    // Replaces the list by `entries` from the list file `file` (empty: none).
    void replace_list(const std::vector<NoteEntry>& entries, const QString& file);
    // The folder that the notes' and list's dialogs start in.
    QString list_dialog_folder() const;

    ImageList& list_;
    QWidget* dialog_parent_;
    std::function<void(const std::vector<NoteEntry>&)> replace_;
    // The receiver of the model's signals and of the writer's failures, which
    // come on its thread: what it queued goes with it.
    QObject context_;
    std::unique_ptr<RecoveryWriter> recovery_;
    bool recovery_kept_ = false; // a copy was written in this session and not removed since
    bool recovery_failure_shown_ = false;
    bool notes_unsaved_ = false;
    QString list_file_;
};
