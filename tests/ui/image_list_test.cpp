#include "ui/image_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QIcon>

#include "tests/ui/qt_printers.h"

namespace {

// Entries named by one letter each ("ABCD"), a selection named the same way.
QStringList letters(const std::string& names)
{
    QStringList list;
    for (char c : names)
        list.append(QString(QChar(c)) + QStringLiteral(".jpg"));
    return list;
}

std::string names_of(const QStringList& entries)
{
    std::string names;
    for (const QString& entry : entries)
        names += entry.at(0).toLatin1();
    return names;
}

std::string selected_names(const ImageList& list)
{
    std::string names;
    const QStringList entries = list.file_list();
    for (int row : list.selected_rows())
        names += entries.at(row).at(0).toLatin1();
    return names;
}

void fill(ImageList& list, const std::string& names, const std::string& selected)
{
    for (const QString& path : letters(names))
        list.insert(path);
    list.selection().clearSelection();
    for (char c : selected) {
        const int row = static_cast<int>(names.find(c));
        list.selection().select(list.model().index(row), QItemSelectionModel::Select);
    }
}

} // namespace

TEST(ImageList, ImageExtListHoldsTheFifteenExtensionsInOrder)
{
    EXPECT_EQ(image_ext_list(), (QStringList{".jpg", ".jpeg", ".jpe", ".jfif", ".png", ".gif", ".tif", ".tiff", ".bmp",
                                             ".dib", ".heic", ".heif", ".hif", ".avif", ".webp"}));
}

TEST(ImageList, AcceptsPathsByTheirLowerCasedExtension)
{
    struct Case {
        const char* path;
        bool accepted;
    };
    const Case cases[] = {
        {R"(C:\pics\PHOTO.JPG)", true},
        {R"(C:\pics\a.tar.png)", true},
        {"photo.jpeg", true},
        {"photo.JPE", true},
        {"photo.jfif", true},
        {"photo.Png", true},
        {"photo.gif", true},
        {"photo.TIF", true},
        {"photo.tiff", true},
        {"photo.bmp", true},
        {"photo.dib", true},
        {"IMG_0001.HEIC", true},
        {"photo.heif", true},
        {"DSC0001.HIF", true},
        {"photo.Avif", true},
        {"photo.webp", true},
        {"photo.heics", false},
        {"photo.avi", false},
        {"/home/me/pics/x.jpg", true},
        {"relative/dir/y.png", true},
        {R"(C:\pics\noextension)", false},
        {R"(C:\pics\.png)", false},
        {"..png", false},
        {R"(C:\dir.jpg\file)", false},
        {"/dir.jpg/file", false},
        {"photo.jpg.txt", false},
        {"photo.jpeg2", false},
        {"photo.", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(is_accepted_image(QString::fromUtf8(c.path)), c.accepted);
        ImageList list;
        EXPECT_EQ(list.insert(QString::fromUtf8(c.path)), c.accepted);
        EXPECT_EQ(list.count(), c.accepted ? 1 : 0);
    }
}

TEST(ImageList, KeepsPathsExactlyAndTwiceWhenGivenTwice)
{
    ImageList list;
    const QStringList paths = {R"(C:\pics\PHOTO.JPG)", "./a/../b.png", R"(C:\pics\PHOTO.JPG)", "日本語/写真.jpg"};
    for (const QString& path : paths)
        list.insert(path);
    EXPECT_EQ(list.file_list(), paths);
}

TEST(ImageList, SelectsTheNewEntryAloneAndClearsTheSelectionOnARejectedPath)
{
    ImageList list;
    fill(list, "AB", "AB");
    EXPECT_TRUE(list.insert("C.jpg"));
    EXPECT_EQ(selected_names(list), "C");
    EXPECT_FALSE(list.insert("notes.txt"));
    EXPECT_EQ(selected_names(list), "");
    EXPECT_EQ(names_of(list.file_list()), "ABC");
}

TEST(ImageList, MovesSelectedEntriesAsABlock)
{
    enum Command { up, down };
    struct Case {
        const char* selected;
        Command command;
        const char* order;
        const char* selected_after;
    };
    const Case cases[] = {
        {"BD", up, "BADC", "BD"},   {"CD", up, "ACDB", "CD"},     {"AB", down, "CABD", "AB"},
        {"AC", up, "ABCD", "AC"},   {"D", down, "ABCD", "D"},     {"", up, "ABCD", ""},
        {"", down, "ABCD", ""},     {"A", up, "ABCD", "A"},       {"AC", down, "BADC", "AC"},
        {"BC", down, "ADBC", "BC"}, {"ABCD", up, "ABCD", "ABCD"}, {"BD", down, "ABCD", "BD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.selected) + (c.command == up ? " up" : " down"));
        ImageList list;
        fill(list, "ABCD", c.selected);
        if (c.command == up)
            list.move_up();
        else
            list.move_down();
        EXPECT_EQ(names_of(list.file_list()), c.order);
        EXPECT_EQ(selected_names(list), c.selected_after);
    }
}

TEST(ImageList, DeletesTheSelectedEntriesAndCounts)
{
    struct Case {
        const char* selected;
        const char* left;
        const char* total;
    };
    const Case cases[] = {
        {"BD", "AC", "全部で2個"},
        {"A", "BCD", "全部で3個"},
        {"ABCD", "", ""},
        {"", "ABCD", "全部で4個"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        ImageList list;
        fill(list, "ABCD", c.selected);
        list.delete_selected();
        EXPECT_EQ(names_of(list.file_list()), c.left);
        EXPECT_EQ(selected_names(list), "");
        EXPECT_EQ(list.total_number(), QString::fromUtf8(c.total));
    }
}

TEST(ImageList, CountTextIsEmptyOnlyForAnEmptyList)
{
    ImageList list;
    EXPECT_EQ(list.total_number(), QString());
    list.insert("a.jpg");
    EXPECT_EQ(list.total_number(), QStringLiteral("全部で1個"));
    for (int i = 0; i < 9; ++i)
        list.insert("a.jpg");
    EXPECT_EQ(list.total_number(), QStringLiteral("全部で10個"));
}

TEST(ImageList, AppendingManyIsInsertingThemOneByOne)
{
    const QStringList batches[] = {
        {"a.jpg", "b.txt", "c.HEIC", "d.webp"},
        {"a.jpg", "b.txt"},
        {"b.txt"},
        {},
    };
    for (const QStringList& batch : batches) {
        SCOPED_TRACE(batch.join(u' ').toStdString());
        ImageList one_by_one;
        ImageList at_once;
        fill(one_by_one, "XY", "X");
        fill(at_once, "XY", "X");
        int accepted = 0;
        for (const QString& path : batch)
            accepted += one_by_one.insert(path) ? 1 : 0;
        EXPECT_EQ(at_once.append(batch), accepted);
        EXPECT_EQ(at_once.file_list(), one_by_one.file_list());
        EXPECT_EQ(at_once.selected_rows(), one_by_one.selected_rows());
    }
}

TEST(ImageList, ReorderingCarriesTheSelectionAlong)
{
    ImageList list;
    fill(list, "ABCD", "BD");
    list.reorder({3, 1, 0, 2});
    EXPECT_EQ(names_of(list.file_list()), "DBAC");
    EXPECT_EQ(selected_names(list), "DB");
    list.reverse();
    EXPECT_EQ(names_of(list.file_list()), "CABD");
    EXPECT_EQ(selected_names(list), "BD");
    // Not a permutation of all rows: nothing changes.
    list.reorder({0, 1});
    EXPECT_EQ(names_of(list.file_list()), "CABD");
}

TEST(ImageList, DraggingMovesTheSelectionBeforeTheDropRow)
{
    struct Case {
        const char* selected;
        int row;
        const char* order;
    };
    const Case cases[] = {
        {"A", 3, "BCAD"},  {"A", 0, "ABCD"},  {"A", 4, "BCDA"},  {"D", 0, "DABC"}, {"BD", 1, "ABDC"},
        {"AC", 4, "BDAC"}, {"BC", 2, "ABCD"}, {"B", -1, "BACD"}, {"C", 9, "ABDC"}, {"", 0, "ABCD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.selected) + " to " + std::to_string(c.row));
        ImageList list;
        fill(list, "ABCD", c.selected);
        list.move_selected_to(c.row);
        EXPECT_EQ(names_of(list.file_list()), c.order);
        std::string selected = c.selected;
        std::string in_order;
        for (char ch : std::string(c.order))
            if (selected.find(ch) != std::string::npos)
                in_order += ch;
        EXPECT_EQ(selected_names(list), in_order);
    }
}

TEST(ImageList, CountAfterAnAdditionSaysHowManyCame)
{
    ImageList list;
    EXPECT_EQ(list.total_number_with_added(0), QStringLiteral("（0個追加）"));
    list.append({"a.jpg", "b.jpg", "c.txt"});
    EXPECT_EQ(list.total_number_with_added(2), QStringLiteral("全部で2個（2個追加）"));
}

namespace {

// The entries as "PATH-LETTER NOTE" pairs, e.g. "A1 B2 A3 D": the path's
// first letter ("_" for no path) followed by its note.
std::string pairs_of(const ImageList& list)
{
    std::string pairs;
    for (const NoteEntry& entry : list.entries()) {
        if (!pairs.empty())
            pairs += ' ';
        pairs += (entry.path.isEmpty() ? '_' : entry.path.at(0).toLatin1()) + entry.note.toStdString();
    }
    return pairs;
}

// "A.jpg" noted "1", "B.jpg" "2", "A.jpg" again "3", "D.jpg" "4"; `selected`
// holds rows.
void fill_noted(ImageList& list, const std::vector<int>& selected)
{
    list.set_entries({{"A.jpg", "1"}, {"B.jpg", "2"}, {"A.jpg", "3"}, {"D.jpg", "4"}});
    for (int row : selected)
        list.selection().select(list.model().index(row), QItemSelectionModel::Select);
}

} // namespace

TEST(ImageListNotes, EveryChangeOfTheListKeepsEachNoteWithItsEntry)
{
    struct Case {
        const char* name;
        std::vector<int> selected;
        std::function<void(ImageList&)> change;
        const char* after;
    };
    const Case cases[] = {
        {"reorder",
         {},
         [](ImageList& l) {
             l.reorder({3, 1, 0, 2});
         },
         "D4 B2 A1 A3"},
        {"reverse", {}, [](ImageList& l) { l.reverse(); }, "D4 A3 B2 A1"},
        {"drag first to the end", {0}, [](ImageList& l) { l.move_selected_to(4); }, "B2 A3 D4 A1"},
        {"drag two to the top", {2, 3}, [](ImageList& l) { l.move_selected_to(0); }, "A3 D4 A1 B2"},
        {"up", {2}, [](ImageList& l) { l.move_up(); }, "A1 A3 B2 D4"},
        {"down", {0, 2}, [](ImageList& l) { l.move_down(); }, "B2 A1 D4 A3"},
        {"delete", {0, 3}, [](ImageList& l) { l.delete_selected(); }, "B2 A3"},
        {"delete all", {0, 1, 2, 3}, [](ImageList& l) { l.delete_selected(); }, ""},
        {"insert", {}, [](ImageList& l) { l.insert("E.jpg"); }, "A1 B2 A3 D4 E"},
        {"append",
         {},
         [](ImageList& l) {
             l.append({"E.jpg", "x.txt", "A.jpg"});
         },
         "A1 B2 A3 D4 E A"},
        {"model moves a row down",
         {},
         [](ImageList& l) { l.model().moveRows(QModelIndex(), 0, 1, QModelIndex(), 3); },
         "B2 A3 A1 D4"},
        {"model moves two rows up",
         {},
         [](ImageList& l) { l.model().moveRows(QModelIndex(), 2, 2, QModelIndex(), 0); },
         "A3 D4 A1 B2"},
        {"model inserts", {}, [](ImageList& l) { l.model().insertRows(1, 2); }, "A1 _ _ B2 A3 D4"},
        {"model removes", {}, [](ImageList& l) { l.model().removeRows(1, 2); }, "A1 D4"},
        {"model sorts", {}, [](ImageList& l) { l.model().sort(0, Qt::DescendingOrder); }, "D4 B2 A1 A3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageList list;
        fill_noted(list, c.selected);
        c.change(list);
        EXPECT_EQ(pairs_of(list), c.after);
        EXPECT_EQ(list.photo_list().paths, list.file_list());
        EXPECT_EQ(list.photo_list().notes.size(), list.count());
    }
}

TEST(ImageListNotes, NotesAreSetPerRowAndANewListHasNone)
{
    ImageList list;
    fill_noted(list, {});
    // One text for several entries, line breaks as notes keep them.
    list.set_note({1, 3}, QStringLiteral("北側\r\n外壁"));
    EXPECT_EQ(list.note(1), QStringLiteral("北側\n外壁"));
    EXPECT_EQ(list.note(3), QStringLiteral("北側\n外壁"));
    EXPECT_EQ(list.note(0), QStringLiteral("1"));
    EXPECT_EQ(list.note(4), QString());
    std::vector<NoteEntry> entries = list.entries();
    entries[0].note = QStringLiteral("one");
    list.set_notes(entries);
    EXPECT_EQ(pairs_of(list), "Aone B北側\n外壁 A3 D北側\n外壁");
    EXPECT_TRUE(list.has_notes());

    // A list given as plain paths carries no notes.
    list.model().setStringList({"A.jpg", "B.jpg"});
    EXPECT_EQ(pairs_of(list), "A B");
    EXPECT_FALSE(list.has_notes());
    list.set_note({0}, QStringLiteral("  \n "));
    EXPECT_FALSE(list.has_notes());
}

TEST(ImageListNotes, ARowWithANoteShowsItsPathAsBeforeWithTheMarkAndTheNoteAsTip)
{
    ImageList list;
    list.set_entries({{"C:/写真/A.jpg", "北側の壁"}, {"B.jpg", ""}, {"C.jpg", " \n"}});
    const PhotoListModel& model = list.model();
    EXPECT_EQ(model.data(model.index(0), Qt::DisplayRole).toString(), QStringLiteral("C:/写真/A.jpg"));
    EXPECT_FALSE(model.data(model.index(0), Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(model.data(model.index(0), Qt::ToolTipRole).toString(), QStringLiteral("北側の壁"));
    EXPECT_EQ(model.data(model.index(0), PhotoListModel::NOTE_ROLE).toString(), QStringLiteral("北側の壁"));
    for (int row : {1, 2}) {
        SCOPED_TRACE(row);
        EXPECT_FALSE(model.data(model.index(row), Qt::DecorationRole).isValid());
        EXPECT_FALSE(model.data(model.index(row), Qt::ToolTipRole).isValid());
    }
}

TEST(ImageListNotes, ANoteChangeTellsTheViewsWhichRowsAndRoles)
{
    ImageList list;
    fill_noted(list, {});
    std::vector<std::pair<int, int>> changed;
    QObject::connect(&list.model(), &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
                         EXPECT_TRUE(roles.contains(PhotoListModel::NOTE_ROLE));
                         EXPECT_TRUE(roles.contains(Qt::DecorationRole));
                         changed.emplace_back(first.row(), last.row());
                     });
    list.set_note({3, 1}, QStringLiteral("x"));
    list.set_note({1}, QStringLiteral("x")); // the same note: no change
    list.model().setData(list.model().index(0), QStringLiteral("y"), PhotoListModel::NOTE_ROLE);
    EXPECT_EQ(changed, (std::vector<std::pair<int, int>>{{1, 3}, {0, 0}}));
}
