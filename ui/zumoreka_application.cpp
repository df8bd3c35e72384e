#include "ui/zumoreka_application.h"

#include <algorithm>
#include <array>
#include <exception>
#include <functional>
#include <optional>
#include <string_view>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStyleOptionComboBox>

#include "base/errors.h"
#include "base/paths.h"
#include "base/text.h"
#include "notes/recovery.h"
#include "pictures/folder_paths.h"
#include "pictures/image_codec.h"
#include "pictures/image_prep.h"
#include "pictures/list_order.h"
#include "pictures/picture_formats.h"
#include "platform/memory.h"
#include "settings/cover_store.h"
#include "settings/persistence.h"
#include "sheet/cover.h"
#include "ui/dialogs.h"
#include "ui/fonts.h"
#include "ui/list_actions.h"
#include "ui/notes_window.h"
#include "ui/page_preview.h"
#include "ui/recovery_writer.h"

namespace {

// Opens the drop-down when a read-only box is clicked anywhere, as its arrow does.
class PopupOnClick : public QObject {
public:
    explicit PopupOnClick(QComboBox* combo) : QObject(combo), combo_(combo) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            combo_->showPopup();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QComboBox* combo_;
};

// Sets a label's letters a little closer when its text is wider than `room`
// pixels, so that the whole text shows left of the box beside it (the box lies
// above the label). A label that fits keeps the window's font.
void fit_label(QLabel* label, int room)
{
    constexpr qreal STEP = 0.25;     // pixels
    constexpr qreal TIGHTEST = -1.5; // pixels between letters, still readable
    QFont font = label->font();
    for (qreal spacing = -STEP; label->sizeHint().width() > room && spacing >= TIGHTEST; spacing -= STEP) {
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
        label->setFont(font);
    }
    label->adjustSize();
}

const QString FIRST_RUN_TEXT =
    QStringLiteral("「ズモレカ」は、複数の画像を並べて Word 文書ファイル（docx）にするソフトです。\n\n"
                   "基本操作は、画像ファイルをリストに追加して「docx生成」ボタンを押すだけです。"
                   "完成したdocxファイルはデスクトップに作成されます。");

constexpr int WIDE_LABEL_CHARS = 200;
constexpr int TEXTS_Y = 230; // the help texts below the setting boxes
constexpr int PREVIEW_LABEL_CHARS = 32;
constexpr int LIST_CHARS = 92;
constexpr int LIST_ROWS = 7;
constexpr int LIST_BORDER = 2;
constexpr int MAX_VISIBLE_ROWS = 10;

// Calls `action` when the watched widget is double-clicked.
class OnDoubleClick : public QObject {
public:
    OnDoubleClick(QObject* parent, std::function<void()> action) : QObject(parent), action_(std::move(action)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick) {
            action_();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action_;
};

} // namespace

ZumorekaApplication::ZumorekaApplication(QWidget& root, platform::SettingsStore& store, const GenerationPlaces& places,
                                         const QStringList& arguments, const QString& recovery_path)
    : QFrame(&root), root_(root), store_(store),
      commands_(settings_, store, *this, *this, places,
                [this](const PhotoList& file_list, const SettingValues& values, const GenerationPlaces& run_places,
                       GenerationUi& ui, QString& current_filename) {
                    RunControl control{0, &cancellation_};
                    control.cover.items = cover_items_;
                    return default_generate(control)(file_list, values, run_places, ui, current_filename);
                }),
      drops_([this](const QStringList& batch) { dnd_notify(batch); }),
      progress_(root, WIDTH / 2, [this] { cancellation_.request(); }), places_(places)
{
    root_.setWindowTitle(QStringLiteral("ズモレカ"));
    root_.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(WIDTH, HEIGHT);
    // A compact font, so that the widths in characters fit the fixed window.
    QFont compact = font();
    compact.setFamilies(japanese_ui_families());
    compact.setPixelSize(11);
    setFont(compact);

    preview_timer_.setSingleShot(true);
    preview_timer_.setInterval(0);
    connect(&preview_timer_, &QTimer::timeout, this, &ZumorekaApplication::show_preview);

    settings::reset_settings(settings_);
    first_run_ = !settings::load_settings(store, settings_);
    cover_items_ = cover_items_of(settings::load_cover_entries(store));
    recovery_ = std::make_unique<RecoveryWriter>(
        recovery_path.isEmpty() ? recovery_file_path() : recovery_path, [this](const QString& text) {
            // On the writing thread: the box comes on the window's own.
            QMetaObject::invokeMethod(
                this, [this, text] { show_recovery_failure(text); }, Qt::QueuedConnection);
        });
    root_.installEventFilter(this);

    create_widgets();

    root_.setFixedSize(WIDTH, HEIGHT);
    move(0, 0);
    set_icon(places);

    dnd_setup();
    drops_.set_interval(600);
    offer_recovery();
    dnd_notify(arguments);
    // The window shows for the first time with the paths' preview in place.
    flush_preview();

    if (first_run_) {
        root_.show();
        Dialogs::information(&root_, QStringLiteral("ズモレカ"), FIRST_RUN_TEXT);
    }
}

ZumorekaApplication::~ZumorekaApplication()
{
    // The last copy handed in reaches the disk before the window goes.
    recovery_.reset();
}

int ZumorekaApplication::char_width() const
{
    return fontMetrics().horizontalAdvance(QLatin1Char('0'));
}

QLabel* ZumorekaApplication::add_label(const char* name, const QString& text, int x, int y, int chars)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(QLatin1String(name));
    label->adjustSize();
    if (chars > 0)
        label->resize(chars * char_width(), label->sizeHint().height());
    label->move(x, y);
    return label;
}

QPushButton* ZumorekaApplication::add_button(const char* name, const QString& text, int x, int y, int chars)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(QLatin1String(name));
    QSize size = button->sizeHint();
    if (chars > 0) {
        const int padding = 2 * (style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                                 style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
        size.setWidth(chars * char_width() + padding);
    }
    button->resize(size);
    button->move(x, y);
    return button;
}

void ZumorekaApplication::create_widgets()
{
    create_setting_boxes();
    create_texts_and_list();
    raise_rows_beside_texts();
    const Buttons buttons = create_buttons();
    wire(buttons);
    update_count();
}

// The setting boxes with their labels, in the screen's order, which is also
// the order of creation and so of the keyboard focus. Labels, places and
// which boxes are editable come from the catalogue.
void ZumorekaApplication::create_setting_boxes()
{
    const int cw = char_width();
    for (const std::size_t index : settings::screen_order()) {
        const settings::SettingInfo& info = settings::CATALOGUE[index];
        const settings::Setting& setting = settings_[index];
        const std::string label_name(info.label_name);
        fit_label(add_label(label_name.c_str(), from_utf8(info.label), info.screen_x, info.screen_y),
                  info.combo_offset - 1);
        auto* combo = new QComboBox(this);
        combo->setObjectName(QString::fromUtf8(info.combobox.data(), qsizetype(info.combobox.size())));
        // A read-only box still shows a stored value that is not one of its
        // rows, so it is an editable box whose text cannot be typed into.
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        // A typed value stays as typed: no completing "3" to "30" from the
        // rows, and no changing "MAX" to the row "max" when the edit ends.
        combo->setCompleter(nullptr);
        combo->setMaxVisibleItems(MAX_VISIBLE_ROWS);
        QLineEdit* edit = combo->lineEdit();
        edit->setAcceptDrops(false); // files dropped on a box go to the list
        if (!info.editable) {
            edit->setReadOnly(true);
            edit->installEventFilter(new PopupOnClick(combo));
        }
        for (const std::string& row : setting.list)
            combo->addItem(QString::fromStdString(row));
        combos_[index] = combo;
        set_combo_text(index, QString::fromStdString(setting.value));

        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = true;
        const QSize text_size(info.combo_chars * cw, combo->fontMetrics().height());
        combo->resize(combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text_size, combo).width(),
                      combo->sizeHint().height());
        combo->move(info.screen_x + info.combo_offset, info.screen_y);
    }
    // The ledger takes a photo a row: its rows are the photos of a page, and
    // the columns do not count.
    using settings::Settings;
    combos_[Settings::index_of(&Settings::gyousuu)]->setToolTip(QStringLiteral("台帳では１ページに並べる写真の数です"));
    combos_[Settings::index_of(&Settings::retsusuu)]->setToolTip(
        QStringLiteral("台帳では１ページの列数は使われません"));
}

// A setting row below the two columns stands in the strip beside the small
// preview, which the wide help texts and the preview's label reach over: it
// lies above them, so that its box takes the clicks.
void ZumorekaApplication::raise_rows_beside_texts()
{
    for (std::size_t index = 0; index < settings::SETTING_COUNT; ++index) {
        const settings::SettingInfo& info = settings::CATALOGUE[index];
        if (info.screen_y < TEXTS_Y)
            continue;
        const std::string label_name(info.label_name);
        findChild<QLabel*>(QLatin1String(label_name.c_str()), Qt::FindDirectChildrenOnly)->raise();
        combos_[index]->raise();
    }
}

// The help texts, the count, the small preview and the list.
void ZumorekaApplication::create_texts_and_list()
{
    const int cw = char_width();
    add_label("label_14",
              QStringLiteral("%F:ファイル名, %N:1から連番, %n:0から連番, %Y:西暦年, %m:月, %d:日, %H:時, "
                             "%M:分, %%:%"),
              20, TEXTS_Y, WIDE_LABEL_CHARS);
    add_label("label_15", QStringLiteral("docx生成の際には、ひな形としてtemplate.docxの設定が使用されます。"), 20, 245,
              WIDE_LABEL_CHARS);
    add_label("label_16", QStringLiteral("並べる画像ファイルのリスト: (ファイルドロップが可能です)"), 20, 280,
              WIDE_LABEL_CHARS);
    label_17 = add_label("label_17", QString(), 320, 280, WIDE_LABEL_CHARS);
    label_18 = add_label("label_18", QString(), 400, 245, 0);
    label_18->resize(PREVIEW_LABEL_CHARS * cw, PREVIEW_SIZE);
    label_18->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    const ListBox list_box = create_list_box(image_list_, this, LIST_CHARS * cw, LIST_ROWS, LIST_BORDER);
    listbox_01 = list_box.view;
    vscrollbar = list_box.scroll_bar;
    QFrame* group1 = list_box.frame;
    group1->adjustSize();
    group1->move(20, 300);
}

ZumorekaApplication::Buttons ZumorekaApplication::create_buttons()
{
    Buttons buttons;
    buttons.add = add_button("button_01", QStringLiteral("リストに追加..."), 20, 420, 15);
    buttons.up = add_button("button_02", QStringLiteral("↑"), 140, 420, 8);
    buttons.down = add_button("button_down", QStringLiteral("↓"), 200, 420, 8);
    button_03 = add_button("button_03", QStringLiteral("選択を削除"), 280, 420, 15);
    buttons.generate = add_button("button_04", QStringLiteral("docx生成"), 410, 420, 0);
    buttons.exit = add_button("button_05", QStringLiteral("終了"), 520, 420, 0);
    buttons.reset = add_button("button_06", QStringLiteral("設定の初期化"), 510, 270, 0);

    return buttons;
}

// What the buttons, the list, its menu, the boxes and the keys do.
void ZumorekaApplication::wire(const Buttons& buttons)
{
    connect(buttons.add, &QPushButton::clicked, this, &ZumorekaApplication::commandAddFiles);
    connect(buttons.up, &QPushButton::clicked, this, &ZumorekaApplication::commandMoveUp);
    connect(buttons.down, &QPushButton::clicked, this, &ZumorekaApplication::commandMoveDown);
    connect(button_03, &QPushButton::clicked, this, &ZumorekaApplication::commandDeleteItems);
    connect(buttons.generate, &QPushButton::clicked, this, &ZumorekaApplication::commandOK);
    connect(buttons.exit, &QPushButton::clicked, this, &ZumorekaApplication::commandExit);
    connect(buttons.reset, &QPushButton::clicked, this, &ZumorekaApplication::commandResetSettings);
    listbox_01->set_file_drop([this](QDropEvent* event) { dropEvent(event); });
    const ListActions list_actions = add_list_actions(*listbox_01);
    connect(list_actions.add_folder, &QAction::triggered, this, &ZumorekaApplication::commandAddFolder);
    connect(list_actions.sort_by_time, &QAction::triggered, this, &ZumorekaApplication::commandSortByTime);
    connect(list_actions.sort_by_name, &QAction::triggered, this, &ZumorekaApplication::commandSortByName);
    connect(list_actions.reverse, &QAction::triggered, this, &ZumorekaApplication::commandReverse);
    connect(list_actions.delete_selected, &QAction::triggered, this, &ZumorekaApplication::commandDeleteItems);
    connect(list_actions.notes, &QAction::triggered, this, &ZumorekaApplication::show_notes_window);
    connect(list_actions.cover, &QAction::triggered, this, &ZumorekaApplication::commandCoverItems);
    connect(list_actions.fill_notes, &QAction::triggered, this, &ZumorekaApplication::commandFillNotes);
    connect(list_actions.export_notes, &QAction::triggered, this, &ZumorekaApplication::commandExportNotes);
    connect(list_actions.import_notes, &QAction::triggered, this, &ZumorekaApplication::commandImportNotes);
    connect(list_actions.open_list, &QAction::triggered, this, &ZumorekaApplication::commandOpenList);
    connect(list_actions.save_list, &QAction::triggered, this, &ZumorekaApplication::commandSaveList);
    connect(listbox_01, &QAbstractItemView::doubleClicked, this, [this] {
        if (notes_window_ && notes_window_->isVisible())
            show_notes_window();
    });
    connect(&image_list_.selection(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!changing_list_)
            listbox_on_sel_change();
    });

    QAbstractItemModel& model = image_list_.model();
    connect(&model, &QAbstractItemModel::rowsInserted, this, &ZumorekaApplication::page_inputs_changed);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, &ZumorekaApplication::page_inputs_changed);
    connect(&model, &QAbstractItemModel::rowsMoved, this, &ZumorekaApplication::page_inputs_changed);
    connect(&model, &QAbstractItemModel::dataChanged, this, &ZumorekaApplication::page_inputs_changed);
    connect(&model, &QAbstractItemModel::modelReset, this, &ZumorekaApplication::page_inputs_changed);
    connect(&model, &QAbstractItemModel::layoutChanged, this, &ZumorekaApplication::page_inputs_changed);
    // The recovery copy follows the notes, and the list around them.
    connect(&model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                if (roles.contains(PhotoListModel::NOTE_ROLE))
                    notes_unsaved_ = true;
                notes_changed();
            });
    connect(&model, &QAbstractItemModel::rowsInserted, this, &ZumorekaApplication::notes_changed);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, &ZumorekaApplication::notes_changed);
    connect(&model, &QAbstractItemModel::rowsMoved, this, &ZumorekaApplication::notes_changed);
    connect(&model, &QAbstractItemModel::modelReset, this, &ZumorekaApplication::notes_changed);
    for (QComboBox* combo : combos_)
        connect(combo, &QComboBox::currentTextChanged, this, &ZumorekaApplication::page_inputs_changed);
    label_18->installEventFilter(new OnDoubleClick(label_18, [this] { show_page_preview(); }));
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), &root_);
    connect(f5, &QShortcut::activated, this, &ZumorekaApplication::show_page_preview);
}

void ZumorekaApplication::show_page_preview()
{
    if (!page_preview_) {
        page_preview_ = new PagePreviewWindow(
            places_,
            [this] {
                // The texts as typed: what "docx生成" would take now.
                PagePreviewWindow::Inputs inputs{settings_, image_list_.photo_list()};
                for (std::size_t i = 0; i < settings::SETTING_COUNT; ++i)
                    inputs.settings[i].value = combo_text(i).toStdString();
                return inputs;
            },
            &root_);
        page_preview_->setFont(font());
    }
    page_preview_->show();
    page_preview_->raise();
    page_preview_->activateWindow();
    page_preview_->update_now();
}

void ZumorekaApplication::show_notes_window()
{
    if (!notes_window_) {
        notes_window_ = new NotesWindow(image_list_, &root_);
        notes_window_->setFont(font());
        // Beside the main window, on its right.
        notes_window_->move(root_.frameGeometry().topRight() + QPoint(8, 0));
    }
    notes_window_->show();
    notes_window_->raise();
    notes_window_->activateWindow();
    notes_window_->focus_editor();
}

void ZumorekaApplication::page_inputs_changed()
{
    if (page_preview_ && page_preview_->isVisible())
        page_preview_->schedule_update();
}

void ZumorekaApplication::set_icon(const GenerationPlaces& places)
{
    try {
        QString candidate = places.start_dir + QStringLiteral("/ZM.ico");
        if (!QFileInfo(candidate).isFile())
            candidate = places.start_dir + QStringLiteral("/data/ZM.ico");
        if (!QFileInfo(candidate).isFile())
            candidate = places.executable_dir + QStringLiteral("/data/ZM.ico");
        // An installed program keeps its icon beside the template.
        if (!QFileInfo(candidate).isFile())
            candidate = places.executable_dir + QStringLiteral("/../share/zumoreka/ZM.ico");
        if (!QFileInfo(candidate).isFile())
            return;
        const QIcon icon(candidate);
        if (!icon.availableSizes().isEmpty())
            root_.setWindowIcon(icon);
    } catch (const std::exception&) {
        // The window keeps the default icon.
    }
}

QString ZumorekaApplication::filter()
{
    return dialog_patterns();
}

// ---- drops ----

void ZumorekaApplication::dnd_setup()
{
    setAcceptDrops(true);
    drops_.start();
}

void ZumorekaApplication::dnd_notify(const QStringList& paths)
{
    add_paths(paths);
}

void ZumorekaApplication::dragEnterEvent(QDragEnterEvent* event)
{
    if (DropQueue::offers_files(*event->mimeData()))
        event->acceptProposedAction();
}

void ZumorekaApplication::dragMoveEvent(QDragMoveEvent* event)
{
    if (DropQueue::offers_files(*event->mimeData()))
        event->acceptProposedAction();
}

void ZumorekaApplication::dropEvent(QDropEvent* event)
{
    drops_.add(*event->mimeData());
    event->acceptProposedAction();
}

// ---- the list ----

void ZumorekaApplication::insert(const QString& path)
{
    change_list([&] { image_list_.insert(path); });
    update_count();
}

void ZumorekaApplication::add_paths(const QStringList& paths)
{
    const bool folder = std::any_of(paths.begin(), paths.end(), is_folder);
    const int added = change_list([&] { return image_list_.append(expand_paths(paths, is_accepted_image)); });
    update_count();
    if (folder)
        label_17->setText(image_list_.total_number_with_added(added));
}

void ZumorekaApplication::update_count()
{
    label_17->setText(image_list_.total_number());
    listbox_on_sel_change();
}

void ZumorekaApplication::listbox_on_sel_change()
{
    const bool any = !image_list_.selected_rows().empty();
    button_03->setEnabled(any);
    if (!any) {
        preview_timer_.stop();
        label_18->clear();
        return;
    }
    preview_timer_.start();
}

void ZumorekaApplication::flush_preview()
{
    if (preview_timer_.isActive()) {
        preview_timer_.stop();
        show_preview();
    }
}

void ZumorekaApplication::show_preview()
{
    const std::vector<int> rows = image_list_.selected_rows();
    if (rows.empty()) {
        label_18->clear();
        return;
    }
    const QString path = image_list_.file_list().at(rows.front());
    try {
        QImage picture = load_preview(path, QSize(PREVIEW_SIZE, PREVIEW_SIZE));
        // The prepared copy of these formats stands on white in the document,
        // and so does the preview.
        const std::optional<CopyFormat> format = copy_format_of(file_extension(path).toLower(), picture);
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

void ZumorekaApplication::commandAddFiles()
{
    const QStringList filters = {
        QStringLiteral("画像ファイル (%1)").arg(filter().replace(QLatin1Char(';'), QLatin1Char(' '))),
        QStringLiteral("すべてのファイル (*.*)"),
    };
    const QStringList paths =
        Dialogs::open_file_names(&root_, QStringLiteral("追加する画像ファイル"), QStringLiteral("."), filters);
    for (const QString& path : paths)
        insert(path);
}

void ZumorekaApplication::commandDeleteItems()
{
    change_list([&] { image_list_.delete_selected(); });
    update_count();
}

void ZumorekaApplication::commandMoveUp()
{
    change_list([&] { image_list_.move_up(); });
}

void ZumorekaApplication::commandMoveDown()
{
    change_list([&] { image_list_.move_down(); });
}

void ZumorekaApplication::commandAddFolder()
{
    const QString folder =
        Dialogs::existing_directory(&root_, QStringLiteral("追加する画像ファイルのフォルダー"), QStringLiteral("."));
    if (!folder.isEmpty())
        add_paths({QDir::toNativeSeparators(folder)});
}

void ZumorekaApplication::commandSortByTime()
{
    const QString datetime_type = combo_text(settings::Settings::index_of(&settings::Settings::datetime_type));
    change_list([&] { image_list_.reorder(order_by_time(image_list_.file_list(), time_source(datetime_type))); });
    list_reordered();
}

void ZumorekaApplication::commandSortByName()
{
    change_list([&] { image_list_.reorder(order_by_name(image_list_.file_list())); });
    list_reordered();
}

void ZumorekaApplication::commandReverse()
{
    change_list([&] { image_list_.reverse(); });
    list_reordered();
}

void ZumorekaApplication::list_reordered()
{
    // The selection moved with its entries; the first selected may be another.
    listbox_on_sel_change();
    const std::vector<int> rows = image_list_.selected_rows();
    if (!rows.empty())
        listbox_01->scrollTo(image_list_.model().index(rows.front()));
}

void ZumorekaApplication::commandExit()
{
    root_.close();
}

// ---- settings commands ----

void ZumorekaApplication::commandOK()
{
    // The drop poll waits while a run works; the progress dialog lets paint
    // events through, and with them timers.
    drops_.pause();
    cancellation_.reset();
    commands_.commandOK();
    progress_.close();
    drops_.resume();
}

void ZumorekaApplication::commandResetSettings()
{
    commands_.commandResetSettings();
}

QString ZumorekaApplication::combo_text(std::size_t catalogue_index) const
{
    return combos_.at(catalogue_index)->currentText();
}

void ZumorekaApplication::set_combo_text(std::size_t catalogue_index, const QString& text)
{
    QComboBox* combo = combos_.at(catalogue_index);
    const int row = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    combo->setCurrentIndex(row);
    if (row < 0)
        combo->setEditText(text);
}

void ZumorekaApplication::show_error(const QString& title, const QString& text)
{
    progress_.close();
    Dialogs::error(&root_, title, text);
}

void ZumorekaApplication::show_info(const QString& title, const QString& text)
{
    progress_.close();
    Dialogs::information(&root_, title, text);
}

void ZumorekaApplication::progress(int done, int total)
{
    progress_.show_progress(done, total);
}
