// Templates exactly as the office programs save a blank document, run with
// the default settings: the size of headings and captions is the one their
// text has, in the grid and in the ledger, and the document stays valid.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

#include "base/errors.h"
#include "generate/generate.h"
#include "generate/preview_pages.h"
#include "pictures/picture_facts.h"
#include "tests/support/generation_inputs.h"
#include "tests/support/office_templates.h"
#include "tests/support/package_helpers.h"
#include "tests/support/recording_ui.h"

using namespace test_support;

namespace {

// The half-points that whole millimetres come to, as headings are written.
long long half_points(long long mm)
{
    return std::llround(double(mm) * 72.0 / 25.4 * 2);
}

QString write(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    return path;
}

} // namespace

TEST(OfficeTemplatesSlow, DefaultSettingsTakeTheSizeTheTemplatesTextHas)
{
    const QStringList photos = {camera("Canon_40D.jpg"), camera("nikon-e950.jpg"), camera("kodak-dc210.jpg")};
    for (const OfficeTemplate& office :
         {word_japanese_template(), word_english_template(), word_style_chain_template()}) {
        SCOPED_TRACE(office.name);
        QTemporaryDir folder;
        const QString template_path =
            write(folder, QString::fromLatin1(office.name) + QStringLiteral(".dotx"), office.package);
        // The fixture itself is what Word would accept.
        const auto [template_status, template_report] = validate_docx(template_path);
        EXPECT_EQ(template_status, 0) << template_report.toStdString();

        for (const char* layout : {"", "台帳"}) {
            SCOPED_TRACE(layout);
            SettingValues values = builtin_values();
            if (*layout != 0)
                values.layout = QString::fromUtf8(layout);
            values.output_name = QString::fromLatin1(office.name) + QString::fromUtf8(layout);
            GenerationPlaces places;
            places.template_path = template_path;
            places.output_dir = folder.path();
            RecordingUi ui;
            QString current;
            bool saved = false;
            try {
                saved = generate_docx(PhotoList(photos), values, places, ui, current);
            } catch (const Failure& error) {
                ADD_FAILURE() << error.text().toStdString();
            }
            ASSERT_TRUE(saved) << ui.box_report();

            const auto main = find_entry(read_zip(ui.saved_path()), QStringLiteral("word/document.xml"));
            ASSERT_TRUE(main);
            const pugi::xml_document xml = parse_xml(main->content);
            const pugi::xpath_node_set sizes = xml.select_nodes("//w:r[w:t]/w:rPr/w:sz/@w:val");
            ASSERT_FALSE(sizes.empty());
            for (const pugi::xpath_node& size : sizes)
                EXPECT_EQ(size.attribute().as_llong(), half_points(office.font_mm));
            // The runs name no font: the first paragraph's style names none itself.
            EXPECT_TRUE(xml.select_nodes("//w:r/w:rPr/w:rFonts").empty());
            const auto [status, report] = validate_docx(ui.saved_path());
            EXPECT_EQ(status, 0) << report.toStdString();

            // The preview plans with the same size.
            RecordingUi preview_ui;
            PictureFactsCache facts;
            const std::optional<PagesPlan> plan =
                plan_run_pages(PhotoList(photos), values, places, preview_ui, Clock::system(), facts);
            ASSERT_TRUE(plan);
            EXPECT_EQ(plan->font_size, office.font_mm);
        }
    }
}

// Word's own template, with the size taken out of its document defaults too:
// nothing gives a size, and the run says so before the first photo.
TEST(OfficeTemplates, ATemplateWithoutAnySizeIsRefused)
{
    OfficeTemplate office = word_japanese_template();
    const auto styles = find_entry(read_zip_bytes(office.package), QStringLiteral("word/styles.xml"));
    ASSERT_TRUE(styles);
    QByteArray without = styles->content;
    ASSERT_TRUE(without.contains(R"(<w:sz w:val="21"/>)"));
    without.replace(R"(<w:sz w:val="21"/>)", "");
    QTemporaryDir folder;
    GenerationPlaces places;
    places.template_path = write(folder, QStringLiteral("no-size.dotx"),
                                 with_part(office.package, QStringLiteral("word/styles.xml"), without));
    places.output_dir = folder.path();
    RecordingUi ui;
    QString current;
    try {
        generate_docx(PhotoList({camera("Canon_40D.jpg")}), builtin_values(), places, ui, current);
        ADD_FAILURE() << "the run succeeded";
    } catch (const TemplateFailure& error) {
        EXPECT_EQ(error.text(), QStringLiteral("テンプレートの「Normal」スタイルに文字の大きさがありません。"));
    }
    EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("*.docx")}).isEmpty());
}
