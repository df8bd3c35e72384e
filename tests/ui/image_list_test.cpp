#include "ui/image_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
