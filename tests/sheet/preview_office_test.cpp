#include "sheet/page_preview.h"

#include "generate/generate.h"
#include "generate/preview_pages.h"

#include <QDir>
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
constexpr double MM_PER_POINT = 25.4 / 72;
// The agreement asked of the preview, in mm.
constexpr double TOLERANCE = 2.0;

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
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - colour.red()) < 40 && std::abs(p.green() - colour.green()) < 40 &&
                std::abs(p.blue() - colour.blue()) < 40)
                box |= QRect(x, y, 1, 1);
        }
    }
    const double mm = 25.4 / dpi;
    return QRectF(box.x() * mm, box.y() * mm, box.width() * mm, box.height() * mm);
}

} // namespace

// The preview's page 1 against LibreOffice's layout of the document written
// from the same input: the page count, every picture's rectangle and every
// caption's and the heading's line, each within 2 mm.
TEST(PreviewInLibreOffice, PicturesAndCaptionsLieWhereThePreviewDrawsThem)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (soffice.isEmpty() || pdfinfo.isEmpty() || pdftoppm.isEmpty() || pdftotext.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) or poppler-utils is not installed";

    QTemporaryDir work;
    // Solid pictures, landscape and portrait, each a colour of its own.
    const QColor colours[] = {QColor(255, 0, 0), QColor(0, 0, 255), QColor(0, 160, 0), QColor(255, 0, 255),
                              QColor(0, 200, 200)};
    QStringList files;
    for (int k = 0; k < 5; ++k) {
        QImage image(k % 2 == 0 ? QSize(400, 300) : QSize(300, 400), QImage::Format_RGB32);
        image.fill(colours[k]);
        files << work.filePath(QStringLiteral("p%1.png").arg(k));
        ASSERT_TRUE(image.save(files.back()));
    }
    SettingValues values{NOSPEC_TEXT,
                         QStringLiteral("2"),
                         QStringLiteral("2"),
                         QStringLiteral("写真一覧(%N)"),
                         QStringLiteral("中央揃え"),
                         NOSPEC_TEXT,
                         QStringLiteral("(%N) %F"),
                         QStringLiteral("max"),
                         QStringLiteral("max"),
                         QStringLiteral("max"),
                         NOSPEC_TEXT,
                         NOSPEC_TEXT,
                         QStringLiteral("sheet"),
                         QStringLiteral("docx生成日時"),
                         QStringLiteral("一覧")};
    GenerationPlaces places;
    places.template_path = QStringLiteral(BINARY_DIR "/template.docx");
    places.output_dir = work.path();
    test_support::RecordingUi ui;
    QString current;
    ASSERT_TRUE(generate_docx(files, values, places, ui, current)) << ui.box_report();
    PictureFactsCache facts;
    const std::optional<PagesPlan> plan = plan_run_pages(files, values, places, ui, Clock::system(), facts);
    ASSERT_TRUE(plan);

    QTemporaryDir profile;
    QProcess convert;
    convert.start(soffice, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                            QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                            QStringLiteral("--outdir"), work.path(), ui.saved_path()});
    ASSERT_TRUE(convert.waitForFinished(600000));
    const QString pdf = work.filePath(QStringLiteral("sheet.pdf"));
    ASSERT_TRUE(QFile::exists(pdf)) << convert.readAllStandardError().toStdString();

    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption)
            .match(run(pdfinfo, {pdf}));
    ASSERT_TRUE(pages.hasMatch());
    EXPECT_EQ(pages.captured(1).toInt(), int(plan->pages.size()));

    // Pictures: LibreOffice's page at 100 dpi against the preview's rectangles.
    run(pdftoppm, {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-f"), QStringLiteral("1"),
                   QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), pdf, work.filePath("office")});
    const QImage office(work.filePath(QStringLiteral("office-1.png")));
    ASSERT_FALSE(office.isNull());
    const PageRects rects = page_rects(*plan, 0);
    double worst = 0;
    for (std::size_t k = 0; k < plan->pages[0].cells.size(); ++k) {
        SCOPED_TRACE(k);
        const QRectF seen = colour_box(office, colours[k], 100);
        const QRectF drawn = rects.pictures[k];
        for (const double offset : {seen.left() - drawn.left(), seen.top() - drawn.top(), seen.right() - drawn.right(),
                                    seen.bottom() - drawn.bottom()}) {
            EXPECT_LE(std::abs(offset), TOLERANCE);
            worst = std::max(worst, std::abs(offset));
        }
    }

    // Heading and captions: the centres of their lines of text.
    const QString layout = run(pdftotext, {QStringLiteral("-bbox-layout"), QStringLiteral("-f"), QStringLiteral("1"),
                                           QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    // Each line of text by its words, joined with spaces (the template's footer has lines of its own).
    QHash<QString, QRectF> lines;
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
    std::vector<std::pair<QString, QRectF>> expected{{plan->pages[0].heading, rects.heading}};
    for (std::size_t k = 0; k < rects.captions.size(); ++k)
        expected.emplace_back(plan->pages[0].cells[k].caption, rects.captions[k]);
    for (const auto& [text, drawn] : expected) {
        SCOPED_TRACE(text.toStdString());
        ASSERT_TRUE(lines.contains(text));
        const QRectF seen = lines.value(text);
        const double dy = seen.center().y() - drawn.center().y();
        const double dx = seen.center().x() - drawn.center().x();
        EXPECT_LE(std::abs(dy), TOLERANCE);
        EXPECT_LE(std::abs(dx), TOLERANCE);
        worst = std::max({worst, std::abs(dx), std::abs(dy)});
    }
    RecordProperty("worst_offset_mm", QString::number(worst, 'f', 2).toStdString());
    std::printf("worst offset against LibreOffice: %.2f mm\n", worst);
}
