#include "sheet/page_preview.h"

#include "generate/generate.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "base/errors.h"
#include "docx/document.h"
#include "tests/support/generation_inputs.h"
#include "tests/support/package_helpers.h"
#include "tests/support/recording_ui.h"

using namespace test_support;

namespace {

const QString NOSPEC_TEXT = QStringLiteral("(指定なし)");

const QString TEMPLATE = QStringLiteral(BINARY_DIR "/template.docx");

struct RunResult {
    QString failure;
    QString saved_path;
};

RunResult run_document(const QStringList& files, const SettingValues& values, const QString& output_dir)
{
    GenerationPlaces places;
    places.template_path = TEMPLATE;
    places.output_dir = output_dir;
    QString current;
    RunResult result;
    RecordingUi ui;
    try {
        generate_docx(files, values, places, ui, current);
    } catch (const Failure& error) {
        result.failure = error.text();
    }
    result.saved_path = ui.saved_path();
    return result;
}

QString plan_failure(const QStringList& files, const SettingValues& values)
{
    try {
        plan_pages(TEMPLATE, files, values, Clock::system());
    } catch (const Failure& error) {
        return error.text();
    }
    return QString();
}

} // namespace

// The plan holds the numbers the document is written with: every picture's
// extent, every heading and caption, the page count.
TEST(PagePlan, AgreesWithTheWrittenDocument)
{
    const QStringList files{camera("Canon_40D.jpg"), camera("nikon-e950.jpg"), camera("DSCN0010.jpg"),
                            camera("kodak-dc210.jpg"), camera("Nikon_D70.jpg")};
    const struct {
        const char* name;
        QString gyousuu, retsusuu, image_width, image_height, page_title_align, muki;
    } cases[] = {
        {"built-in", QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("max"), QStringLiteral("max"),
         QStringLiteral("中央揃え"), NOSPEC_TEXT},
        {"three by one, landscape", QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("max"),
         QStringLiteral("max"), QStringLiteral("右揃え"), QStringLiteral("横向き")},
        {"fixed width", QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("40"), NOSPEC_TEXT,
         QStringLiteral("左揃え"), NOSPEC_TEXT},
        {"natural size", QStringLiteral("2"), QStringLiteral("2"), NOSPEC_TEXT, NOSPEC_TEXT, NOSPEC_TEXT, NOSPEC_TEXT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingValues values = builtin_values();
        values.gyousuu = c.gyousuu;
        values.retsusuu = c.retsusuu;
        values.image_width = c.image_width;
        values.image_height = c.image_height;
        values.page_title_align = c.page_title_align;
        values.muki = c.muki;
        QTemporaryDir out;
        const RunResult run = run_document(files, values, out.path());
        ASSERT_TRUE(run.failure.isEmpty()) << run.failure.toStdString();
        const pugi::xml_document main =
            parse_xml(find_entry(read_zip(run.saved_path), QStringLiteral("word/document.xml"))->content);

        const std::optional<PagesPlan> plan = plan_pages(TEMPLATE, files, values, Clock::system());
        ASSERT_TRUE(plan);
        const pugi::xpath_node_set tables = main.select_nodes("/w:document/w:body/w:tbl");
        ASSERT_EQ(plan->pages.size(), tables.size());
        const pugi::xpath_node_set extents = main.select_nodes("//wp:inline/wp:extent");
        std::size_t k = 0;
        for (const PlannedPage& page : plan->pages) {
            for (const PlannedCell& cell : page.cells) {
                ASSERT_LT(k, extents.size());
                EXPECT_EQ(cell.extent.cx, extents[k].node().attribute("cx").as_llong()) << k;
                EXPECT_EQ(cell.extent.cy, extents[k].node().attribute("cy").as_llong()) << k;
                ++k;
            }
        }
        EXPECT_EQ(k, extents.size());
        // Headings: the paragraphs before the tables, with their alignment.
        const pugi::xpath_node_set headings =
            main.select_nodes("/w:document/w:body/w:p[following-sibling::*[1][self::w:tbl]]");
        ASSERT_EQ(headings.size(), plan->pages.size());
        for (std::size_t p = 0; p < plan->pages.size(); ++p) {
            std::string text;
            for (const pugi::xpath_node& t : headings[p].node().select_nodes(".//w:t"))
                text += t.node().text().get();
            EXPECT_EQ(plan->pages[p].heading.toStdString(), text);
            const std::string jc = headings[p].node().select_node("w:pPr/w:jc/@w:val").attribute().value();
            const char* expected = plan->pages[p].alignment == HeadingAlignment::left     ? "left"
                                   : plan->pages[p].alignment == HeadingAlignment::center ? "center"
                                   : plan->pages[p].alignment == HeadingAlignment::right  ? "right"
                                                                                          : "";
            EXPECT_EQ(jc, expected);
        }
        // Captions: the second paragraph of every cell.
        const pugi::xpath_node_set captions = main.select_nodes("//w:tc/w:p[2]");
        k = 0;
        for (const PlannedPage& page : plan->pages) {
            for (const PlannedCell& cell : page.cells) {
                ASSERT_LT(k, captions.size());
                std::string text;
                for (const pugi::xpath_node& t : captions[k].node().select_nodes(".//w:t"))
                    text += t.node().text().get();
                EXPECT_EQ(cell.caption.toStdString(), text);
                ++k;
            }
        }
        // The page size the section states.
        EXPECT_NEAR(plan->page_width * docx::TWIPS_PER_MM,
                    main.select_node("//w:sectPr/w:pgSz/@w:w").attribute().as_double(), 0.5);
        EXPECT_NEAR(plan->page_height * docx::TWIPS_PER_MM,
                    main.select_node("//w:sectPr/w:pgSz/@w:h").attribute().as_double(), 0.5);
    }
}

// A setting or picture that stops a run stops the plan with the same text.
TEST(PagePlan, FailsWithTheRunsText)
{
    QTemporaryDir work;
    const QString missing = work.filePath(QStringLiteral("gone.jpg"));
    const struct {
        const char* name;
        QString gyousuu, image_width, font_size;
        QStringList files;
        QString expected;
    } cases[] = {
        {"box too small",
         QStringLiteral("30"),
         QStringLiteral("max"),
         NOSPEC_TEXT,
         {camera("Canon_40D.jpg")},
         QStringLiteral(
             "「Canon_40D.jpg」（1 枚目）: 画像を収める枠が小さすぎます。行数・列数・余白を見直してください。")},
        {"no rows",
         QStringLiteral("0"),
         QStringLiteral("max"),
         NOSPEC_TEXT,
         {camera("Canon_40D.jpg")},
         QStringLiteral("１ページの行数は1以上の整数にしてください（「0」）。")},
        {"picture too small a size",
         QStringLiteral("2"),
         QStringLiteral("0"),
         NOSPEC_TEXT,
         {camera("Canon_40D.jpg")},
         QStringLiteral("「Canon_40D.jpg」（1 枚目）: 画像の幅と高さは1mm以上にしてください。")},
        {"empty list",
         QStringLiteral("2"),
         QStringLiteral("max"),
         NOSPEC_TEXT,
         {},
         QStringLiteral("画像ファイルリストが空です。")},
        {"missing picture", QStringLiteral("2"), QStringLiteral("max"), NOSPEC_TEXT, {missing}, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingValues values = builtin_values();
        values.gyousuu = c.gyousuu;
        values.image_width = c.image_width;
        values.image_height = c.image_width;
        values.font_size = c.font_size;
        QTemporaryDir out;
        const RunResult run = run_document(c.files, values, out.path());
        const QString failure = plan_failure(c.files, values);
        EXPECT_EQ(failure, run.failure);
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(failure, c.expected);
        }
        EXPECT_FALSE(failure.isEmpty());
    }
}

TEST(PagePlan, MissingTemplateIsNoPlan)
{
    QTemporaryDir work;
    EXPECT_FALSE(plan_pages(work.filePath(QStringLiteral("template.docx")), {camera("Canon_40D.jpg")}, builtin_values(),
                            Clock::system()));
}

// Every picture is drawn over the rectangle the plan gives it, at the size of its extent.
TEST(PagePreview, PicturesLieWhereThePlanSays)
{
    const QStringList files{camera("Canon_40D.jpg"), camera("nikon-e950.jpg"), camera("DSCN0010.jpg")};
    SettingValues values = builtin_values();
    values.image_width = QStringLiteral("50");
    values.image_height = QStringLiteral("30");
    const std::optional<PagesPlan> plan = plan_pages(TEMPLATE, files, values, Clock::system());
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->pages.size(), 1u);
    const double dpi = 100;
    // Each picture a solid colour of its own; the page's own lines are grey.
    const QColor colours[] = {Qt::red, Qt::blue, Qt::green};
    const QImage page = render_page(*plan, 0, dpi, [&](const QString& path, QSize size) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colours[files.indexOf(path)]);
        return image;
    });
    EXPECT_EQ(page.width(), qRound(plan->page_width * dpi / 25.4));
    EXPECT_EQ(page.height(), qRound(plan->page_height * dpi / 25.4));
    const PageRects rects = page_rects(*plan, 0);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        QRect found;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (page.pixelColor(x, y) == colours[k])
                    found |= QRect(x, y, 1, 1);
        // 50 mm × 30 mm at 100 dpi, independent of the plan.
        EXPECT_NEAR(found.width(), 50 / 25.4 * dpi, 1.5);
        EXPECT_NEAR(found.height(), 30 / 25.4 * dpi, 1.5);
        const QRectF mm = rects.pictures[std::size_t(k)];
        EXPECT_NEAR(found.x(), mm.x() * dpi / 25.4, 1.0);
        EXPECT_NEAR(found.y(), mm.y() * dpi / 25.4, 1.0);
    }
    // Two columns: the second picture beside the first, the third below it.
    EXPECT_NEAR(rects.pictures[1].y(), rects.pictures[0].y(), 0.01);
    EXPECT_GT(rects.pictures[1].x(), rects.pictures[0].right());
    EXPECT_GT(rects.pictures[2].y(), rects.pictures[0].bottom());
    EXPECT_NEAR(rects.pictures[2].x(), rects.pictures[0].x(), 0.01);
}
