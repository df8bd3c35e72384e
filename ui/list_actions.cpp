#include "ui/list_actions.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMimeData>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "ui/image_list.h"

namespace {

// What the view itself puts on the clipboard of a drag among its rows.
const QString ROWS_MIME = QStringLiteral("application/x-qabstractitemmodeldatalist");

bool is_row_drag(const QMimeData* mime)
{
    return mime && !mime->hasUrls() && mime->hasFormat(ROWS_MIME);
}

// Draws list rows without the focus frame, so the active entry is not marked,
// and with the note mark at the right end, so the path text stands where it
// always stands.
class UnmarkedDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
        option->decorationPosition = QStyleOptionViewItem::Right;
    }
};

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
    add_separator();
    actions.notes = add(QStringLiteral("メモを書く…"));
    actions.notes->setShortcut(QKeySequence(Qt::Key_F6));
    actions.notes->setShortcutContext(Qt::WindowShortcut);
    actions.fill_notes = add(QStringLiteral("写真の説明をメモに取り込む"));
    actions.export_notes = add(QStringLiteral("メモを書き出す…"));
    actions.import_notes = add(QStringLiteral("メモを読み込む…"));
    add_separator();
    actions.open_list = add(QStringLiteral("リストを開く…"));
    actions.save_list = add(QStringLiteral("リストを保存…"));
    add_separator();
    actions.cover = add(QStringLiteral("表紙の項目…"));
    actions.cover->setShortcut(QKeySequence(Qt::Key_F7));
    actions.cover->setShortcutContext(Qt::WindowShortcut);
    view.setContextMenuPolicy(Qt::ActionsContextMenu);
    return actions;
}

ListBox create_list_box(ImageList& list, QWidget* parent, int width, int rows, int border)
{
    auto* group1 = new QFrame(parent);
    group1->setObjectName(QStringLiteral("group1"));
    auto* layout = new QHBoxLayout(group1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* view = new ImageListView(list, group1);
    view->setObjectName(QStringLiteral("listbox_01"));
    view->setModel(&list.model());
    view->setSelectionModel(&list.selection());
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setUniformItemSizes(true);
    view->setIconSize(QSize(12, 12)); // the note mark, lower than a row
    view->setItemDelegate(new UnmarkedDelegate(view));
    view->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    view->setLineWidth(border);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    {
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.features = QStyleOptionViewItem::HasDisplay;
        option.text = QStringLiteral("0");
        option.font = view->font(); // the rows' font, which initFrom leaves out
        const int row_height =
            view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), view).height();
        const int frame = 2 * view->frameWidth();
        view->setFixedSize(width + frame, rows * row_height + frame);
    }
    layout->addWidget(view);
    auto* bar = new QScrollBar(Qt::Vertical, group1);
    bar->setObjectName(QStringLiteral("vscrollbar"));
    layout->addWidget(bar);
    // The list keeps its own (hidden) scroll bar up to date; the visible one follows it and drives it.
    QScrollBar* inner = view->verticalScrollBar();
    QObject::connect(inner, &QScrollBar::rangeChanged, bar, [bar, inner](int min, int max) {
        bar->setRange(min, max);
        bar->setPageStep(inner->pageStep());
    });
    QObject::connect(inner, &QScrollBar::valueChanged, bar, &QScrollBar::setValue);
    QObject::connect(bar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    bar->setRange(inner->minimum(), inner->maximum());
    return {group1, view, bar};
}
