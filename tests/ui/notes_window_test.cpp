/*
 * Drives the notes window and what surrounds it: typing into the selected entries, the list's
 * commands, CSV sheets, list files, the question at closing and the recovery copy. A test builds a
 * Window on the fixture's scratch store and folder, feeds it key events and menu actions, and
 * reads the notes back from the image list. Dialogs keep state shared by the whole process: a test
 * queues an answer or file names, then triggers the action, then takes the recorded boxes and file
 * requests. A box left untaken fails the test when it ends. One test runs a helper process instead
 * and kills it, to get a copy from a session that had no chance to close.
 */
#include "ui/notes_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <vector>

#include "notes/list_file.h"
#include "notes/notes_csv.h"
#include "notes/recovery.h"
#include "platform/testing/scratch_store.h"
#include "settings/persistence.h"
#include "tests/notes/note_printers.h"
#include "tests/ui/qt_printers.h"
#include "ui/dialogs.h"
#include "ui/list_actions.h"
#include "ui/zumoreka_application.h"

using platform::scratch::ScratchStore;

namespace {

// Clean, as list files and recovery copies give paths back.
const QString CAMERA = QDir::cleanPath(QStringLiteral(TESTDATA_DIR "/photos/camera")) + u'/';
const QString PHOTO_A = CAMERA + QStringLiteral("Canon_40D.jpg");
const QString PHOTO_B = CAMERA + QStringLiteral("Nikon_D70.jpg");
// The same words in XMP, EXIF, the XP tags and IPTC: "Der Goalie bin ig".
const QString DESCRIBED = CAMERA + QStringLiteral("no_exif.jpg");
// Only the camera's "OLYMPUS DIGITAL CAMERA", which is no description.
const QString PLACEHOLDER = CAMERA + QStringLiteral("olympus-c960.jpg");

// One window over a settings store and a recovery copy of its own.
class Window {
public:
    // By the time this returns, a question about an existing recovery copy has been asked and
    // answered. A test that expects one must write the copy and queue the answer before it builds
    // the Window.
    Window(ScratchStore& store, const QString& recovery, const QStringList& arguments = {})
        : app(root, store.store(), GenerationPlaces{}, arguments, recovery)
    {
        root.show();
    }

    // Looks the command up among the list's own actions by its exact text, so the "…" at the end
    // of a menu text has to be given too. An unknown text records a failure and gives null.
    QAction* action(const char* text)
    {
        for (QAction* action : list()->actions()) {
            if (action->text() == QString::fromUtf8(text))
                return action;
        }
        ADD_FAILURE() << "no action " << text;
        return nullptr;
    }
    QListView* list() { return root.findChild<QListView*>(QStringLiteral("listbox_01")); }
    ImageList& entries() { return app.image_list(); }
    // Replaces the selection rather than adding to it: everything is cleared first, then each row
    // is added. With an empty list nothing stays selected.
    void select(std::initializer_list<int> rows)
    {
        entries().selection().clearSelection();
        for (int row : rows)
            entries().selection().select(entries().model().index(row), QItemSelectionModel::Select);
    }
    std::vector<int> selected() { return entries().selected_rows(); }
    // One note for each entry, in list order; an entry without a note gives an empty string, so
    // indexes match the rows.
    QStringList notes() { return entries().photo_list().notes; }

    // Creates the window on first use only. One that was closed still exists, so it is returned as
    // it is, without being shown again.
    NotesWindow& notes_window()
    {
        if (!app.notes_window())
            app.show_notes_window();
        return *app.notes_window();
    }
    // Types `text` into the notes window's editor, key by key.
    void type(const QString& text)
    {
        // The events carry only text, with key code 0, and sendEvent delivers them before it
        // returns, so a test can check the notes on the next line. The loop goes by UTF-16 unit: a
        // character outside the basic plane would arrive as two separate halves.
        QPlainTextEdit* editor = notes_window().editor();
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(editor, &press);
        }
    }
    // Sends a key without text, for the keys that are told by code and modifiers, such as
    // Ctrl+Enter.
    void press(int key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(notes_window().editor(), &press);
    }

    // Must stay declared before `app`: app's constructor takes root, and members are destroyed in
    // reverse order, so root is still there while app goes.
    QWidget root;
    ZumorekaApplication app;
};

// A settings store that already holds a key, so that no first-run box appears.
class ExistingStore : public ScratchStore {
public:
    ExistingStore() { settings::create_settings_key(store()); }
};

// GoogleTest makes a new fixture for each test, so the store and the folder start fresh each time.
// Windows are locals of the test bodies and are gone before both.
class NotesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to be on before the first Window is built, since building one can already ask a
        // question, and a real box would wait for a user.
        Dialogs::answer_in_tests(true);
        ASSERT_TRUE(folder.isValid());
    }
    // Whatever a test expects it must take itself. This also makes "asks nothing" a real check in
    // tests that only go on after a close or an open.
    void TearDown() override { EXPECT_TRUE(Dialogs::take_boxes().empty()) << "a message box nobody expected"; }

    QString path(const QString& name) const { return folder.filePath(name); }
    // The "config" folder does not exist at the start, so saving the copy has to create it. One
    // test puts a plain file in its place to make saving fail.
    QString recovery() const { return path(QStringLiteral("config/recovery.json")); }

    ExistingStore store;
    QTemporaryDir folder;
};

// Waits up to five seconds for `done`, letting events through.
template <class Done> bool wait_for(Done done)
{
    // The condition is tried before the first wait, so one that already holds costs no time. The
    // short sleep keeps the loop from spinning; on a timeout the result is false and the caller
    // has to assert on it.
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// The count is that of all entries in the copy, not of those with a note: two photos of which one
// has a note still give 2.
QString question_text(int count)
{
    return QStringLiteral("前回、ズモレカは正しく終了しませんでした。メモ付きのリスト（%1 枚）を復元しますか？")
        .arg(count);
}

const QString CLOSE_QUESTION = QStringLiteral("メモが保存されていません。終了する前にリストを保存しますか？");
// The order matters: the number given to set_next_answer is an index into the buttons, so 0 saves,
// 1 goes on without saving and 2 cancels.
const QStringList SAVE_BUTTONS = {QStringLiteral("保存"), QStringLiteral("保存しない"), QStringLiteral("キャンセル")};

} // namespace

TEST_F(NotesTest, TheNotesWindowOpensFromTheMenuAndF6BesideTheMainWindow)
{
    Window window(store, recovery(), {PHOTO_A});
    EXPECT_EQ(window.action("メモを書く…")->shortcut(), QKeySequence(Qt::Key_F6));
    // With this context the key works wherever the focus is in the main window, not only on the
    // list that owns the action.
    EXPECT_EQ(window.action("メモを書く…")->shortcutContext(), Qt::WindowShortcut);
    window.action("メモを書く…")->trigger();
    NotesWindow* notes = window.app.notes_window();
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(notes->isVisible());
    EXPECT_TRUE(notes->isWindow());
    // A window of its own and yet a child of the main one: Qt allows both, and the parent then
    // owns it.
    EXPECT_EQ(notes->parentWidget(), &window.root);
    EXPECT_EQ(notes->windowTitle(), QStringLiteral("メモ"));
    // The main window keeps its size and its controls.
    EXPECT_EQ(window.root.size(), QSize(620, 460));
    // The editor must not turn up among the main window's controls.
    EXPECT_EQ(window.app.findChildren<QPlainTextEdit*>().size(), 0);

    // Closed, a double click on an entry leaves it closed; open, it comes to the front.
    notes->close();
    // visualRect is in the viewport's coordinates, and an item view gets its mouse events through
    // the viewport, so the click is sent there and not to the list itself.
    const QRect row = window.list()->visualRect(window.entries().model().index(0));
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(row.center()), QPointF(row.center()), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.list()->viewport(), &click);
    EXPECT_FALSE(notes->isVisible());
    window.app.show_notes_window();
    EXPECT_TRUE(notes->isVisible());
    // Closing only hides the window. The same object comes back, which is also why `notes` could
    // still be used after close().
    EXPECT_EQ(window.app.notes_window(), notes);
}

TEST_F(NotesTest, TheWindowShowsTheSelectedPhotoAndEveryKeystrokeGoesIntoItsEntry)
{
    Window window(store, recovery(), {PHOTO_A, PHOTO_B});
    window.select({0});
    NotesWindow& notes = window.notes_window();
    EXPECT_EQ(notes.file_name_text(), QStringLiteral("Canon_40D.jpg"));
    EXPECT_EQ(notes.hint_text(), QStringLiteral("Ctrl+Enter：次の写真へ　Ctrl+Shift+Enter：前の写真へ"));
    EXPECT_TRUE(notes.editor()->isEnabled());
    // The picture arrives later than the selection, so events have to run before its size can be
    // checked. Its width becomes 240 and its height 68 × 240 / 100 = 163.2, cut to 163.
    ASSERT_TRUE(wait_for([&] { return !notes.picture_pending(); }));
    // Canon_40D.jpg is 100×68: the picture keeps its proportions.
    EXPECT_EQ(notes.picture().size(), QSize(240, 163));

    window.type(QStringLiteral("北側"));
    EXPECT_EQ(window.notes(), QStringList({QStringLiteral("北側"), QString()}));
    // The second part must land behind the first. If a change of the note set the editor's text
    // anew, the cursor would jump to the start and the characters would end up in front.
    window.type(QStringLiteral("の壁"));
    EXPECT_EQ(window.entries().note(0), QStringLiteral("北側の壁"));
    // The list marks the entry; its text stays the path.
    const QModelIndex first = window.entries().model().index(0);
    // The note must not leak into the display text; the mark is a decoration, present only on the
    // entry that has a note.
    EXPECT_EQ(first.data(Qt::DisplayRole).toString(), PHOTO_A);
    EXPECT_FALSE(first.data(Qt::DecorationRole).isNull());
    EXPECT_TRUE(window.entries().model().index(1).data(Qt::DecorationRole).isNull());

    // Another photo: its own (empty) note; back again, the note is there.
    window.select({1});
    EXPECT_EQ(notes.file_name_text(), QStringLiteral("Nikon_D70.jpg"));
    EXPECT_EQ(notes.editor()->toPlainText(), QString());
    window.select({0});
    EXPECT_EQ(notes.editor()->toPlainText(), QStringLiteral("北側の壁"));

    // Nothing selected: nothing to write into.
    window.select({});
    EXPECT_FALSE(notes.editor()->isEnabled());
    EXPECT_EQ(notes.file_name_text(), QString());
    EXPECT_EQ(notes.hint_text(), QStringLiteral("一覧で写真を選ぶと、そのメモを書けます。"));
    EXPECT_TRUE(notes.picture().isNull());
}

TEST_F(NotesTest, SeveralSelectedEntriesTakeOneNoteTogether)
{
    // The same two photos twice over: a note belongs to an entry, not to a path, so rows 1 and 3
    // can hold different notes for one file.
    Window window(store, recovery(), {PHOTO_A, PHOTO_B, PHOTO_A, PHOTO_B});
    window.entries().set_note({3}, QStringLiteral("もとのメモ"));
    NotesWindow& notes = window.notes_window();
    window.select({0, 1, 2});
    // The first selected entry is named and the rest are counted: 3 selected gives "ほか 2 枚".
    EXPECT_EQ(notes.file_name_text(), QStringLiteral("Canon_40D.jpg ほか 2 枚"));
    EXPECT_EQ(notes.hint_text(), QStringLiteral("3 枚を選択中：書いたメモが 3 枚すべてに入ります。"));
    window.type(QStringLiteral("足場"));
    // Row 3 is outside the selection and keeps its note, although row 1 with the same photo
    // changed.
    EXPECT_EQ(window.notes(), QStringList({"足場", "足場", "足場", "もとのメモ"}));

    // Notes that differ are not shown, and the hint says why.
    window.select({2, 3});
    EXPECT_EQ(notes.editor()->toPlainText(), QString());
    EXPECT_EQ(notes.hint_text(), QStringLiteral("2 枚を選択中：書いたメモが 2 枚すべてに入ります。"
                                                "今のメモは写真ごとに違うため、ここには出していません。"));
    // The editor was empty, so its whole content is now "x", and that replaces both notes, "足場" as
    // well as "もとのメモ". Nothing is appended to the old ones.
    window.type(QStringLiteral("x"));
    EXPECT_EQ(window.notes(), QStringList({"足場", "足場", "x", "x"}));
}

TEST_F(NotesTest, CtrlEnterWalksThroughTheListAndTheMainSelectionFollows)
{
    Window window(store, recovery(), {PHOTO_A, PHOTO_B, PHOTO_A});
    window.select({0});
    window.app.show_notes_window();
    window.type(QStringLiteral("一"));
    window.press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(window.selected(), std::vector<int>({1}));
    window.type(QStringLiteral("二"));
    // The Enter of the number pad has a key code of its own and brings the keypad modifier along;
    // it has to move on just like Return.
    window.press(Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    window.type(QStringLiteral("三"));
    // At the end it stays.
    window.press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(window.selected(), std::vector<int>({2}));
    // From row 2 back to row 1; Shift turns the direction round.
    window.press(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(window.selected(), std::vector<int>({1}));
    // Row 1 already holds "二". The text goes behind it, so moving to a photo must leave the cursor
    // at the end of its note.
    window.type(QStringLiteral("の続き"));
    // A plain Enter is a line break within the note.
    window.press(Qt::Key_Return, Qt::NoModifier);
    window.type(QStringLiteral("改行"));
    EXPECT_EQ(window.notes(), QStringList({"一", "二の続き\n改行", "三"}));
    // Pressed twice from row 1: the first goes to row 0, the second finds no entry before it and
    // stays.
    window.press(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    window.press(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(window.selected(), std::vector<int>({0}));
    EXPECT_EQ(window.app.notes_window()->editor()->toPlainText(), QStringLiteral("一"));
}

TEST_F(NotesTest, NotesStayWithTheirPhotosThroughTheListsCommands)
{
    const QString flower = QStringLiteral(TESTDATA_DIR "/modern/webp/flower_exif_prefixed.webp");  // 2003
    const QString irvine = QStringLiteral(TESTDATA_DIR "/modern/avif/irvine_iphone3gs_exif.avif"); // 2010
    const QString paris = QStringLiteral(TESTDATA_DIR "/modern/avif/paris_exif_icc_xmp.avif");     // 2022
    // paris is in the list twice with different notes, so that the order of equal entries shows in
    // the results.
    Window window(store, recovery(), {paris, irvine, flower, paris});
    // Entries with the same path take their notes in turn: the first paris gets "p1", the second
    // "p2".
    window.entries().set_notes({{paris, "p1"}, {irvine, "i"}, {flower, "f"}, {paris, "p2"}});
    // The first letter of the file name followed by the note, so "ff" is flower with its own note,
    // and a note that strayed to irvine would show as "if". An entry without a note gives the
    // letter alone.
    auto pairs = [&] {
        QStringList list;
        for (const NoteEntry& entry : window.entries().entries())
            list << QFileInfo(entry.path).baseName().left(1) + entry.note;
        return list;
    };
    window.action("撮影日時順に並べ替え")->trigger();
    // By the years 2003, 2010, 2022, 2022. The two paris entries tie and keep the order they had.
    EXPECT_EQ(pairs(), QStringList({"ff", "ii", "pp1", "pp2"}));
    window.action("逆順にする")->trigger();
    EXPECT_EQ(pairs(), QStringList({"pp2", "pp1", "ii", "ff"}));
    window.action("ファイル名順に並べ替え")->trigger();
    // The names tie for paris again, and since the reversal put p2 first, p2 stays first. A sort
    // that is not stable could swap them.
    EXPECT_EQ(pairs(), QStringList({"ff", "ii", "pp2", "pp1"}));
    window.select({0});
    window.app.commandMoveDown();
    EXPECT_EQ(pairs(), QStringList({"ii", "ff", "pp2", "pp1"}));

    // Dragged within the list: the first two after the last.
    window.select({0, 1});
    QListView* list = window.list();
    PhotoListModel& model = window.entries().model();
    // mimeData() hands over a new object that the caller owns, while the drag events only point to
    // it, so it has to outlive both of them.
    std::unique_ptr<QMimeData> data(model.mimeData({model.index(0), model.index(1)}));
    const QRect last = list->visualRect(model.index(3));
    // Just above the bottom edge of the last row, so that the drop falls behind row 3 rather than
    // before it.
    const QPoint at(last.center().x(), last.bottom() - 1);
    // The enter event comes before the drop, as in a real drag; both are sent by hand because a
    // real one would run an event loop of its own.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &enter);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &drop);
    // From "ii", "ff", "pp2", "pp1": the two dragged rows now stand at the end, in their old order
    // and with their notes.
    EXPECT_EQ(pairs(), QStringList({"pp2", "pp1", "ii", "ff"}));

    window.select({1, 2});
    window.action("選択を削除")->trigger();
    EXPECT_EQ(pairs(), QStringList({"pp2", "ff"}));
    window.app.insert(PHOTO_A);
    EXPECT_EQ(pairs(), QStringList({"pp2", "ff", "C"}));
    // The run and the page preview take them side by side.
    EXPECT_EQ(window.entries().photo_list().paths, window.app.get_file_list());
    // The inserted photo brings an empty note along; without it the notes would be one shorter
    // than the paths.
    EXPECT_EQ(window.entries().photo_list().notes, QStringList({"p2", "f", ""}));
}

TEST_F(NotesTest, PhotosDescriptionsFillEmptyNotesOfTheSelectionOrOfAll)
{
    Window window(store, recovery(), {DESCRIBED, PLACEHOLDER, DESCRIBED, DESCRIBED});
    window.entries().set_note({2}, QStringLiteral("自分のメモ"));
    // Of these three only row 0 is filled: row 1 has no real description and row 2 has a note
    // already. Row 3 has a description but is not selected.
    window.select({0, 1, 2});
    window.action("写真の説明をメモに取り込む")->trigger();
    EXPECT_EQ(window.notes(), QStringList({"Der Goalie bin ig", "", "自分のメモ", ""}));
    // With nothing selected the command takes the whole list, and only row 3 is left to fill.
    window.select({});
    window.action("写真の説明をメモに取り込む")->trigger();
    EXPECT_EQ(window.notes(), QStringList({"Der Goalie bin ig", "", "自分のメモ", "Der Goalie bin ig"}));
    // By now no empty note has a description to take, so this third run changes nothing and says
    // so.
    window.action("写真の説明をメモに取り込む")->trigger();
    const std::vector<Dialogs::Box> boxes = Dialogs::take_boxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].kind, Dialogs::Kind::Information);
    EXPECT_EQ(boxes[0].text, QStringLiteral("写真の説明を 1 枚のメモに取り込みました。"));
    EXPECT_EQ(boxes[1].text, QStringLiteral("写真の説明を 1 枚のメモに取り込みました。"));
    EXPECT_EQ(boxes[2].text, QStringLiteral("メモに取り込める写真の説明はありませんでした"
                                            "（取り込むのはメモが空の写真だけです）。"));
}

TEST_F(NotesTest, NotesGoOutToACsvSheetAndComeBackMatchedToTheirPhotos)
{
    Window window(store, recovery(), {PHOTO_A, PHOTO_B});
    // Two awkward notes: one begins with "=", which a spreadsheet takes for a formula, the other
    // has a line break inside. Both must come back exactly as they were.
    window.entries().set_notes({{PHOTO_A, "=1+1 の式ではない"}, {PHOTO_B, "二行\n目"}});
    // Answers the next file dialog. The name has no extension on purpose.
    Dialogs::set_next_file_names({path("notes")});
    window.action("メモを書き出す…")->trigger();
    const std::vector<Dialogs::FileRequest> requests = Dialogs::take_file_requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, QStringLiteral("メモの書き出し"));
    EXPECT_EQ(requests[0].filters, QStringList({"CSV ファイル (*.csv)"}));
    // The extension is added to a name typed without one.
    const std::vector<NotesCsvRecord> written = read_notes_csv(path("notes.csv"));
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].note, QStringLiteral("=1+1 の式ではない"));
    EXPECT_EQ(written[1].note, QStringLiteral("二行\n目"));

    // Back into a list in another order, with a row for a photo it lacks.
    QFile sheet(path("edited.csv"));
    ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
    // Rows name the photo by file name alone, in another order than the export. The quoted "a,b"
    // checks that a comma inside quotes does not split the field.
    sheet.write(
        QStringLiteral("ファイル名,メモ\r\nNikon_D70.jpg,直した\r\nCanon_40D.jpg,\"a,b\"\r\nIMG_9.jpg,x\r\n").toUtf8());
    sheet.close();
    // Replaces the whole list. "古い" is there to show that a note from the sheet overwrites an
    // existing one, unlike the descriptions taken from photos.
    window.entries().set_entries({{PHOTO_B, "古い"}, {PHOTO_A, ""}});
    Dialogs::set_next_file_names({path("edited.csv")});
    window.action("メモを読み込む…")->trigger();
    EXPECT_EQ(window.notes(), QStringList({"直した", "a,b"}));
    std::vector<Dialogs::Box> boxes = Dialogs::take_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Dialogs::Kind::Information);
    // The rows that match are taken all the same; only the one without a photo is reported, with
    // its count and name.
    EXPECT_EQ(boxes[0].text, QStringLiteral("次のファイルのメモは取り込みませんでした。\n"
                                            "・一覧にないファイル（1 件）: IMG_9.jpg"));
    EXPECT_EQ(Dialogs::take_file_requests().at(0).title, QStringLiteral("メモの読み込み"));

    // A file that is no sheet of notes: the notes module's text, nothing changed.
    QFile other(path("other.csv"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("a,b\r\n1,2\r\n");
    other.close();
    Dialogs::set_next_file_names({path("other.csv")});
    window.action("メモを読み込む…")->trigger();
    boxes = Dialogs::take_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Dialogs::Kind::Error);
    EXPECT_EQ(boxes[0].text, QStringLiteral("「%1」からメモを読み込めません。"
                                            "最初の行に「メモ」と、「ファイル名」か「パス」の見出しが要ります。")
                                 .arg(QDir::toNativeSeparators(path("other.csv"))));
    // The bad sheet is turned down as a whole, so the notes of the earlier import are still there.
    EXPECT_EQ(window.notes(), QStringList({"直した", "a,b"}));
    // Cancelled dialogs do nothing.
    window.action("メモを書き出す…")->trigger();
    // No names are queued for these two dialogs, so they count as cancelled; the check in TearDown
    // makes sure that no box came up either.
    window.action("メモを読み込む…")->trigger();
}

TEST_F(NotesTest, AListFileKeepsTheListWithItsNotesAndOpeningAsksBeforeNotesAreLost)
{
    Window window(store, recovery(), {PHOTO_A, PHOTO_B, PHOTO_A});
    // The note sits on the second entry of a photo that is listed twice. The file has to keep
    // entries by position, as a table keyed by path would merge the two.
    window.entries().set_note({2}, QStringLiteral("二枚目の同じ写真"));
    EXPECT_TRUE(window.app.session().notes_unsaved());
    Dialogs::set_next_file_names({path("site")});
    EXPECT_TRUE(window.app.session().commandSaveList());
    EXPECT_EQ(Dialogs::take_file_requests().at(0).filters, QStringList({"ズモレカのリスト (*.zmlist)"}));
    EXPECT_EQ(window.app.session().list_file(), path("site.zmlist"));
    // Saving sets the name for the list and clears the unsaved mark together; the next open relies
    // on the mark to stay silent.
    EXPECT_FALSE(window.app.session().notes_unsaved());
    EXPECT_EQ(open_list_file(path("site.zmlist")),
              (std::vector<NoteEntry>{{PHOTO_A, ""}, {PHOTO_B, ""}, {PHOTO_A, "二枚目の同じ写真"}}));

    // Saved: opening another list asks nothing.
    save_list_file(path("other.zmlist"), {{PHOTO_B, "別のリスト"}});
    Dialogs::set_next_file_names({path("other.zmlist")});
    window.action("リストを開く…")->trigger();
    // A list's paths are shown in the system's form, as the file dialogs give them.
    EXPECT_EQ(window.entries().entries(), (std::vector<NoteEntry>{{QDir::toNativeSeparators(PHOTO_B), "別のリスト"}}));
    // The opened file becomes the list's own file, in place of the one saved before.
    EXPECT_EQ(window.app.session().list_file(), path("other.zmlist"));

    // Empties the record of file requests, so that the check after the cancelled open sees only
    // what that open asked for.
    Dialogs::take_file_requests();
    // Typed and not saved: opening asks first; キャンセル keeps everything.
    window.select({0});
    window.type(QStringLiteral("追記"));
    Dialogs::set_next_answer(2);
    window.action("リストを開く…")->trigger();
    std::vector<Dialogs::Box> boxes = Dialogs::take_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Dialogs::Kind::Question);
    EXPECT_EQ(boxes[0].text,
              QStringLiteral("メモが保存されていません。別のリストを開く前に、今のリストを保存しますか？"));
    EXPECT_EQ(boxes[0].buttons, SAVE_BUTTONS);
    // The question comes before the file dialog: after キャンセル no dialog may have been opened at
    // all.
    EXPECT_TRUE(Dialogs::take_file_requests().empty());
    EXPECT_EQ(window.notes(), QStringList({"別のリスト追記"}));
    // 保存しない: the list is replaced.
    Dialogs::set_next_answer(1);
    Dialogs::set_next_file_names({path("site.zmlist")});
    window.action("リストを開く…")->trigger();
    EXPECT_EQ(Dialogs::take_boxes().size(), 1u);
    EXPECT_EQ(window.notes(), QStringList({"", "", "二枚目の同じ写真"}));
    // Going on without saving must leave the old list's file alone: it still lacks the "追記" typed
    // into the window.
    EXPECT_EQ(open_list_file(path("other.zmlist")), (std::vector<NoteEntry>{{PHOTO_B, "別のリスト"}}));

    // A damaged list file: the notes module's text; the list stays.
    QFile broken(path("broken.zmlist"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{\"format\": ");
    broken.close();
    Dialogs::set_next_file_names({path("broken.zmlist")});
    window.action("リストを開く…")->trigger();
    boxes = Dialogs::take_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Dialogs::Kind::Error);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("リストファイル「%1」は壊れているため開けません。")
                                             .arg(QDir::toNativeSeparators(path("broken.zmlist")))))
        << boxes[0].text.toStdString();
    // Still the three entries of site.zmlist, so the file is read completely before the list is
    // replaced.
    EXPECT_EQ(window.entries().count(), 3);
}

TEST_F(NotesTest, EveryNoteChangeIsKeptInTheRecoveryCopyUntilANormalClose)
{
    {
        // The inner block ends this window before the next one is built on the same copy, as a
        // restart would.
        Window window(store, recovery(), {PHOTO_A, PHOTO_B});
        // No notes, no copy.
        window.app.session().flush_recovery();
        EXPECT_FALSE(QFile::exists(recovery()));
        window.select({1});
        window.type(QStringLiteral("ひび"));
        window.app.session().flush_recovery();
        // An assertion, because read_recovery gives an optional that is dereferenced further down.
        // Paths are compared with forward slashes, and the list file is empty because the list was
        // not saved or opened from one.
        ASSERT_EQ(read_recovery(recovery()), (RecoveryCopy{{{QDir::fromNativeSeparators(PHOTO_A), ""},
                                                            {QDir::fromNativeSeparators(PHOTO_B), "ひび"}},
                                                           QString()}));
        // The list around the notes is kept too.
        window.app.list_panel().commandReverse();
        // No note changed here, only the order. The noted photo must now be first in the copy, so
        // a change of the list has to renew it as well.
        window.app.session().flush_recovery();
        EXPECT_EQ(read_recovery(recovery())->entries.front().note, QStringLiteral("ひび"));
        // A close without saving, when asked: the window closes and the copy goes.
        Dialogs::set_next_answer(1);
        window.root.close();
        std::vector<Dialogs::Box> boxes = Dialogs::take_boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, CLOSE_QUESTION);
        EXPECT_FALSE(window.root.isVisible());
        EXPECT_FALSE(QFile::exists(recovery()));
    }
    // The next start offers nothing.
    Window next(store, recovery());
    // That no box came up is left to TearDown.
    EXPECT_EQ(next.entries().count(), 0);
}

TEST_F(NotesTest, ClosingWithNotesNotSavedAsksToSave)
{
    // `answer` is an index into SAVE_BUTTONS. An empty `file_answer` means that the save dialog,
    // if it opens, is cancelled.
    struct Case {
        const char* name;
        int answer;
        QStringList file_answer; // the save dialog's, for 保存
        bool closed;
        bool saved;
    };
    // The second case is the subtle one: 保存 is chosen, but the dialog that follows is cancelled.
    // Nothing has been saved then, so the window must stay open as if キャンセル had been pressed.
    const Case cases[] = {
        {"save", 0, {QStringLiteral("saved.zmlist")}, true, true},
        {"save, dialog cancelled", 0, {}, false, false},
        {"don't save", 1, {}, true, false},
        {"cancel", 2, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the file of an earlier round, so that its presence below speaks for this round
        // alone.
        QFile::remove(path("saved.zmlist"));
        Window window(store, recovery(), {PHOTO_A});
        window.select({0});
        window.type(QStringLiteral("メモ"));
        Dialogs::set_next_answer(c.answer);
        if (!c.file_answer.isEmpty())
            Dialogs::set_next_file_names({path(c.file_answer.front())});
        // close() tells whether the window accepted the closing, so this is the user's answer as
        // seen from outside.
        EXPECT_EQ(window.root.close(), c.closed);
        std::vector<Dialogs::Box> boxes = Dialogs::take_boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].kind, Dialogs::Kind::Question);
        EXPECT_EQ(boxes[0].title, QStringLiteral("ズモレカ"));
        EXPECT_EQ(boxes[0].text, CLOSE_QUESTION);
        EXPECT_EQ(boxes[0].buttons, SAVE_BUTTONS);
        EXPECT_EQ(window.root.isVisible(), !c.closed);
        EXPECT_EQ(QFile::exists(path("saved.zmlist")), c.saved);
        // For a window that stays open this writes the pending copy. For a closed one it checks
        // that a late flush does not bring the removed copy back.
        window.app.session().flush_recovery();
        // The copy goes with a close, and stays while the window does.
        EXPECT_EQ(QFile::exists(recovery()), !c.closed);
        Dialogs::take_file_requests();
        // A copy left from a round that stayed open would make the next round's window offer it,
        // and that round would then count one box too many.
        QFile::remove(recovery());
    }

    // Saved, or never written: closing asks nothing.
    Window saved(store, recovery(), {PHOTO_A});
    saved.entries().set_note({0}, QStringLiteral("メモ"));
    Dialogs::set_next_file_names({path("saved.zmlist")});
    ASSERT_TRUE(saved.app.session().commandSaveList());
    EXPECT_TRUE(saved.root.close());
    Window plain(store, recovery(), {PHOTO_A});
    EXPECT_TRUE(plain.root.close());
}

TEST_F(NotesTest, ACopyLeftByASessionThatDidNotCloseIsOfferedBack)
{
    // The list file named here does not exist on disk; only its path travels with the copy.
    const RecoveryCopy copy{{{PHOTO_A, ""}, {PHOTO_B, "前回のメモ"}}, path("site.zmlist")};
    {
        save_recovery(copy, recovery());
        // Queued before the window is built, as the offer comes while it starts.
        Dialogs::set_next_answer(0);
        Window window(store, recovery(), {PHOTO_A});
        std::vector<Dialogs::Box> boxes = Dialogs::take_boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].kind, Dialogs::Kind::Question);
        EXPECT_EQ(boxes[0].text, question_text(2));
        EXPECT_EQ(boxes[0].buttons, QStringList({"復元する", "復元しない"}));
        EXPECT_TRUE(boxes[0].over_visible_window);
        // The copy's list first, then the photos the program was started with.
        EXPECT_EQ(window.entries().entries(), (std::vector<NoteEntry>{{QDir::toNativeSeparators(PHOTO_A), ""},
                                                                      {QDir::toNativeSeparators(PHOTO_B), "前回のメモ"},
                                                                      {PHOTO_A, ""}}));
        EXPECT_EQ(window.app.session().list_file(), path("site.zmlist"));
        // Restored notes count as not saved, even though a list file is known: they are only in
        // the recovery copy so far.
        EXPECT_TRUE(window.app.session().notes_unsaved());
        window.app.session().flush_recovery();
        // Restoring does not use the copy up. If this session is killed too, the notes can be
        // offered again.
        EXPECT_TRUE(QFile::exists(recovery()));
    }
    {
        // 復元しない: the copy is removed and the list starts empty.
        save_recovery(copy, recovery());
        Dialogs::set_next_answer(1);
        Window window(store, recovery());
        EXPECT_EQ(Dialogs::take_boxes().size(), 1u);
        EXPECT_EQ(window.entries().count(), 0);
        EXPECT_FALSE(QFile::exists(recovery()));
    }
    {
        // A copy without any note is no loss: removed without asking.
        save_recovery({{{PHOTO_A, " "}}, QString()}, recovery());
        // The one note in this copy is a single space, and a note of white space counts as none.
        // No answer is queued, since no question may come.
        Window window(store, recovery());
        EXPECT_FALSE(QFile::exists(recovery()));
    }
    {
        // A damaged copy: the notes module's text; the file stays to be looked at.
        QDir().mkpath(QFileInfo(recovery()).path());
        QFile damaged(recovery());
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        // An opening brace alone is not valid JSON, so reading must fail.
        damaged.write("{");
        damaged.close();
        Window window(store, recovery());
        const std::vector<Dialogs::Box> boxes = Dialogs::take_boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].kind, Dialogs::Kind::Error);
        EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("復元用のファイル「%1」は壊れているため開けません。")
                                                 .arg(QDir::toNativeSeparators(recovery()))))
            << boxes[0].text.toStdString();
        EXPECT_TRUE(QFile::exists(recovery()));
    }
}

TEST_F(NotesTest, AKilledWindowLeavesTheRecoveryCopyAndTheNextStartOffersIt)
{
    QProcess child;
    // Starts from the full environment, since the child needs the rest of it to run, and then
    // replaces single values.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child uses its default places. These two variables, one for Linux and one for Windows,
    // move them into the test's folder, away from the real configuration of whoever runs the test.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    environment.insert(QStringLiteral("LOCALAPPDATA"), path(QStringLiteral("config")));
    // The platform this test runs on (offscreen here, Windows' own under Wine).
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QGuiApplication::platformName());
    child.setProcessEnvironment(environment);
    // The last photo given is the selected one, so the helper's note goes to PHOTO_B.
    child.start(QStringLiteral(NOTES_CRASH_HELPER), {PHOTO_A, PHOTO_B});
    ASSERT_TRUE(child.waitForStarted(10000));
    // The helper types a note into the window and says so once the copy is on disk.
    QByteArray said;
    QElapsedTimer timer;
    timer.start();
    // Output may come in pieces, so it is collected until the whole word is there. Each wait lasts
    // at most a second, and the loop as a whole gives up after about 30.
    while (!said.contains("typed\n") && timer.elapsed() < 30000) {
        child.waitForReadyRead(1000);
        said += child.readAllStandardOutput();
        // Done on all the text so far and not on the new piece, so that a CR and LF that came in
        // two pieces are still joined.
        said.replace("\r\n", "\n"); // Windows writes its lines with CR LF
    }
    // The child's error output goes into the message, as it is the best hint why the helper did
    // not get this far.
    ASSERT_TRUE(said.contains("typed\n")) << said.toStdString() << child.readAllStandardError().toStdString();
    child.kill(); // SIGKILL: nothing of the window's own ending runs
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    // The helper prints the path on the first line. The line ends were made plain above, so no CR
    // clings to the path.
    const QString copy_path = QString::fromUtf8(said.split('\n').front());
    ASSERT_TRUE(QFile::exists(copy_path)) << copy_path.toStdString();
    // Shows that the child really took the changed environment and wrote into the test's folder.
    EXPECT_TRUE(copy_path.startsWith(path(QStringLiteral("config"))));
    const std::optional<RecoveryCopy> copy = read_recovery(copy_path);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->entries, (std::vector<NoteEntry>{{PHOTO_A, ""}, {PHOTO_B, "現場で書いたメモ"}}));

    Dialogs::set_next_answer(0);
    // Started without photos, so whatever is in the list comes from the child's copy.
    Window next(store, copy_path);
    const std::vector<Dialogs::Box> boxes = Dialogs::take_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, question_text(2));
    EXPECT_EQ(next.notes(), QStringList({"", "現場で書いたメモ"}));
}

TEST_F(NotesTest, ARecoveryCopyThatCannotBeWrittenIsReportedOnceAndTypingGoesOn)
{
    // A file stands where the copy's folder should be.
    QFile blocker(path(QStringLiteral("config")));
    // Opening and closing leaves an empty file named "config". No folder can be made under that
    // name, so each try to save the copy fails.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Window window(store, recovery(), {PHOTO_A});
    window.select({0});
    window.type(QStringLiteral("書ける"));
    // Typing has given several reasons to save by now, and this forces a try. Even so, just one
    // box is expected below.
    window.app.session().flush_recovery();
    // Lets queued events run, so that a report that waits for the event loop is counted as well.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.entries().note(0), QStringLiteral("書ける"));
    const std::vector<Dialogs::Box> boxes = Dialogs::take_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Dialogs::Kind::Error);
    EXPECT_TRUE(boxes[0].text.startsWith(
        QStringLiteral("復元用のファイル「%1」を保存できません。\n").arg(QDir::toNativeSeparators(recovery()))))
        << boxes[0].text.toStdString();
    // Closing asks as always, and nothing waits for the copy.
    Dialogs::set_next_answer(1);
    EXPECT_TRUE(window.root.close());
    // Only the closing question: the copy that cannot be written causes no second report and does
    // not hold the window open.
    EXPECT_EQ(Dialogs::take_boxes().size(), 1u);
}
