/*
 * Compares the page plan, and the page images drawn from it, with the docx that a run writes from
 * the same photos and settings. One path goes through generate_docx to a saved docx, whose
 * word/document.xml is read back with XPath. The other goes through plan_run_pages to a PagesPlan,
 * which page_rects turns into millimetre rectangles and render_page into an image. The comparisons
 * walk both sides with running indexes, so they depend on document and plan keeping the same
 * order. Failures are compared by their text, and message boxes through RecordingUi.
 */
#include "sheet/page_preview.h"

#include "generate/generate.h"
#include "generate/preview_pages.h"

#include <QDir>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

#include "base/errors.h"
#include "docx/document.h"
#include "tests/support/generation_inputs.h"
#include "tests/support/package_helpers.h"
#include "tests/support/recording_ui.h"

using namespace test_support;

namespace {

// Stands in a setting for "no value given". The tests also compare against it to tell whether
// captions are on, so it must match the text the settings use, character for character.
const QString NOSPEC_TEXT = QStringLiteral("(指定なし)");

// BINARY_DIR must be defined by the build as a string literal, because it is joined to the file
// name at compile time.
const QString TEMPLATE = QStringLiteral(BINARY_DIR "/template.docx");

// What a run left behind. An empty failure means that no Failure was thrown; it does not by itself
// prove that a document was saved.
struct RunResult {
    QString failure;
    QString saved_path;
};

// Runs the generator and turns a thrown Failure into text, so that a test can compare it with the
// plan's failure. The saved path comes from the recording UI, not from a return value of
// generate_docx.
RunResult run_document(const PhotoList& files, const SettingValues& values, const QString& output_dir)
{
    GenerationPlaces places;
    places.template_path = TEMPLATE;
    places.output_dir = output_dir;
    QString current;
    RunResult result;
    RecordingUi ui;
    // Only Failure is caught. Another kind of exception leaves the helper and is reported by the
    // test framework instead of passing for a run's failure text.
    try {
        generate_docx(files, values, places, ui, current);
    } catch (const Failure& error) {
        result.failure = error.text();
    }
    result.saved_path = ui.saved_path();
    return result;
}

// The pages a run on the built template would write, as the preview plans them.
std::optional<PagesPlan> plan_of(const PhotoList& files, const SettingValues& values)
{
    // No output folder is set, since planning is expected to write no document. The facts cache is
    // new on each call, so nothing measured for an earlier plan can carry over into this one.
    GenerationPlaces places;
    places.template_path = TEMPLATE;
    RecordingUi ui;
    PictureFactsCache facts;
    return plan_run_pages(files, values, places, ui, Clock::system(), facts);
}

// Gives the text of the Failure that planning throws, or an empty string when none is thrown. A
// plan that merely comes back empty also gives the empty string, so callers must check that the
// text is not empty when they expect a failure.
QString plan_failure(const PhotoList& files, const SettingValues& values)
{
    try {
        plan_of(files, values);
    } catch (const Failure& error) {
        return error.text();
    }
    return QString();
}

// The lines of a paragraph's text as a reader sees them, a line break
// starting a new one; none without a paragraph.
QStringList paragraph_lines(const pugi::xml_node& paragraph)
{
    if (!paragraph)
        return {};
    // Starts with one empty line, so text always has a line to be added to. Runs holding "a", a
    // break, a break and "b" give "a", "" and "b"; a paragraph without text gives one empty line,
    // which differs from the empty list for a paragraph that does not exist.
    QStringList lines{QString()};
    // Looks at the direct children of the runs only, and passes over elements other than text and
    // breaks, such as run properties.
    for (const pugi::xpath_node& node : paragraph.select_nodes("w:r/*")) {
        const std::string_view name = node.node().name();
        if (name == "w:t")
            lines.back() += QString::fromUtf8(node.node().text().get());
        else if (name == "w:br")
            lines << QString();
    }
    return lines;
}

// A picture of random pixels, which no encoder can make small: its copy is
// larger than the limit and halved.
QString noise_png(const QTemporaryDir& folder, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // The fixed seed gives the same pixels on each run of the test, so the size of the encoded
    // copy does not vary by chance.
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The low 24 bits are random colour; the top byte is set to 0xff, the value that RGB32
        // pixels are expected to carry there.
        for (int x = 0; x < image.width(); ++x)
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    const QString path = folder.filePath(QStringLiteral("noise.png"));
    EXPECT_TRUE(image.save(path));
    return path;
}

// The settings of a picture a page at its natural size: no heading, no caption.
SettingValues one_natural_picture_a_page()
{
    // One row and one column put a single picture on a page, which lets callers use the page
    // number as the picture's index.
    SettingValues values = builtin_values();
    values.gyousuu = QStringLiteral("1");
    values.retsusuu = QStringLiteral("1");
    values.page_title = NOSPEC_TEXT;
    values.image_title = NOSPEC_TEXT;
    values.image_width = NOSPEC_TEXT;
    values.image_height = NOSPEC_TEXT;
    return values;
}

// Every picture's extent in the document the run writes of `files`, in list order.
std::vector<PictureExtent> document_extents(const QStringList& files, const SettingValues& values)
{
    // The folder is deleted when the function returns, so the document has to be read and its
    // numbers copied out before then.
    QTemporaryDir out;
    const RunResult run = run_document(files, values, out.path());
    EXPECT_TRUE(run.failure.isEmpty()) << run.failure.toStdString();
    const pugi::xml_document main =
        parse_xml(find_entry(read_zip(run.saved_path), QStringLiteral("word/document.xml"))->content);
    std::vector<PictureExtent> extents;
    // The extents are in EMU and are kept as whole numbers, so callers can compare them with the
    // plan exactly, without a tolerance.
    for (const pugi::xpath_node& extent : main.select_nodes("//wp:inline/wp:extent"))
        extents.push_back({extent.node().attribute("cx").as_llong(), extent.node().attribute("cy").as_llong()});
    return extents;
}

// The rectangle, in pixels, of the picture that page `page` of `plan` holds
// alone, as render_page draws it at `dpi`: drawn in one colour and found on
// the page, which is made large enough to hold the picture whole.
QRect drawn_picture(PagesPlan plan, int page, double dpi)
{
    // The plan is taken by value, so enlarging its page below leaves the caller's plan unchanged.
    // The picture's width is read before the page is widened.
    const QRectF picture = page_rects(plan, page).pictures.at(0);
    plan.page_width = std::max(plan.page_width, plan.left + plan.right + picture.width() + 2);
    // The rectangles are worked out again here because a wider page can move the picture. The 2 mm
    // added in both directions leave some room, so that a large picture is not cut at the page's
    // edge, which would make the measured size too small.
    plan.page_height = std::max(plan.page_height, page_rects(plan, page).pictures.at(0).bottom() + plan.bottom + 2);
    // The callback ignores the path and fills whatever size it is asked for. The red area
    // therefore shows the size that render_page chose, whatever the file contains.
    const QImage drawn = render_page(plan, page, dpi, [](const QString&, QSize size) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::red);
        return image;
    });
    // A null rectangle united with a one-pixel rectangle gives that pixel, so the result grows
    // into the bounding box of the red pixels. If no pixel is red it stays null, with width and
    // height 0, and the size checks fail.
    QRect found;
    for (int y = 0; y < drawn.height(); ++y) {
        // Each row is read as 32-bit pixels, so this relies on render_page returning an image in
        // such a format. Only pure red counts; a pixel blended with the page at the picture's edge
        // is left out, which is one reason why callers allow a tolerance.
        const auto* line = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        for (int x = 0; x < drawn.width(); ++x)
            if (line[x] == qRgb(255, 0, 0))
                found |= QRect(x, y, 1, 1);
    }
    return found;
}

// For every picture of `files`, each on a page of its own at its natural
// size: the document's extent is the plan's, and the preview draws it at that
// size within `tolerance` pixels at 100 dpi. Returns the largest difference.
double check_preview_sizes(const QStringList& files, double tolerance)
{
    constexpr double dpi = 100;
    const SettingValues values = one_natural_picture_a_page();
    // The document is written first and the plan made afterwards, from the same files and
    // settings, so the two share input but no results.
    const std::vector<PictureExtent> extents = document_extents(files, values);
    const std::optional<PagesPlan> plan = plan_of(files, values);
    EXPECT_TRUE(plan);
    EXPECT_EQ(extents.size(), std::size_t(files.size()));
    // ASSERT macros return nothing and cannot be used in a function that returns a value, so the
    // sizes are checked again by hand. Without this return the loop below would index past the end
    // of the shorter list.
    if (!plan || extents.size() != std::size_t(files.size()) || plan->pages.size() != extents.size()) {
        ADD_FAILURE() << "the plan has " << (plan ? plan->pages.size() : 0) << " pages";
        return 0;
    }
    double largest = 0;
    for (std::size_t k = 0; k < extents.size(); ++k) {
        SCOPED_TRACE(files[qsizetype(k)].toStdString());
        // The EMU values must be equal. Only the drawn pixels, which are whole numbers, are given
        // a tolerance.
        const PictureExtent& planned = plan->pages[k].cells.at(0).extent;
        EXPECT_EQ(planned.cx, extents[k].cx);
        EXPECT_EQ(planned.cy, extents[k].cy);
        const QRect drawn = drawn_picture(*plan, int(k), dpi);
        // EMU become inches and then pixels: an extent of 457200 EMU is half an inch, which is 50
        // pixels at 100 dpi.
        const double width = double(extents[k].cx) / double(docx::EMU_PER_INCH) * dpi;
        const double height = double(extents[k].cy) / double(docx::EMU_PER_INCH) * dpi;
        EXPECT_NEAR(drawn.width(), width, tolerance);
        EXPECT_NEAR(drawn.height(), height, tolerance);
        // Width and height count alike, and the largest difference over the files is kept, so a
        // caller can record how close the result came to the tolerance.
        largest = std::max({largest, std::abs(drawn.width() - width), std::abs(drawn.height() - height)});
    }
    return largest;
}

// The files of the shared test data's `folder` with one of `extensions`, by name.
QStringList shared_pictures(const QString& folder, const QStringList& extensions)
{
    // Each extension carries its own dot, so ".jpg" becomes the pattern "*.jpg".
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns << QStringLiteral("*") + extension;
    QStringList files;
    const QDir dir(QStringLiteral(TESTDATA_DIR "/") + folder);
    // Sorting by name makes the order independent of the file system. A folder that does not exist
    // gives an empty list, not an error, so the caller has to check the number of files.
    for (const QString& name : dir.entryList(patterns, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

} // namespace

// The plan holds the numbers the document is written with: every picture's
// extent, every heading and caption, the page count.
TEST(PagePlan, AgreesWithTheWrittenDocument)
{
    // Five photos are more than one page holds in each of the cases below. With four or three
    // places a page they fill two pages, so the tests also cover a page that is only partly
    // filled.
    const QStringList files{camera("Canon_40D.jpg"), camera("nikon-e950.jpg"), camera("DSCN0010.jpg"),
                            camera("kodak-dc210.jpg"), camera("Nikon_D70.jpg")};
    // Notes of one to three lines, one of them cut, and photos without.
    const QStringList notes{QStringLiteral("港の朝"), QString(), QStringLiteral("一行目\n\n") + QString(40, u'長'),
                            QStringLiteral("\nひとこと\n二行目\n")};
    const QString caption = QStringLiteral("(%N) %F");
    // Each case overrides these settings on top of the built-in ones. The page layouts, size rules
    // and alignments vary, and notes appear both with and without captions, because the two share
    // one paragraph of the cell.
    const struct {
        const char* name;
        QString gyousuu, retsusuu, image_width, image_height, page_title_align, muki, image_title;
        QStringList notes;
    } cases[] = {
        {"built-in",
         QStringLiteral("2"),
         QStringLiteral("2"),
         QStringLiteral("max"),
         QStringLiteral("max"),
         QStringLiteral("中央揃え"),
         NOSPEC_TEXT,
         caption,
         {}},
        {"three by one, landscape",
         QStringLiteral("3"),
         QStringLiteral("1"),
         QStringLiteral("max"),
         QStringLiteral("max"),
         QStringLiteral("右揃え"),
         QStringLiteral("横向き"),
         caption,
         {}},
        {"fixed width",
         QStringLiteral("1"),
         QStringLiteral("3"),
         QStringLiteral("40"),
         NOSPEC_TEXT,
         QStringLiteral("左揃え"),
         NOSPEC_TEXT,
         caption,
         {}},
        {"natural size",
         QStringLiteral("2"),
         QStringLiteral("2"),
         NOSPEC_TEXT,
         NOSPEC_TEXT,
         NOSPEC_TEXT,
         NOSPEC_TEXT,
         caption,
         {}},
        {"built-in with notes", QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("max"), QStringLiteral("max"),
         QStringLiteral("中央揃え"), NOSPEC_TEXT, caption, notes},
        {"notes without captions", QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("max"),
         QStringLiteral("max"), QStringLiteral("中央揃え"), NOSPEC_TEXT, NOSPEC_TEXT, notes},
        {"three by one with notes", QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("max"),
         QStringLiteral("max"), QStringLiteral("右揃え"), QStringLiteral("横向き"), caption, notes},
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
        values.image_title = c.image_title;
        // There are four notes for five photos, and none at all in the first cases, so photos
        // beyond the end of the notes list are covered too.
        const PhotoList photos(files, c.notes);
        QTemporaryDir out;
        const RunResult run = run_document(photos, values, out.path());
        // An ASSERT leaves the whole test, so the cases after a failed one do not run. That is
        // needed here, as there would be no document to read.
        ASSERT_TRUE(run.failure.isEmpty()) << run.failure.toStdString();
        const pugi::xml_document main =
            parse_xml(find_entry(read_zip(run.saved_path), QStringLiteral("word/document.xml"))->content);

        const std::optional<PagesPlan> plan = plan_of(photos, values);
        ASSERT_TRUE(plan);
        // The path names direct children of the body only, so a table nested in another would not
        // be counted as a page.
        const pugi::xpath_node_set tables = main.select_nodes("/w:document/w:body/w:tbl");
        ASSERT_EQ(plan->pages.size(), tables.size());
        const pugi::xpath_node_set extents = main.select_nodes("//wp:inline/wp:extent");
        // Counts pictures across pages, since the extents come as one list for the whole document.
        // On a 2 by 2 layout the fifth picture is cell 0 of the second page but has k = 4.
        std::size_t k = 0;
        for (const PlannedPage& page : plan->pages) {
            for (const PlannedCell& cell : page.cells) {
                ASSERT_LT(k, extents.size());
                EXPECT_EQ(cell.extent.cx, extents[k].node().attribute("cx").as_llong()) << k;
                EXPECT_EQ(cell.extent.cy, extents[k].node().attribute("cy").as_llong()) << k;
                ++k;
            }
        }
        // The loop proves that each planned picture is in the document; this proves that the
        // document holds no further ones.
        EXPECT_EQ(k, extents.size());
        // Headings: the paragraphs before the tables, with their alignment.
        const pugi::xpath_node_set headings =
            main.select_nodes("/w:document/w:body/w:p[following-sibling::*[1][self::w:tbl]]");
        ASSERT_EQ(headings.size(), plan->pages.size());
        for (std::size_t p = 0; p < plan->pages.size(); ++p) {
            // The text is gathered from all text elements of the paragraph, because a heading may
            // be split over several runs.
            std::string text;
            for (const pugi::xpath_node& t : headings[p].node().select_nodes(".//w:t"))
                text += t.node().text().get();
            EXPECT_EQ(plan->pages[p].heading.toStdString(), text);
            // When the paragraph has no alignment, pugixml gives an empty string for the missing
            // attribute. That matches the last branch below, so a heading without alignment must
            // have no w:jc value in the document.
            const std::string jc = headings[p].node().select_node("w:pPr/w:jc/@w:val").attribute().value();
            const char* expected = plan->pages[p].alignment == HeadingAlignment::left     ? "left"
                                   : plan->pages[p].alignment == HeadingAlignment::center ? "center"
                                   : plan->pages[p].alignment == HeadingAlignment::right  ? "right"
                                                                                          : "";
            EXPECT_EQ(jc, expected);
        }
        // Captions and notes: the lines of the second paragraph of every cell with a picture.
        const pugi::xpath_node_set cells = main.select_nodes("//w:tc[.//w:drawing]");
        // Starts again at the first picture, because this second walk over the plan is matched
        // with table cells instead of extents.
        k = 0;
        for (const PlannedPage& page : plan->pages) {
            for (const PlannedCell& cell : page.cells) {
                ASSERT_LT(k, cells.size());
                // A caption takes the first line and the note follows it; a caption without a note
                // is still followed by one empty line. Without a caption the note stands alone,
                // and with neither the list is empty, which is what paragraph_lines gives when the
                // cell has no second paragraph.
                QStringList planned;
                if (cell.has_caption)
                    planned << cell.caption << (cell.note.isEmpty() ? QStringList{QString()} : cell.note);
                else
                    planned = cell.note;
                EXPECT_EQ(paragraph_lines(cells[k].node().select_node("w:p[2]").node()), planned) << k;
                // The plan's lines are also checked against note_lines applied to the photo's own
                // note, so a note given to the wrong photo is found even if plan and document
                // agree.
                EXPECT_EQ(cell.note, note_lines(photos.note(qsizetype(k)), plan->layout)) << k;
                ++k;
            }
        }
        // The page size the section states.
        EXPECT_NEAR(plan->page_width * docx::TWIPS_PER_MM,
                    main.select_node("//w:sectPr/w:pgSz/@w:w").attribute().as_double(), 0.5);
        // The document states whole twips while the plan is in millimetres, so half a twip is
        // allowed for rounding, in height as in width.
        EXPECT_NEAR(plan->page_height * docx::TWIPS_PER_MM,
                    main.select_node("//w:sectPr/w:pgSz/@w:h").attribute().as_double(), 0.5);
    }
}

// A setting or picture that stops a run stops the plan with the same text.
TEST(PagePlan, FailsWithTheRunsText)
{
    QTemporaryDir work;
    // The file is never created; the path lies in a new temporary folder, so nothing can exist
    // there by accident.
    const QString missing = work.filePath(QStringLiteral("gone.jpg"));
    // An empty expected text means that the wording is not fixed by the case. The run and the plan
    // must still fail, and with the same text.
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
        // One value serves for width and height, so the case with "0" makes both of them too
        // small.
        values.image_height = c.image_width;
        values.font_size = c.font_size;
        QTemporaryDir out;
        const RunResult run = run_document(c.files, values, out.path());
        const QString failure = plan_failure(c.files, values);
        // Equality alone would also hold if neither side failed, both texts being empty. The last
        // check of the loop rules that out.
        EXPECT_EQ(failure, run.failure);
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(failure, c.expected);
        }
        EXPECT_FALSE(failure.isEmpty());
    }
}

// The document and its preview open one template and show one box when it is missing.
TEST(PagePlan, MissingTemplateIsNoPlanAndTheRunsBox)
{
    QTemporaryDir work;
    GenerationPlaces places;
    // The temporary folder is empty, so the template is missing although its folder exists.
    places.template_path = work.filePath(QStringLiteral("template.docx"));
    places.output_dir = work.path();
    RecordingUi planned;
    PictureFactsCache facts;
    // A missing template is reported through the UI and an empty result. A thrown Failure would
    // end the test here, which sets this case apart from those in the test above.
    EXPECT_FALSE(plan_run_pages(QStringList{camera("Canon_40D.jpg")}, builtin_values(), places, planned,
                                Clock::system(), facts));
    // The run gets a recorder of its own. With a shared one the boxes of both calls would be mixed
    // and could not be compared.
    RecordingUi ran;
    QString current;
    EXPECT_FALSE(generate_docx(QStringList{camera("Canon_40D.jpg")}, builtin_values(), places, ran, current));
    // The plan's box is checked against the fixed text first, so the comparison with the run below
    // cannot pass with both lists empty.
    EXPECT_EQ(planned.box_lines(),
              std::vector<std::string>{"error | ERROR | 生成に必要なファイル「template.docx」が見つかりません。"});
    EXPECT_EQ(planned.box_lines(), ran.box_lines());
}

// A picture whose copy is larger than the limit is halved in the document,
// and the preview draws it at the halved copy's size.
TEST(PagePlan, ThePreviewDrawsAHalvedCopyAtItsDocumentSize)
{
    QTemporaryDir work;
    // The picture lies in the temporary folder, which therefore has to outlive the call: the file
    // is read both for the document and for the plan.
    const double largest = check_preview_sizes({noise_png(work, QSize(700, 700))}, 1.0);
    RecordProperty("largest_difference_px", QString::number(largest, 'f', 3).toStdString());
}

// The shared photos (cameras, every EXIF orientation, large phone photos
// whose copies are halved, HEIC/AVIF/WebP), each at its natural size:
// document extent, plan and drawn size agree.
TEST(PagePlanSlow, ThePreviewDrawsEverySharedPhotoAtItsDocumentSize)
{
    const QStringList files =
        shared_pictures(QStringLiteral("photos/camera"), {QStringLiteral(".jpg")}) +
        shared_pictures(QStringLiteral("photos/orientation"), {QStringLiteral(".jpg")}) +
        shared_pictures(QStringLiteral("photos/large"), {QStringLiteral(".jpg")}) +
        shared_pictures(QStringLiteral("modern/heic"),
                        {QStringLiteral(".heic"), QStringLiteral(".heif"), QStringLiteral(".hif")}) +
        shared_pictures(QStringLiteral("modern/avif"), {QStringLiteral(".avif")}) +
        shared_pictures(QStringLiteral("modern/webp"), {QStringLiteral(".webp")});
    // The terms follow the order of the folders above and add up to 58. A folder that is missing
    // or incomplete would otherwise only shorten the list, and the test would pass with fewer
    // pictures.
    ASSERT_EQ(files.size(), 20 + 18 + 4 + 6 + 5 + 5);
    const double largest = check_preview_sizes(files, 1.0);
    RecordProperty("largest_difference_px", QString::number(largest, 'f', 3).toStdString());
}

// Every picture is drawn over the rectangle the plan gives it, at the size of its extent.
TEST(PagePreview, PicturesLieWhereThePlanSays)
{
    // Three photos fit on one page of the built-in settings, as checked below, so page 0 holds
    // them all and leaves one place empty.
    const QStringList files{camera("Canon_40D.jpg"), camera("nikon-e950.jpg"), camera("DSCN0010.jpg")};
    SettingValues values = builtin_values();
    values.image_width = QStringLiteral("50");
    values.image_height = QStringLiteral("30");
    const std::optional<PagesPlan> plan = plan_of(files, values);
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->pages.size(), 1u);
    const double dpi = 100;
    // Each picture a solid colour of its own; the page's own lines are grey.
    const QColor colours[] = {Qt::red, Qt::blue, Qt::green};
    const QImage page = render_page(*plan, 0, dpi, [&](const QString& path, QSize size) {
        QImage image(size, QImage::Format_RGB32);
        // The colour is found by the path's position in the list, so this relies on render_page
        // passing the paths on just as they were given.
        image.fill(colours[files.indexOf(path)]);
        return image;
    });
    // The plan is in millimetres, and an inch has 25.4 of them. A page 210 mm wide would be 827
    // pixels wide at 100 dpi.
    EXPECT_EQ(page.width(), qRound(plan->page_width * dpi / 25.4));
    EXPECT_EQ(page.height(), qRound(plan->page_height * dpi / 25.4));
    const PageRects rects = page_rects(*plan, 0);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // Gathers the bounding box of one picture's colour over the whole page. A picture drawn
        // twice or in the wrong place would stretch or move the box and fail the checks below.
        QRect found;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (page.pixelColor(x, y) == colours[k])
                    found |= QRect(x, y, 1, 1);
        // 50 mm × 30 mm at 100 dpi, independent of the plan.
        EXPECT_NEAR(found.width(), 50 / 25.4 * dpi, 1.5);
        // The setting of 50 by 30 mm comes to about 196.9 by 118.1 pixels. Using these numbers
        // instead of the plan's means that an error shared by plan and drawing is still found.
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

// The ledger's plan and drawing against the document the run writes: the
// pages, the section rows, the pictures, the notes' lines, the columns and
// the rows' heights.
TEST(PagePlan, TheLedgerAgreesWithTheWrittenDocument)
{
    const QString other = QStringLiteral(TESTDATA_DIR "/photos/orientation/Portrait_0.jpg");
    const PhotoList photos({camera("Canon_40D.jpg"), camera("nikon-e950.jpg"), other, camera("DSCN0010.jpg")},
                           {QStringLiteral("工種: 基礎工\n測点 No.3\n配筋状況"), QString(),
                            QStringLiteral("長い行は注記の列の幅で切られて、その印が付きます。長い行は切られます。"),
                            QStringLiteral("立会: 監督員\n\n")});
    // The cases cover fixed row heights and rows that follow their content, with and without
    // captions. The last field is handed to the run's control, not to the settings.
    const struct {
        const char* name;
        QString gyousuu, cell_height, image_title;
        bool breaks;
    } cases[] = {
        {"three a page", QStringLiteral("3"), QStringLiteral("max"), QStringLiteral("(%N) %F"), false},
        {"a section a page", QStringLiteral("3"), QStringLiteral("max"), QStringLiteral("(%N) %F"), true},
        {"rows as tall as their content, no caption", QStringLiteral("2"), NOSPEC_TEXT, NOSPEC_TEXT, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingValues values = builtin_values();
        values.layout = QStringLiteral("台帳");
        values.gyousuu = c.gyousuu;
        values.cell_height = c.cell_height;
        values.image_title = c.image_title;
        // The same control goes to the run and to the plan. If only one of them had the section
        // breaks, their pages could differ for a reason other than an error.
        RunControl control;
        control.ledger.section_breaks = c.breaks;

        QTemporaryDir out;
        GenerationPlaces places;
        places.template_path = TEMPLATE;
        places.output_dir = out.path();
        RecordingUi ui;
        QString current;
        ASSERT_TRUE(generate_docx(photos, values, places, ui, current, Clock::system(), control));
        // The document is also checked as a whole, since the comparisons below read only parts of
        // it. The validator's output is shown if its status is not 0.
        const auto [status, output] = validate_docx(ui.saved_path());
        EXPECT_EQ(status, 0) << output.toStdString();
        const pugi::xml_document main =
            parse_xml(find_entry(read_zip(ui.saved_path()), QStringLiteral("word/document.xml"))->content);
        PictureFactsCache facts;
        const std::optional<PagesPlan> plan =
            plan_run_pages(photos, values, places, ui, Clock::system(), facts, control);
        ASSERT_TRUE(plan);
        // Must hold before the ledger's fields are used: the columns and section rows below have a
        // meaning only for a plan in this layout.
        ASSERT_TRUE(plan->ledger);

        const pugi::xpath_node_set tables = main.select_nodes("/w:document/w:body/w:tbl");
        ASSERT_EQ(tables.size(), plan->pages.size());
        for (std::size_t p = 0; p < plan->pages.size(); ++p) {
            SCOPED_TRACE(p);
            const pugi::xml_node table = tables[p].node();
            const pugi::xpath_node_set columns = table.select_nodes("w:tblGrid/w:gridCol");
            ASSERT_EQ(columns.size(), 2u);
            // Column widths are compared in twips, the unit of the grid, and must match exactly.
            EXPECT_EQ(columns[0].node().attribute("w:w").as_llong(), plan->ledger_columns.picture);
            EXPECT_EQ(columns[1].node().attribute("w:w").as_llong(), plan->ledger_columns.notes);
            const PageRects rects = page_rects(*plan, int(p));
            const pugi::xpath_node_set rows = table.select_nodes("w:tr");
            // r counts table rows and k counts pictures. A picture that opens a section uses two
            // rows, the section's and its own, so two such pictures end with r at 4 while k has
            // only reached 1.
            std::size_t r = 0;
            for (std::size_t k = 0; k < plan->pages[p].cells.size(); ++k) {
                SCOPED_TRACE(k);
                const PlannedCell& cell = plan->pages[p].cells[k];
                ASSERT_LT(r, rows.size());
                if (cell.opens_section) {
                    const pugi::xml_node section = rows[r++].node();
                    EXPECT_STREQ(section.select_node("w:tc/w:tcPr/w:gridSpan/@w:val").attribute().value(), "2");
                    EXPECT_EQ(QString::fromUtf8(section.select_node(".//w:t").node().text().get()), cell.section);
                    EXPECT_FALSE(section.child("w:trPr")) << "one line, as tall as its text";
                    // One line of the built-in font is 3 mm, or 170 whole twips. That is slightly
                    // less than 3 mm, so the height is worked out from the twips.
                    EXPECT_NEAR(rects.sections[k].height(), 170 / docx::TWIPS_PER_MM, 1e-9);
                } else {
                    // The section rectangles have one entry for each picture, so a picture that
                    // opens no section must have an empty one, not a missing one.
                    EXPECT_TRUE(rects.sections[k].isEmpty());
                }
                ASSERT_LT(r, rows.size());
                const pugi::xml_node row = rows[r++].node();
                const pugi::xml_node extent = row.select_node("w:tc[1]//wp:inline/wp:extent").node();
                EXPECT_EQ(cell.extent.cx, extent.attribute("cx").as_llong());
                EXPECT_EQ(cell.extent.cy, extent.attribute("cy").as_llong());
                // The notes: one paragraph, its lines between w:br.
                const pugi::xpath_node_set paragraphs = row.select_nodes("w:tc[2]/w:p");
                ASSERT_EQ(paragraphs.size(), 1u);
                // Builds the lines as paragraph_lines does, but from the first run alone. Notes
                // split over several runs would lose their later lines here and fail the
                // comparison.
                QStringList lines{QString()};
                for (const pugi::xml_node part : paragraphs[0].node().child("w:r").children()) {
                    if (std::string(part.name()) == "w:br")
                        lines << QString();
                    else if (std::string(part.name()) == "w:t")
                        lines.back() += QString::fromUtf8(part.text().get());
                }
                // A picture without notes has no planned lines, but its paragraph still reads as
                // one empty line, so the two are made alike first.
                EXPECT_EQ(cell.notes_lines.isEmpty() ? QStringList{QString()} : cell.notes_lines, lines);
                const pugi::xml_node height = row.select_node("w:trPr/w:trHeight").node();
                // The row states a height exactly when the plan has one. In the case without a
                // cell height both must be absent, and there is nothing further to compare.
                EXPECT_EQ(bool(height), bool(plan->row_height_twips));
                if (plan->row_height_twips) {
                    EXPECT_EQ(height.attribute("w:val").as_llong(), *plan->row_height_twips);
                    EXPECT_NEAR(rects.cells[k].height(), *plan->row_height_twips / docx::TWIPS_PER_MM, 1e-9);
                }
                EXPECT_NEAR(rects.notes_cells[k].width(), plan->ledger_columns.notes / docx::TWIPS_PER_MM, 1e-9);
                EXPECT_EQ(rects.notes_cells[k].top(), rects.cells[k].top());
                // The notes cell must start exactly where the picture's cell ends, with no gap or
                // overlap between the two columns.
                EXPECT_EQ(rects.notes_cells[k].left(), rects.cells[k].right());
            }
            // Rows left over would be ones that the plan knows nothing about.
            EXPECT_EQ(r, rows.size());
        }
    }
}

// A note's lines lie under the caption's line (or under the picture, without
// captions), one line of the font each, inside the row, and are drawn there.
TEST(PagePreview, NotesLieUnderTheirCaptionsAndAreDrawn)
{
    const QStringList files{camera("Canon_40D.jpg"), camera("nikon-e950.jpg"), camera("DSCN0010.jpg")};
    // The three notes give three lines with an empty one in the middle, no line at all, and a
    // single line. The checks below refer to them by these positions.
    const QStringList notes{QStringLiteral("Note one\n\nNote three"), QString(), QStringLiteral("Alone")};
    for (const QString& image_title : {QStringLiteral("(%N) %F"), NOSPEC_TEXT}) {
        SCOPED_TRACE(image_title.toStdString());
        SettingValues values = builtin_values();
        values.image_title = image_title;
        const bool captions = image_title != NOSPEC_TEXT;
        const std::optional<PagesPlan> plan = plan_of(PhotoList(files, notes), values);
        ASSERT_TRUE(plan);
        const PageRects rects = page_rects(*plan, 0);
        const double line = 170.0 / docx::TWIPS_PER_MM; // the built-in font's 3 mm in whole twips
        ASSERT_EQ(rects.notes.size(), 3u);
        EXPECT_EQ(rects.notes[0].size(), 3u);
        EXPECT_TRUE(rects.notes[1].empty());
        EXPECT_EQ(rects.notes[2].size(), 1u);
        for (const std::size_t k : {std::size_t(0), std::size_t(2)}) {
            SCOPED_TRACE(k);
            // Follows the text downwards: each line must begin where the one before it ended, and
            // the first directly below the caption or the picture.
            double top = captions ? rects.captions[k].bottom() : rects.pictures[k].bottom();
            for (const QRectF& note : rects.notes[k]) {
                EXPECT_NEAR(note.top(), top, 1e-9);
                EXPECT_NEAR(note.height(), line, 1e-9);
                EXPECT_EQ(note.left(), rects.cells[k].left());
                EXPECT_EQ(note.width(), rects.cells[k].width());
                top = note.bottom();
            }
            EXPECT_LE(top, rects.cells[k].bottom());
            // Centred in the row: as much room above the picture as below the text.
            EXPECT_NEAR(rects.pictures[k].top() - rects.cells[k].top(), rects.cells[k].bottom() - top, 1e-9);
        }

        // Drawn: dark pixels in each line with text, none in the empty one,
        // nor where the lines are in a page drawn without their text.
        const auto white = [](const QString&, QSize size) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::white);
            return image;
        };
        // At 150 dpi a line of 170 twips is about 17.7 pixels high, which leaves enough pixels for
        // text to be found within it.
        const double dpi = 150;
        const QImage page = render_page(*plan, 0, dpi, white);
        // The same page with the notes' text taken out of the plan.
        PagesPlan blank = *plan;
        // The lines are emptied but not removed. Their number, and with it the place of the
        // pictures and lines, stays the same, so both pages can be searched in the same
        // rectangles.
        for (PlannedCell& cell : blank.pages[0].cells)
            std::fill(cell.note.begin(), cell.note.end(), QString());
        const QImage plain_page = render_page(blank, 0, dpi, white);
        // Counts pixels darker than mid-grey. The search stays a pixel or two inside the
        // rectangle, so that what is drawn along its edge is not taken for text.
        const auto dark = [&](const QImage& image, const QRectF& mm) {
            int count = 0;
            for (int y = int(mm.top() * dpi / 25.4) + 1; y < int(mm.bottom() * dpi / 25.4) - 1; ++y)
                for (int x = int(mm.left() * dpi / 25.4) + 2; x < int(mm.right() * dpi / 25.4) - 2; ++x)
                    count += qGray(image.pixel(x, y)) < 128;
            return count;
        };
        EXPECT_GT(dark(page, rects.notes[0][0]), 0);
        EXPECT_EQ(dark(page, rects.notes[0][1]), 0);
        EXPECT_GT(dark(page, rects.notes[0][2]), 0);
        EXPECT_GT(dark(page, rects.notes[2][0]), 0);
        // With the text gone the same places hold no dark pixels, so those counted above come from
        // the notes and not from borders or pictures.
        EXPECT_EQ(dark(plain_page, rects.notes[0][0]), 0);
        EXPECT_EQ(dark(plain_page, rects.notes[2][0]), 0);
    }
}
