// The list session without a window: an ImageList, a session over it, and
// the dialogs answered through their seam.
#include "ui/list_session.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "notes/recovery.h"
#include "tests/ui/qt_printers.h"
#include "ui/dialogs.h"
#include "ui/image_list.h"

namespace {

const QString TITLE = QStringLiteral("ズモレカ");
const QStringList SAVE_BUTTONS = {QStringLiteral("保存"), QStringLiteral("保存しない"), QStringLiteral("キャンセル")};
const QString OPEN_QUESTION =
    QStringLiteral("メモが保存されていません。別のリストを開く前に、今のリストを保存しますか？");
const QString CLOSE_QUESTION = QStringLiteral("メモが保存されていません。終了する前にリストを保存しますか？");

QString recovery_question(int photos)
{
    return QStringLiteral("前回、ズモレカは正しく終了しませんでした。メモ付きのリスト（%1 枚）を復元しますか？")
        .arg(photos);
}

class ListSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Dialogs::answer_in_tests(true);
        Dialogs::take_boxes();
        Dialogs::take_file_requests();
    }
    void TearDown() override { EXPECT_TRUE(Dialogs::take_boxes().empty()) << "a message box nobody expected"; }

    QString path(const QString& name) const { return QDir::cleanPath(dir.filePath(name)); }
    QString photo(const char* name) const { return path(QString::fromLatin1(name)); }

    // A session over `list` whose recovery copy is at `recovery` (the folder's own when empty).
    std::unique_ptr<ListSession> open_session(const QString& recovery = QString())
    {
        return std::make_unique<ListSession>(list, recovery.isEmpty() ? recovery_path() : recovery);
    }
    QString recovery_path() const { return path(QStringLiteral("config/recovery.json")); }

    QTemporaryDir dir;
    ImageList list;
};

} // namespace

TEST_F(ListSessionTest, SavingNamesTheListFileAndOpeningItBringsTheNotesBack)
{
    auto session = open_session();
    list.set_entries({{photo("a.jpg"), QString()}, {photo("b.jpg"), QString()}});
    EXPECT_FALSE(session->notes_unsaved()) << "a new list is no change to a note";
    list.set_note({0}, QStringLiteral("ひび"));
    EXPECT_TRUE(session->notes_unsaved());

    Dialogs::set_next_file_names({path(QStringLiteral("site"))});
    EXPECT_TRUE(session->commandSaveList());
    EXPECT_EQ(session->list_file(), path(QStringLiteral("site.zmlist"))) << "the extension is added";
    EXPECT_TRUE(QFile::exists(session->list_file()));
    EXPECT_FALSE(session->notes_unsaved());
    const std::vector<Dialogs::FileRequest> saves = Dialogs::take_file_requests();
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].title, QStringLiteral("リストの保存"));
    EXPECT_EQ(saves[0].folder, QStringLiteral("./リスト.zmlist"));
    EXPECT_EQ(saves[0].filters, QStringList{QStringLiteral("ズモレカのリスト (*.zmlist)")});

    // A later change, not saved: opening asks first ("保存しない" here).
    list.set_note({1}, QStringLiteral("消える"));
    Dialogs::set_next_answer(1);
    Dialogs::set_next_file_names({path(QStringLiteral("site.zmlist"))});
    session->commandOpenList();
    const std::vector<Dialogs::Box> boxes = Dialogs::take_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Dialogs::Kind::Question);
    EXPECT_EQ(boxes[0].text, OPEN_QUESTION);
    EXPECT_EQ(boxes[0].buttons, SAVE_BUTTONS);
    const std::vector<Dialogs::FileRequest> opens = Dialogs::take_file_requests();
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].title, QStringLiteral("リストを開く"));
    EXPECT_EQ(opens[0].folder, dir.path()) << "the list file's folder";
    EXPECT_EQ(list.entries(), (std::vector<NoteEntry>{{photo("a.jpg"), QStringLiteral("ひび")}, {photo("b.jpg"), ""}}));
    EXPECT_EQ(session->list_file(), path(QStringLiteral("site.zmlist")));
    EXPECT_FALSE(session->notes_unsaved());
}

TEST_F(ListSessionTest, AListComesInThroughTheReplacementItIsGiven)
{
    auto session = open_session();
    list.set_entries({{photo("a.jpg"), QStringLiteral("メモ")}});
    Dialogs::set_next_file_names({path(QStringLiteral("one.zmlist"))});
    ASSERT_TRUE(session->commandSaveList());
    std::vector<std::vector<NoteEntry>> replaced;
    session->set_replace([&](const std::vector<NoteEntry>& entries) { replaced.push_back(entries); });
    Dialogs::set_next_file_names({path(QStringLiteral("one.zmlist"))});
    session->commandOpenList();
    EXPECT_EQ(replaced, (std::vector<std::vector<NoteEntry>>{{{photo("a.jpg"), QStringLiteral("メモ")}}}));
    Dialogs::take_file_requests();
}

TEST_F(ListSessionTest, FailuresAreShownWithTheirTextAndChangeNothing)
{
    auto session = open_session();
    list.set_entries({{photo("a.jpg"), QString()}});
    list.set_note({0}, QStringLiteral("メモ"));

    // Saving into a folder that does not exist.
    const QString unwritable = path(QStringLiteral("missing/x.zmlist"));
    Dialogs::set_next_file_names({unwritable});
    EXPECT_FALSE(session->commandSaveList());
    std::vector<Dialogs::Box> boxes = Dialogs::take_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Dialogs::Kind::Error);
    EXPECT_EQ(boxes[0].title, TITLE);
    EXPECT_TRUE(boxes[0].text.startsWith(
        QStringLiteral("リストファイル「%1」を保存できません。").arg(QDir::toNativeSeparators(unwritable))))
        << boxes[0].text.toStdString();
    EXPECT_TRUE(session->list_file().isEmpty());
    EXPECT_TRUE(session->notes_unsaved());

    // Opening a file that is no list file, after "保存しない".
    const QString foreign = path(QStringLiteral("other.zmlist"));
    QFile file(foreign);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"format": "something-else"})");
    file.close();
    Dialogs::set_next_answer(1);
    Dialogs::set_next_file_names({foreign});
    session->commandOpenList();
    boxes = Dialogs::take_boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].kind, Dialogs::Kind::Question);
    EXPECT_EQ(boxes[1].kind, Dialogs::Kind::Error);
    EXPECT_EQ(
        boxes[1].text,
        QStringLiteral("「%1」はズモレカのリストファイルではありません。").arg(QDir::toNativeSeparators(foreign)));
    EXPECT_EQ(list.entries(), (std::vector<NoteEntry>{{photo("a.jpg"), QStringLiteral("メモ")}}));
    EXPECT_TRUE(session->list_file().isEmpty());

    // Cancelled dialogs: nothing saved, nothing opened, no box.
    EXPECT_FALSE(session->commandSaveList());
    Dialogs::set_next_answer(2); // "キャンセル" before opening
    session->commandOpenList();
    ASSERT_EQ(Dialogs::take_boxes().size(), 1u);
    EXPECT_EQ(Dialogs::take_file_requests().size(), 3u) << "the two failing ones and the cancelled save";
    EXPECT_TRUE(session->notes_unsaved());
}

TEST_F(ListSessionTest, TheRecoveryCopyFollowsTheNotesUntilTheWindowCloses)
{
    auto session = open_session();
    list.set_entries({{photo("a.jpg"), QString()}, {photo("b.jpg"), QString()}});
    session->flush_recovery();
    EXPECT_FALSE(QFile::exists(recovery_path())) << "no notes, no copy";

    list.set_note({1}, QStringLiteral("北側"));
    session->flush_recovery();
    EXPECT_EQ(read_recovery(recovery_path()),
              (RecoveryCopy{{{photo("a.jpg"), ""}, {photo("b.jpg"), QStringLiteral("北側")}}, QString()}));
    // Wiping the note out is kept too.
    list.set_note({1}, QString());
    session->flush_recovery();
    EXPECT_EQ(read_recovery(recovery_path()), (RecoveryCopy{{{photo("a.jpg"), ""}, {photo("b.jpg"), ""}}, QString()}));

    // Closing asks while a written note is not saved: "キャンセル" stays, "保存しない" goes.
    list.set_note({0}, QStringLiteral("南側"));
    struct Case {
        int answer;
        bool closes;
    };
    for (const Case c : {Case{2, false}, Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(c.answer);
        Dialogs::set_next_answer(c.answer);
        EXPECT_EQ(session->may_close(), c.closes);
        const std::vector<Dialogs::Box> boxes = Dialogs::take_boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, CLOSE_QUESTION);
    }
    EXPECT_EQ(Dialogs::take_file_requests().size(), 1u) << "\"保存\" asked for a file, and none was given";
    session->closed();
    EXPECT_FALSE(QFile::exists(recovery_path()));
}

TEST_F(ListSessionTest, ACopyLeftByASessionThatDidNotCloseIsOfferedBack)
{
    const std::vector<NoteEntry> noted = {{photo("a.jpg"), ""}, {photo("b.jpg"), QStringLiteral("亀裂")}};
    struct Case {
        const char* name;
        std::vector<NoteEntry> stored; // empty with `broken`
        bool broken;
        int answer;
        bool asked;
        std::vector<NoteEntry> list_after;
        bool copy_stays;
    };
    const Case cases[] = {
        {"restored", noted, false, 0, true, noted, true},
        {"declined", noted, false, 1, true, {}, false},
        {"no note with text", {{photo("a.jpg"), QStringLiteral(" ")}}, false, 0, false, {}, false},
        {"broken", {}, true, 0, false, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir().mkpath(path(QStringLiteral("config")));
        if (c.broken) {
            QFile file(recovery_path());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("{");
        } else {
            save_recovery({c.stored, path(QStringLiteral("site.zmlist"))}, recovery_path());
        }
        list.set_entries({});
        auto session = open_session();
        Dialogs::set_next_answer(c.answer);
        session->offer_recovery();
        const std::vector<Dialogs::Box> boxes = Dialogs::take_boxes();
        if (c.asked) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, recovery_question(2));
            EXPECT_EQ(boxes[0].buttons, (QStringList{QStringLiteral("復元する"), QStringLiteral("復元しない")}));
        } else if (c.broken) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].kind, Dialogs::Kind::Error);
            EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("復元用のファイル「%1」は壊れているため開けません。")
                                                     .arg(QDir::toNativeSeparators(recovery_path()))))
                << boxes[0].text.toStdString();
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        EXPECT_EQ(list.entries(), c.list_after);
        EXPECT_EQ(QFile::exists(recovery_path()), c.copy_stays);
        if (!c.list_after.empty()) {
            EXPECT_EQ(session->list_file(), path(QStringLiteral("site.zmlist")));
            EXPECT_TRUE(session->notes_unsaved()) << "the notes may be newer than the list file";
        }
        session.reset();
        QFile::remove(recovery_path());
    }
}

TEST_F(ListSessionTest, ACopyThatCannotBeWrittenIsReportedOnce)
{
    // A file stands where the copy's folder should be.
    QFile blocker(path(QStringLiteral("config")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto session = open_session();
    list.set_entries({{photo("a.jpg"), QString()}});
    for (const char* note : {"一", "二", "三"}) {
        list.set_note({0}, QString::fromUtf8(note));
        session->flush_recovery();
        QCoreApplication::processEvents();
    }
    const std::vector<Dialogs::Box> boxes = Dialogs::take_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Dialogs::Kind::Error);
    EXPECT_EQ(boxes[0].title, TITLE);
    EXPECT_TRUE(boxes[0].text.startsWith(
        QStringLiteral("復元用のファイル「%1」を保存できません。\n").arg(QDir::toNativeSeparators(recovery_path()))))
        << boxes[0].text.toStdString();
    EXPECT_EQ(list.entries().front().note, QStringLiteral("三")) << "the list goes on";
}
