#include "sheet/ledger_layout.h"

#include <gtest/gtest.h>

#include "base/errors.h"
#include "docx/document.h"

namespace {

SettingValues ledger_values()
{
    SettingValues values = setting_values(settings::builtin_settings());
    values.layout = QStringLiteral("台帳");
    return values;
}

// A4 portrait with margins of 25 mm above and below, 20 mm left and right.
SectionTwips a4()
{
    const auto twips = [](double mm) { return mm * docx::TWIPS_PER_MM; };
    return {twips(210), twips(297), twips(20), twips(20), twips(25), twips(25)};
}

} // namespace

TEST(LedgerLayout, OnlyTheLedgerValueNamesTheLedger)
{
    SettingValues values = setting_values(settings::builtin_settings());
    EXPECT_FALSE(is_ledger(values));
    for (const char* text : {"一覧", "", " 台帳", "台帳 ", "(指定なし)"}) {
        values.layout = QString::fromUtf8(text);
        EXPECT_FALSE(is_ledger(values)) << text;
    }
    values.layout = QStringLiteral("台帳");
    EXPECT_TRUE(is_ledger(values));
}

TEST(LedgerLayout, SectionsAreNamedByTheFolderAlone)
{
    EXPECT_EQ(section_name(QStringLiteral("/home/a/現場 1/IMG_1.jpg")), QStringLiteral("現場 1"));
    EXPECT_EQ(section_name(QStringLiteral("C:\\写真\\2024-05 基礎\\p.jpg")), QStringLiteral("2024-05 基礎"));
    EXPECT_EQ(section_name(QStringLiteral("C:/mixed\\sub/p.jpg")), QStringLiteral("sub"));
    EXPECT_EQ(section_name(QStringLiteral("C:\\p.jpg")), QStringLiteral("C:"));
}

TEST(LedgerLayout, PagesHoldTheRowsAndSectionsOpenAtEachChangeOfFolder)
{
    const QStringList one_folder{"/a/1.jpg", "/a/2.jpg", "/a/3.jpg", "/a/4.jpg"};
    const QStringList folders{"/x/a/1.jpg", "/x/a/2.jpg", "/y/b/3.jpg", "/x/a/4.jpg", "/x/a/5.jpg"};
    struct Case {
        const char* name;
        QStringList paths;
        long long lines;
        bool breaks;
        std::vector<bool> page_start;
        std::vector<QString> sections; // "" where none opens
        long long reserved;
    };
    const Case cases[] = {
        {"one folder: no sections", one_folder, 3, false, {true, false, false, true}, {"", "", "", ""}, 0},
        {"one folder, breaks asked: nothing to break",
         one_folder,
         3,
         true,
         {true, false, false, true},
         {"", "", "", ""},
         0},
        {"folders run on", folders, 3, false, {true, false, false, true, false}, {"a", "", "b", "a", ""}, 3},
        {"each section a page", folders, 3, true, {true, false, true, true, false}, {"a", "", "b", "a", ""}, 1},
        {"a row a page", folders, 1, false, {true, true, true, true, true}, {"a", "", "b", "a", ""}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LedgerPlan plan = plan_ledger(c.paths, c.lines, LedgerOptions{c.breaks});
        ASSERT_EQ(plan.entries.size(), std::size_t(c.paths.size()));
        EXPECT_EQ(plan.reserved_lines, c.reserved);
        EXPECT_EQ(plan.sections, c.reserved > 0);
        for (std::size_t i = 0; i < plan.entries.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(plan.entries[i].page_start, c.page_start[i]);
            EXPECT_EQ(plan.page_starts_at(qsizetype(i)), c.page_start[i]);
            EXPECT_EQ(plan.entries[i].opens_section, !c.sections[i].isEmpty());
            EXPECT_EQ(plan.entries[i].section, c.sections[i]);
        }
        EXPECT_FALSE(plan.page_starts_at(c.paths.size()));
        // A page ends where the next starts, or at the list's end.
        for (qsizetype first = 0; first < c.paths.size(); ++first) {
            if (!plan.page_starts_at(first))
                continue;
            const qsizetype end = plan.page_end(first);
            EXPECT_TRUE(end == c.paths.size() || plan.page_starts_at(end)) << first;
            for (qsizetype k = first + 1; k < end; ++k)
                EXPECT_FALSE(plan.page_starts_at(k));
        }
    }
    EXPECT_TRUE(plan_ledger({}, 3, {}).entries.empty());
}

TEST(LedgerLayout, ThePictureTakesSixTenthsAndTheNotesFourOfTheTable)
{
    SettingValues values = ledger_values();
    values.gyousuu = QStringLiteral("3");
    values.retsusuu = QStringLiteral("0"); // not read by the ledger
    const long long font = 3;
    const SheetLayout layout = ledger_sheet_layout(a4(), values, font, 0);
    const LedgerColumns columns = ledger_columns(layout);
    EXPECT_EQ(columns.picture + columns.notes, std::llround(170 * docx::TWIPS_PER_MM));
    EXPECT_EQ(columns.notes, std::llround(double(columns.picture + columns.notes) * 0.4));
    EXPECT_EQ(layout.lines, 3);
    EXPECT_EQ(layout.page_cells, 3);
    EXPECT_EQ(layout.contents_width, 102); // 60 % of 170 mm
    // 297 - 50 mm of margins - 1.5 lines for the page break - 1 for the heading, in three rows.
    EXPECT_EQ(layout.cell_max_height, 79);
    EXPECT_EQ(layout.contents_height, 79) << "nothing under the picture: the caption is in the notes";
    EXPECT_EQ(layout.char_limit, 37); // 3855 twips (67.99 mm, so 67) of notes × 1.7 / 3 mm

    // Three section rows a page come off the rows: 9 mm (3 × 170 twips) over three rows.
    const SheetLayout with_sections = ledger_sheet_layout(a4(), values, font, 3);
    EXPECT_EQ(with_sections.cell_max_height, 76);
    EXPECT_EQ(with_sections.contents_height, 76);
    EXPECT_EQ(with_sections.contents_width, 102);

    // More section rows than the page holds.
    try {
        ledger_sheet_layout(a4(), values, font, 100);
        ADD_FAILURE() << "no failure";
    } catch (const Failure& error) {
        EXPECT_EQ(error.text(), QStringLiteral("余白と文字の大きさのため、ページに表を置く余地がありません。"));
    }
}

TEST(LedgerLayout, NotesLinesAreTheCaptionThenTheNotesLinesEachCut)
{
    SheetLayout layout;
    layout.char_limit = 10;
    layout.cell_max_height = 20; // mm: six lines of 3 mm (170 twips) fit in 1134 twips
    const long long font = 3;
    struct Case {
        const char* name;
        bool has_caption;
        QString note;
        QStringList expected;
    };
    const Case cases[] = {
        {"nothing", false, QString(), {}},
        {"caption alone", true, QString(), {"(1) a.jpg"}},
        {"note lines, CR LF too, trailing empty lines dropped",
         true,
         QStringLiteral("基礎\r\n\n配筋 D13\n\n"),
         {"(1) a.jpg", "基礎", "", "配筋 D13"}},
        {"leading empty lines dropped, a lone CR a line break",
         true,
         QStringLiteral("\n \r\n現場\r写真"),
         {"(1) a.jpg", "現場", "写真"}},
        {"white space only: no note", true, QStringLiteral(" \n\u3000\r\n\t"), {"(1) a.jpg"}},
        {"a long line cut", false, QStringLiteral("鉄筋の間隔を確認した"), {"鉄筋の間..."}},
        {"a line as wide as the limit kept whole", false, QStringLiteral("鉄筋の間隔"), {"鉄筋の間隔"}},
        {"more lines than the row holds: the last kept one says so",
         false,
         QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8"),
         {"1", "2", "3", "4", "5", "6..."}},
        {"the last kept line cut for its mark",
         true,
         QStringLiteral("1\n2\n3\n4\n全角の行です\n6\n7"),
         {"(1) a.jpg", "1", "2", "3", "4", "全角の..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ledger_notes_lines(c.has_caption, QStringLiteral("(1) a.jpg"), c.note, layout, font), c.expected);
    }
}
