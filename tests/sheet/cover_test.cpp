#include "sheet/cover.h"

#include <gtest/gtest.h>

TEST(CoverValues, LaterValuesReplaceEarlierOnesInPlace)
{
    const std::vector<CoverItem> stored{{"工事名", "旧"}, {"場所", "八王子"}};
    const std::vector<CoverItem> over{{"日付", "2026/4/1"}, {"工事名", "新"}, {"日付", ""}};
    EXPECT_EQ(cover_items_over(stored, over),
              (std::vector<CoverItem>{{"工事名", "新"}, {"場所", "八王子"}, {"日付", ""}}));
    EXPECT_EQ(cover_value(over, QStringLiteral("日付")), QString());
    EXPECT_EQ(cover_value(over, QStringLiteral("工事名")), QStringLiteral("新"));
    EXPECT_EQ(cover_value(over, QStringLiteral("場所")), std::nullopt);
    EXPECT_EQ(cover_items_of(cover_entries_of(over)), over);
}

TEST(CoverValues, OneMessageNamesThePlacesLeftEmptyAndTheValuesNotUsed)
{
    const QStringList placeholders{"工事名", "場所", "日付", "施工者"};
    const struct {
        const char* label;
        CoverValues values;
        QString message;
    } cases[] = {
        {"every placeholder filled",
         {{{"工事名", "a"}, {"場所", "b"}, {"日付", "c"}, {"施工者", "d"}, {"他", "x"}}, {}},
         QString()},
        {"missing and empty (blank counts as empty)",
         {{{"工事名", "a"}, {"場所", ""}, {"日付", "　 "}}, {}},
         QStringLiteral("表紙の次の項目は空のままにしました。\n"
                        "・値のない項目（1 件）: 施工者\n"
                        "・値が空の項目（2 件）: 場所、日付")},
        {"a value given for a name the template lacks",
         {{{"工事名", "a"}, {"場所", "b"}, {"日付", "c"}, {"施工者", "d"}, {"工事番号", "1"}}, {"工事番号", "工事番号"}},
         QStringLiteral("ひな形の表紙にない項目の値は使いませんでした（1 件）: 工事番号")},
        {"remembered values of other templates are not named",
         {{{"他", "x"}}, {}},
         QStringLiteral("表紙の次の項目は空のままにしました。\n"
                        "・値のない項目（4 件）: 工事名、場所、日付、施工者")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(cover_message(placeholders, c.values), c.message);
    }
    // A template without placeholders: only the given names are worth a word.
    EXPECT_EQ(cover_message({}, {{{"A", "a"}}, {}}), QString());
    EXPECT_EQ(cover_message({}, {{{"A", "a"}}, {"A"}}),
              QStringLiteral("ひな形の表紙にない項目の値は使いませんでした（1 件）: A"));
}
