#include "ui/page_preview.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTemporaryDir>

#include "platform/testing/scratch_store.h"
#include "settings/persistence.h"
#include "ui/dialogs.h"
#include "ui/zumoreka_application.h"

using platform::scratch::ScratchStore;

namespace {

const QString CAMERA = QStringLiteral(TESTDATA_DIR "/photos/camera/");

QStringList five_photos()
{
    QStringList files;
    for (const char* name : {"Canon_40D.jpg", "nikon-e950.jpg", "DSCN0010.jpg", "kodak-dc210.jpg", "Nikon_D70.jpg"})
        files << CAMERA + QString::fromLatin1(name);
    return files;
}

class ExistingStore : public ScratchStore {
public:
    ExistingStore() { settings::create_settings_key(store()); }
};

// The main window with the template the build made, as the program finds it.
class Window {
public:
    explicit Window(ScratchStore& store, const QStringList& arguments) : app(root, store.store(), places(), arguments)
    {
        root.show();
    }
    static GenerationPlaces places()
    {
        GenerationPlaces p;
        p.start_dir = QStringLiteral(BINARY_DIR "/bin");
        return p;
    }
    QComboBox* combo(const char* name) { return root.findChild<QComboBox*>(QLatin1String(name)); }
    // Types `text` into a combo box as the user would: the field's text replaced.
    void type(const char* name, const QString& text) { combo(name)->lineEdit()->setText(text); }

    QWidget root;
    ZumorekaApplication app;
};

// Lets the event loop run until the preview's pending update has happened.
void settle(PagePreviewWindow& preview)
{
    QDeadlineTimer deadline(10000);
    while (preview.update_pending() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_FALSE(preview.update_pending());
}

QPushButton* button(PagePreviewWindow& preview, const QString& text)
{
    for (QPushButton* b : preview.findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    ADD_FAILURE() << text.toStdString();
    return nullptr;
}

class PagePreviewTest : public ::testing::Test {
protected:
    void SetUp() override { Dialogs::answer_in_tests(true); }
    void TearDown() override { EXPECT_TRUE(Dialogs::take_boxes().empty()) << "a message box nobody expected"; }
    ExistingStore store;
};

} // namespace

TEST_F(PagePreviewTest, F5OpensThePagesAndTheButtonsTurnThem)
{
    Window window(store, five_photos());
    EXPECT_EQ(window.app.page_preview(), nullptr);
    // The window's F5 key, as the shortcut map would fire it.
    QShortcut* f5 = nullptr;
    for (QShortcut* shortcut : window.root.findChildren<QShortcut*>())
        if (shortcut->key() == QKeySequence(Qt::Key_F5))
            f5 = shortcut;
    ASSERT_NE(f5, nullptr);
    EXPECT_TRUE(f5->isEnabled());
    Q_EMIT f5->activated();
    PagePreviewWindow* preview = window.app.page_preview();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("ページのプレビュー"));
    // Two rows of two: four pictures and one.
    EXPECT_EQ(preview->page_count(), 2);
    EXPECT_EQ(preview->page_text(), QStringLiteral("1 / 2 ページ"));
    EXPECT_EQ(preview->plan()->pages[0].heading, QStringLiteral("写真一覧(1)"));
    EXPECT_FALSE(preview->page_image().isNull());
    EXPECT_FALSE(button(*preview, QStringLiteral("前のページ"))->isEnabled());
    button(*preview, QStringLiteral("次のページ"))->click();
    EXPECT_EQ(preview->page_text(), QStringLiteral("2 / 2 ページ"));
    EXPECT_FALSE(button(*preview, QStringLiteral("次のページ"))->isEnabled());
    button(*preview, QStringLiteral("前のページ"))->click();
    EXPECT_EQ(preview->page_text(), QStringLiteral("1 / 2 ページ"));
}

TEST_F(PagePreviewTest, DoubleClickOnThePreviewOpensIt)
{
    Window window(store, five_photos());
    QLabel* small = window.root.findChild<QLabel*>(QStringLiteral("label_18"));
    ASSERT_NE(small, nullptr);
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), small->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(small, &click);
    ASSERT_NE(window.app.page_preview(), nullptr);
    EXPECT_TRUE(window.app.page_preview()->isVisible());
    EXPECT_EQ(window.app.page_preview()->page_count(), 2);
}

// Settings typed and the list changed show after the pause, on the page shown
// while it exists; refused settings and failed layouts are a line of text.
TEST_F(PagePreviewTest, FollowsTheWindowAndShowsFailuresInPlace)
{
    Window window(store, five_photos());
    window.app.show_page_preview();
    PagePreviewWindow& preview = *window.app.page_preview();
    const int decoded = preview.decoded_count();
    EXPECT_EQ(decoded, 4); // the pictures of the page shown

    preview.show_next_page();
    window.type("combobox_02", QStringLiteral("1")); // one row of two
    EXPECT_TRUE(preview.update_pending());
    EXPECT_EQ(preview.page_count(), 2); // not yet
    settle(preview);
    EXPECT_EQ(preview.page_count(), 3);
    EXPECT_EQ(preview.page_text(), QStringLiteral("2 / 3 ページ"));

    // Refused by the input check: its text, no box, no page.
    window.type("combobox_02", QStringLiteral("abc"));
    settle(preview);
    EXPECT_EQ(preview.message(), QStringLiteral("「行数」の欄が間違っています。"));
    EXPECT_EQ(preview.page_count(), 0);
    EXPECT_TRUE(preview.page_text().isEmpty());

    // A box too small for the pictures.
    window.type("combobox_02", QStringLiteral("30"));
    settle(preview);
    EXPECT_EQ(preview.message(), QStringLiteral("「Canon_40D.jpg」（1 枚目）: "
                                                "画像を収める枠が小さすぎます。行数・列数・余白を見直してください。"));

    // Fixed: the pages are back, from the first.
    window.type("combobox_02", QStringLiteral("2"));
    settle(preview);
    EXPECT_TRUE(preview.message().isEmpty());
    EXPECT_EQ(preview.page_text(), QStringLiteral("1 / 2 ページ"));
    preview.show_next_page();

    // The list shortened to one page: the last page that exists is shown.
    window.app.image_list().selection().select(window.app.image_list().model().index(4, 0),
                                               QItemSelectionModel::ClearAndSelect);
    window.app.commandDeleteItems();
    settle(preview);
    EXPECT_EQ(preview.page_text(), QStringLiteral("1 / 1 ページ"));
    EXPECT_EQ(preview.plan()->pages[0].cells.size(), 4u);

    // Pictures are decoded once: the redraws took the kept ones.
    EXPECT_EQ(preview.decoded_count(), 5);

    // Nothing was saved: the settings store holds what it held.
    EXPECT_EQ(window.app.settings().gyousuu.value, "2");
}
