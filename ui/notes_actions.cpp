/*
 * Moves the window's notes between the image list, list files, CSV sheets and the recovery copy,
 * and edits the values of the template's cover. The members list_file_, notes_unsaved_ and
 * recovery_kept_ tie the notes commands together: they tell where the list belongs, whether
 * closing or opening another list must ask first, and whether a recovery copy has to be kept up to
 * date. Opening a list and restoring a copy both pass through replace_list, which resets the file
 * name and the unsaved flag. The close event of the root window is caught in eventFilter, which
 * asks about unsaved notes and then removes the recovery copy.
 */
#include "ui/zumoreka_application.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>

#include "base/errors.h"
#include "notes/list_file.h"
#include "notes/notes_csv.h"
#include "notes/photo_note.h"
#include "notes/recovery.h"
#include "settings/cover_store.h"
#include "sheet/cover.h"
#include "ui/cover_dialog.h"
#include "ui/dialogs.h"
#include "ui/notes_window.h"
#include "ui/recovery_writer.h"

// The words that go with the photos, as the window keeps them: the notes
// filled from the photos, written out and read in as CSV sheets, the list
// with its notes as a list file, the recovery copy that outlives a session
// that did not close, and the values of the template's cover.

void ZumorekaApplication::notes_changed()
{
    // Kept while the list has notes, and once kept, on until it is removed:
    // a note wiped out is a change to keep too.
    if (recovery_kept_ || image_list_.has_notes())
        keep_recovery_copy();
}

void ZumorekaApplication::keep_recovery_copy()
{
    // Entries and list file name travel together, so a restored list knows which file it belonged
    // to. The flag then makes notes_changed go on writing even when the last note is emptied.
    recovery_->write({image_list_.entries(), list_file_});
    recovery_kept_ = true;
}

// Later failures are dropped silently for as long as this object lives, as the flag is not cleared
// here.
void ZumorekaApplication::show_recovery_failure(const QString& text)
{
    // Once a session: a full disk would otherwise bring a box per keystroke.
    if (recovery_failure_shown_)
        return;
    recovery_failure_shown_ = true;
    Dialogs::error(&root_, QStringLiteral("ズモレカ"), text);
}

void ZumorekaApplication::flush_recovery()
{
    recovery_->flush();
}

void ZumorekaApplication::offer_recovery()
{
    // No value after reading means that no copy was left behind, and the start goes on without a
    // box.
    std::optional<RecoveryCopy> copy;
    try {
        copy = read_recovery(recovery_->path());
    } catch (const Failure& error) {
        // Left where it is, for the user to look at; the next normal close removes it.
        root_.show();
        Dialogs::error(&root_, QStringLiteral("ズモレカ"), error.text());
        return;
    }
    if (!copy)
        return;
    // An entry whose note has no text does not count; a copy of pictures alone is not offered.
    const bool any_note = std::any_of(copy->entries.begin(), copy->entries.end(),
                                      [](const NoteEntry& entry) { return has_note_text(entry.note); });
    if (!any_note) {
        // A list whose notes were all wiped out: nothing to bring back.
        recovery_->remove();
        return;
    }
    // Shown first, so that the question stands over a visible window.
    root_.show();
    const int answer = Dialogs::question(
        &root_, QStringLiteral("ズモレカ"),
        QStringLiteral("前回、ズモレカは正しく終了しませんでした。メモ付きのリスト（%1 枚）を復元しますか？")
            .arg(copy->entries.size()),
        {QStringLiteral("復元する"), QStringLiteral("復元しない")}, 1);
    // Only answer 0, "復元する", goes on; the copy is deleted for every other answer.
    if (answer != 0) {
        recovery_->remove();
        return;
    }
    // replace_list clears the unsaved flag, so it has to be set again after this call, not before
    // it.
    replace_list(copy->entries, copy->list_file);
    // Saved nowhere yet: the notes may have changed after the list file was written.
    notes_unsaved_ = true;
}

void ZumorekaApplication::replace_list(const std::vector<NoteEntry>& entries, const QString& file)
{
    // The paths are rewritten in a copy because `entries` is const. On Windows C:/p/a.jpg is
    // listed as C:\p\a.jpg.
    std::vector<NoteEntry> shown = entries;
    for (NoteEntry& entry : shown)
        entry.path = QDir::toNativeSeparators(entry.path);
    // The name is in place before the entries change, so a recovery copy written during the change
    // names the right file. The unsaved flag is cleared afterwards, which also covers a flag set
    // by the replacement itself.
    list_file_ = file;
    change_list([&] { image_list_.set_entries(shown); });
    notes_unsaved_ = false;
    update_count();
}

QString ZumorekaApplication::list_dialog_folder() const
{
    // Without a list file the dialogs start in the current folder, ".".
    return list_file_.isEmpty() ? QStringLiteral(".") : QFileInfo(list_file_).absolutePath();
}

bool ZumorekaApplication::ask_to_save_notes(const QString& text)
{
    // Two cases pass without a question: nothing has changed since the last save, or there are
    // neither notes nor a list file that could differ from the list. Notes wiped out in a list
    // that has a file still raise it, as the file may hold the old ones.
    if (!notes_unsaved_ || (!image_list_.has_notes() && list_file_.isEmpty()))
        return true;
    const int answer =
        Dialogs::question(&root_, QStringLiteral("ズモレカ"), text,
                          {QStringLiteral("保存"), QStringLiteral("保存しない"), QStringLiteral("キャンセル")}, 2);
    // The save's own result is the answer, so a cancelled or failed save also keeps the caller
    // from going on. After that only answer 1, "保存しない", lets it continue.
    if (answer == 0)
        return commandSaveList();
    return answer == 1;
}

bool ZumorekaApplication::eventFilter(QObject* watched, QEvent* event)
{
    // Other objects and other events go straight to QFrame's filter.
    if (watched == &root_ && event->type() == QEvent::Close) {
        if (!ask_to_save_notes(QStringLiteral("メモが保存されていません。終了する前にリストを保存しますか？"))) {
            // Both steps are needed: ignore() tells Qt that the window refuses to close, and
            // returning true keeps the event from reaching the window, which could accept it.
            event->ignore();
            return true;
        }
        // The notes window may not have been made yet; if it exists it must not stay open after
        // the main window.
        if (notes_window_)
            notes_window_->hide();
        // Reached only when the user agreed to close, so the copy is no longer needed; a refused
        // close returns above and keeps it.
        recovery_->remove();
        recovery_kept_ = false;
    }
    return QFrame::eventFilter(watched, event);
}

void ZumorekaApplication::commandFillNotes()
{
    // The selection limits the work; with nothing selected, all rows from 0 to count - 1 are
    // taken.
    std::vector<int> rows = image_list_.selected_rows();
    if (rows.empty()) {
        for (int row = 0; row < image_list_.count(); ++row)
            rows.push_back(row);
    }
    std::vector<NoteEntry> entries = image_list_.entries();
    std::vector<NoteEntry> chosen;
    // `chosen` follows the order of `rows`, so the same index leads back below: with rows 2 and 5,
    // chosen[1] is written to entries[5].
    for (int row : rows)
        chosen.push_back(entries[size_t(row)]);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int filled = fill_empty_notes(chosen);
    QApplication::restoreOverrideCursor();
    for (size_t i = 0; i < rows.size(); ++i)
        entries[size_t(rows[i])] = chosen[i];
    // set_notes receives the full list, in which the rows that were not chosen are unchanged.
    image_list_.set_notes(entries);
    Dialogs::information(&root_, QStringLiteral("ズモレカ"),
                         filled > 0 ? QStringLiteral("写真の説明を %1 枚のメモに取り込みました。").arg(filled)
                                    : QStringLiteral("メモに取り込める写真の説明はありませんでした"
                                                     "（取り込むのはメモが空の写真だけです）。"));
}

void ZumorekaApplication::commandExportNotes()
{
    // The CSV takes the list file's name without its last suffix: D:/jobs/bridge.xyz gives
    // D:/jobs/bridge.csv. With no list file it is ./メモ.csv.
    const QString suggested =
        list_dialog_folder() + u'/' +
        (list_file_.isEmpty() ? QStringLiteral("メモ") : QFileInfo(list_file_).completeBaseName()) +
        QStringLiteral(".csv");
    QString path = Dialogs::save_file_name(&root_, QStringLiteral("メモの書き出し"), suggested,
                                           {QStringLiteral("CSV ファイル (*.csv)")});
    if (path.isEmpty())
        return;
    // The check ignores case, so NOTES.CSV is left alone and notes becomes notes.csv.
    if (!path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        path += QStringLiteral(".csv");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        write_notes_csv(path, notes_csv_rows(image_list_.entries()));
        // The cursor is restored on both ways out, and in the failing case before the error box
        // opens. Exporting does not clear notes_unsaved_, since the list file itself was not
        // written.
        QApplication::restoreOverrideCursor();
    } catch (const Failure& error) {
        QApplication::restoreOverrideCursor();
        Dialogs::error(&root_, QStringLiteral("ズモレカ"), error.text());
    }
}

void ZumorekaApplication::commandImportNotes()
{
    const QString path =
        Dialogs::open_file_name(&root_, QStringLiteral("メモの読み込み"), list_dialog_folder(),
                                {QStringLiteral("CSV ファイル (*.csv)"), QStringLiteral("すべてのファイル (*.*)")});
    if (path.isEmpty())
        return;
    QString message;
    try {
        // The import fills a copy of the entries. If it throws, set_notes is not reached and the
        // list keeps its notes.
        std::vector<NoteEntry> entries = image_list_.entries();
        message = import_notes(path, entries, QDir::currentPath());
        image_list_.set_notes(entries);
    } catch (const Failure& error) {
        Dialogs::error(&root_, QStringLiteral("ズモレカ"), error.text());
        return;
    }
    // Only a message with text gets a box.
    if (!message.isEmpty())
        Dialogs::information(&root_, QStringLiteral("ズモレカ"), message);
}

bool ZumorekaApplication::commandSaveList()
{
    const QString suggested =
        list_file_.isEmpty() ? QStringLiteral("./リスト") + QString::fromUtf16(LIST_FILE_EXTENSION) : list_file_;
    QString path =
        Dialogs::save_file_name(&root_, QStringLiteral("リストの保存"), suggested, {list_file_dialog_filter()});
    if (path.isEmpty())
        return false;
    const QString extension = QString::fromUtf16(LIST_FILE_EXTENSION);
    // The extension is added only when missing, in either case of letters, so saving again over
    // the suggested list file does not double it.
    if (!path.endsWith(extension, Qt::CaseInsensitive))
        path += extension;
    try {
        save_list_file(path, image_list_.entries());
    } catch (const Failure& error) {
        Dialogs::error(&root_, QStringLiteral("ズモレカ"), error.text());
        return false;
    }
    // These follow a successful write only. After a cancel or failure the list still belongs to
    // its former file and its notes still count as unsaved.
    list_file_ = path;
    notes_unsaved_ = false;
    if (recovery_kept_)
        keep_recovery_copy(); // it names the list file now
    return true;
}

void ZumorekaApplication::commandCoverItems()
{
    const std::optional<QStringList> names = template_placeholders(places_);
    // No value means that the template could not be found, unlike an empty list, which is a
    // template without cover items and gets an explanation instead.
    if (!names) {
        show_error(QStringLiteral("ERROR"), template_missing_text());
        return;
    }
    if (names->isEmpty()) {
        show_info(QStringLiteral("ズモレカ"),
                  QStringLiteral("ひな形の文書の本文に表紙の項目がありません。\n"
                                 "本文に {{工事名}} のように書いた項目があると、その本文を表紙として1ページ目に残し、"
                                 "ここで入れた値で埋めます。"));
        return;
    }
    CoverDialog dialog(*names, cover_items_, &root_);
    // A dialog is a window of its own and does not take over this widget's font by itself.
    dialog.setFont(font());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The accepted values are laid over the ones already held, then stored. If storing fails, the
    // new values still apply in this session and the user is told.
    cover_items_ = cover_items_over(std::move(cover_items_), dialog.items());
    if (!settings::save_cover_entries(store_, cover_entries_of(cover_items_)))
        show_error(QStringLiteral("ERROR"), QStringLiteral("表紙の項目を保存できませんでした。"));
}

void ZumorekaApplication::commandOpenList()
{
    // Asked before the file dialog, because a save made here can change list_file_ and with it the
    // folder the dialog opens in.
    if (!ask_to_save_notes(
            QStringLiteral("メモが保存されていません。別のリストを開く前に、今のリストを保存しますか？")))
        return;
    const QString path = Dialogs::open_file_name(&root_, QStringLiteral("リストを開く"), list_dialog_folder(),
                                                 {list_file_dialog_filter(), QStringLiteral("すべてのファイル (*.*)")});
    if (path.isEmpty())
        return;
    // Everything is read before replace_list runs, so an unreadable file leaves list, file name
    // and flags as they were.
    std::vector<NoteEntry> entries;
    try {
        entries = open_list_file(path);
    } catch (const Failure& error) {
        Dialogs::error(&root_, QStringLiteral("ズモレカ"), error.text());
        return;
    }
    replace_list(entries, path);
}
