#include "generate/generate.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include "base/errors.h"
#include "tests/support/libreoffice.h"
#include "tests/support/package_helpers.h"
#include "tests/support/recording_ui.h"

namespace {

// A cover as people lay one out: a title well down the page, the work's
// name split across runs, a table of facts, the date at the foot.
QByteArray cover_body()
{
    const auto row = [](const char* label, const char* value) {
        return QByteArray(R"(<w:tr><w:tc><w:tcPr><w:tcW w:w="2400" w:type="dxa"/></w:tcPr><w:p><w:r><w:t>)") + label +
               R"(</w:t></w:r></w:p></w:tc><w:tc><w:tcPr><w:tcW w:w="5600" w:type="dxa"/></w:tcPr><w:p><w:r>)"
               R"(<w:t xml:space="preserve">)" +
               value + "</w:t></w:r></w:p></w:tc></w:tr>";
    };
    return R"(<w:p><w:pPr><w:spacing w:before="3000" w:after="800"/><w:jc w:val="center"/></w:pPr>)"
           R"(<w:r><w:rPr><w:sz w:val="56"/></w:rPr><w:t>工事写真台帳</w:t></w:r></w:p>)"
           R"(<w:p><w:pPr><w:spacing w:after="1600"/><w:jc w:val="center"/></w:pPr>)"
           R"(<w:r><w:rPr><w:sz w:val="40"/></w:rPr><w:t>{{工</w:t></w:r><w:proofErr w:type="spellStart"/>)"
           R"(<w:r><w:rPr><w:b/><w:sz w:val="40"/></w:rPr><w:t>事名}}</w:t></w:r></w:p>)"
           R"(<w:tbl><w:tblPr><w:tblW w:w="8000" w:type="dxa"/><w:jc w:val="center"/><w:tblBorders>)"
           R"(<w:top w:val="single" w:sz="4" w:space="0" w:color="000000"/>)"
           R"(<w:left w:val="single" w:sz="4" w:space="0" w:color="000000"/>)"
           R"(<w:bottom w:val="single" w:sz="4" w:space="0" w:color="000000"/>)"
           R"(<w:right w:val="single" w:sz="4" w:space="0" w:color="000000"/>)"
           R"(<w:insideH w:val="single" w:sz="4" w:space="0" w:color="000000"/>)"
           R"(<w:insideV w:val="single" w:sz="4" w:space="0" w:color="000000"/></w:tblBorders></w:tblPr>)"
           R"(<w:tblGrid><w:gridCol w:w="2400"/><w:gridCol w:w="5600"/></w:tblGrid>)" +
           row("工事場所", "{{ 場所 }}") + row("工期", "{{着工日}} 〜 {{完了日}}") + row("施工者", "{{施工者}}") +
           R"(</w:tbl><w:p><w:pPr><w:spacing w:before="3000"/><w:jc w:val="right"/></w:pPr>)"
           R"(<w:r><w:t xml:space="preserve">提出日: {{提出日}}</w:t></w:r></w:p>)";
}

} // namespace

// LibreOffice opens generated documents and lays them out on the pages the grid asks for:
// with "max" rows, headings and captions every table fills its page and no more.
TEST(GenerateInLibreOffice, DocumentsHaveTheExpectedPages)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (soffice.isEmpty() || pdfinfo.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) or pdfinfo is not installed";

    const QString nospec = QStringLiteral("(指定なし)");
    const auto photo = [](const char* name) { return QStringLiteral(TESTDATA_DIR "/photos/") + name; };
    const QStringList five{photo("camera/Canon_40D.jpg"), photo("camera/nikon-e950.jpg"),
                           photo("orientation/Portrait_6.jpg"), photo("camera/kodak-dc210.jpg"),
                           photo("camera/no_exif.jpg")};
    const struct {
        const char* name;
        const char* gyousuu;
        const char* retsusuu;
        const char* muki;
        QStringList files;
        int pages;
        const char* layout = "一覧";
        QStringList notes = {};
        bool cover = false; // the template's body, with placeholders, as the first page
    } cases[] = {
        {"grid", "2", "2", "縦向き", five, 2},
        {"single", "1", "1", "縦向き", five.mid(0, 3), 3},
        {"landscape", "1", "3", "横向き", five, 2},
        // Three photos a page, the "orientation" folder's one opening a
        // section between the "camera" ones: 1, 2 and a section row, 3 and
        // another, then 4 and 5 on page 2.
        {"ledger",
         "3",
         "0",
         "縦向き",
         five,
         2,
         "台帳",
         {QStringLiteral("工種 基礎工\n測点 No.3"), QString(), QStringLiteral("配筋検査 立会 監督員")}},
        // The same ledger after its cover.
        {"cover",
         "3",
         "0",
         "縦向き",
         five,
         3,
         "台帳",
         {QStringLiteral("工種 基礎工\n測点 No.3"), QString(), QStringLiteral("配筋検査 立会 監督員")},
         true},
    };

    QTemporaryDir out;
    QStringList documents;
    for (const auto& c : cases) {
        SettingValues values{QString::fromUtf8(c.muki),
                             QString::fromUtf8(c.gyousuu),
                             QString::fromUtf8(c.retsusuu),
                             QStringLiteral("写真一覧(%N)"),
                             QStringLiteral("中央揃え"),
                             nospec,
                             QStringLiteral("(%N) %F"),
                             QStringLiteral("max"),
                             QStringLiteral("max"),
                             QStringLiteral("max"),
                             nospec,
                             nospec,
                             QString::fromUtf8(c.name),
                             QStringLiteral("撮影日時"),
                             QString::fromUtf8(c.layout)};
        GenerationPlaces places;
        places.template_path = QStringLiteral(BINARY_DIR "/template.docx");
        places.output_dir = out.path();
        RunControl control;
        if (c.cover) {
            auto parts = test_support::template_parts();
            for (auto& [name, content] : parts) {
                if (name == QStringLiteral("word/document.xml"))
                    content.replace("<w:p/>", cover_body());
            }
            places.template_path = out.filePath(QStringLiteral("cover-template.docx"));
            QFile file(places.template_path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(test_support::make_zip(parts));
            file.close();
            control.cover.items = {{QStringLiteral("工事名"), QStringLiteral("市民体育館 改修工事")},
                                   {QStringLiteral("場所"), QStringLiteral("東京都八王子市元本郷町")},
                                   {QStringLiteral("着工日"), QStringLiteral("2026年4月1日")},
                                   {QStringLiteral("完了日"), QStringLiteral("2026年12月18日")},
                                   {QStringLiteral("施工者"), QStringLiteral("ズモレカ建設株式会社")},
                                   {QStringLiteral("提出日"), QStringLiteral("2026年12月18日")}};
        }
        test_support::RecordingUi ui;
        QString current_filename;
        ASSERT_TRUE(
            generate_docx(PhotoList(c.files, c.notes), values, places, ui, current_filename, Clock::system(), control))
            << ui.box_report();
        documents << ui.saved_path();
    }

    const std::optional<QString> converted =
        test_support::libreoffice_convert(soffice, QStringLiteral("pdf"), out.path(), documents, 480000);
    ASSERT_TRUE(converted) << "LibreOffice did not finish";
    const QString log = *converted;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString pdf = out.filePath(QString::fromUtf8(c.name) + QStringLiteral(".pdf"));
        ASSERT_TRUE(QFile::exists(pdf)) << log.toStdString();
        EXPECT_EQ(test_support::pdf_pages(pdfinfo, pdf), c.pages);
    }

    // The ledger's notes, sections and captions are text that can be read back.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QProcess text;
    text.start(pdftotext, {out.filePath(QStringLiteral("ledger.pdf")), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString ledger = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* line : {"工種 基礎工", "測点 No.3", "配筋検査 立会 監督員", "(1) Canon_40D.jpg",
                             "(3) Portrait_6.jpg", "camera", "orientation", "写真一覧(2)"})
        EXPECT_TRUE(ledger.contains(QString::fromUtf8(line))) << line << "\n" << ledger.toStdString();
    // Page 2 begins with the fourth photo's section, "camera" again.
    const QStringList pages = ledger.split(u'\f');
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[1].contains(QStringLiteral("(4) kodak-dc210.jpg")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("(4) kodak-dc210.jpg")));

    // The cover is the first page, filled in; the ledger's pages follow as without it.
    QProcess cover_text;
    cover_text.start(pdftotext, {out.filePath(QStringLiteral("cover.pdf")), QStringLiteral("-")});
    ASSERT_TRUE(cover_text.waitForFinished(60000));
    const QStringList cover_pages = QString::fromUtf8(cover_text.readAllStandardOutput()).split(u'\f');
    ASSERT_GE(cover_pages.size(), 3);
    for (const char* line : {"工事写真台帳", "市民体育館 改修工事", "東京都八王子市元本郷町",
                             "2026年4月1日 〜 2026年12月18日", "ズモレカ建設株式会社", "提出日: 2026年12月18日"})
        EXPECT_TRUE(cover_pages[0].simplified().remove(u' ').contains(QString::fromUtf8(line).remove(u' ')))
            << line << "\n"
            << cover_pages[0].toStdString();
    EXPECT_FALSE(cover_pages[0].contains(QStringLiteral("{{")));
    EXPECT_FALSE(cover_pages[0].contains(QStringLiteral("Canon_40D")));
    EXPECT_TRUE(cover_pages[1].contains(QStringLiteral("(1) Canon_40D.jpg")));
    EXPECT_TRUE(cover_pages[2].contains(QStringLiteral("(4) kodak-dc210.jpg")));
}
