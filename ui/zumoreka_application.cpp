#include "ui/zumoreka_application.h"

#include <array>
#include <exception>
#include <utility>

#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QUrl>

#include "core/image_prep.h"
#include "ui/dialogs.h"

namespace {

// Draws list rows without the focus frame, so the active entry is not marked.
class UnmarkedDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
    }
};

struct ComboPlace {
    const char* label_name;
    const char* label_text;
    const char* combo_name;
    int x;
    int y;
    bool editable;
};

// The fourteen setting boxes in the order they are created (screen order:
// the time source stands above the output name).
constexpr std::array<ComboPlace, 14> combo_places = {{
    {"label_01", "用紙の向き:", "combobox_01", 20, 20, false},
    {"label_02", "１ページの行数:", "combobox_02", 20, 50, true},
    {"label_03", "１ページの列数:", "combobox_03", 20, 80, true},
    {"label_04", "ページ見出し:", "combobox_04", 20, 110, true},
    {"label_05", "ページ見出し揃え:", "combobox_05", 20, 140, false},
    {"label_06", "ページサイズ:", "combobox_06", 20, 170, false},
    {"label_07", "画像タイトル:", "combobox_07", 20, 200, true},
    {"label_08", "画像の幅(mm):", "combobox_08", 320, 20, true},
    {"label_09", "画像の高さ(mm):", "combobox_09", 320, 50, true},
    {"label_10", "セルの高さ(mm):", "combobox_10", 320, 80, true},
    {"label_11", "フォント名:", "combobox_11", 320, 110, true},
    {"label_12", "フォントサイズ(mm):", "combobox_12", 320, 140, true},
    {"label_datetime", "日時の種類:", "combobox_14", 320, 170, false},
    {"label_13", "出力ファイル名:", "combobox_13", 320, 200, true},
}};

constexpr int COMBO_CHARS = 25;
constexpr int WIDE_LABEL_CHARS = 200;
constexpr int PREVIEW_LABEL_CHARS = 32;
constexpr int LIST_CHARS = 92;
constexpr int LIST_ROWS = 7;
constexpr int LIST_BORDER = 2;
constexpr int MAX_VISIBLE_ROWS = 10;

} // namespace

ZumorekaApplication::ZumorekaApplication(QWidget& root, const QStringList& arguments, const StartPlaces& places)
    : QFrame(&root), root_(root)
{
    root_.setWindowTitle(QStringLiteral("ズモレカ"));
    root_.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(WIDTH, HEIGHT);
    // A compact font so that the widths in characters fit the fixed window.
    QFont compact = font();
    compact.setFamilies({QStringLiteral("Yu Gothic UI"), QStringLiteral("Meiryo UI"), QStringLiteral("Noto Sans CJK JP"),
                         QStringLiteral("IPAGothic")});
    compact.setPixelSize(11);
    setFont(compact);

    drop_timer_.setSingleShot(true);
    connect(&drop_timer_, &QTimer::timeout, this, &ZumorekaApplication::drop_check);
    preview_timer_.setSingleShot(true);
    preview_timer_.setInterval(0);
    connect(&preview_timer_, &QTimer::timeout, this, &ZumorekaApplication::show_preview);

    create_widgets();

    root_.setFixedSize(WIDTH, HEIGHT);
    move(0, 0);
    set_icon(places);

    dnd_setup();
    dnd_interval_ = 600;
    dnd_notify(arguments);
}

int ZumorekaApplication::char_width() const
{
    return fontMetrics().horizontalAdvance(QLatin1Char('0'));
}

void ZumorekaApplication::create_widgets()
{
    const int cw = char_width();
    auto add_label = [this](const char* name, const QString& text, int x, int y) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QLatin1String(name));
        label->adjustSize();
        label->move(x, y);
        return label;
    };
    auto add_wide_label = [&](const char* name, const QString& text, int x, int y, int chars) {
        QLabel* label = add_label(name, text, x, y);
        label->resize(chars * cw, label->sizeHint().height());
        return label;
    };
    auto add_button = [this, cw](const char* name, const QString& text, int x, int y, int chars) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(name));
        QSize size = button->sizeHint();
        if (chars > 0) {
            const int padding = 2 * (style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                                     style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
            size.setWidth(chars * cw + padding);
        }
        button->resize(size);
        button->move(x, y);
        return button;
    };

    for (std::size_t i = 0; i < combo_places.size(); ++i) {
        const ComboPlace& place = combo_places[i];
        add_label(place.label_name, QString::fromUtf8(place.label_text), place.x, place.y);
        auto* combo = new QComboBox(this);
        combo->setObjectName(QLatin1String(place.combo_name));
        combo->setEditable(place.editable);
        combo->setMaxVisibleItems(MAX_VISIBLE_ROWS);
        combo->setInsertPolicy(QComboBox::NoInsert);
        if (QLineEdit* edit = combo->lineEdit())
            edit->setAcceptDrops(false); // files dropped on a box go to the list
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = place.editable;
        const QSize text_size(COMBO_CHARS * cw, combo->fontMetrics().height());
        combo->resize(combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text_size, combo).width(),
                      combo->sizeHint().height());
        combo->move(place.x + 100, place.y);
        combos_[i] = combo;
    }

    add_wide_label("label_14",
                   QStringLiteral("%F:ファイル名, %N:1から連番, %n:0から連番, %Y:西暦年, %m:月, %d:日, %H:時, "
                                  "%M:分, %%:%"),
                   20, 230, WIDE_LABEL_CHARS);
    add_wide_label("label_15", QStringLiteral("docx生成の際には、ひな形としてtemplate.docxの設定が使用されます。"), 20,
                   245, WIDE_LABEL_CHARS);
    add_wide_label("label_16", QStringLiteral("並べる画像ファイルのリスト: (ファイルドロップが可能です)"), 20, 280,
                   WIDE_LABEL_CHARS);
    label_17 = add_wide_label("label_17", QString(), 320, 280, WIDE_LABEL_CHARS);
    label_18 = add_label("label_18", QString(), 400, 245);
    label_18->resize(PREVIEW_LABEL_CHARS * cw, PREVIEW_SIZE);
    label_18->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto* group1 = new QFrame(this);
    group1->setObjectName(QStringLiteral("group1"));
    auto* layout = new QHBoxLayout(group1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    listbox_01 = new QListView(group1);
    listbox_01->setObjectName(QStringLiteral("listbox_01"));
    listbox_01->setModel(&image_list_.model());
    listbox_01->setSelectionModel(&image_list_.selection());
    listbox_01->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listbox_01->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listbox_01->setUniformItemSizes(true);
    listbox_01->setItemDelegate(new UnmarkedDelegate(listbox_01));
    listbox_01->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    listbox_01->setLineWidth(LIST_BORDER);
    listbox_01->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listbox_01->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    {
        QStyleOptionViewItem option;
        option.initFrom(listbox_01);
        option.features = QStyleOptionViewItem::HasDisplay;
        option.text = QStringLiteral("0");
        const int row_height =
            listbox_01->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), listbox_01).height();
        const int frame = 2 * listbox_01->frameWidth();
        listbox_01->setFixedSize(LIST_CHARS * cw + frame, LIST_ROWS * row_height + frame);
    }
    layout->addWidget(listbox_01);
    vscrollbar = new QScrollBar(Qt::Vertical, group1);
    vscrollbar->setObjectName(QStringLiteral("vscrollbar"));
    layout->addWidget(vscrollbar);
    // The list keeps its own (hidden) scroll bar up to date; the visible one follows it and drives it.
    QScrollBar* inner = listbox_01->verticalScrollBar();
    connect(inner, &QScrollBar::rangeChanged, vscrollbar, [this, inner](int min, int max) {
        vscrollbar->setRange(min, max);
        vscrollbar->setPageStep(inner->pageStep());
    });
    connect(inner, &QScrollBar::valueChanged, vscrollbar, &QScrollBar::setValue);
    connect(vscrollbar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    vscrollbar->setRange(inner->minimum(), inner->maximum());
    group1->adjustSize();
    group1->move(20, 300);

    auto* button_01 = add_button("button_01", QStringLiteral("リストに追加..."), 20, 420, 15);
    auto* button_02 = add_button("button_02", QStringLiteral("↑"), 140, 420, 8);
    auto* button_down = add_button("button_down", QStringLiteral("↓"), 200, 420, 8);
    button_03 = add_button("button_03", QStringLiteral("選択を削除"), 280, 420, 15);
    auto* button_04 = add_button("button_04", QStringLiteral("docx生成"), 410, 420, 0);
    auto* button_05 = add_button("button_05", QStringLiteral("終了"), 520, 420, 0);
    auto* button_06 = add_button("button_06", QStringLiteral("設定の初期化"), 510, 270, 0);
    (void)button_04;
    (void)button_06;

    connect(button_01, &QPushButton::clicked, this, &ZumorekaApplication::commandAddFiles);
    connect(button_02, &QPushButton::clicked, this, &ZumorekaApplication::commandMoveUp);
    connect(button_down, &QPushButton::clicked, this, &ZumorekaApplication::commandMoveDown);
    connect(button_03, &QPushButton::clicked, this, &ZumorekaApplication::commandDeleteItems);
    connect(button_05, &QPushButton::clicked, this, &ZumorekaApplication::commandExit);
    connect(&image_list_.selection(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!changing_list_)
            listbox_on_sel_change();
    });

    update_count();
}

void ZumorekaApplication::set_icon(const StartPlaces& places)
{
    try {
        QString candidate = places.start_dir + QStringLiteral("/ZM.ico");
        if (!QFileInfo(candidate).isFile())
            candidate = places.start_dir + QStringLiteral("/data/ZM.ico");
        if (!QFileInfo(candidate).isFile())
            candidate = places.executable_dir + QStringLiteral("/data/ZM.ico");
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
    return QLatin1Char('*') + image_ext_list().join(QStringLiteral(";*"));
}

// ---- drops ----

void ZumorekaApplication::dnd_setup()
{
    setAcceptDrops(true);
    drop_timer_.start(0);
}

void ZumorekaApplication::dnd_notify(const QStringList& paths)
{
    for (const QString& path : paths)
        insert(path);
}

void ZumorekaApplication::drop_check()
{
    if (!dropped_.isEmpty()) {
        const QStringList batch = std::exchange(dropped_, {});
        dnd_notify(batch);
    }
    drop_timer_.start(dnd_interval_);
}

void ZumorekaApplication::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void ZumorekaApplication::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void ZumorekaApplication::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = QDir::toNativeSeparators(url.toLocalFile());
        if (QFileInfo(path).isFile())
            dropped_.append(path);
    }
    event->acceptProposedAction();
}

// ---- the list ----

void ZumorekaApplication::insert(const QString& path)
{
    changing_list_ = true;
    image_list_.insert(path);
    changing_list_ = false;
    update_count();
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
        const QImage picture = load_preview(path, QSize(PREVIEW_SIZE, PREVIEW_SIZE));
        label_18->setPixmap(QPixmap::fromImage(picture));
    } catch (const std::exception&) {
        // An entry that cannot be shown stays in the list; the preview is blank.
        label_18->clear();
    }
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
    changing_list_ = true;
    image_list_.delete_selected();
    changing_list_ = false;
    update_count();
}

void ZumorekaApplication::commandMoveUp()
{
    changing_list_ = true;
    image_list_.move_up();
    changing_list_ = false;
}

void ZumorekaApplication::commandMoveDown()
{
    changing_list_ = true;
    image_list_.move_down();
    changing_list_ = false;
}

void ZumorekaApplication::commandExit()
{
    root_.close();
}
