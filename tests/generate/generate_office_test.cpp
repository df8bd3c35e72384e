#include "generate/generate.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include "base/errors.h"
#include "tests/support/recording_ui.h"

namespace {

int pdf_pages(const QString& pdfinfo, const QString& pdf)
{
    QProcess info;
    info.start(pdfinfo, {pdf});
    if (!info.waitForFinished(60000))
        return -1;
    const QString output = QString::fromUtf8(info.readAllStandardOutput());
    const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pages.match(output);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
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
        test_support::RecordingUi ui;
        QString current_filename;
        ASSERT_TRUE(generate_docx(PhotoList(c.files, c.notes), values, places, ui, current_filename))
            << ui.box_report();
        documents << ui.saved_path();
    }

    QTemporaryDir profile;
    QProcess convert;
    convert.setProcessChannelMode(QProcess::MergedChannels);
    convert.start(soffice,
                  QStringList{QStringLiteral("--headless"),
                              QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                              QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
                              out.path()} +
                      documents);
    ASSERT_TRUE(convert.waitForFinished(480000)) << "LibreOffice did not finish";
    const QString log = QString::fromUtf8(convert.readAll());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString pdf = out.filePath(QString::fromUtf8(c.name) + QStringLiteral(".pdf"));
        ASSERT_TRUE(QFile::exists(pdf)) << log.toStdString();
        EXPECT_EQ(pdf_pages(pdfinfo, pdf), c.pages);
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
}
