#include "ui/zumoreka_application.h"

#include <functional>

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

#include "notes/recovery.h"
#include "pictures/picture_formats.h"
#include "settings/cover_store.h"
#include "settings/persistence.h"
#include "sheet/cover.h"
#include "sheet/template_location.h"
#include "ui/controls.h"
#include "ui/cover_dialog.h"
#include "ui/dialogs.h"
#include "ui/fonts.h"
#include "ui/notes_window.h"
#include "ui/page_preview.h"

namespace {

const QString FIRST_RUN_TEXT =
    QStringLiteral("「ズモレカ」は、複数の画像を並べて Word 文書ファイル（docx）にするソフトです。\n\n"
                   "基本操作は、画像ファイルをリストに追加して「docx生成」ボタンを押すだけです。"
                   "完成したdocxファイルはデスクトップに作成されます。");

constexpr int WIDE_LABEL_CHARS = 200;
constexpr int TEXTS_Y = 230; // the help texts below the setting boxes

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
    : QFrame(&root), root_(root), store_(store), places_(places),
      drops_([this](const QStringList& batch) { dnd_notify(batch); }),
      progress_(root, WIDTH / 2, [this] { cancellation_.request(); })
{
    set_up_window();

    settings::reset_settings(settings_);
    first_run_ = !settings::load_settings(store, settings_);
    cover_items_ = cover_items_of(settings::load_cover_entries(store));

    create_widgets();

    session_ = std::make_unique<ListSession>(image_list(),
                                             recovery_path.isEmpty() ? recovery_file_path() : recovery_path, &root_);
    session_->set_replace([this](const std::vector<NoteEntry>& entries) { list_->replace_entries(entries); });
    GenerationUi& ui = *this; // a private base, reachable from here only
    commands_ = std::make_unique<SettingsCommands>(
        settings_, store, *settings_panel_, ui, places,
        [this](const PhotoList& file_list, const SettingValues& values, const GenerationPlaces& run_places,
               GenerationUi& ui, QString& current_filename) {
            RunControl control{0, &cancellation_};
            control.cover.items = cover_items_;
            return default_generate(control)(file_list, values, run_places, ui, current_filename);
        });
    root_.installEventFilter(this);
    wire_list();
    settings_panel_->on_text_changed([this] { page_inputs_changed(); });
    list_->update_count();

    root_.setFixedSize(WIDTH, HEIGHT);
    move(0, 0);
    set_icon(places);

    dnd_setup();
    drops_.set_interval(600);
    session_->offer_recovery();
    dnd_notify(arguments);
    // The window shows for the first time with the paths' preview in place.
    list_->flush_preview();

    if (first_run_) {
        root_.show();
        Dialogs::information(&root_, QStringLiteral("ズモレカ"), FIRST_RUN_TEXT);
    }
}

ZumorekaApplication::~ZumorekaApplication()
{
    // The last recovery copy handed in reaches the disk before the window goes.
    session_.reset();
}

// The controls, in the order of the keyboard focus: the setting boxes, the
// help texts, the list, then the buttons.
void ZumorekaApplication::create_widgets()
{
    settings_panel_ = std::make_unique<SettingsPanel>(*this, settings_, [this] { return image_list().photo_list(); });
    add_texts();
    list_ = std::make_unique<ListPanel>(
        *this, root_, [this] { return settings_panel_->text_of(&settings::Settings::datetime_type); });
    settings_panel_->raise_rows_from(TEXTS_Y);
    list_->add_buttons();
    add_buttons();
}

void ZumorekaApplication::set_up_window()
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
}

// The help texts below the setting boxes.
void ZumorekaApplication::add_texts()
{
    add_label(*this, "label_14",
              QStringLiteral("%F:ファイル名, %N:1から連番, %n:0から連番, %Y:西暦年, %m:月, %d:日, %H:時, "
                             "%M:分, %%:%"),
              20, TEXTS_Y, WIDE_LABEL_CHARS);
    add_label(*this, "label_15", QStringLiteral("docx生成の際には、ひな形としてtemplate.docxの設定が使用されます。"),
              20, 245, WIDE_LABEL_CHARS);
}

// The buttons of the settings and of the window itself.
void ZumorekaApplication::add_buttons()
{
    QPushButton* generate = add_button(*this, "button_04", QStringLiteral("docx生成"), 410, 420, 0);
    QPushButton* exit = add_button(*this, "button_05", QStringLiteral("終了"), 520, 420, 0);
    QPushButton* reset = add_button(*this, "button_06", QStringLiteral("設定の初期化"), 510, 270, 0);
    connect(generate, &QPushButton::clicked, this, &ZumorekaApplication::commandOK);
    connect(exit, &QPushButton::clicked, this, &ZumorekaApplication::commandExit);
    connect(reset, &QPushButton::clicked, this, &ZumorekaApplication::commandResetSettings);
}

// What the list's menu, its drops and its changes reach beyond the list.
void ZumorekaApplication::wire_list()
{
    ImageListView& view = list_->view();
    view.set_file_drop([this](QDropEvent* event) { dropEvent(event); });
    const ListActions& actions = list_->actions();
    ListSession* session = session_.get();
    connect(actions.notes, &QAction::triggered, this, &ZumorekaApplication::show_notes_window);
    connect(actions.cover, &QAction::triggered, this, &ZumorekaApplication::commandCoverItems);
    connect(actions.fill_notes, &QAction::triggered, this, [session] { session->commandFillNotes(); });
    connect(actions.export_notes, &QAction::triggered, this, [session] { session->commandExportNotes(); });
    connect(actions.import_notes, &QAction::triggered, this, [session] { session->commandImportNotes(); });
    connect(actions.open_list, &QAction::triggered, this, [session] { session->commandOpenList(); });
    connect(actions.save_list, &QAction::triggered, this, [session] { session->commandSaveList(); });
    connect(&view, &QAbstractItemView::doubleClicked, this, [this] {
        if (notes_window_ && notes_window_->isVisible())
            show_notes_window();
    });

    QAbstractItemModel& model = image_list().model();
    connect(&model, &QAbstractItemModel::rowsInserted, this, &ZumorekaApplication::page_inputs_changed);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, &ZumorekaApplication::page_inputs_changed);
    connect(&model, &QAbstractItemModel::rowsMoved, this, &ZumorekaApplication::page_inputs_changed);
    connect(&model, &QAbstractItemModel::dataChanged, this, &ZumorekaApplication::page_inputs_changed);
    connect(&model, &QAbstractItemModel::modelReset, this, &ZumorekaApplication::page_inputs_changed);
    connect(&model, &QAbstractItemModel::layoutChanged, this, &ZumorekaApplication::page_inputs_changed);
    QLabel& preview = list_->preview();
    preview.installEventFilter(new OnDoubleClick(&preview, [this] { show_page_preview(); }));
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
                return PagePreviewWindow::Inputs{settings_panel_->as_typed(settings_), image_list().photo_list()};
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
        notes_window_ = new NotesWindow(image_list(), &root_);
        notes_window_->setFont(font());
        // Beside the main window, on its right.
        notes_window_->move(root_.frameGeometry().topRight() + QPoint(8, 0));
    }
    notes_window_->show();
    notes_window_->raise();
    notes_window_->activateWindow();
    notes_window_->focus_editor();
}

void ZumorekaApplication::commandCoverItems()
{
    edit_cover_items(*this, places_, store_, cover_items_);
}

void ZumorekaApplication::page_inputs_changed()
{
    if (page_preview_ && page_preview_->isVisible())
        page_preview_->schedule_update();
}

void ZumorekaApplication::set_icon(const GenerationPlaces& places)
{
    try {
        const QString found = icon_location(places);
        if (found.isEmpty())
            return;
        const QIcon icon(found);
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

bool ZumorekaApplication::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &root_ && event->type() == QEvent::Close) {
        if (!session_->may_close()) {
            event->ignore();
            return true;
        }
        if (notes_window_)
            notes_window_->hide();
        session_->closed();
    }
    return QFrame::eventFilter(watched, event);
}

// ---- drops ----

void ZumorekaApplication::dnd_setup()
{
    setAcceptDrops(true);
    drops_.start();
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

// ---- settings commands ----

void ZumorekaApplication::commandOK()
{
    // The drop poll waits while a run works; the progress dialog lets paint
    // events through, and with them timers.
    drops_.pause();
    cancellation_.reset();
    commands_->commandOK();
    progress_.close();
    drops_.resume();
}

void ZumorekaApplication::commandResetSettings()
{
    commands_->commandResetSettings();
}

void ZumorekaApplication::commandExit()
{
    root_.close();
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
