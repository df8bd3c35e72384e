// Templates shaped like the blank documents people start from, and the pages
// LibreOffice lays a generated document out on: one page per planned page,
// whatever the template's spacing, line rule, grid, header and footer.

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

#include "generate/generate.h"
#include "generate/preview_pages.h"
#include "tests/support/generation_inputs.h"
#include "tests/support/libreoffice.h"
#include "tests/support/office_templates.h"
#include "tests/support/package_helpers.h"
#include "tests/support/recording_ui.h"

namespace {

using test_support::libreoffice_convert;
using test_support::pdf_pages;
using test_support::put_part;
using test_support::template_parts;

const char* const STYLES_HEAD =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:docDefaults>)";

// A template's styles: the document defaults (`run` inside w:rPr, `paragraph`
// inside w:pPr), a "Normal" style that states the run's font again, and a
// "Footer" and a "Header" style based on it.
QByteArray styles(const char* run, const char* paragraph)
{
    return QByteArray(STYLES_HEAD) + "<w:rPrDefault><w:rPr>" + run + "</w:rPr></w:rPrDefault><w:pPrDefault><w:pPr>" +
           paragraph +
           "</w:pPr></w:pPrDefault></w:docDefaults>"
           R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:rPr>)" +
           run +
           "</w:rPr></w:style>"
           R"(<w:style w:type="paragraph" w:styleId="Footer"><w:name w:val="footer"/><w:basedOn w:val="Normal"/></w:style>)"
           R"(<w:style w:type="paragraph" w:styleId="Header"><w:name w:val="header"/><w:basedOn w:val="Normal"/></w:style>)"
           "</w:styles>";
}

QByteArray document(const char* section)
{
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                      R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
                      R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                      R"(<w:body><w:p/><w:sectPr>)") +
           section + "</w:sectPr></w:body></w:document>";
}

QByteArray footer(const char* paragraph_properties)
{
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                      R"(<w:ftr xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:p><w:pPr>)"
                      R"(<w:pStyle w:val="Footer"/>)") +
           paragraph_properties +
           R"(<w:jc w:val="center"/></w:pPr><w:fldSimple w:instr=" PAGE "><w:r><w:t>1</w:t>)"
           "</w:r></w:fldSimple></w:p></w:ftr>";
}

struct Shape {
    const char* name;
    QByteArray styles;
    QByteArray document;
    QByteArray footer;       // empty: the built template's footer
    bool logo = false;       // a header with a small picture, and its relationships
    QByteArray package = {}; // a whole template as an office program saved it: the parts above are not used
};

// A header holding a 12 × 8 mm picture beside its text.
const QByteArray LOGO_HEADER =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<w:hdr xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
    R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" )"
    R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
    R"(xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture">)"
    R"(<w:p><w:pPr><w:pStyle w:val="Header"/></w:pPr><w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0">)"
    R"(<wp:extent cx="432000" cy="288000"/><wp:docPr id="900" name="logo"/><a:graphic><a:graphicData )"
    R"(uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic><pic:nvPicPr><pic:cNvPr id="0" name="logo"/>)"
    R"(<pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed="rId1"/><a:stretch><a:fillRect/></a:stretch>)"
    R"(</pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="432000" cy="288000"/></a:xfrm>)"
    R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline>)"
    R"(</w:drawing></w:r><w:r><w:t xml:space="preserve"> 株式会社 見本</w:t></w:r></w:p></w:hdr>)";

QByteArray logo_png()
{
    QImage logo(60, 40, QImage::Format_RGB32);
    logo.fill(qRgb(30, 90, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    return bytes;
}

// The built template's parts with a logo header: its part, its picture and
// the relationships and content types they need.
void add_logo_header(std::vector<std::pair<QString, QByteArray>>& parts)
{
    for (auto& [name, content] : parts) {
        if (name == QStringLiteral("word/_rels/document.xml.rels"))
            content.replace("</Relationships>",
                            R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/)"
                            R"(relationships/header" Target="header1.xml"/></Relationships>)");
        if (name == QStringLiteral("[Content_Types].xml"))
            content.replace(
                "</Types>",
                R"(<Default Extension="png" ContentType="image/png"/><Override PartName="/word/header1.xml" )"
                R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/>)"
                "</Types>");
    }
    put_part(parts, QStringLiteral("word/header1.xml"), LOGO_HEADER);
    put_part(parts, QStringLiteral("word/_rels/header1.xml.rels"),
             R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships )"
             R"(xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" )"
             R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" )"
             R"(Target="media/logo.png"/></Relationships>)");
    put_part(parts, QStringLiteral("word/media/logo.png"), logo_png());
}

const QByteArray JA_RUN = R"(<w:rFonts w:ascii="游明朝" w:eastAsia="游明朝" w:hAnsi="游明朝"/><w:kern w:val="2"/>)"
                          R"(<w:sz w:val="21"/><w:szCs w:val="24"/><w:lang w:val="en-US" w:eastAsia="ja-JP"/>)";

std::vector<Shape> shapes()
{
    const char* footer_ref = R"(<w:footerReference w:type="default" r:id="rId4"/>)";
    return {
        {"project", {}, {}, {}},
        // Word's Japanese blank document: 游明朝 10.5 pt, margins 35/30/30/30 mm, a grid of 18 pt lines.
        {"word_ja",
         styles(JA_RUN, R"(<w:widowControl w:val="0"/><w:jc w:val="both"/>)"),
         document((std::string(footer_ref) +
                   R"(<w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1985" w:right="1701" w:bottom="1701" )"
                   R"(w:left="1701" w:header="851" w:footer="992" w:gutter="0"/><w:cols w:space="425"/>)"
                   R"(<w:docGrid w:type="lines" w:linePitch="360"/>)")
                      .c_str()),
         {}},
        // Word's English blank document: Calibri 11 pt, 8 pt after, 1.08 lines, Letter, 1 inch.
        {"word_en",
         styles(R"(<w:rFonts w:ascii="Calibri" w:eastAsia="Calibri" w:hAnsi="Calibri"/><w:sz w:val="22"/>)",
                R"(<w:spacing w:after="160" w:line="259" w:lineRule="auto"/>)"),
         document((std::string(footer_ref) +
                   R"(<w:pgSz w:w="12240" w:h="15840"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" )"
                   R"(w:left="1440" w:header="720" w:footer="720" w:gutter="0"/><w:cols w:space="720"/>)"
                   R"(<w:docGrid w:linePitch="360"/>)")
                      .c_str()),
         {}},
        // LibreOffice's default: Liberation Serif 12 pt, 2 cm margins, 1.15 lines and 0.25 cm after.
        {"libreoffice",
         styles(R"(<w:rFonts w:ascii="Liberation Serif" w:eastAsia="Noto Serif CJK SC" w:hAnsi="Liberation Serif"/>)"
                R"(<w:sz w:val="24"/>)",
                R"(<w:spacing w:after="140" w:line="276" w:lineRule="auto"/>)"),
         document((std::string(footer_ref) +
                   R"(<w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1134" w:right="1134" w:bottom="1134" )"
                   R"(w:left="1134" w:header="0" w:footer="0" w:gutter="0"/><w:docGrid w:type="default" )"
                   R"(w:linePitch="100" w:charSpace="0"/>)")
                      .c_str()),
         {}},
        // 1.5 lines and 6 pt after, on a grid of lines and characters.
        {"one_and_a_half",
         styles(JA_RUN, R"(<w:spacing w:after="120" w:line="360" w:lineRule="auto"/>)"),
         document((std::string(footer_ref) +
                   R"(<w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1701" w:right="1701" w:bottom="1701" )"
                   R"(w:left="1701" w:header="851" w:footer="992" w:gutter="0"/><w:cols w:space="425"/>)"
                   R"(<w:docGrid w:type="linesAndChars" w:linePitch="360" w:charSpace="4096"/>)")
                      .c_str()),
         {}},
        // Exact 20 pt lines with 12 pt before, in the footer as well, which then reaches past the bottom margin.
        {"exact_lines", styles(JA_RUN, R"(<w:spacing w:before="240" w:line="400" w:lineRule="exact"/>)"),
         document((std::string(footer_ref) +
                   R"(<w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1134" w:right="1134" w:bottom="851" )"
                   R"(w:left="1134" w:header="567" w:footer="567" w:gutter="0"/><w:docGrid w:linePitch="360"/>)")
                      .c_str()),
         footer("")},
        // A logo and a line of text in the header, the page number in the footer, inside the margins.
        {"logo",
         {},
         document(
             R"(<w:headerReference w:type="default" r:id="rId9"/><w:footerReference w:type="default" r:id="rId4"/>)"
             R"(<w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1417" w:right="1134" w:bottom="1417" )"
             R"(w:left="1134" w:header="567" w:footer="567" w:gutter="0"/><w:docGrid w:linePitch="360"/>)"),
         {},
         true},
    };
}

struct Layout {
    const char* name;
    const char* gyousuu;
    const char* retsusuu;
    const char* muki;
    bool heading;
    const char* font_size;
    bool ledger = false; // the photo ledger, its notes filled to more lines than a row holds
    bool section_breaks = false;
};

// The settings a first start has, in the grid and in the ledger: what the
// templates that office programs save are run with.
constexpr Layout DEFAULT_LAYOUTS[] = {
    {"defaults", "2", "2", "縦向き", true, nullptr},
    {"defaults_ledger", "2", "2", "縦向き", true, nullptr, true},
};

constexpr Layout LAYOUTS[] = {
    {"2x2", "2", "2", "縦向き", true, nullptr},
    {"1x1", "1", "1", "縦向き", true, nullptr},
    {"3x2_landscape", "3", "2", "横向き", true, nullptr},
    {"4x3_no_heading", "4", "3", "縦向き", false, nullptr},
    {"2x2_font5", "2", "2", "縦向き", true, "5"},
    {"ledger3", "3", "0", "縦向き", true, nullptr, true},
    {"ledger4_breaks_font5", "4", "2", "縦向き", false, "5", true, true},
};

// Notes of every length for the ledger: none, one line, many lines, lines
// longer than the notes column.
QStringList notes_for(qsizetype count)
{
    QStringList notes;
    for (qsizetype k = 0; k < count; ++k) {
        QString note;
        for (qsizetype line = 0; line < (k * 7) % 40; ++line)
            note += QStringLiteral("測点 No.%1 配筋状況を確認した。かぶり厚さは所定の値を満たしている。\n").arg(line);
        notes << note;
    }
    return notes;
}

QStringList twelve_photos()
{
    QStringList files;
    for (const char* name :
         {"Canon_40D.jpg", "nikon-e950.jpg", "kodak-dc210.jpg", "no_exif.jpg", "Nikon_D70.jpg", "DSCN0010.jpg"})
        files << camera(name);
    for (const char* name : {"Portrait_6.jpg", "Landscape_6.jpg", "Portrait_1.jpg", "Landscape_1.jpg", "Portrait_8.jpg",
                             "Landscape_3.jpg"})
        files << QStringLiteral(TESTDATA_DIR "/photos/orientation/") + QString::fromLatin1(name);
    return files;
}

// Notes of one to five lines, a different count for each photo, the empty
// third line of the longer ones kept.
QStringList notes_of(const QStringList& files)
{
    QStringList notes;
    for (qsizetype k = 0; k < files.size(); ++k) {
        QStringList lines;
        for (qsizetype n = 0; n <= (k * 3) % 5; ++n)
            lines << (n == 2 ? QString() : QStringLiteral("写真%1の%2行目").arg(k + 1).arg(n + 1));
        notes << lines.join(u'\n');
    }
    return notes;
}

QString squeezed(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s+")));
    return text;
}

// A one-paragraph document that LibreOffice itself exports as DOCX.
QByteArray libreoffice_template(const QString& soffice)
{
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("libreoffice_export.fodt"));
    QFile file(source);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(<?xml version="1.0" encoding="UTF-8"?>)"
               R"(<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
               R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.3" )"
               R"(office:mimetype="application/vnd.oasis.opendocument.text"><office:body><office:text>)"
               R"(<text:p>工事写真</text:p></office:text></office:body></office:document>)");
    file.close();
    const std::optional<QString> log = libreoffice_convert(soffice, QStringLiteral("docx"), folder.path(), {source});
    EXPECT_TRUE(log) << "LibreOffice did not finish";
    const QByteArray package = test_support::read_file(folder.filePath(QStringLiteral("libreoffice_export.docx")));
    EXPECT_FALSE(package.isEmpty()) << (log ? log->toStdString() : std::string());
    return package;
}

// Every shape with every layout, written from `photos` and converted by
// LibreOffice: each document has as many pages as the preview plans, and
// with notes, its text holds every line of every note. The ledger's layouts
// without notes take notes of their own (notes_for), cut to their rows. The
// templates that office programs saved run with the default settings.
void expect_one_page_per_planned_page(const PhotoList& photos, const QString& suffix)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (soffice.isEmpty() || pdfinfo.isEmpty() || pdftotext.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) or poppler-utils is not installed";

    QTemporaryDir out;
    const QStringList& files = photos.paths;
    struct Made {
        QString name;
        int planned_pages;
    };
    std::vector<Made> made;
    QStringList documents;
    std::vector<Shape> all_shapes = shapes();
    for (const test_support::OfficeTemplate& office :
         {test_support::word_japanese_template(), test_support::word_english_template(),
          test_support::word_style_chain_template()})
        all_shapes.push_back({office.name, {}, {}, {}, false, office.package});
    all_shapes.push_back({"libreoffice_export", {}, {}, {}, false, libreoffice_template(soffice)});
    PictureFactsCache facts;
    for (const Shape& shape : all_shapes) {
        QByteArray package = shape.package;
        if (package.isEmpty()) {
            auto parts = template_parts();
            if (!shape.styles.isEmpty())
                put_part(parts, QStringLiteral("word/styles.xml"), shape.styles);
            if (!shape.document.isEmpty())
                put_part(parts, QStringLiteral("word/document.xml"), shape.document);
            if (!shape.footer.isEmpty())
                put_part(parts, QStringLiteral("word/footer1.xml"), shape.footer);
            if (shape.logo)
                add_logo_header(parts);
            package = test_support::make_zip(parts);
        }
        const QString template_path = out.filePath(QString::fromLatin1(shape.name) + QStringLiteral(".template.docx"));
        QFile file(template_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(package);
        file.close();
        const bool defaults_only = !shape.package.isEmpty();
        const auto layouts = defaults_only ? std::vector<Layout>(std::begin(DEFAULT_LAYOUTS), std::end(DEFAULT_LAYOUTS))
                                           : std::vector<Layout>(std::begin(LAYOUTS), std::end(LAYOUTS));
        for (const Layout& layout : layouts) {
            SettingValues values = builtin_values();
            values.gyousuu = QString::fromUtf8(layout.gyousuu);
            values.retsusuu = QString::fromUtf8(layout.retsusuu);
            values.muki = QString::fromUtf8(layout.muki);
            if (!layout.heading)
                values.page_title = NOSPEC.toString();
            if (layout.font_size)
                values.font_size = QString::fromUtf8(layout.font_size);
            RunControl control;
            if (layout.ledger) {
                values.layout = QStringLiteral("台帳");
                control.ledger.section_breaks = layout.section_breaks;
            }
            const QString name = QString::fromLatin1(shape.name) + u'-' + QString::fromLatin1(layout.name) + suffix;
            values.output_name = name;
            GenerationPlaces places;
            places.template_path = template_path;
            places.output_dir = out.path();
            test_support::RecordingUi ui;
            QString current;
            // Without notes of the run's own, the ledger's notes run longer than its rows.
            const PhotoList used =
                layout.ledger && !photos.has_notes() ? PhotoList(files, notes_for(files.size())) : photos;
            ASSERT_TRUE(generate_docx(used, values, places, ui, current, Clock::system(), control)) << ui.box_report();
            documents << ui.saved_path();
            const std::optional<PagesPlan> plan =
                plan_run_pages(used, values, places, ui, Clock::system(), facts, control);
            ASSERT_TRUE(plan) << name.toStdString();
            made.push_back({name, int(plan->pages.size())});
        }
    }

    const std::optional<QString> converted = libreoffice_convert(soffice, QStringLiteral("pdf"), out.path(), documents);
    ASSERT_TRUE(converted) << "LibreOffice did not finish";
    const QString log = *converted;
    for (const Made& m : made) {
        const QString pdf = out.filePath(m.name + QStringLiteral(".pdf"));
        ASSERT_TRUE(QFile::exists(pdf)) << log.toStdString();
        const int pages = pdf_pages(pdfinfo, pdf);
        std::printf("%-36s planned %3d, LibreOffice %3d\n", qPrintable(m.name), m.planned_pages, pages);
        EXPECT_EQ(pages, m.planned_pages) << m.name.toStdString();
        if (photos.has_notes()) {
            QProcess text;
            text.start(pdftotext, {pdf, QStringLiteral("-")});
            ASSERT_TRUE(text.waitForFinished(60000));
            const QString shown = squeezed(QString::fromUtf8(text.readAllStandardOutput()));
            for (const QString& note : photos.notes) {
                for (const QString& line : note.split(u'\n', Qt::SkipEmptyParts))
                    EXPECT_TRUE(shown.contains(squeezed(line))) << m.name.toStdString() << ": " << line.toStdString();
            }
        }
        if (qEnvironmentVariableIsSet("ZUMOREKA_KEEP_PDF"))
            QFile::copy(pdf, qEnvironmentVariable("ZUMOREKA_KEEP_PDF") + u'/' + m.name + QStringLiteral(".pdf"));
    }
}

} // namespace

TEST(TemplateShapesInLibreOffice, EveryPlannedPageIsOnePage)
{
    expect_one_page_per_planned_page(twelve_photos(), QString());
}

// The same with a note of one to five lines under every picture: the rows
// give up what their notes need and the pages still hold.
TEST(TemplateShapesInLibreOffice, EveryPlannedPageIsOnePageWithNotes)
{
    const QStringList files = twelve_photos();
    expect_one_page_per_planned_page(PhotoList(files, notes_of(files)), QStringLiteral("-notes"));
}
