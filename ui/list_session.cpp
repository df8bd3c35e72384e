/*
 * Tracks whether the notes of an ImageList still need saving, and keeps a copy of the list on disk
 * in case the session ends without closing. Model signals drive both: a note edit sets
 * notes_unsaved_, and list changes hand a full snapshot to the RecoveryWriter once there are notes
 * to protect. Saving the list or replacing it from a file clears the flag, while restoring a
 * recovery copy sets it again. At the start offer_recovery deals with a copy left behind; at the
 * end may_close asks about unsaved notes, and closed, called after it agrees, removes the copy.
 */
#include "ui/list_session.h"

#include <algorithm>
#include <optional>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include "base/errors.h"
#include "base/text.h"
#include "notes/list_file.h"
#include "notes/notes_csv.h"
#include "notes/recovery.h"
#include "ui/dialogs.h"
#include "ui/image_list.h"
#include "ui/recovery_writer.h"

namespace {

const QString TITLE = QStringLiteral("ズモレカ");

} // namespace

// The writer's failure callback posts to context_, which is declared before recovery_ and is
// therefore built before it and destroyed after it. Keep that member order. The text is captured
// by value because the box is shown after the callback has returned.
ListSession::ListSession(ImageList& list, const QString& recovery_path, QWidget* dialog_parent)
    : list_(list), dialog_parent_(dialog_parent),
      replace_([this](const std::vector<NoteEntry>& entries) { list_.set_entries(entries); }),
      recovery_(std::make_unique<RecoveryWriter>(recovery_path, [this](const QString& text) {
          // On the writing thread: the box comes on the GUI thread.
          QMetaObject::invokeMethod(
              &context_, [this, text] { show_recovery_failure(text); }, Qt::QueuedConnection);
      }))
{
    QAbstractItemModel& model = list_.model();
    // Only a change of NOTE_ROLE counts as unsaved work. Changes of other roles, and rows added,
    // removed, moved or reset below, refresh the recovery copy without causing a question at
    // closing time.
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &context_,
                     [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                         if (roles.contains(PhotoListModel::NOTE_ROLE))
                             notes_unsaved_ = true;
                         notes_changed();
                     });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &context_, [this] { notes_changed(); });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &context_, [this] { notes_changed(); });
    QObject::connect(&model, &QAbstractItemModel::rowsMoved, &context_, [this] { notes_changed(); });
    QObject::connect(&model, &QAbstractItemModel::modelReset, &context_, [this] { notes_changed(); });
}

ListSession::~ListSession()
{
    // The writer goes first, while context_ and the other members its callback relies on are still
    // there.
    recovery_.reset();
}

const QString& ListSession::recovery_path() const
{
    return recovery_->path();
}

void ListSession::notes_changed()
{
    // Kept while the list has notes, and once kept, on until it is removed:
    // a note wiped out is a change to keep too.
    if (recovery_kept_ || list_.has_notes())
        keep_recovery_copy();
}

void ListSession::keep_recovery_copy()
{
    // Each write hands over the whole list and its file name, not a difference, so the newest copy
    // is complete by itself.
    recovery_->write({list_.entries(), list_file_});
    recovery_kept_ = true;
}

void ListSession::show_recovery_failure(const QString& text)
{
    // Once a session: a full disk would otherwise bring a box per keystroke.
    if (recovery_failure_shown_)
        return;
    recovery_failure_shown_ = true;
    Dialogs::error(dialog_parent_, TITLE, text);
}

void ListSession::flush_recovery()
{
    recovery_->flush();
}

void ListSession::offer_recovery()
{
    // Stays empty when there is no copy to offer, which is the quiet way out below.
    std::optional<RecoveryCopy> copy;
    try {
        copy = read_recovery(recovery_->path());
    } catch (const Failure& error) {
        // Left where it is, for the user to look at; the next normal close removes it.
        if (dialog_parent_)
            dialog_parent_->show();
        Dialogs::error(dialog_parent_, TITLE, error.text());
        return;
    }
    if (!copy)
        return;
    // One entry with a note that is not blank is enough to make the copy worth offering.
    const bool any_note = std::any_of(copy->entries.begin(), copy->entries.end(),
                                      [](const NoteEntry& entry) { return !is_blank(entry.note); });
    if (!any_note) {
        // A list whose notes were all wiped out: nothing to bring back.
        recovery_->remove();
        return;
    }
    // The window is shown before the question so that the box has a visible parent.
    if (dialog_parent_)
        dialog_parent_->show();
    const int answer = Dialogs::question(
        dialog_parent_, TITLE,
        QStringLiteral("前回、ズモレカは正しく終了しませんでした。メモ付きのリスト（%1 枚）を復元しますか？")
            .arg(copy->entries.size()),
        {QStringLiteral("復元する"), QStringLiteral("復元しない")}, 1);
    // Answer 0 is "復元する"; every other answer discards the copy for good.
    if (answer != 0) {
        recovery_->remove();
        return;
    }
    // The copy is not removed on this path, since the restored notes are still unsaved and need it
    // if this session ends badly too.
    replace_list(copy->entries, copy->list_file);
    // Saved nowhere yet: the notes may have changed after the list file was written.
    notes_unsaved_ = true;
}

void ListSession::replace_list(const std::vector<NoteEntry>& entries, const QString& file)
{
    // The file name is set before the entries because replacing them can raise model signals, and
    // a recovery copy written from those must name the new file. The flag is cleared last, so that
    // a note signal from the replacement itself does not leave the new list marked as unsaved.
    list_file_ = file;
    replace_(entries);
    notes_unsaved_ = false;
}

QString ListSession::list_dialog_folder() const
{
    return list_file_.isEmpty() ? QStringLiteral(".") : QFileInfo(list_file_).absolutePath();
}

bool ListSession::ask_to_save_notes(const QString& text)
{
    // Without notes and without a list file there is nothing to lose, even if a note was typed and
    // wiped out again. With a list file the question still comes, because the file may hold notes
    // that the list no longer has.
    if (!notes_unsaved_ || (!list_.has_notes() && list_file_.isEmpty()))
        return true;
    const int answer =
        Dialogs::question(dialog_parent_, TITLE, text,
                          {QStringLiteral("保存"), QStringLiteral("保存しない"), QStringLiteral("キャンセル")}, 2);
    // Choosing to save but then cancelling the file dialog, or failing to write, returns false, so
    // the caller stops instead of dropping the notes.
    if (answer == 0)
        return commandSaveList();
    return answer == 1;
}

bool ListSession::may_close()
{
    return ask_to_save_notes(QStringLiteral("メモが保存されていません。終了する前にリストを保存しますか？"));
}

void ListSession::closed()
{
    // Clearing the flag along with the copy lets notes_changed start afresh: a later change in a
    // list without notes will not bring the copy back.
    recovery_->remove();
    recovery_kept_ = false;
}

void ListSession::commandFillNotes()
{
    // No selection means every row.
    std::vector<int> rows = list_.selected_rows();
    if (rows.empty()) {
        for (int row = 0; row < list_.count(); ++row)
            rows.push_back(row);
    }
    std::vector<NoteEntry> entries = list_.entries();
    std::vector<NoteEntry> chosen;
    // The chosen entries are copies in the order of `rows`, which is what lets them be put back by
    // position: for rows 1 and 3, chosen[0] returns to entries[1] and chosen[1] to entries[3].
    for (int row : rows)
        chosen.push_back(entries[size_t(row)]);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int filled = fill_empty_notes(chosen);
    QApplication::restoreOverrideCursor();
    for (size_t i = 0; i < rows.size(); ++i)
        entries[size_t(rows[i])] = chosen[i];
    // The notes go back in one call for the whole list; entries outside `rows` carry the notes
    // they already had.
    list_.set_notes(entries);
    Dialogs::information(dialog_parent_, TITLE,
                         filled > 0 ? QStringLiteral("写真の説明を %1 枚のメモに取り込みました。").arg(filled)
                                    : QStringLiteral("メモに取り込める写真の説明はありませんでした"
                                                     "（取り込むのはメモが空の写真だけです）。"));
}

void ListSession::commandExportNotes()
{
    // completeBaseName drops only the last suffix, so a list file C:/work/site.v2.xyz suggests
    // C:/work/site.v2.csv; without a list file the suggestion is ./メモ.csv.
    const QString suggested =
        list_dialog_folder() + u'/' +
        (list_file_.isEmpty() ? QStringLiteral("メモ") : QFileInfo(list_file_).completeBaseName()) +
        QStringLiteral(".csv");
    QString path = Dialogs::save_file_name(dialog_parent_, QStringLiteral("メモの書き出し"), suggested,
                                           {QStringLiteral("CSV ファイル (*.csv)")});
    if (path.isEmpty())
        return;
    // A name typed as notes.txt becomes notes.txt.csv, while notes.CSV is kept as it is.
    if (!path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        path += QStringLiteral(".csv");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        write_notes_csv(path, notes_csv_rows(list_.entries()));
        QApplication::restoreOverrideCursor();
    } catch (const Failure& error) {
        // The wait cursor is taken back before the box, which waits for the user. A CSV sheet is
        // not the list file, so notes_unsaved_ stays as it was even on success.
        QApplication::restoreOverrideCursor();
        Dialogs::error(dialog_parent_, TITLE, error.text());
    }
}

void ListSession::commandImportNotes()
{
    const QString path =
        Dialogs::open_file_name(dialog_parent_, QStringLiteral("メモの読み込み"), list_dialog_folder(),
                                {QStringLiteral("CSV ファイル (*.csv)"), QStringLiteral("すべてのファイル (*.*)")});
    if (path.isEmpty())
        return;
    QString message;
    try {
        // import_notes works on a copy, and set_notes follows only when it has returned, so a
        // sheet that fails to read leaves the list's notes unchanged.
        std::vector<NoteEntry> entries = list_.entries();
        message = import_notes(path, entries, QDir::currentPath());
        list_.set_notes(entries);
    } catch (const Failure& error) {
        Dialogs::error(dialog_parent_, TITLE, error.text());
        return;
    }
    // An empty message means there is nothing to report, and the import ends without a box.
    if (!message.isEmpty())
        Dialogs::information(dialog_parent_, TITLE, message);
}

bool ListSession::commandSaveList()
{
    // A list that already has a file suggests that same file again.
    const QString suggested =
        list_file_.isEmpty() ? QStringLiteral("./リスト") + QString::fromUtf16(LIST_FILE_EXTENSION) : list_file_;
    QString path =
        Dialogs::save_file_name(dialog_parent_, QStringLiteral("リストの保存"), suggested, {list_file_dialog_filter()});
    if (path.isEmpty())
        return false;
    const QString extension = QString::fromUtf16(LIST_FILE_EXTENSION);
    if (!path.endsWith(extension, Qt::CaseInsensitive))
        path += extension;
    try {
        save_list_file(path, list_.entries());
    } catch (const Failure& error) {
        Dialogs::error(dialog_parent_, TITLE, error.text());
        return false;
    }
    // File name and flag change only after the write has succeeded; a failed save leaves the notes
    // counted as unsaved and the former file in place.
    list_file_ = path;
    notes_unsaved_ = false;
    if (recovery_kept_)
        keep_recovery_copy(); // it names the list file now
    return true;
}

void ListSession::commandOpenList()
{
    // The question comes before the file dialog. If the user saves here, list_file_ is updated and
    // the dialog then opens in the folder just saved to.
    if (!ask_to_save_notes(
            QStringLiteral("メモが保存されていません。別のリストを開く前に、今のリストを保存しますか？")))
        return;
    const QString path = Dialogs::open_file_name(dialog_parent_, QStringLiteral("リストを開く"), list_dialog_folder(),
                                                 {list_file_dialog_filter(), QStringLiteral("すべてのファイル (*.*)")});
    if (path.isEmpty())
        return;
    // The file is read completely before the list is touched, so a cancelled dialog or an
    // unreadable file keeps the current list.
    std::vector<NoteEntry> entries;
    try {
        entries = open_list_file(path);
    } catch (const Failure& error) {
        Dialogs::error(dialog_parent_, TITLE, error.text());
        return;
    }
    replace_list(entries, path);
}
