#include "ui/list_actions.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include "ui/image_list.h"

namespace {

// What the view itself puts on the clipboard of a drag among its rows.
const QString ROWS_MIME = QStringLiteral("application/x-qabstractitemmodeldatalist");

bool is_row_drag(const QMimeData* mime)
{
    return mime && !mime->hasUrls() && mime->hasFormat(ROWS_MIME);
}

} // namespace

ImageListView::ImageListView(ImageList& list, QWidget* parent) : QListView(parent), list_(list)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
}

int ImageListView::drop_row(QPoint position) const
{
    const QModelIndex index = indexAt(position);
    if (!index.isValid())
        return list_.count();
    return position.y() > visualRect(index).center().y() ? index.row() + 1 : index.row();
}

void ImageListView::dragEnterEvent(QDragEnterEvent* event)
{
    QListView::dragEnterEvent(event);
    // Files from outside, and rows of this list (another view's rows would
    // come with the view as their source).
    if (event->mimeData()->hasUrls() ||
        (is_row_drag(event->mimeData()) && (!event->source() || event->source() == this)))
        event->acceptProposedAction();
}

void ImageListView::dragMoveEvent(QDragMoveEvent* event)
{
    QListView::dragMoveEvent(event);
    if (event->mimeData()->hasUrls() ||
        (is_row_drag(event->mimeData()) && (!event->source() || event->source() == this)))
        event->acceptProposedAction();
}

void ImageListView::dropEvent(QDropEvent* event)
{
    if (event->mimeData()->hasUrls()) {
        if (file_drop_)
            file_drop_(event);
        return;
    }
    if (!is_row_drag(event->mimeData())) {
        event->ignore();
        return;
    }
    list_.move_selected_to(drop_row(event->position().toPoint()));
    // The entries are in place already: reported as a copy, the view that
    // started the drag removes nothing afterwards.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
}

ListActions add_list_actions(QListView& view)
{
    ListActions actions;
    auto add = [&view](const QString& text) {
        auto* action = new QAction(text, &view);
        view.addAction(action);
        return action;
    };
    auto add_separator = [&view] {
        auto* separator = new QAction(&view);
        separator->setSeparator(true);
        view.addAction(separator);
    };
    actions.add_folder = add(QStringLiteral("フォルダーを追加…"));
    add_separator();
    actions.sort_by_time = add(QStringLiteral("撮影日時順に並べ替え"));
    actions.sort_by_name = add(QStringLiteral("ファイル名順に並べ替え"));
    actions.reverse = add(QStringLiteral("逆順にする"));
    add_separator();
    actions.delete_selected = add(QStringLiteral("選択を削除"));
    actions.delete_selected->setShortcut(QKeySequence::Delete);
    actions.delete_selected->setShortcutContext(Qt::WidgetShortcut);
    view.setContextMenuPolicy(Qt::ActionsContextMenu);
    return actions;
}
