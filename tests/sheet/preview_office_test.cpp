/*
 * Checks the preview against LibreOffice, a layout engine independent of the program. Each case
 * writes a docx, plans the same input, converts the docx to PDF and measures page 1. Pictures are
 * found by colour in a rendered image and lines of text by the boxes that pdftotext reports; both
 * are brought to millimetres and compared with the rectangles of page_rects. The steps depend on
 * each other through files in one temporary folder, so their order and file names matter.
 */
#include "sheet/page_preview.h"

#include "generate/generate.h"
#include "generate/preview_pages.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include "base/errors.h"
#include "tests/support/recording_ui.h"

namespace {

const QString NOSPEC_TEXT = QStringLiteral("(指定なし)");
// pdftotext reports boxes in points, 72 to the inch, so a point is about 0.353 mm.
constexpr double MM_PER_POINT = 25.4 / 72;
// The agreement asked of the preview, in mm.
constexpr double TOLERANCE = 2.0;

// Runs a program to its end and returns what it printed. A program that cannot start or takes
// longer than ten minutes gives an empty string, and the exit code is not looked at, so callers
// have to check the output or the file they expected.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(600000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The rectangle, in mm at `dpi`, of the pixels of `image` near `colour`.
QRectF colour_box(const QImage& image, QColor colour, double dpi)
{
    // Stays null while no pixel matches, which gives an empty rectangle at the page's corner and
    // so fails the comparison. The margin of 40 a channel accepts slight changes of colour in
    // rendering, yet is small enough to keep the five test colours apart.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - colour.red()) < 40 && std::abs(p.green() - colour.green()) < 40 &&
                std::abs(p.blue() - colour.blue()) < 40)
                box |= QRect(x, y, 1, 1);
        }
    }
    // At 100 dpi a pixel is 0.254 mm, well below the tolerance of 2 mm.
    const double mm = 25.4 / dpi;
    return QRectF(box.x() * mm, box.y() * mm, box.width() * mm, box.height() * mm);
}

} // namespace

// The preview's page 1 against LibreOffice's layout of the document written
// from the same input: the page count, every picture's rectangle and every
// caption's, note line's and the heading's line, each within 2 mm; without
// notes, and with notes of one to three lines (with and without captions).
TEST(PreviewInLibreOffice, PicturesAndCaptionsLieWhereThePreviewDrawsThem)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The four programs are used one after the other, so the test is skipped unless all of them
    // are found.
    if (soffice.isEmpty() || pdfinfo.isEmpty() || pdftoppm.isEmpty() || pdftotext.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) or poppler-utils is not installed";

    QTemporaryDir work;
    // Solid pictures, landscape and portrait, each a colour of its own.
    const QColor colours[] = {QColor(255, 0, 0), QColor(0, 0, 255), QColor(0, 160, 0), QColor(255, 0, 255),
                              QColor(0, 200, 200)};
    QStringList files;
    // Even numbers are 400 by 300 and odd ones 300 by 400, so both shapes meet the box on page 1.
    // The fifth picture does not fit on a 2 by 2 page and makes the page count worth checking.
    for (int k = 0; k < 5; ++k) {
        QImage image(k % 2 == 0 ? QSize(400, 300) : QSize(300, 400), QImage::Format_RGB32);
        image.fill(colours[k]);
        files << work.filePath(QStringLiteral("p%1.png").arg(k));
        ASSERT_TRUE(image.save(files.back()));
    }
    const struct {
        const char* name;
        QString image_title;
        QStringList notes;
    } cases[] = {
        {"no notes", QStringLiteral("(%N) %F"), {}},
        {"notes",
         QStringLiteral("(%N) %F"),
         {QStringLiteral("Harbour at dawn\n\nthird line"), QString(), QStringLiteral("港の朝\nsecond line"),
          QStringLiteral("one line only")}},
        {"notes without captions",
         NOSPEC_TEXT,
         {QStringLiteral("Harbour at dawn\n\nthird line"), QString(), QStringLiteral("港の朝\nsecond line")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The values are given by position, so their order must follow the fields of
        // SettingValues. The output name is the case's name with underscores, such as
        // "notes_without_captions", which keeps the cases from overwriting each other's files in
        // the shared folder.
        SettingValues values{NOSPEC_TEXT,
                             QStringLiteral("2"),
                             QStringLiteral("2"),
                             QStringLiteral("写真一覧(%N)"),
                             QStringLiteral("中央揃え"),
                             NOSPEC_TEXT,
                             c.image_title,
                             QStringLiteral("max"),
                             QStringLiteral("max"),
                             QStringLiteral("max"),
                             NOSPEC_TEXT,
                             NOSPEC_TEXT,
                             QString::fromUtf8(c.name).replace(u' ', u'_'),
                             QStringLiteral("docx生成日時"),
                             QStringLiteral("一覧")};
        const PhotoList photos(files, c.notes);
        GenerationPlaces places;
        places.template_path = QStringLiteral(BINARY_DIR "/template.docx");
        places.output_dir = work.path();
        test_support::RecordingUi ui;
        QString current;
        ASSERT_TRUE(generate_docx(photos, values, places, ui, current)) << ui.box_report();
        PictureFactsCache facts;
        const std::optional<PagesPlan> plan = plan_run_pages(photos, values, places, ui, Clock::system(), facts);
        ASSERT_TRUE(plan);

        // A profile of its own keeps the conversion apart from the user's settings and from a
        // LibreOffice that is already running.
        QTemporaryDir profile;
        QProcess convert;
        convert.start(soffice,
                      {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                       QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                       QStringLiteral("--outdir"), work.path(), ui.saved_path()});
        ASSERT_TRUE(convert.waitForFinished(600000));
        // The converter names the PDF after the document. Whether the file exists is what shows
        // that the conversion worked.
        const QString pdf = work.filePath(values.output_name + QStringLiteral(".pdf"));
        ASSERT_TRUE(QFile::exists(pdf)) << convert.readAllStandardError().toStdString();

        const QRegularExpressionMatch pages =
            QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption)
                .match(run(pdfinfo, {pdf}));
        ASSERT_TRUE(pages.hasMatch());
        EXPECT_EQ(pages.captured(1).toInt(), int(plan->pages.size()));

        // Pictures: LibreOffice's page at 100 dpi against the preview's rectangles.
        run(pdftoppm, {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-f"), QStringLiteral("1"),
                       QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), pdf,
                       work.filePath(values.output_name)});
        // pdftoppm adds the page number to the name it is given. It is a plain 1 here because the
        // document has fewer than ten pages; with more, the number would be padded with zeros.
        const QImage office(work.filePath(values.output_name + QStringLiteral("-1.png")));
        ASSERT_FALSE(office.isNull());
        const PageRects rects = page_rects(*plan, 0);
        double worst = 0;
        // The cells follow the order of the files, so picture k is the one filled with colour k.
        for (std::size_t k = 0; k < plan->pages[0].cells.size(); ++k) {
            SCOPED_TRACE(k);
            const QRectF seen = colour_box(office, colours[k], 100);
            const QRectF drawn = rects.pictures[k];
            // All four edges are compared, so a picture in the right place but of the wrong size
            // is found too.
            for (const double offset : {seen.left() - drawn.left(), seen.top() - drawn.top(),
                                        seen.right() - drawn.right(), seen.bottom() - drawn.bottom()}) {
                EXPECT_LE(std::abs(offset), TOLERANCE);
                worst = std::max(worst, std::abs(offset));
            }
        }

        // Heading and captions: the centres of their lines of text.
        const QString layout =
            run(pdftotext, {QStringLiteral("-bbox-layout"), QStringLiteral("-f"), QStringLiteral("1"),
                            QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
        // Each line of text by its words, joined with spaces (the template's footer has lines of its own).
        QHash<QString, QRectF> lines;
        // A line element spans several lines of the output, so the dot must match line ends as
        // well. The shortest match stops at the line's own end tag instead of the last one on the
        // page.
        const QRegularExpression line(
            QStringLiteral(R"re(<line xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</line>)re"),
            QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpression word(QStringLiteral(R"re(<word [^>]*>([^<]*)</word>)re"));
        for (auto it = line.globalMatch(layout); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            QStringList words;
            for (auto w = word.globalMatch(m.captured(5)); w.hasNext();)
                words << w.next().captured(1);
            lines.insert(words.join(u' '),
                         QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()) * MM_PER_POINT,
                                QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()) * MM_PER_POINT));
        }
        // Pairs each text with the rectangle where the preview puts it. Empty note lines are left
        // out, as they leave no text in the PDF to look for; the lines after them still show
        // whether their space was kept.
        std::vector<std::pair<QString, QRectF>> expected{{plan->pages[0].heading, rects.heading}};
        for (std::size_t k = 0; k < rects.captions.size(); ++k) {
            const PlannedCell& cell = plan->pages[0].cells[k];
            if (cell.has_caption)
                expected.emplace_back(cell.caption, rects.captions[k]);
            for (qsizetype n = 0; n < cell.note.size(); ++n) {
                if (!cell.note[n].isEmpty())
                    expected.emplace_back(cell.note[n], rects.notes[k][std::size_t(n)]);
            }
        }
        for (const auto& [text, drawn] : expected) {
            SCOPED_TRACE(text.toStdString());
            ASSERT_TRUE(lines.contains(text));
            const QRectF seen = lines.value(text);
            // Centres are compared because the preview's rectangle can be wider than the text in
            // it, while the box in the PDF encloses just the words.
            const double dy = seen.center().y() - drawn.center().y();
            const double dx = seen.center().x() - drawn.center().x();
            EXPECT_LE(std::abs(dy), TOLERANCE);
            EXPECT_LE(std::abs(dx), TOLERANCE);
            worst = std::max({worst, std::abs(dx), std::abs(dy)});
        }
        RecordProperty(std::string("worst_offset_mm_") + c.name, QString::number(worst, 'f', 2).toStdString());
        std::printf("%s: worst offset against LibreOffice: %.2f mm\n", c.name, worst);
    }
}
