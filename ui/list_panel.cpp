/*
 * Builds the picture list with its count and small preview, and keeps them in step with the
 * ImageList underneath. A command runs its list operation inside change_list, which mutes the
 * handler for selection signals, and afterwards refreshes through update_count or list_reordered
 * where the count or the first selected entry may differ. Both end in listbox_on_sel_change, which
 * schedules the preview rather than drawing it; show_preview decodes the picture later from the
 * timer, or at once through flush_preview. add_buttons is a separate step after construction, so
 * the refresh copes with a delete button that does not exist yet.
 */
#include "ui/list_panel.h"

#include <algorithm>
#include <exception>
#include <optional>

#include <QAction>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "base/paths.h"
#include "pictures/folder_paths.h"
#include "pictures/image_codec.h"
#include "pictures/image_prep.h"
#include "pictures/list_order.h"
#include "pictures/picture_formats.h"
#include "platform/memory.h"
#include "sheet/setting_values.h"
#include "ui/controls.h"
#include "ui/dialogs.h"

namespace {

// PREVIEW_LABEL_CHARS and LIST_CHARS become pixels when multiplied by the frame's character width:
// at 7 pixels a character the list is 92 * 7 = 644 wide and the preview label 32 * 7 = 224.
constexpr int WIDE_LABEL_CHARS = 200;
constexpr int PREVIEW_LABEL_CHARS = 32;
constexpr int LIST_CHARS = 92;
constexpr int LIST_ROWS = 7;
constexpr int LIST_BORDER = 2;

} // namespace

// Both widgets are held by reference and must outlive the panel. The connections capture `this`
// with `frame` as their context, so the panel must also stay alive and at the same address while
// the frame can still receive signals.
ListPanel::ListPanel(QWidget& frame, QWidget& root, std::function<QString()> datetime_type)
    : frame_(frame), root_(root), datetime_type_(std::move(datetime_type))
{
    // A zero interval fires once pending events are handled, and starting again replaces the
    // earlier start: ten inserts in one handler start the timer ten times but draw one preview.
    preview_timer_.setSingleShot(true);
    preview_timer_.setInterval(0);
    QObject::connect(&preview_timer_, &QTimer::timeout, &frame, [this] { show_preview(); });

    const int cw = char_width(frame);
    add_label(frame, "label_16", QStringLiteral("並べる画像ファイルのリスト: (ファイルドロップが可能です)"), 20, 280,
              WIDE_LABEL_CHARS);
    label_17 = add_label(frame, "label_17", QString(), 320, 280, WIDE_LABEL_CHARS);
    label_18 = add_label(frame, "label_18", QString(), 400, 245, 0);
    // The height is PREVIEW_SIZE, 48, so from y 245 the label ends at 293, just above the list
    // frame at 300.
    label_18->resize(PREVIEW_LABEL_CHARS * cw, PREVIEW_SIZE);
    label_18->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    const ListBox list_box = create_list_box(image_list_, &frame, LIST_CHARS * cw, LIST_ROWS, LIST_BORDER);
    listbox_01 = list_box.view;
    vscrollbar = list_box.scroll_bar;
    QFrame* group1 = list_box.frame;
    group1->adjustSize();
    group1->move(20, 300);

    actions_ = add_list_actions(*listbox_01);
    QObject::connect(actions_.add_folder, &QAction::triggered, &frame, [this] { commandAddFolder(); });
    QObject::connect(actions_.sort_by_time, &QAction::triggered, &frame, [this] { commandSortByTime(); });
    QObject::connect(actions_.sort_by_name, &QAction::triggered, &frame, [this] { commandSortByName(); });
    QObject::connect(actions_.reverse, &QAction::triggered, &frame, [this] { commandReverse(); });
    QObject::connect(actions_.delete_selected, &QAction::triggered, &frame, [this] { commandDeleteItems(); });
    // A list operation may change the selection midway; while the flag is set those signals are
    // dropped, and the operation refreshes once when it is done.
    QObject::connect(&image_list_.selection(), &QItemSelectionModel::selectionChanged, &frame, [this] {
        if (!changing_list_)
            listbox_on_sel_change();
    });
}

void ListPanel::add_buttons()
{
    QPushButton* add = add_button(frame_, "button_01", QStringLiteral("リストに追加..."), 20, 420, 15);
    QPushButton* up = add_button(frame_, "button_02", QStringLiteral("↑"), 140, 420, 8);
    QPushButton* down = add_button(frame_, "button_down", QStringLiteral("↓"), 200, 420, 8);
    button_03 = add_button(frame_, "button_03", QStringLiteral("選択を削除"), 280, 420, 15);
    QObject::connect(add, &QPushButton::clicked, &frame_, [this] { commandAddFiles(); });
    QObject::connect(up, &QPushButton::clicked, &frame_, [this] { commandMoveUp(); });
    QObject::connect(down, &QPushButton::clicked, &frame_, [this] { commandMoveDown(); });
    QObject::connect(button_03, &QPushButton::clicked, &frame_, [this] { commandDeleteItems(); });
}

void ListPanel::insert(const QString& path)
{
    // The refresh waits until change_list has returned, so it reads the final selection.
    change_list([&] { image_list_.insert(path); });
    update_count();
}

void ListPanel::add_paths(const QStringList& paths)
{
    const bool folder = std::any_of(paths.begin(), paths.end(), is_folder);
    const int added = change_list([&] { return image_list_.append(expand_paths(paths, is_accepted_image)); });
    // update_count writes the plain total, so the text with the added number must come after it or
    // be overwritten. Files dropped without a folder keep the plain total.
    update_count();
    if (folder)
        label_17->setText(image_list_.total_number_with_added(added));
}

void ListPanel::replace_entries(const std::vector<NoteEntry>& entries)
{
    // The separators are changed in a copy, as the caller's entries are const; on Windows
    // C:/p/a.jpg becomes C:\p\a.jpg.
    std::vector<NoteEntry> shown = entries;
    for (NoteEntry& entry : shown)
        entry.path = QDir::toNativeSeparators(entry.path);
    change_list([&] { image_list_.set_entries(shown); });
    update_count();
}

void ListPanel::update_count()
{
    label_17->setText(image_list_.total_number());
    listbox_on_sel_change();
}

void ListPanel::listbox_on_sel_change()
{
    const bool any = !image_list_.selected_rows().empty();
    // Null until add_buttons has run, while the selection can already change before that.
    if (button_03)
        button_03->setEnabled(any);
    // With nothing selected the label is blanked at once, and a preview still due is cancelled.
    if (!any) {
        preview_timer_.stop();
        label_18->clear();
        return;
    }
    preview_timer_.start();
}

void ListPanel::flush_preview()
{
    // Stopping the timer first keeps the same preview from being decoded again when it would have
    // fired.
    if (preview_timer_.isActive()) {
        preview_timer_.stop();
        show_preview();
    }
}

void ListPanel::show_preview()
{
    const std::vector<int> rows = image_list_.selected_rows();
    if (rows.empty()) {
        label_18->clear();
        return;
    }
    // With several rows selected, the first one returned stands for them all.
    const QString path = image_list_.file_list().at(rows.front());
    try {
        QImage picture = load_preview(path, QSize(PREVIEW_SIZE, PREVIEW_SIZE));
        // The prepared copy of these formats stands on white in the document,
        // and so does the preview.
        const std::optional<CopyFormat> format = copy_format_of(file_extension(path).toLower(), picture);
        // No copy format leaves the picture as decoded; flattening is for a format that drops
        // alpha.
        if (format && !keeps_alpha(*format))
            picture = flatten_onto_white(std::move(picture));
        label_18->setPixmap(QPixmap::fromImage(picture));
    } catch (const std::exception&) {
        // An entry that cannot be shown stays in the list; the preview is blank.
        label_18->clear();
    }
    // A photo decoded at full size (HEIC has no smaller decoding) freed tens
    // of megabytes, which an idle window need not hold.
    platform::return_free_memory();
}

void ListPanel::commandAddFiles()
{
    // Qt's name filters separate patterns with spaces, so "*.jpg;*.png" has to become "*.jpg
    // *.png".
    const QStringList filters = {
        QStringLiteral("画像ファイル (%1)").arg(dialog_patterns().replace(QLatin1Char(';'), QLatin1Char(' '))),
        QStringLiteral("すべてのファイル (*.*)"),
    };
    const QStringList paths =
        Dialogs::open_file_names(&root_, QStringLiteral("追加する画像ファイル"), QStringLiteral("."), filters);
    // Going through insert one by one leaves the last accepted file selected; an empty choice
    // changes nothing.
    for (const QString& path : paths)
        insert(path);
}

void ListPanel::commandDeleteItems()
{
    change_list([&] { image_list_.delete_selected(); });
    update_count();
}

void ListPanel::commandMoveUp()
{
    // A move alters the order but not the number of entries, so the count is left alone.
    change_list([&] { image_list_.move_up(); });
}

void ListPanel::commandMoveDown()
{
    change_list([&] { image_list_.move_down(); });
}

void ListPanel::commandAddFolder()
{
    const QString folder =
        Dialogs::existing_directory(&root_, QStringLiteral("追加する画像ファイルのフォルダー"), QStringLiteral("."));
    // A cancelled dialog gives an empty name. Otherwise add_paths sees one folder, so the count
    // also tells how many pictures it brought.
    if (!folder.isEmpty())
        add_paths({QDir::toNativeSeparators(folder)});
}

void ListPanel::commandSortByTime()
{
    // The type is fetched at each sort, so the choice in force at that moment decides.
    const TimeSource source = time_source(datetime_type_());
    change_list([&] { image_list_.reorder(order_by_time(image_list_.file_list(), source)); });
    list_reordered();
}

void ListPanel::commandSortByName()
{
    change_list([&] { image_list_.reorder(order_by_name(image_list_.file_list())); });
    list_reordered();
}

void ListPanel::commandReverse()
{
    change_list([&] { image_list_.reverse(); });
    list_reordered();
}

void ListPanel::list_reordered()
{
    // The selection moved with its entries; the first selected may be another.
    listbox_on_sel_change();
    // Reordering can carry the first selected entry out of the seven visible rows, so it is
    // scrolled back into view.
    const std::vector<int> rows = image_list_.selected_rows();
    if (!rows.empty())
        listbox_01->scrollTo(image_list_.model().index(rows.front()));
}
