#pragma once

#include <QListView>
#include <functional>

class ImageList;
class QAction;
class QDropEvent;
class QFrame;
class QScrollBar;

// The list box of the window: a list view over an ImageList whose entries can
// be dragged to another place within it. Files dragged in from outside are
// handed to `file_drop` (the window's own drop handling), so that they are
// taken wherever they are dropped.
class ImageListView : public QListView {
public:
    ImageListView(ImageList& list, QWidget* parent);

    void set_file_drop(std::function<void(QDropEvent*)> file_drop) { file_drop_ = std::move(file_drop); }

    // The row before which a drop at `position` (viewport coordinates) puts
    // the dragged entries: the row under it, or the next one in the lower half
    // of a row; count() below the last row.
    int drop_row(QPoint position) const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    ImageList& list_;
    std::function<void(QDropEvent*)> file_drop_;
};

// The actions of the list's context menu, created as children of the view
// and shown there in this order. `delete_selected` answers the Delete key
// while the list has the focus; `notes` answers F6 anywhere in the main
// window, `cover` F7; Ctrl+A is the view's own "select all".
struct ListActions {
    QAction* add_folder = nullptr;      // "フォルダーを追加…"
    QAction* sort_by_time = nullptr;    // "撮影日時順に並べ替え"
    QAction* sort_by_name = nullptr;    // "ファイル名順に並べ替え"
    QAction* reverse = nullptr;         // "逆順にする"
    QAction* delete_selected = nullptr; // "選択を削除", Delete
    QAction* notes = nullptr;           // "メモを書く…", F6
    QAction* fill_notes = nullptr;      // "写真の説明をメモに取り込む"
    QAction* export_notes = nullptr;    // "メモを書き出す…"
    QAction* import_notes = nullptr;    // "メモを読み込む…"
    QAction* open_list = nullptr;       // "リストを開く…"
    QAction* save_list = nullptr;       // "リストを保存…"
    QAction* cover = nullptr;           // "表紙の項目…", F7
};

ListActions add_list_actions(QListView& view);

// The list's frame "group1": the view "listbox_01" over `list`, whose rows
// show `width` pixels of text and `rows` rows within a sunken border of
// `border` pixels, and beside it the scroll bar "vscrollbar", which follows
// the view's own hidden one and drives it.
struct ListBox {
    QFrame* frame = nullptr;
    ImageListView* view = nullptr;
    QScrollBar* scroll_bar = nullptr;
};

ListBox create_list_box(ImageList& list, QWidget* parent, int width, int rows, int border);
