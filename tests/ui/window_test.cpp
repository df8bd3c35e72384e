#include "ui/zumoreka_application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTransform>
#include <QUrl>

#include "platform/testing/scratch_store.h"
#include "settings/catalogue.h"
#include "settings/cover_store.h"
#include "settings/persistence.h"
#include "tests/support/package_helpers.h"
#include "tests/ui/qt_printers.h"
#include "ui/cover_dialog.h"
#include "ui/dialogs.h"
#include "ui/list_actions.h"

using platform::scratch::ScratchStore;

namespace {

const QString CAMERA = QStringLiteral(TESTDATA_DIR "/photos/camera/");
const QString PHOTO_A = CAMERA + QStringLiteral("Canon_40D.jpg");
const QString PHOTO_B = CAMERA + QStringLiteral("Nikon_D70.jpg");
// Stored lying on its side, with EXIF orientation 6: upright after a quarter turn clockwise.
const QString PORTRAIT = QStringLiteral(TESTDATA_DIR "/photos/orientation/Portrait_6.jpg");

const QString FIRST_RUN_TEXT =
    QStringLiteral("「ズモレカ」は、複数の画像を並べて Word 文書ファイル（docx）にするソフトです。\n\n"
                   "基本操作は、画像ファイルをリストに追加して「docx生成」ボタンを押すだけです。"
                   "完成したdocxファイルはデスクトップに作成されます。");

// One window over a settings store of its own, as the program builds it.
class Window {
public:
    explicit Window(ScratchStore& store, const QStringList& arguments = {}, GenerationPlaces places = {})
        : app(root, store.store(), places, arguments)
    {
        root.show(); // lays the controls out, as the program does
    }

    template <typename T = QWidget> T* find(const char* name)
    {
        T* widget = root.findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    QStringList selected()
    {
        QStringList paths;
        const QStringList entries = app.get_file_list();
        for (int row : app.image_list().selected_rows())
            paths.append(entries.at(row));
        return paths;
    }

    QString count_text() { return find<QLabel>("label_17")->text(); }
    bool delete_enabled() { return find<QPushButton>("button_03")->isEnabled(); }
    QImage preview()
    {
        const QPixmap pixmap = find<QLabel>("label_18")->pixmap();
        return pixmap.isNull() ? QImage() : pixmap.toImage().convertToFormat(QImage::Format_RGB32);
    }

    QWidget root;
    ZumorekaApplication app;
};

// How far apart two pictures of one size are: the largest, over red, green and
// blue, of the mean absolute difference per pixel, from 0 to 255.
double mean_difference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sums[3] = {0, 0, 0};
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            sums[0] += std::abs(qRed(p) - qRed(q));
            sums[1] += std::abs(qGreen(p) - qGreen(q));
            sums[2] += std::abs(qBlue(p) - qBlue(q));
        }
    }
    return *std::max_element(std::begin(sums), std::end(sums)) / (x.width() * x.height());
}

QImage turned(const QImage& picture, int quarter_turns)
{
    return picture.transformed(QTransform().rotate(90.0 * quarter_turns));
}

// The preview the user should see, made without the code under test: Qt's own
// full decoding of the photo, ignoring its EXIF orientation, turned by
// `quarter_turns` clockwise (the orientation the photo is known to carry) and
// squeezed to 48×48.
QImage reference_preview(const QString& path, int quarter_turns)
{
    QImageReader reader(path);
    reader.setAutoTransform(false);
    return turned(reader.read(), quarter_turns)
        .scaled(48, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

// Decoding at a reduced scale and scaling in two steps move colours by a few
// levels (up to 6.5 for the small, detailed Nikon_D70.jpg); a flat picture or
// a photo turned the wrong way lies more than 30 away for every photo here.
constexpr double PREVIEW_TOLERANCE = 10.0;

// Whether `preview` shows the photo at `path`, upright after `quarter_turns`.
::testing::AssertionResult shows_photo(const QImage& preview, const QString& path, int quarter_turns)
{
    const QImage reference = reference_preview(path, quarter_turns);
    if (reference.isNull())
        return ::testing::AssertionFailure() << "Qt cannot read " << path.toStdString();
    if (preview.size() != reference.size())
        return ::testing::AssertionFailure() << "a preview of " << preview.width() << "x" << preview.height();
    const double difference = mean_difference(preview, reference);
    if (difference > PREVIEW_TOLERANCE)
        return ::testing::AssertionFailure() << "differs by " << difference << " from Qt's own decoding";
    // The tolerance tells pictures apart for this photo: a flat picture of its
    // average colour and the photo turned once more both lie outside it.
    const QImage flat =
        reference.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).scaled(reference.size());
    const QImage other_turn = reference_preview(path, quarter_turns + 1);
    for (const QImage& wrong : {flat, other_turn}) {
        if (mean_difference(reference, wrong) <= 3 * PREVIEW_TOLERANCE)
            return ::testing::AssertionFailure() << "the tolerance cannot tell " << path.toStdString() << " apart";
    }
    return ::testing::AssertionSuccess() << "differs by " << difference;
}

// A settings store that already holds a key, so that no first-run box appears.
class ExistingStore : public ScratchStore {
public:
    ExistingStore() { settings::create_settings_key(store()); }
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { Dialogs::answer_in_tests(true); }
    void TearDown() override { EXPECT_TRUE(Dialogs::take_boxes().empty()) << "a message box nobody expected"; }

    ExistingStore store;
};

} // namespace

TEST_F(WindowTest, ControlsStandAtTheirPlacesWithTheirTexts)
{
    struct Control {
        const char* name;
        const char* kind;
        int x;
        int y;
        const char* text; // nullptr: not checked here
    };
    const Control table[] = {
        {"label_01", "QLabel", 20, 20, "用紙の向き:"},
        {"combobox_01", "QComboBox", 120, 20, "(指定なし)"},
        {"label_02", "QLabel", 20, 50, "１ページの行数:"},
        {"combobox_02", "QComboBox", 120, 50, "2"},
        {"label_03", "QLabel", 20, 80, "１ページの列数:"},
        {"combobox_03", "QComboBox", 120, 80, "2"},
        {"label_04", "QLabel", 20, 110, "ページ見出し:"},
        {"combobox_04", "QComboBox", 120, 110, "写真一覧(%N)"},
        {"label_05", "QLabel", 20, 140, "ページ見出し揃え:"},
        {"combobox_05", "QComboBox", 120, 140, "中央揃え"},
        {"label_06", "QLabel", 20, 170, "ページサイズ:"},
        {"combobox_06", "QComboBox", 120, 170, "(指定なし)"},
        {"label_07", "QLabel", 20, 200, "画像タイトル:"},
        {"combobox_07", "QComboBox", 120, 200, "(%N) %F"},
        {"label_08", "QLabel", 320, 20, "画像の幅(mm):"},
        {"combobox_08", "QComboBox", 420, 20, "max"},
        {"label_09", "QLabel", 320, 50, "画像の高さ(mm):"},
        {"combobox_09", "QComboBox", 420, 50, "max"},
        {"label_10", "QLabel", 320, 80, "セルの高さ(mm):"},
        {"combobox_10", "QComboBox", 420, 80, "max"},
        {"label_11", "QLabel", 320, 110, "フォント名:"},
        {"combobox_11", "QComboBox", 420, 110, "(指定なし)"},
        {"label_12", "QLabel", 320, 140, "フォントサイズ(mm):"},
        {"combobox_12", "QComboBox", 420, 140, "(指定なし)"},
        {"label_datetime", "QLabel", 320, 170, "日時の種類:"},
        {"combobox_14", "QComboBox", 420, 170, "撮影日時"},
        {"label_13", "QLabel", 320, 200, "出力ファイル名:"},
        {"combobox_13", "QComboBox", 420, 200, "写真一覧-%Y.%m.%d"},
        {"label_14", "QLabel", 20, 230,
         "%F:ファイル名, %N:1から連番, %n:0から連番, %Y:西暦年, %m:月, %d:日, %H:時, %M:分, %%:%"},
        {"label_15", "QLabel", 20, 245, "docx生成の際には、ひな形としてtemplate.docxの設定が使用されます。"},
        {"label_16", "QLabel", 20, 280, "並べる画像ファイルのリスト: (ファイルドロップが可能です)"},
        {"label_17", "QLabel", 320, 280, ""},
        {"label_18", "QLabel", 400, 245, ""},
        {"group1", "QFrame", 20, 300, nullptr},
        {"listbox_01", "QListView", 20, 300, nullptr},
        {"vscrollbar", "QScrollBar", -1, 300, nullptr},
        // The layout's row beside the small preview lies above the texts that reach over it.
        {"label_layout", "QLabel", 455, 245, "レイアウト:"},
        {"combobox_15", "QComboBox", 517, 245, "一覧"},
        {"button_01", "QPushButton", 20, 420, "リストに追加..."},
        {"button_02", "QPushButton", 140, 420, "↑"},
        {"button_down", "QPushButton", 200, 420, "↓"},
        {"button_03", "QPushButton", 280, 420, "選択を削除"},
        {"button_04", "QPushButton", 410, 420, "docx生成"},
        {"button_05", "QPushButton", 520, 420, "終了"},
        {"button_06", "QPushButton", 510, 270, "設定の初期化"},
    };
    Window window(store);
    QStringList expected_order;
    for (const Control& control : table) {
        if (std::string(control.name) != "listbox_01" && std::string(control.name) != "vscrollbar")
            expected_order.append(QLatin1String(control.name));
    }
    // The controls of this table; a setting's row not named here is the catalogue's to check.
    QStringList created;
    for (QWidget* child : window.app.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (expected_order.contains(child->objectName()))
            created.append(child->objectName());
    }
    // Creation order is stacking order: a later control lies above an earlier one.
    EXPECT_EQ(created, expected_order);

    for (const Control& control : table) {
        SCOPED_TRACE(control.name);
        QWidget* widget = window.find(control.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(widget->inherits(control.kind)) << widget->metaObject()->className();
        const QPoint at = widget->mapTo(&window.app, QPoint(0, 0));
        if (control.x >= 0) {
            EXPECT_EQ(at.x(), control.x);
        }
        EXPECT_EQ(at.y(), control.y);
        const QString text = control.text ? QString::fromUtf8(control.text) : QString();
        if (auto* label = qobject_cast<QLabel*>(widget); label && control.text) {
            EXPECT_EQ(label->text(), text);
        }
        if (auto* button = qobject_cast<QPushButton*>(widget); button && control.text) {
            EXPECT_EQ(button->text(), text);
        }
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            EXPECT_EQ(combo->currentText(), text);
        }
        // Everything is created enabled, except the delete button with nothing selected.
        EXPECT_EQ(widget->isEnabled(), std::string(control.name) != "button_03");
    }
    // The scroll bar stands right of the list, inside the list's frame.
    EXPECT_EQ(window.find("vscrollbar")->x(), window.find("listbox_01")->width());
}

TEST_F(WindowTest, SettingBoxesShowTheirListsAndTheCatalogueDecidesWhetherTheyAreTyped)
{
    Window window(store);
    for (const settings::SettingInfo& info : settings::CATALOGUE) {
        const std::string name(info.combobox);
        SCOPED_TRACE(name);
        auto* combo = window.find<QComboBox>(name.c_str());
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->maxVisibleItems(), 10);
        QStringList rows;
        for (int i = 0; i < combo->count(); ++i)
            rows.append(combo->itemText(i));
        QStringList builtin;
        for (std::string_view row : info.builtin_list)
            builtin.append(QString::fromUtf8(row.data(), static_cast<qsizetype>(row.size())));
        EXPECT_EQ(rows, builtin);
        ASSERT_NE(combo->lineEdit(), nullptr);
        EXPECT_EQ(combo->lineEdit()->isReadOnly(), !info.editable);
        // A box that takes no typing starts on a row: what it shows can be picked again.
        if (!info.editable) {
            EXPECT_TRUE(rows.contains(combo->currentText())) << combo->currentText().toStdString();
        }
        // A click on a read-only box's text opens its drop-down, as its arrow does.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), combo->lineEdit()->mapToGlobal(QPointF(5, 5)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(combo->lineEdit(), &press);
        EXPECT_EQ(combo->view()->isVisible(), !info.editable);
        combo->hidePopup();
    }
}

TEST_F(WindowTest, BoxesAreTwentyFiveCharactersWideAndTheListNinetyTwo)
{
    Window window(store);
    const int digit = window.app.fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (const settings::SettingInfo& info : settings::CATALOGUE) {
        const std::string name(info.combobox);
        auto* combo = window.find<QComboBox>(name.c_str());
        // The layout's narrow box (eight digits) beside the small preview.
        EXPECT_EQ(info.combo_chars, name == "combobox_15" ? 8 : 25) << name;
        EXPECT_GE(combo->lineEdit()->width(), info.combo_chars * digit - 8) << name;
        EXPECT_LE(combo->x() + combo->width(), combo->x() < 320 ? 320 : 620) << name;
    }
    // The layout's box ends above the reset button and right of the small preview.
    const QRect layout_box = window.find("combobox_15")->geometry();
    EXPECT_FALSE(layout_box.intersects(window.find("button_06")->geometry()));
    EXPECT_GE(window.find("label_layout")->x(), 400 + ZumorekaApplication::PREVIEW_SIZE);
    EXPECT_GE(layout_box.width(),
              QFontMetrics(window.find("combobox_15")->font()).horizontalAdvance(QStringLiteral("台帳")));
    auto* list = window.find<QListView>("listbox_01");
    EXPECT_EQ(list->viewport()->width(), 92 * digit);
    EXPECT_LE(window.find("group1")->geometry().right(), 620);
    EXPECT_LT(window.find("group1")->geometry().bottom(), 420);
}

TEST_F(WindowTest, TheLayoutBoxTakesItsClicksAndTheGridBoxesSayWhatTheLedgerMakesOfThem)
{
    Window window(store);
    auto* layout = window.find<QComboBox>("combobox_15");
    // Nothing lies over the box, though the help texts and the preview's label reach into its strip.
    QWidget* hit = window.app.childAt(layout->geometry().center());
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit == layout || layout->isAncestorOf(hit)) << hit->objectName().toStdString();
    EXPECT_EQ(window.find("combobox_02")->toolTip(), QStringLiteral("台帳では１ページに並べる写真の数です"));
    EXPECT_EQ(window.find("combobox_03")->toolTip(), QStringLiteral("台帳では１ページの列数は使われません"));
}

TEST_F(WindowTest, EverySettingLabelShowsWholeLeftOfItsBox)
{
    Window window(store);
    for (const settings::SettingInfo& info : settings::CATALOGUE) {
        const std::string name(info.combobox);
        SCOPED_TRACE(name);
        auto* combo = window.find<QComboBox>(name.c_str());
        ASSERT_NE(combo, nullptr);
        // The label that stands at the box's height, left of it.
        QLabel* label = nullptr;
        for (QLabel* candidate : window.app.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (candidate->y() == combo->y() && candidate->x() == combo->x() - info.combo_offset)
                label = candidate;
        }
        ASSERT_NE(label, nullptr);
        const QString text = QString::fromUtf8(info.label.data(), static_cast<qsizetype>(info.label.size()));
        EXPECT_EQ(label->text(), text);
        const int drawn = QFontMetrics(label->font()).horizontalAdvance(text);
        EXPECT_LE(label->x() + drawn, combo->x()) << drawn;
        EXPECT_GE(label->width(), drawn);
        // Only as tight as it must be: the text keeps at least nine tenths of its natural width.
        EXPECT_GE(drawn * 10, window.app.fontMetrics().horizontalAdvance(text) * 9);
    }
}

TEST_F(WindowTest, KeyboardFocusFollowsTheTableAndSkipsLabels)
{
    Window window(store);
    // The setting boxes in the screen's order (the time source above the
    // output name), then the list and the buttons.
    QStringList expected;
    for (const std::size_t index : settings::screen_order()) {
        const std::string_view name = settings::CATALOGUE[index].combobox;
        expected.append(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    }
    const QStringList table_order = {"combobox_01", "combobox_02", "combobox_03", "combobox_04", "combobox_05",
                                     "combobox_06", "combobox_07", "combobox_08", "combobox_09", "combobox_10",
                                     "combobox_11", "combobox_12", "combobox_14", "combobox_13"};
    QStringList of_table = expected;
    of_table.removeIf([&](const QString& name) { return !table_order.contains(name); });
    EXPECT_EQ(of_table, table_order);
    expected += QStringList{"listbox_01", "button_01", "button_02", "button_down",
                            "button_03",  "button_04", "button_05", "button_06"};
    QStringList chain;
    QWidget* first = window.find("combobox_01");
    QWidget* widget = first;
    do {
        // A combo box's text field is part of its box.
        QWidget* owner = qobject_cast<QLineEdit*>(widget) ? widget->parentWidget() : widget;
        if (!owner->objectName().isEmpty() && (widget->focusPolicy() & Qt::TabFocus) &&
            !chain.contains(owner->objectName()))
            chain.append(owner->objectName());
        widget = widget->nextInFocusChain();
    } while (widget != first && widget != nullptr);
    EXPECT_EQ(chain, expected);
}

TEST_F(WindowTest, TopLevelWindowHasTheTitleAndAFixedSize)
{
    Window window(store);
    EXPECT_EQ(window.root.windowTitle(), QStringLiteral("ズモレカ"));
    EXPECT_EQ(window.root.minimumSize(), QSize(620, 460));
    EXPECT_EQ(window.root.maximumSize(), QSize(620, 460));
    EXPECT_FALSE(window.root.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window.root.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(window.app.geometry(), QRect(0, 0, 620, 460));
    EXPECT_EQ(
        ZumorekaApplication::filter(),
        QStringLiteral("*.jpg;*.jpeg;*.jpe;*.jfif;*.png;*.gif;*.tif;*.tiff;*.bmp;*.dib;*.heic;*.heif;*.hif;*.avif;"
                       "*.webp"));
    EXPECT_EQ(window.app.dnd_interval(), 600);
}

TEST_F(WindowTest, StartsWithAnEmptyListNoCountAndNoDeleting)
{
    Window window(store);
    EXPECT_TRUE(window.app.get_file_list().isEmpty());
    EXPECT_EQ(window.count_text(), QString());
    EXPECT_FALSE(window.delete_enabled());
    EXPECT_TRUE(window.find<QPushButton>("button_02")->isEnabled());
    EXPECT_TRUE(window.find<QPushButton>("button_down")->isEnabled());
    EXPECT_TRUE(window.preview().isNull());
}

TEST_F(WindowTest, CommandLinePathsEnterTheListWithoutAnExistenceTest)
{
    const QString missing = QStringLiteral("/no/such/folder/missing.png");
    Window window(store, {PHOTO_A, missing, PHOTO_B});
    EXPECT_EQ(window.app.get_file_list(), QStringList({PHOTO_A, missing, PHOTO_B}));
    EXPECT_EQ(window.selected(), QStringList({PHOTO_B}));
    EXPECT_EQ(window.count_text(), QStringLiteral("全部で3個"));
    EXPECT_TRUE(window.delete_enabled());
    // Drawn before the window first shows, without waiting for the event loop.
    EXPECT_TRUE(shows_photo(window.preview(), PHOTO_B, 0));
}

TEST_F(WindowTest, ARejectedLastPathLeavesNothingSelectedAndNoPreview)
{
    Window window(store, {PHOTO_A, QStringLiteral("notes.txt")});
    EXPECT_EQ(window.app.get_file_list(), QStringList({PHOTO_A}));
    EXPECT_TRUE(window.selected().isEmpty());
    EXPECT_FALSE(window.delete_enabled());
    EXPECT_EQ(window.count_text(), QStringLiteral("全部で1個"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.preview().isNull());
}

TEST_F(WindowTest, ABatchOfInsertsDecodesOnlyTheFinalPreview)
{
    Window window(store);
    window.app.insert(PHOTO_A);
    window.app.insert(PORTRAIT);
    window.app.insert(PHOTO_B);
    // Nothing is decoded until the batch is over and the event loop is free.
    EXPECT_TRUE(window.preview().isNull());
    QCoreApplication::processEvents();
    EXPECT_TRUE(shows_photo(window.preview(), PHOTO_B, 0));

    // A tall picture previews squeezed to the square, upright.
    window.app.image_list().selection().select(window.app.image_list().model().index(1),
                                               QItemSelectionModel::ClearAndSelect);
    window.app.list_panel().flush_preview();
    EXPECT_EQ(window.preview().size(), QSize(48, 48));
    EXPECT_TRUE(shows_photo(window.preview(), PORTRAIT, 1));
}

TEST_F(WindowTest, APreviewShowsTransparencyAsTheDocumentWill)
{
    // Half clear, half red; PNG inside whatever the name says, which the reader
    // recognises by its content.
    QImage picture(20, 20, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 0; y < 20; ++y) {
        for (int x = 10; x < 20; ++x)
            picture.setPixel(x, y, qRgb(255, 0, 0));
    }
    QTemporaryDir dir;
    struct Case {
        const char* name;
        bool over_white; // the prepared copy of this format holds no alpha (a GIF's holds clear pixels)
    };
    const Case cases[] = {
        {"clear.png", false}, {"clear.tif", false}, {"clear.gif", false}, {"clear.bmp", true}, {"clear.jpg", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        ASSERT_TRUE(picture.save(path, "PNG"));
        Window window(store, {path});
        const QImage preview = window.find<QLabel>("label_18")->pixmap().toImage();
        ASSERT_EQ(preview.size(), QSize(48, 48));
        EXPECT_EQ(preview.pixel(2, 24), c.over_white ? 0xffffffffu : 0x00000000u);
        EXPECT_EQ(preview.pixel(45, 24), 0xffff0000u);
    }
}

TEST_F(WindowTest, APreviewThatFailsShowsNothingAndKeepsTheEntry)
{
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    for (const QString& path : {broken, QStringLiteral("/no/such/file.jpg")}) {
        SCOPED_TRACE(path.toStdString());
        Window window(store, {PHOTO_A});
        window.app.list_panel().flush_preview();
        ASSERT_FALSE(window.preview().isNull());
        window.app.insert(path);
        window.app.list_panel().flush_preview();
        EXPECT_TRUE(window.preview().isNull());
        EXPECT_EQ(window.app.get_file_list(), QStringList({PHOTO_A, path}));
        EXPECT_TRUE(window.delete_enabled());
    }
}

TEST_F(WindowTest, TheUsersSelectionDrivesTheDeleteButtonAndThePreview)
{
    Window window(store, {PHOTO_A, PHOTO_B});
    QItemSelectionModel& selection = window.app.image_list().selection();
    selection.clearSelection();
    EXPECT_FALSE(window.delete_enabled());
    EXPECT_TRUE(window.preview().isNull());
    selection.select(window.app.image_list().model().index(0), QItemSelectionModel::Select);
    EXPECT_TRUE(window.delete_enabled());
    window.app.list_panel().flush_preview();
    EXPECT_TRUE(shows_photo(window.preview(), PHOTO_A, 0));
}

TEST_F(WindowTest, DeletingUpdatesCountButtonAndPreview)
{
    Window window(store, {PHOTO_A, PHOTO_B, PHOTO_A, PHOTO_B});
    QItemSelectionModel& selection = window.app.image_list().selection();
    selection.clearSelection();
    selection.select(window.app.image_list().model().index(1), QItemSelectionModel::Select);
    selection.select(window.app.image_list().model().index(3), QItemSelectionModel::Select);
    window.find<QPushButton>("button_03")->click();
    EXPECT_EQ(window.app.get_file_list(), QStringList({PHOTO_A, PHOTO_A}));
    EXPECT_EQ(window.count_text(), QStringLiteral("全部で2個"));
    EXPECT_FALSE(window.delete_enabled());
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.preview().isNull());

    selection.select(QItemSelection(window.app.image_list().model().index(0), window.app.image_list().model().index(1)),
                     QItemSelectionModel::Select);
    window.app.commandDeleteItems();
    EXPECT_TRUE(window.app.get_file_list().isEmpty());
    EXPECT_EQ(window.count_text(), QString());
}

TEST_F(WindowTest, MoveButtonsMoveTheSelectionAndTouchNothingElse)
{
    Window window(store, {"A.jpg", "B.jpg", "C.jpg", "D.jpg"});
    QItemSelectionModel& selection = window.app.image_list().selection();
    selection.select(window.app.image_list().model().index(1), QItemSelectionModel::ClearAndSelect);
    window.find<QPushButton>("button_02")->click();
    EXPECT_EQ(window.app.get_file_list(), QStringList({"B.jpg", "A.jpg", "C.jpg", "D.jpg"}));
    EXPECT_EQ(window.selected(), QStringList({"B.jpg"}));
    window.find<QPushButton>("button_down")->click();
    window.find<QPushButton>("button_down")->click();
    EXPECT_EQ(window.app.get_file_list(), QStringList({"A.jpg", "C.jpg", "B.jpg", "D.jpg"}));
    EXPECT_EQ(window.selected(), QStringList({"B.jpg"}));
    EXPECT_EQ(window.count_text(), QStringLiteral("全部で4個"));
    EXPECT_TRUE(window.delete_enabled());

    selection.clearSelection();
    window.app.commandMoveUp();
    window.app.commandMoveDown();
    EXPECT_EQ(window.app.get_file_list(), QStringList({"A.jpg", "C.jpg", "B.jpg", "D.jpg"}));
}

TEST_F(WindowTest, TheScrollBarAndTheListFollowEachOther)
{
    QStringList paths;
    for (int i = 0; i < 20; ++i)
        paths.append(QStringLiteral("%1.jpg").arg(i));
    Window window(store, paths);
    QCoreApplication::processEvents(); // the list lays its rows out
    auto* list = window.find<QListView>("listbox_01");
    auto* bar = window.find<QScrollBar>("vscrollbar");
    QScrollBar* inner = list->verticalScrollBar();
    // Seven rows show at a time: twenty rows scroll by thirteen.
    EXPECT_EQ(inner->maximum(), 13);
    EXPECT_EQ(bar->minimum(), inner->minimum());
    EXPECT_EQ(bar->maximum(), inner->maximum());
    EXPECT_EQ(bar->pageStep(), inner->pageStep());
    bar->setValue(5);
    EXPECT_EQ(inner->value(), 5);
    EXPECT_EQ(list->indexAt(QPoint(5, 5)).row(), 5);
    inner->setValue(9); // as the wheel over the list does
    EXPECT_EQ(bar->value(), 9);
}

TEST_F(WindowTest, AddFilesAsksWithTheTitleFolderAndTwoFileTypes)
{
    Window window(store);
    Dialogs::set_next_file_names({PHOTO_A, QStringLiteral("b.txt")});
    window.find<QPushButton>("button_01")->click();
    const std::vector<Dialogs::FileRequest> requests = Dialogs::take_file_requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, QStringLiteral("追加する画像ファイル"));
    EXPECT_EQ(requests[0].folder, QStringLiteral("."));
    EXPECT_EQ(
        requests[0].filters,
        QStringList(
            {QStringLiteral(
                 "画像ファイル (*.jpg *.jpeg *.jpe *.jfif *.png *.gif *.tif *.tiff *.bmp *.dib *.heic *.heif *.hif "
                 "*.avif *.webp)"),
             QStringLiteral("すべてのファイル (*.*)")}));
    EXPECT_EQ(window.app.get_file_list(), QStringList({PHOTO_A}));
    EXPECT_TRUE(window.selected().isEmpty());
    EXPECT_FALSE(window.delete_enabled());
    EXPECT_EQ(window.count_text(), QStringLiteral("全部で1個"));

    Dialogs::set_next_file_names({PHOTO_A, PHOTO_B});
    window.app.commandAddFiles();
    EXPECT_EQ(window.app.get_file_list(), QStringList({PHOTO_A, PHOTO_A, PHOTO_B}));
    EXPECT_EQ(window.selected(), QStringList({PHOTO_B}));

    // A cancelled dialog changes nothing, not even the selection.
    window.app.commandAddFiles();
    EXPECT_EQ(window.app.get_file_list(), QStringList({PHOTO_A, PHOTO_A, PHOTO_B}));
    EXPECT_EQ(window.selected(), QStringList({PHOTO_B}));
    EXPECT_EQ(Dialogs::take_file_requests().size(), 2u);
}

namespace {

void drop(QWidget& target, const QStringList& paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data.setUrls(urls);
    // The drag enters first: it makes the frame the drop's target.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &event);
    EXPECT_TRUE(event.isAccepted());
}

// Dropped files enter the list as the system spells paths (backslashes on Windows).
QStringList native(const QStringList& paths)
{
    QStringList out;
    for (const QString& path : paths)
        out << QDir::toNativeSeparators(path);
    return out;
}

} // namespace

TEST_F(WindowTest, DropsQueueExistingFilesUntilThePoll)
{
    QTemporaryDir dir;
    const QString text_file = dir.filePath(QStringLiteral("notes.txt"));
    QFile file(text_file);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString folder = dir.filePath(QStringLiteral("folder.jpg"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString missing = dir.filePath(QStringLiteral("missing.jpg"));

    Window window(store);
    EXPECT_TRUE(window.app.acceptDrops());
    // Drops over the list and over a box that takes typed text reach the frame too.
    drop(*window.find<QListView>("listbox_01")->viewport(), {PHOTO_A, folder, missing, PHOTO_B});
    drop(*window.find<QComboBox>("combobox_02")->lineEdit(), {PORTRAIT, text_file});
    EXPECT_EQ(window.find<QComboBox>("combobox_02")->currentText(), QStringLiteral("2"));
    // A folder is queued too; it holds no pictures.
    EXPECT_EQ(window.app.dropped(), native({PHOTO_A, folder, PHOTO_B, PORTRAIT, text_file}));
    EXPECT_TRUE(window.app.get_file_list().isEmpty());

    window.app.drop_check();
    EXPECT_TRUE(window.app.dropped().isEmpty());
    EXPECT_EQ(window.app.get_file_list(), native({PHOTO_A, PHOTO_B, PORTRAIT}));
    // The text file came last: it is turned away and the selection cleared.
    EXPECT_TRUE(window.selected().isEmpty());
    EXPECT_EQ(window.count_text(), QStringLiteral("全部で3個（3個追加）"));
}

TEST_F(WindowTest, TheFirstPollRunsWhenTheEventLoopIsIdle)
{
    Window window(store);
    drop(window.app, {PHOTO_A, PHOTO_B});
    QCoreApplication::processEvents();
    EXPECT_EQ(window.app.get_file_list(), native({PHOTO_A, PHOTO_B}));
    EXPECT_EQ(window.selected(), native({PHOTO_B}));
    window.app.list_panel().flush_preview();
    EXPECT_TRUE(shows_photo(window.preview(), PHOTO_B, 0));
}

TEST_F(WindowTest, IconIsLookedForInFourPlacesAndAnyFailureIgnored)
{
    enum Where { nowhere, start_dir, start_data, exe_data, installed, broken_in_start_dir };
    struct Case {
        Where where;
        bool icon;
    };
    const Case cases[] = {{nowhere, false}, {start_dir, true}, {start_data, true},
                          {exe_data, true}, {installed, true}, {broken_in_start_dir, false}};
    const QString icon_file = QStringLiteral(SOURCE_DIR "/data/ZM.ico");
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.where));
        QTemporaryDir start;
        QTemporaryDir exe;
        QDir().mkpath(start.filePath("data"));
        // The program stands in <prefix>/bin; an installed one keeps its icon in <prefix>/share/zumoreka.
        QDir().mkpath(exe.filePath("bin/data"));
        QDir().mkpath(exe.filePath("share/zumoreka"));
        if (c.where == start_dir)
            QFile::copy(icon_file, start.filePath("ZM.ico"));
        if (c.where == start_data)
            QFile::copy(icon_file, start.filePath("data/ZM.ico"));
        if (c.where == exe_data)
            QFile::copy(icon_file, exe.filePath("bin/data/ZM.ico"));
        if (c.where == installed)
            QFile::copy(icon_file, exe.filePath("share/zumoreka/ZM.ico"));
        if (c.where == broken_in_start_dir) {
            QFile broken(start.filePath("ZM.ico"));
            ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
            broken.write("no icon");
        }
        GenerationPlaces places;
        places.start_dir = start.path();
        places.executable_dir = exe.filePath("bin");
        Window window(store, {}, places);
        EXPECT_EQ(!window.root.windowIcon().isNull(), c.icon);
        if (c.icon) {
            EXPECT_TRUE(window.root.windowIcon().availableSizes().contains(QSize(32, 32)));
        }
    }
}

TEST_F(WindowTest, StoredListsAndValuesFillTheBoxes)
{
    {
        auto writer = store.store().create_for_write();
        writer->write("gyousuu_value", "5");
        writer->write("gyousuu_count", "5");
        for (int i = 0; i < 5; ++i)
            writer->write("gyousuu_" + std::to_string(i), std::to_string(i + 1));
        // A read-only box shows a stored value that is none of its rows.
        writer->write("page_size_value", "Letter");
        writer->write("page_size_count", "1");
        writer->write("page_size_0", "A4");
        ASSERT_TRUE(writer->close());
    }
    Window window(store);
    auto* rows = window.find<QComboBox>("combobox_02");
    EXPECT_EQ(rows->count(), 5);
    EXPECT_EQ(rows->itemText(4), QStringLiteral("5"));
    EXPECT_EQ(rows->currentText(), QStringLiteral("5"));
    EXPECT_EQ(window.find<QComboBox>("combobox_06")->currentText(), QStringLiteral("Letter"));
    EXPECT_EQ(window.find<QComboBox>("combobox_06")->count(), 1);
}

TEST_F(WindowTest, ResetShowsTheDefaultsAndKeepsTheDropDowns)
{
    {
        auto writer = store.store().create_for_write();
        writer->write("muki_value", "横向き");
        writer->write("font_name_value", "Arial");
        writer->write("font_name_count", "1");
        writer->write("font_name_0", "Arial");
        ASSERT_TRUE(writer->close());
    }
    Window window(store, {PHOTO_A});
    window.find<QComboBox>("combobox_03")->setEditText(QStringLiteral("7"));
    window.find<QPushButton>("button_06")->click();
    const std::vector<Dialogs::Box> boxes = Dialogs::take_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Dialogs::Kind::Information);
    EXPECT_EQ(boxes[0].title, QStringLiteral("ズモレカ"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("設定を初期化しました。"));
    EXPECT_EQ(window.find<QComboBox>("combobox_01")->currentText(), QStringLiteral("(指定なし)"));
    EXPECT_EQ(window.find<QComboBox>("combobox_03")->currentText(), QStringLiteral("2"));
    auto* font_name = window.find<QComboBox>("combobox_11");
    EXPECT_EQ(font_name->currentText(), QStringLiteral("(指定なし)"));
    ASSERT_EQ(font_name->count(), 1);
    EXPECT_EQ(font_name->itemText(0), QStringLiteral("Arial"));
    EXPECT_EQ(window.app.get_file_list(), QStringList({PHOTO_A}));
    EXPECT_EQ(window.app.settings(), settings::builtin_settings());

    // The built-in state was saved: a new window reads it back.
    Window next(store);
    EXPECT_EQ(next.app.settings(), settings::builtin_settings());
}

namespace {

// Types `text` into `edit` key by key, as the keyboard would.
void type(QLineEdit& edit, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(&edit, &press);
    }
}

} // namespace

TEST_F(WindowTest, ATypedValueStaysAsTyped)
{
    struct Case {
        const char* box;
        const char* typed; // a beginning of a row, or a row in other letters' case
    };
    const Case cases[] = {
        {"combobox_08", "3"},  {"combobox_09", "5"},    {"combobox_10", "MAX"}, {"combobox_11", "ms"},
        {"combobox_13", "写"}, {"combobox_04", "写真"}, {"combobox_02", "1"},
    };
    Window window(store);
    // The rows are offered while typing only into a box that has the focus.
    window.root.activateWindow();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.root.isActiveWindow());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        auto* combo = window.find<QComboBox>(c.box);
        ASSERT_NE(combo, nullptr);
        QLineEdit* edit = combo->lineEdit();
        edit->setFocus();
        edit->clear();
        const QString typed = QString::fromUtf8(c.typed);
        type(*edit, typed);
        EXPECT_EQ(combo->currentText(), typed);
        // Ending the edit with Return keeps the letters as they are.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(edit, &enter);
        EXPECT_EQ(combo->currentText(), typed);
    }
}

TEST_F(WindowTest, ExitClosesTheWindowWithoutSaving)
{
    Window window(store);
    window.find<QComboBox>("combobox_02")->setEditText(QStringLiteral("5"));
    window.find<QPushButton>("button_05")->click();
    EXPECT_FALSE(window.root.isVisible());
    settings::create_settings_key(store.store());
    Window next(store);
    EXPECT_EQ(next.find<QComboBox>("combobox_02")->currentText(), QStringLiteral("2"));
}

TEST(WindowFirstRun, ShowsTheIntroductionOnceTheContentIsInPlaceUntilTheKeyExists)
{
    Dialogs::answer_in_tests(true);
    ScratchStore store;
    {
        Window window(store, {PHOTO_A});
        EXPECT_TRUE(window.app.first_run());
        const std::vector<Dialogs::Box> boxes = Dialogs::take_boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].kind, Dialogs::Kind::Information);
        EXPECT_EQ(boxes[0].title, QStringLiteral("ズモレカ"));
        EXPECT_EQ(boxes[0].text, FIRST_RUN_TEXT);
        EXPECT_TRUE(boxes[0].over_visible_window);
        EXPECT_EQ(window.app.get_file_list(), QStringList({PHOTO_A}));
        EXPECT_TRUE(shows_photo(window.preview(), PHOTO_A, 0));
        window.app.commandExit();
    }
    EXPECT_FALSE(store.exists());
    // The exit step makes the key, and with it the next start an ordinary one.
    EXPECT_TRUE(settings::create_settings_key(store.store()));
    EXPECT_TRUE(store.exists());
    Window next(store);
    EXPECT_FALSE(next.app.first_run());
    EXPECT_TRUE(Dialogs::take_boxes().empty());
}

namespace {

// Where a generation run of the tests looks and writes: the template the build
// made (found one level above the start folder, as beside the programs) and
// the desktop of a fresh profile, found as the window finds the desktop
// (USERPROFILE names the profile on every system).
struct RunPlaces {
    RunPlaces() : desktop(profile.filePath(QStringLiteral("Desktop")))
    {
        places.start_dir = QStringLiteral(BINARY_DIR "/bin");
        EXPECT_TRUE(QDir().mkpath(desktop.path()));
        had_profile = qEnvironmentVariableIsSet("USERPROFILE");
        saved_profile = qgetenv("USERPROFILE");
        qputenv("USERPROFILE", QDir::toNativeSeparators(profile.path() + u'/').toLocal8Bit());
    }
    ~RunPlaces()
    {
        if (had_profile)
            qputenv("USERPROFILE", saved_profile);
        else
            qunsetenv("USERPROFILE");
    }
    RunPlaces(const RunPlaces&) = delete;
    RunPlaces& operator=(const RunPlaces&) = delete;

    QTemporaryDir profile;
    QDir desktop;
    GenerationPlaces places;
    bool had_profile = false;
    QByteArray saved_profile;
};

// Records each dialog that shows up over the window while a run works.
class ShownDialogs : public QObject {
public:
    ShownDialogs() { qApp->installEventFilter(this); }
    ~ShownDialogs() override { qApp->removeEventFilter(this); }

    struct Shown {
        QString title;
        QString text;
        Qt::WindowModality modality;
    };
    std::vector<Shown> shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* dialog = qobject_cast<QDialog*>(watched)) {
                const auto* label = dialog->findChild<QLabel*>();
                shown.push_back({dialog->windowTitle(), label ? label->text() : QString(), dialog->windowModality()});
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

int pictures_in(const QString& docx)
{
    const auto entries = test_support::read_zip(docx);
    const auto document = test_support::find_entry(entries, QStringLiteral("word/document.xml"));
    if (!document)
        return -1;
    const pugi::xml_document xml = test_support::parse_xml(document->content);
    return static_cast<int>(xml.select_nodes("//w:drawing").size());
}

} // namespace

TEST_F(WindowTest, GenerateWritesTheDocumentShowsSuccessAndSavesTheSettings)
{
    RunPlaces run;
    Window window(store, {PHOTO_A, PHOTO_B}, run.places);
    window.find<QComboBox>("combobox_02")->setEditText(QStringLiteral(" 1 "));
    window.find<QComboBox>("combobox_03")->setEditText(QStringLiteral("1"));
    window.find<QComboBox>("combobox_04")->setEditText(QString());
    ShownDialogs dialogs;
    window.find<QPushButton>("button_04")->click();

    // While the run worked, a modal dialog counted the pictures.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("ズモレカ"));
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("画像を処理しています… 1 / 2"));
    EXPECT_NE(dialogs.shown[0].modality, Qt::NonModal);

    const QStringList written = QDir(run.desktop.path()).entryList(QDir::Files);
    ASSERT_EQ(written.size(), 1);
    // The name carries the last picture's time: Nikon_D70.jpg's EXIF says it was taken on 15 March 2008.
    EXPECT_EQ(written[0], QStringLiteral("写真一覧-2008.03.15.docx"));
    EXPECT_EQ(pictures_in(run.desktop.filePath(written[0])), 2);
    const std::vector<Dialogs::Box> boxes = Dialogs::take_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Dialogs::Kind::Information);
    EXPECT_EQ(boxes[0].title, QStringLiteral("ズモレカ"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("デスクトップにファイル「%1」の保存に成功しました。").arg(written[0]));
    // The boxes show the tidied texts; the untrimmed ones were used and saved.
    EXPECT_EQ(window.find<QComboBox>("combobox_02")->currentText(), QStringLiteral("1"));
    EXPECT_EQ(window.find<QComboBox>("combobox_04")->currentText(), QStringLiteral("(指定なし)"));
    // The progress dialog is gone, and the list is as it was.
    EXPECT_TRUE(window.root.findChildren<QDialog*>().isEmpty());
    EXPECT_EQ(window.app.get_file_list(), QStringList({PHOTO_A, PHOTO_B}));
    EXPECT_EQ(window.app.current_filename(), PHOTO_B);

    Window next(store);
    EXPECT_EQ(next.find<QComboBox>("combobox_02")->currentText(), QStringLiteral(" 1 "));
    EXPECT_EQ(next.find<QComboBox>("combobox_04")->currentText(), QString());
    auto* rows = next.find<QComboBox>("combobox_02");
    EXPECT_EQ(rows->itemText(rows->count() - 1), QStringLiteral(" 1 "));
}

// Asks to cancel the run as soon as its progress dialog shows, in one of the
// three ways the dialog offers; the request arrives while the dialog lets
// events through between pictures.
class CancelOnShow : public QObject {
public:
    enum class Way { button, escape, close };
    explicit CancelOnShow(Way way) : way_(way) { qApp->installEventFilter(this); }
    ~CancelOnShow() override { qApp->removeEventFilter(this); }

    int shown = 0;
    QString button_text;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (event->type() != QEvent::Show || !dialog)
            return QObject::eventFilter(watched, event);
        ++shown;
        auto* button = dialog->findChild<QPushButton*>();
        button_text = button ? button->text() : QString();
        switch (way_) {
        case Way::button:
            if (button)
                QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
            break;
        case Way::escape:
            QCoreApplication::postEvent(dialog, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            break;
        case Way::close:
            QMetaObject::invokeMethod(dialog, &QWidget::close, Qt::QueuedConnection);
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Way way_;
};

TEST_F(WindowTest, CancelStopsTheRunWritesNothingAndSavesTheSettings)
{
    // The run's own temporary folder, so that every copy it made can be seen to be gone.
    QTemporaryDir temporary;
    struct TemporaryFolder {
        explicit TemporaryFolder(const QString& path) { qputenv("TMPDIR", path.toLocal8Bit()); }
        ~TemporaryFolder()
        {
            if (saved.isNull())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", saved);
        }
        QByteArray saved = qEnvironmentVariableIsSet("TMPDIR") ? qgetenv("TMPDIR") : QByteArray();
    } folder(temporary.path());
    QStringList photos;
    for (int i = 0; i < 12; ++i)
        photos << (i % 2 ? PHOTO_B : PHOTO_A);
    for (const CancelOnShow::Way way :
         {CancelOnShow::Way::button, CancelOnShow::Way::escape, CancelOnShow::Way::close}) {
        SCOPED_TRACE(static_cast<int>(way));
        RunPlaces run;
        // A document of the same name from before stays as it was.
        const QString earlier = run.desktop.filePath(QStringLiteral("一覧.docx"));
        {
            QFile file(earlier);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("earlier");
        }
        Window window(store, photos, run.places);
        window.find<QComboBox>("combobox_13")->setEditText(QStringLiteral("一覧"));
        window.find<QComboBox>("combobox_02")->setEditText(QStringLiteral("4"));
        auto cancel = std::make_unique<CancelOnShow>(way);
        window.app.commandOK();

        EXPECT_EQ(cancel->shown, 1);
        EXPECT_EQ(cancel->button_text, QStringLiteral("キャンセル"));
        cancel.reset();
        // The request came while the first picture was counted: the run stopped before the second.
        EXPECT_EQ(window.app.current_filename(), PHOTO_A);
        EXPECT_TRUE(Dialogs::take_boxes().empty());
        EXPECT_EQ(QDir(run.desktop.path()).entryList(QDir::Files), QStringList{QStringLiteral("一覧.docx")});
        QFile file(earlier);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("earlier"));
        EXPECT_EQ(QDir(temporary.path()).entryList({QStringLiteral("zumoreka-*")}, QDir::AllEntries | QDir::Hidden),
                  QStringList());
        EXPECT_TRUE(window.root.findChildren<QDialog*>().isEmpty());
        // The settings were saved as after a run that returned.
        Window next(store);
        EXPECT_EQ(next.find<QComboBox>("combobox_13")->currentText(), QStringLiteral("一覧"));
        EXPECT_EQ(next.find<QComboBox>("combobox_02")->currentText(), QStringLiteral("4"));

        // The next run starts afresh and goes to the end.
        window.find<QComboBox>("combobox_13")->setEditText(QStringLiteral("次"));
        window.app.commandOK();
        const std::vector<Dialogs::Box> boxes = Dialogs::take_boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QStringLiteral("デスクトップにファイル「次.docx」の保存に成功しました。"));
        EXPECT_EQ(pictures_in(run.desktop.filePath(QStringLiteral("次.docx"))), 12);
    }
}

TEST_F(WindowTest, GenerateReportsFailuresInBoxesAndSavesNothing)
{
    struct Case {
        const char* what;
        QStringList files;
        const char* rows;
        const char* title;
        QString text;
    };
    const QString missing = QStringLiteral("/no/such/folder/missing.jpg");
    const Case cases[] = {
        {"rows not a number", {PHOTO_A}, "abc", "ERROR", QStringLiteral("「行数」の欄が間違っています。")},
        {"empty list", {}, "3", "ERROR: ズモレカ", QStringLiteral("画像ファイルリストが空です。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunPlaces run;
        Window window(store, c.files, run.places);
        window.find<QComboBox>("combobox_02")->setEditText(QString::fromUtf8(c.rows));
        window.app.commandOK();
        const std::vector<Dialogs::Box> boxes = Dialogs::take_boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].kind, Dialogs::Kind::Error);
        EXPECT_EQ(boxes[0].title, QString::fromUtf8(c.title));
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_TRUE(QDir(run.desktop.path()).entryList(QDir::Files).isEmpty());
        EXPECT_TRUE(window.root.findChildren<QDialog*>().isEmpty());
        Window next(store);
        EXPECT_EQ(next.find<QComboBox>("combobox_02")->currentText(), QStringLiteral("2"));
    }

    // A picture that cannot be read ends the run with a text that names it.
    RunPlaces run;
    Window window(store, {PHOTO_A, missing}, run.places);
    window.app.commandOK();
    const std::vector<Dialogs::Box> boxes = Dialogs::take_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, QStringLiteral("ERROR: ズモレカ"));
    EXPECT_EQ(boxes[0].text,
              QStringLiteral("「missing.jpg」（2 枚目）: ファイル「%1」の日時を読めません。ファイルが見つかりません。")
                  .arg(missing));
    EXPECT_TRUE(QDir(run.desktop.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(window.root.findChildren<QDialog*>().isEmpty());
}

namespace {

// A folder of empty files under `dir`: their names are all that matters here.
QString folder_of(const QTemporaryDir& dir, const QStringList& names)
{
    const QString root = dir.filePath(QStringLiteral("photos"));
    for (const QString& name : names) {
        const QString path = root + u'/' + name;
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    }
    return root;
}

QStringList native(const QString& root, const QStringList& names)
{
    QStringList paths;
    for (const QString& name : names)
        paths << QDir::toNativeSeparators(root + u'/' + name);
    return paths;
}

QStringList action_texts(QWidget& widget)
{
    QStringList texts;
    for (QAction* action : widget.actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

} // namespace

TEST_F(WindowTest, AFolderFromEveryWayInAddsItsPicturesAndTheCountSaysHowMany)
{
    QTemporaryDir dir;
    const QString root = folder_of(dir, {"IMG_10.JPG", "IMG_2.jpg", "notes.txt", "sub/IMG_1.heic", "a.webp"});
    const QStringList pictures = native(root, {"a.webp", "IMG_2.jpg", "IMG_10.JPG", "sub/IMG_1.heic"});

    // The command line.
    {
        Window window(store, {PHOTO_A, root});
        EXPECT_EQ(window.app.get_file_list(), QStringList{PHOTO_A} + pictures);
        EXPECT_EQ(window.count_text(), QStringLiteral("全部で5個（5個追加）"));
    }
    // A drop.
    {
        Window window(store, {PHOTO_A});
        drop(*window.find<QListView>("listbox_01")->viewport(), {root});
        window.app.drop_check();
        EXPECT_EQ(window.app.get_file_list(), QStringList{PHOTO_A} + pictures);
        EXPECT_EQ(window.count_text(), QStringLiteral("全部で5個（4個追加）"));
        EXPECT_EQ(window.selected(), QStringList({pictures.last()}));
        // A single file afterwards: the plain count again.
        window.app.insert(PHOTO_B);
        EXPECT_EQ(window.count_text(), QStringLiteral("全部で6個"));
    }
    // The menu's "フォルダーを追加…", then a cancelled dialog.
    {
        Window window(store);
        Dialogs::take_file_requests();
        Dialogs::set_next_file_names({root});
        window.app.list_panel().commandAddFolder();
        window.app.list_panel().commandAddFolder();
        const std::vector<Dialogs::FileRequest> requests = Dialogs::take_file_requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].title, QStringLiteral("追加する画像ファイルのフォルダー"));
        EXPECT_EQ(requests[0].folder, QStringLiteral("."));
        EXPECT_EQ(window.app.get_file_list(), pictures);
        EXPECT_EQ(window.count_text(), QStringLiteral("全部で4個（4個追加）"));
    }
}

TEST_F(WindowTest, TheListsMenuHoldsTheNewActionsAndTheLayoutStays)
{
    Window window(store, {"B.jpg", "A.jpg"});
    auto* list = window.find<QListView>("listbox_01");
    EXPECT_EQ(list->contextMenuPolicy(), Qt::ActionsContextMenu);
    EXPECT_EQ(action_texts(*list),
              QStringList({"フォルダーを追加…", "-", "撮影日時順に並べ替え", "ファイル名順に並べ替え", "逆順にする",
                           "-", "選択を削除", "-", "メモを書く…", "写真の説明をメモに取り込む", "メモを書き出す…",
                           "メモを読み込む…", "-", "リストを開く…", "リストを保存…", "-", "表紙の項目…"}));
    // No new control stands in the window: only the list's own actions.
    EXPECT_TRUE(window.app.findChildren<QPushButton*>().size() == 7);
}

namespace {

// Answers the next modal dialog, a CoverDialog, with `answer` once it shows;
// `names` and `texts` get what its lines held before.
struct CoverAnswer {
    QStringList names;
    QStringList texts;
    bool shown = false;
};

void answer_cover_dialog(CoverAnswer& seen, const QStringList& answer, bool accept)
{
    QTimer::singleShot(0, [&seen, answer, accept] {
        auto* dialog = dynamic_cast<CoverDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no cover dialog";
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        seen.shown = true;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("表紙の項目"));
        for (const CoverItem& item : dialog->items()) {
            seen.names << item.name;
            seen.texts << item.value;
        }
        for (int i = 0; i < answer.size(); ++i)
            dialog->line(i)->setText(answer[i]);
        accept ? dialog->accept() : dialog->reject();
    });
}

void trigger_action(QWidget& widget, const QString& text)
{
    for (QAction* action : widget.actions()) {
        if (action->text() == text) {
            action->trigger();
            return;
        }
    }
    ADD_FAILURE() << "no action " << text.toStdString();
}

} // namespace

TEST_F(WindowTest, TheCoverItemsAreTheTemplatesPlaceholdersAndAreRememberedForEveryRun)
{
    RunPlaces run;
    auto parts = test_support::template_parts();
    for (auto& [name, content] : parts) {
        if (name == QStringLiteral("word/document.xml"))
            content.replace("<w:p/>", "<w:p><w:r><w:t>{{工事名}}</w:t></w:r><w:r><w:t>/{{日付}}</w:t></w:r></w:p>");
    }
    const QString cover_template = run.profile.filePath(QStringLiteral("表紙.docx"));
    QFile file(cover_template);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(test_support::make_zip(parts));
    file.close();
    run.places.template_path = cover_template;
    // A value of another template's cover, remembered before.
    ASSERT_TRUE(settings::save_cover_entries(store.store(), {{"日付", "4月1日"}, {"他", "x"}}));

    {
        Window window(store, {PHOTO_A}, run.places);
        auto* list = window.find<QListView>("listbox_01");
        CoverAnswer seen;
        answer_cover_dialog(seen, {QStringLiteral("体育館"), QString()}, true);
        trigger_action(*list, QStringLiteral("表紙の項目…"));
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.names, QStringList({"工事名", "日付"}));
        EXPECT_EQ(seen.texts, QStringList({"", "4月1日"}));
        EXPECT_EQ(settings::load_cover_entries(store.store()),
                  (std::vector<settings::CoverEntry>{{"日付", ""}, {"他", "x"}, {"工事名", "体育館"}}));

        window.find<QPushButton>("button_04")->click();
        const QStringList written = QDir(run.desktop.path()).entryList(QDir::Files);
        ASSERT_EQ(written.size(), 1);
        const auto main = test_support::find_entry(test_support::read_zip(run.desktop.filePath(written[0])),
                                                   QStringLiteral("word/document.xml"));
        ASSERT_TRUE(main);
        std::string cover;
        const pugi::xml_document xml = test_support::parse_xml(main->content);
        for (const pugi::xpath_node& t : xml.select_nodes("/w:document/w:body/w:p[1]//w:t"))
            cover += t.node().text().get();
        EXPECT_EQ(cover, "体育館/");
        const std::vector<Dialogs::Box> boxes = Dialogs::take_boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].text.endsWith(
            QStringLiteral("\n\n表紙の次の項目は空のままにしました。\n・値が空の項目（1 件）: 日付")))
            << boxes[0].text.toStdString();
    }

    // The next session offers what was given; a cancelled dialog changes nothing.
    Window next(store, {}, run.places);
    CoverAnswer seen;
    answer_cover_dialog(seen, {QStringLiteral("変えない")}, false);
    trigger_action(*next.find<QListView>("listbox_01"), QStringLiteral("表紙の項目…"));
    EXPECT_EQ(seen.texts, QStringList({"体育館", ""}));
    EXPECT_EQ(settings::load_cover_entries(store.store()).size(), 3u);

    // A template without placeholders: a box says how to make them.
    run.places.template_path = QStringLiteral(BINARY_DIR "/template.docx");
    Window plain(store, {}, run.places);
    trigger_action(*plain.find<QListView>("listbox_01"), QStringLiteral("表紙の項目…"));
    const std::vector<Dialogs::Box> boxes = Dialogs::take_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("ひな形の文書の本文に表紙の項目がありません。")));
}

TEST_F(WindowTest, SortActionsOrderTheListAndKeepTheSelection)
{
    const QString flower = QStringLiteral(TESTDATA_DIR "/modern/webp/flower_exif_prefixed.webp");  // 2003
    const QString irvine = QStringLiteral(TESTDATA_DIR "/modern/avif/irvine_iphone3gs_exif.avif"); // 2010
    const QString paris = QStringLiteral(TESTDATA_DIR "/modern/avif/paris_exif_icc_xmp.avif");     // 2022
    const QString gone = QStringLiteral("/nowhere/IMG_1.jpg");
    Window window(store, {paris, gone, irvine, flower});
    auto* list = window.find<QListView>("listbox_01");
    auto trigger = [&](const char* text) {
        for (QAction* action : list->actions()) {
            if (action->text() == QString::fromUtf8(text)) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no action " << text;
    };
    EXPECT_EQ(window.selected(), QStringList({flower}));

    trigger("撮影日時順に並べ替え");
    EXPECT_EQ(window.app.get_file_list(), QStringList({flower, irvine, paris, gone}));
    EXPECT_EQ(window.selected(), QStringList({flower}));
    trigger("逆順にする");
    EXPECT_EQ(window.app.get_file_list(), QStringList({gone, paris, irvine, flower}));
    trigger("ファイル名順に並べ替え");
    EXPECT_EQ(window.app.get_file_list(), QStringList({flower, gone, irvine, paris}));
    EXPECT_EQ(window.selected(), QStringList({flower}));

    // By the time "日時の種類" selects: the run's own time leaves the order alone.
    window.find<QComboBox>("combobox_14")->setCurrentText(QStringLiteral("docx生成日時"));
    trigger("撮影日時順に並べ替え");
    EXPECT_EQ(window.app.get_file_list(), QStringList({flower, gone, irvine, paris}));
}

TEST_F(WindowTest, DeleteKeyRemovesTheSelectionAndCtrlASelectsAll)
{
    Window window(store, {"A.jpg", "B.jpg", "C.jpg"});
    auto* list = window.find<QListView>("listbox_01");
    QApplication::setActiveWindow(&window.root);
    list->setFocus();
    auto press = [list](int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(list, &event);
    };
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(window.selected(), QStringList({"A.jpg", "B.jpg", "C.jpg"}));
    window.app.image_list().selection().select(window.app.image_list().model().index(1),
                                               QItemSelectionModel::ClearAndSelect);
    press(Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(window.app.get_file_list(), QStringList({"A.jpg", "C.jpg"}));
    EXPECT_EQ(window.count_text(), QStringLiteral("全部で2個"));
    EXPECT_FALSE(window.delete_enabled());
}

TEST_F(WindowTest, DraggingEntriesWithinTheListMovesThem)
{
    Window window(store, {"A.jpg", "B.jpg", "C.jpg", "D.jpg"});
    auto* list = window.find<ImageListView>("listbox_01");
    QItemSelectionModel& selection = window.app.image_list().selection();
    QStringListModel& model = window.app.image_list().model();
    selection.select(model.index(0), QItemSelectionModel::ClearAndSelect);
    selection.select(model.index(1), QItemSelectionModel::Select);
    std::unique_ptr<QMimeData> data(model.mimeData({model.index(0), model.index(1)}));
    // Into the lower half of "D.jpg": after it.
    const QRect last = list->visualRect(model.index(3));
    const QPoint at(last.center().x(), last.bottom() - 1);
    // The actions the list's model offers for a drag.
    const Qt::DropActions offered = model.supportedDragActions();
    ASSERT_TRUE(offered & Qt::CopyAction);
    QDragEnterEvent enter(at, offered, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent event(at, offered, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &event);
    EXPECT_TRUE(event.isAccepted());
    // Reported as a copy: the view that started the drag removes nothing.
    EXPECT_EQ(event.dropAction(), Qt::CopyAction);
    EXPECT_EQ(window.app.get_file_list(), QStringList({"C.jpg", "D.jpg", "A.jpg", "B.jpg"}));
    EXPECT_EQ(window.selected(), QStringList({"A.jpg", "B.jpg"}));
    EXPECT_EQ(list->drop_row(list->visualRect(model.index(0)).topLeft()), 0);
}
