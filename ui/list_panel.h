#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>
#include <QTimer>

#include "notes/photo_note.h"
#include "ui/image_list.h"
#include "ui/list_actions.h"

class QLabel;
class QPushButton;
class QScrollBar;
class QWidget;

// The image list of the window with what stands around it: its caption, the
// count (label_17), the small preview (label_18), the list box in its frame
// with its context menu, and the buttons below it, "リストに追加...", "↑",
// "↓" and "選択を削除"; and the list's own commands. The controls are
// children of the window's frame; boxes and dialogs come over `root`.
class ListPanel {
public:
    static constexpr int PREVIEW_SIZE = 48;

    // Builds the caption, the count, the preview and the list box in `frame`.
    // `datetime_type` gives the text of "日時の種類", which a sort by time
    // follows.
    ListPanel(QWidget& frame, QWidget& root, std::function<QString()> datetime_type);

    // The buttons below the list; they come after every other control of the
    // list in the keyboard focus.
    void add_buttons();

    ImageList& image_list() { return image_list_; }
    ImageListView& view() { return *listbox_01; }
    QLabel& preview() { return *label_18; }
    // The context menu's actions; the list's own are wired here, the others
    // are the window's to wire.
    const ListActions& actions() const { return actions_; }

    // The count and the delete button from the list, then the preview.
    void update_count();
    // Refreshes the delete button and the preview from the selection. The
    // preview itself is drawn when the event loop is next free, so that a
    // batch of inserts decodes only the picture that stays selected.
    void listbox_on_sel_change();
    // Draws the preview now if one is due.
    void flush_preview();

    // Offers `path` to the list (its extension decides), selected alone.
    void insert(const QString& path);
    // Offers each path in order, a folder as the accepted pictures inside it
    // (expand_paths); then the count says how many a folder brought.
    void add_paths(const QStringList& paths);
    // Every entry replaced by `entries` (paths shown with native separators).
    void replace_entries(const std::vector<NoteEntry>& entries);

    void commandAddFiles();
    void commandDeleteItems();
    void commandMoveUp();
    void commandMoveDown();
    // "フォルダーを追加…", "撮影日時順に並べ替え" (by the time "日時の種類" selects),
    // "ファイル名順に並べ替え", "逆順にする": the list's context menu.
    void commandAddFolder();
    void commandSortByTime();
    void commandSortByName();
    void commandReverse();

private:
    void list_reordered();
    void show_preview();
    // Runs `change` (a list operation) with changing_list_ set, and clears it
    // again however `change` ends.
    template <class Change> auto change_list(Change change)
    {
        changing_list_ = true;
        const struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{changing_list_};
        return change();
    }

    QWidget& frame_;
    QWidget& root_;
    std::function<QString()> datetime_type_;
    ImageList image_list_;
    QTimer preview_timer_;
    // Selection changes made by the list operations themselves do not count
    // as the user's; each operation refreshes where it should.
    bool changing_list_ = false;
    ListActions actions_;

    QLabel* label_17 = nullptr; // the count
    QLabel* label_18 = nullptr; // the preview
    ImageListView* listbox_01 = nullptr;
    QScrollBar* vscrollbar = nullptr;
    QPushButton* button_03 = nullptr; // "選択を削除"
};
