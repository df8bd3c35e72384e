#include "sheet/sheet_layout.h"
#include "tests/support/failure_text.h"

#include <gtest/gtest.h>

namespace {

const QString heading = QStringLiteral("写真一覧(%N)");
const QString caption = QStringLiteral("(%N) %F");
const QString nospec = NOSPEC.toString();
const QString max = QStringLiteral("max");

// The portrait A4 template with margins 20/20/25/25 and a 4 mm font.
SheetLayout a4(const QString& rows, const QString& columns, const QString& page_title, const QString& image_title,
               double width = 210, double height = 297)
{
    return compute_layout(width, height, 20, 20, 25, 25, rows, columns, page_title, image_title, 4);
}

} // namespace

TEST(ChoosePageGeometry, SizesAndTurns)
{
    struct Case {
        double template_width, template_height;
        const char16_t* page_size;
        const char16_t* muki;
        PageGeometry expected;
    };
    const Case cases[] = {
        {210, 297, u"A3", u"横向き", {420, 297, true, true}},
        {210, 297, u"B5", u"縦向き", {182, 257, true, false}},
        {210, 297, u"A5", u"(指定なし)", {148, 210, true, false}},
        {210, 297, u"B2", u"", {515, 728, true, false}},
        {210, 297, u"a4", u"縦向き", {210, 297, false, false}},
        {210, 297, u"(指定なし)", u"横向き", {297, 210, true, true}},
        {297, 210, u"(指定なし)", u"横向き", {210, 297, true, true}},
        {297, 210, u"A4", u"縦向き", {210, 297, true, false}},
        {215.9, 279.4, u"A4 ", u"横向き ", {215.9, 279.4, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.page_size).toStdString() + " " + QString::fromUtf16(c.muki).toStdString());
        const PageGeometry g = choose_page_geometry(c.template_width, c.template_height,
                                                    QString::fromUtf16(c.page_size), QString::fromUtf16(c.muki));
        EXPECT_DOUBLE_EQ(g.width, c.expected.width);
        EXPECT_DOUBLE_EQ(g.height, c.expected.height);
        EXPECT_EQ(g.write_size, c.expected.write_size);
        EXPECT_EQ(g.landscape, c.expected.landscape);
    }
}

TEST(ComputeLayout, PortraitTwoByTwoWithHeadingsAndCaptions)
{
    const SheetLayout l = a4(QStringLiteral("2"), QStringLiteral("2"), heading, caption);
    EXPECT_DOUBLE_EQ(l.x_margin, 40);
    EXPECT_DOUBLE_EQ(l.y_margin, 50);
    EXPECT_EQ(l.lines, 2);
    EXPECT_EQ(l.columns, 2);
    EXPECT_DOUBLE_EQ(l.table_width, 170);
    EXPECT_DOUBLE_EQ(l.table_height, 237);
    EXPECT_EQ(l.cell_max_height, 118);
    EXPECT_EQ(l.contents_width, 85);
    EXPECT_EQ(l.contents_height, 110);
    EXPECT_EQ(l.char_limit, 36);
    EXPECT_EQ(l.page_cells, 4);
    EXPECT_EQ(get_row_height(max, l), 118);
    EXPECT_EQ(get_row_height(QStringLiteral("30"), l), 30);
    EXPECT_EQ(get_row_height(nospec, l), std::nullopt);

    struct Case {
        long long w, h, width, height;
    };
    const Case pictures[] = {
        {800, 600, 83, 62},   // wider than the box: fitted by width
        {600, 800, 80, 107},  // taller: fitted by height
        {850, 1100, 83, 107}, // the box's own proportions: fitted by width
    };
    for (const Case& p : pictures) {
        SCOPED_TRACE(std::to_string(p.w) + "x" + std::to_string(p.h));
        const PictureSize s = fit_picture(max, max, p.w, p.h, l);
        EXPECT_EQ(s.width, p.width);
        EXPECT_EQ(s.height, p.height);
    }
}

TEST(ComputeLayout, HeadingsAndCaptionsOff)
{
    const SheetLayout l = a4(QStringLiteral("2"), QStringLiteral("2"), nospec, nospec);
    EXPECT_DOUBLE_EQ(l.table_height, 241);
    EXPECT_EQ(l.cell_max_height, 120);
    EXPECT_EQ(l.contents_height, 120);

    // Headings off, captions on: one font height more for the table, while
    // the picture box still gives two font heights per row to captions.
    const SheetLayout c = a4(QStringLiteral("2"), QStringLiteral("2"), nospec, caption);
    EXPECT_DOUBLE_EQ(c.table_height, 241);
    EXPECT_EQ(c.cell_max_height, 120);
    EXPECT_EQ(c.contents_height, 112);
}

TEST(ComputeLayout, A4LandscapeWithThreeColumns)
{
    const PageGeometry g = choose_page_geometry(210, 297, QStringLiteral("A4"), QStringLiteral("横向き"));
    const SheetLayout l = compute_layout(g.width, g.height, 20, 20, 25, 25, QStringLiteral("2"), QStringLiteral("3"),
                                         heading, caption, 4);
    EXPECT_DOUBLE_EQ(l.table_width, 257);
    EXPECT_DOUBLE_EQ(l.table_height, 150);
    EXPECT_EQ(l.cell_max_height, 75);
    EXPECT_EQ(l.contents_width, 85);
    EXPECT_EQ(l.contents_height, 67);
    EXPECT_EQ(l.char_limit, 36);
    EXPECT_EQ(l.page_cells, 6);
    const PictureSize s = fit_picture(max, max, 600, 800, l);
    EXPECT_EQ(s.width, 49);
    EXPECT_EQ(s.height, 65);
}

TEST(ComputeLayout, ReadsNumbersLikeTheInputCheck)
{
    const SheetLayout l = a4(QStringLiteral(" ３ "), QStringLiteral("01"), heading, caption);
    EXPECT_EQ(l.lines, 3);
    EXPECT_EQ(l.columns, 1);
    EXPECT_EQ(l.page_cells, 3);
}

TEST(ComputeLayout, NarrowBoxGivesNoCaptionLimit)
{
    const SheetLayout l =
        compute_layout(60, 297, 20, 20, 25, 25, QStringLiteral("1"), QStringLiteral("10"), heading, caption, 4);
    EXPECT_EQ(l.contents_width, 2);
    EXPECT_EQ(l.char_limit, 0);
}

TEST(ComputeLayout, Failures)
{
    struct Case {
        const char16_t* rows;
        const char16_t* columns;
        long long font;
        double left;
        const char* message;
    };
    const Case cases[] = {
        {u"(指定なし)", u"2", 4, 20, "１ページの行数「(指定なし)」は整数として読めません。"},
        {u"2", u"abc", 4, 20, "１ページの列数「abc」は整数として読めません。"},
        {u"0", u"2", 4, 20, "１ページの行数は1以上の整数にしてください（「0」）。"},
        {u"2", u"-1", 4, 20, "１ページの列数は1以上の整数にしてください（「-1」）。"},
        {u"2", u"2", 0, 20, "フォントサイズは1以上の整数にしてください（0）。"},
        {u"2", u"2", 4, 200, "余白と文字の大きさのため、ページに表を置く余地がありません。"},
        {u"2", u"2", 200, 20, "余白と文字の大きさのため、ページに表を置く余地がありません。"},
        {u"4000000000", u"4000000000", 4, 20, "１ページの行数と列数が大きすぎます。"},
        {u"2", u"2", 4, -1e300, "ページの大きさか余白が扱える範囲を超えています。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(failure_text([&] {
                      compute_layout(210, 297, c.left, 20, 25, 25, QString::fromUtf16(c.rows),
                                     QString::fromUtf16(c.columns), heading, caption, c.font);
                  }),
                  c.message);
    }
}

TEST(FitPicture, SizeSettings)
{
    const SheetLayout l = a4(QStringLiteral("2"), QStringLiteral("2"), heading, caption);
    struct Case {
        const char16_t* width;
        const char16_t* height;
        std::optional<long long> expected_width, expected_height;
    };
    const Case cases[] = {
        {u"max", u"50", 83, 62}, // "max" on one axis replaces the other
        {u"(指定なし)", u"max", 83, 62},
        {u"80", u"(指定なし)", 80, std::nullopt},
        {u"(指定なし)", u"30", std::nullopt, 30},
        {u"80", u"30", 80, 30}, // distorted, as asked
        {u"(指定なし)", u"(指定なし)", std::nullopt, std::nullopt},
        {u"０８０", u" 30 ", 80, 30},
        // Whole millimetres are taken exactly, to the largest 64-bit number.
        {u"9007199254740993", u"(指定なし)", 9007199254740993, std::nullopt},
        {u"(指定なし)", u"9223372036854775807", std::nullopt, 9223372036854775807},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.width).toStdString() + " x " + QString::fromUtf16(c.height).toStdString());
        const PictureSize s = fit_picture(QString::fromUtf16(c.width), QString::fromUtf16(c.height), 800, 600, l);
        EXPECT_EQ(s.width, c.expected_width);
        EXPECT_EQ(s.height, c.expected_height);
    }
}

TEST(FitPicture, ZeroPixelsSkipsFitting)
{
    const SheetLayout l = a4(QStringLiteral("2"), QStringLiteral("2"), heading, caption);
    const PictureSize s = fit_picture(max, QStringLiteral("40"), 0, 600, l);
    EXPECT_EQ(s.width, std::nullopt);
    EXPECT_EQ(s.height, 40);
}

TEST(FitPicture, ExtremeShapesKeepOneMillimetre)
{
    // The worked example's box: 85 × 110 mm.
    const SheetLayout l = a4(QStringLiteral("2"), QStringLiteral("2"), heading, caption);
    struct Case {
        long long pixel_width, pixel_height;
        long long width, height;
    };
    const Case cases[] = {
        // 85 × 0.85 mm, × 0.98 → 83.3 × 0.833: the height comes to 1 mm.
        {2000, 20, 83, 1},
        // 0.0055 × 110 mm, × 0.98 → 0.0054 × 107.8: the width comes to 1 mm.
        {1, 20000, 1, 107},
        // 1.0625 mm high × 0.98 → 1.04: 1 mm without help.
        {8000, 100, 83, 1},
        // 1.0204… mm high × 0.98: at the rounding edge of 1 mm.
        {8330, 100, 83, 1},
        // A single pixel row and column at the edge of 64-bit pixel counts.
        {9223372036854775807, 1, 83, 1},
        {1, 9223372036854775807, 1, 107},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pixel_width) + " x " + std::to_string(c.pixel_height));
        for (const auto& [width, height] : {std::pair{max, max}, {max, nospec}, {nospec, max}}) {
            const PictureSize s = fit_picture(width, height, c.pixel_width, c.pixel_height, l);
            EXPECT_EQ(s.width, c.width);
            EXPECT_EQ(s.height, c.height);
        }
    }
}

TEST(FitPicture, Failures)
{
    const SheetLayout l = a4(QStringLiteral("2"), QStringLiteral("2"), heading, caption);
    SheetLayout no_room = l;
    no_room.contents_width = 0;
    SheetLayout tiny = l;
    tiny.contents_width = 1;
    tiny.contents_height = 1;

    EXPECT_EQ(failure_text([&] { fit_picture(max, max, 800, 600, no_room); }),
              "画像を収める枠の大きさが0以下です。行数・列数・余白を見直してください。");
    // A box of 1 mm leaves 0.98 mm on the side that fills it, whatever the shape.
    for (const auto& [w, h] : {std::pair{800, 600}, {600, 800}, {2000, 20}, {1, 20000}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        EXPECT_EQ(failure_text([&] { fit_picture(max, max, w, h, tiny); }),
                  "画像を収める枠が小さすぎます。行数・列数・余白を見直してください。");
    }
    EXPECT_EQ(failure_text([&] { fit_picture(QStringLiteral(" max "), nospec, 800, 600, l); }),
              "画像の幅「 max 」は整数として読めません。");
    EXPECT_EQ(failure_text([&] { fit_picture(QStringLiteral("-5"), nospec, 800, 600, l); }),
              "画像の幅と高さは1mm以上にしてください。");
    EXPECT_EQ(failure_text([&] { fit_picture(nospec, QStringLiteral("0"), 800, 600, l); }),
              "画像の幅と高さは1mm以上にしてください。");
}

TEST(GetRowHeight, Failures)
{
    const SheetLayout l = a4(QStringLiteral("2"), QStringLiteral("2"), heading, caption);
    EXPECT_EQ(failure_text([&] { get_row_height(QStringLiteral("MAX"), l); }),
              "セルの高さ「MAX」は整数として読めません。");
    EXPECT_EQ(failure_text([&] { get_row_height(QStringLiteral("-1"), l); }),
              "セルの高さは0以上の整数にしてください（-1）。");
    EXPECT_EQ(get_row_height(QStringLiteral("0"), l), 0);
}
