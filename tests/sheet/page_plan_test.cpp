#include "sheet/page_plan.h"

#include <gtest/gtest.h>

#include "sheet/title_template.h"
#include "tests/support/failure_text.h"

namespace {

const QString nospec = NOSPEC.toString();
const QString max = QStringLiteral("max");

// Portrait A4 with margins 20/20/25/25, a 4 mm font, headings and captions.
SheetLayout a4(const QString& rows, const QString& image_title = QStringLiteral("(%N) %F"))
{
    return compute_layout(210, 297, 20, 20, 25, 25, rows, QStringLiteral("2"), QStringLiteral("写真一覧(%N)"),
                          image_title, 4);
}

SettingValues values_with(const QString& image_title, const QString& size = QStringLiteral("max"))
{
    SettingValues values;
    values.image_title = image_title;
    values.image_width = size;
    values.image_height = size;
    return values;
}

} // namespace

TEST(NoteLines, LinesAsTheyStandUnderThePicture)
{
    const SheetLayout layout = a4(QStringLiteral("2")); // char_limit 36
    ASSERT_EQ(layout.char_limit, 36);
    const struct {
        const char* name;
        QString note;
        QStringList lines;
    } cases[] = {
        {"no note", QString(), {}},
        {"white space only", QStringLiteral(" \n\t\n　\n"), {}},
        {"one line", QStringLiteral("港の朝"), {QStringLiteral("港の朝")}},
        {"empty lines at the ends go, inside they stay",
         QStringLiteral("\n \none\n\n  three  \n\n"),
         {QStringLiteral("one"), QString(), QStringLiteral("  three  ")}},
        {"every line break as notes keep them",
         QStringLiteral("a\r\nb\rc\nd"),
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}},
        // Cut as captions are: 36 - 4 half-width units, the cut marked "[...]".
        {"a long line is cut, a short one not",
         QStringLiteral("あいうえおかきくけこさしすせそたちつてとなにぬねの\nshort"),
         {QStringLiteral("あいうえおかきくけこさしすせ[...]"), QStringLiteral("short")}},
        {"control characters stay for the writer to drop",
         QStringLiteral("a\x01"
                        "b"),
         {QStringLiteral("a\x01"
                         "b")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(note_lines(c.note, layout), c.lines);
    }
    // The cut is truncate's, line by line.
    const QString long_line(60, u'x');
    EXPECT_EQ(note_lines(long_line, layout), QStringList{truncate(long_line, 32, QStringLiteral("[...]"))});
}

TEST(TextLines, ACaptionTakesTwoLinesWhoseSecondANoteTakes)
{
    const struct {
        bool has_caption;
        long long note_lines;
        long long lines;
    } cases[] = {
        {true, 0, 2}, {true, 1, 2}, {true, 3, 4}, {false, 0, 0}, {false, 1, 1}, {false, 5, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.has_caption) + " " + std::to_string(c.note_lines));
        EXPECT_EQ(text_lines(c.has_caption, c.note_lines), c.lines);
    }
}

TEST(WithTextLines, LeavesRoomForTheLinesInEveryRow)
{
    // 237 mm of table in 2 rows of a 4 mm font: (237 - 4 × lines × 2) / 2, truncated.
    const SheetLayout captions = a4(QStringLiteral("2"));
    const SheetLayout none = a4(QStringLiteral("2"), nospec);
    const struct {
        long long lines;
        long long contents_height;
    } cases[] = {{0, 118}, {2, 110}, {3, 106}, {4, 102}, {7, 90}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        for (const SheetLayout& base : {captions, none}) {
            const SheetLayout row = with_text_lines(base, c.lines);
            EXPECT_EQ(row.contents_height, c.contents_height);
            EXPECT_EQ(row.text_lines, c.lines);
            // Nothing but the box's height changes.
            EXPECT_EQ(row.cell_max_height, base.cell_max_height);
            EXPECT_EQ(row.contents_width, base.contents_width);
            EXPECT_EQ(row.char_limit, base.char_limit);
        }
    }
    // compute_layout's own rows are these: two lines with captions, none without.
    EXPECT_EQ(captions.text_lines, 2);
    EXPECT_EQ(none.text_lines, 0);
    EXPECT_EQ(with_text_lines(captions, 2).contents_height, captions.contents_height);
    EXPECT_EQ(with_text_lines(none, 0).contents_height, none.contents_height);
}

// Each row's box leaves room for the longest note among its pictures; rows
// without notes keep the page's box.
TEST(RowLayout, TheRowWithTheLongestNoteGivesUpWhatItNeeds)
{
    const SheetLayout captions = a4(QStringLiteral("2"));
    const SheetLayout none = a4(QStringLiteral("2"), nospec);
    const QString caption = QStringLiteral("(%N) %F");
    // Five photos in rows of two: [0 1] [2 3] [4].
    const PhotoList photos({"a", "b", "c", "d", "e"}, {QString(), QStringLiteral("one"), QStringLiteral("1\n2\n3"),
                                                       QStringLiteral("1\n\n3\n4\n5"), QStringLiteral("\n \n")});
    const struct {
        const char* name;
        const SheetLayout& layout;
        QString image_title;
        long long first;
        long long text_lines;
    } cases[] = {
        {"captions, a one-line note fits the caption's second line", captions, caption, 0, 2},
        {"captions, the longer of two notes", captions, caption, 2, 6},
        {"captions, a blank note is none", captions, caption, 4, 2},
        {"no captions, the note alone", none, nospec, 0, 1},
        {"no captions, the longer note", none, nospec, 2, 5},
        {"no captions, no note", none, nospec, 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SheetLayout row = row_layout(values_with(c.image_title), c.layout, photos, c.first);
        EXPECT_EQ(row.text_lines, c.text_lines);
        EXPECT_EQ(row.contents_height, with_text_lines(c.layout, c.text_lines).contents_height);
    }
    // A list without notes: every row has the page's layout.
    for (long long first : {0, 2, 4})
        EXPECT_EQ(
            row_layout(values_with(caption), captions, QStringList{"a", "b", "c", "d", "e"}, first).contents_height,
            captions.contents_height);
}

TEST(RowLayout, TheFullestNoteIsTheFirstOfTheMostLines)
{
    const SheetLayout layout = a4(QStringLiteral("2")); // two columns
    const QString three = QStringLiteral("a\nb\nc");
    const struct {
        QStringList notes;
        long long first;
        long long fullest;
    } cases[] = {
        {{QString(), QString(), QString()}, 0, 0},
        {{QString(), three, QString()}, 0, 1},
        {{three, three, QString()}, 0, 0},
        {{three, QStringLiteral("a"), QStringLiteral("\n\n")}, 2, 2}, // a row of one: blank lines are no lines
        {{QString(), QString(), QStringLiteral("a"), QStringLiteral("a\nb")}, 2, 3},
    };
    for (const auto& c : cases) {
        QStringList paths;
        for (qsizetype k = 0; k < c.notes.size(); ++k)
            paths << QStringLiteral("p%1.jpg").arg(k);
        EXPECT_EQ(fullest_note(layout, PhotoList(paths, c.notes), c.first), c.fullest)
            << c.notes.join(u'|').toStdString();
    }
}

TEST(RowLayout, NotesThatLeaveNoRoomForAFilledBoxFail)
{
    const SheetLayout layout = a4(QStringLiteral("2"));
    // 118 mm rows hold 29 lines of 4 mm and 2 mm of picture; 30 lines leave none.
    const PhotoList fits({"a"}, {QStringLiteral("x\n").repeated(28)});
    EXPECT_EQ(row_layout(values_with(QStringLiteral("%F")), layout, fits, 0).contents_height, 2);
    const PhotoList too_long({"a"}, {QStringLiteral("x\n").repeated(29)});
    EXPECT_EQ(failure_text([&] { row_layout(values_with(QStringLiteral("%F")), layout, too_long, 0); }),
              "メモの行が多すぎて、画像を置く余地がありません（30 行）。"
              "メモを短くするか、１ページの行数を減らしてください。");
    // Pictures of a set size have no box to fill: the row grows instead.
    EXPECT_LT(row_layout(values_with(QStringLiteral("%F"), QStringLiteral("40")), layout, too_long, 0).contents_height,
              1);
}
