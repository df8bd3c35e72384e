#include "generate/generate.h"
#include "sheet/page_plan.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

#include "base/cancellation.h"
#include "base/errors.h"
#include "docx/document.h"
#include "pictures/image_codec.h"
#include "pictures/image_prep.h"
#include "tests/support/generation_inputs.h"
#include "tests/support/package_helpers.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_folder.h"

using namespace test_support;

namespace {

const QString NOSPEC_TEXT = QStringLiteral("(指定なし)");

struct Outcome {
    std::optional<bool> returned; // empty when the run threw
    bool cancelled = false;
    QString failure;
    bool zumoreka_error = false;
    QString current_filename;
    RecordingUi ui;
};

// One element of the body, as a reader would see it.
std::string describe_block(const pugi::xml_node& block)
{
    const std::string name = block.name();
    if (name == "w:tbl")
        return "tbl:" + std::to_string(block.select_nodes("w:tr").size());
    if (name == "w:p") {
        if (block.select_nodes("w:r").size() == 1 && block.select_nodes("w:r/*").size() == 1 &&
            block.select_node("w:r/w:br[@w:type='page']"))
            return "break";
        std::string text;
        for (const pugi::xpath_node& t : block.select_nodes(".//w:t"))
            text += t.node().text().get();
        return "p:" + text;
    }
    return name;
}

std::vector<std::string> describe_body(const pugi::xml_node& main)
{
    std::vector<std::string> blocks;
    for (pugi::xml_node block : main.select_node("/w:document/w:body").node().children())
        blocks.push_back(describe_block(block));
    return blocks;
}

std::string text_of(const pugi::xml_node& node)
{
    std::string text;
    for (const pugi::xpath_node& t : node.select_nodes(".//w:t"))
        text += t.node().text().get();
    return text;
}

std::string attribute(const pugi::xml_node& root, const char* xpath)
{
    return root.select_node(xpath).attribute().value();
}

std::vector<std::string> child_names(const pugi::xml_node& node)
{
    std::vector<std::string> names;
    for (pugi::xml_node child : node.children())
        names.emplace_back(child.name());
    return names;
}

// A paragraph of text whose height the template cannot change: no spacing,
// exact lines of `line` twips, no grid, and a mark of the font and size.
void expect_text_height_fixed(const pugi::xml_node& paragraph, const char* font, const char* half_points,
                              const char* line)
{
    const pugi::xml_node properties = paragraph.child("w:pPr");
    const std::vector<std::string> names = child_names(properties);
    const std::vector<std::string> fixed{"w:snapToGrid", "w:spacing", "w:contextualSpacing"};
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3), fixed);
    EXPECT_EQ(names.back(), "w:rPr");
    EXPECT_EQ(attribute(properties, "w:snapToGrid/@w:val"), "0");
    EXPECT_EQ(attribute(properties, "w:contextualSpacing/@w:val"), "0");
    for (const char* zero : {"w:before", "w:beforeAutospacing", "w:after", "w:afterAutospacing"})
        EXPECT_EQ(properties.child("w:spacing").attribute(zero).value(), std::string("0")) << zero;
    EXPECT_EQ(attribute(properties, "w:spacing/@w:line"), line);
    EXPECT_EQ(attribute(properties, "w:spacing/@w:lineRule"), "exact");
    EXPECT_EQ(attribute(properties, "w:rPr/w:rFonts/@w:eastAsia"), font);
    EXPECT_EQ(attribute(properties, "w:rPr/w:sz/@w:val"), half_points);
}

// A picture made here: `width` × `height` pixels in the format of `name`'s extension.
QString make_picture(const QString& folder, const QString& name, int width, int height, int dots_per_metre = 0)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    if (dots_per_metre > 0) {
        image.setDotsPerMeterX(dots_per_metre);
        image.setDotsPerMeterY(dots_per_metre);
    }
    const QString path = QDir(folder).filePath(name);
    EXPECT_TRUE(image.save(path));
    return path;
}

// Each run gets its own temporary folder (so that every prepared copy and
// spooled picture can be seen to be gone) and its own output folder.
class Generate : public ::testing::Test {
protected:
    void SetUp() override { temp_folder_.emplace(temp_.path()); }
    void TearDown() override { temp_folder_.reset(); }

    GenerationPlaces places() const
    {
        GenerationPlaces p;
        p.template_path = QStringLiteral(BINARY_DIR "/template.docx");
        p.output_dir = out_.path();
        return p;
    }

    Outcome run(const QStringList& files, const SettingValues& values, const GenerationPlaces& where)
    {
        return run_photos(files, values, where);
    }

    // A run of photos with their notes.
    Outcome run_photos(const PhotoList& files, const SettingValues& values, const GenerationPlaces& where)
    {
        Outcome outcome;
        try {
            outcome.returned =
                generate_docx(files, values, where, outcome.ui, outcome.current_filename, *clock_, control_);
        } catch (const Cancelled&) {
            outcome.cancelled = true;
        } catch (const ZumorekaError& error) {
            outcome.failure = error.msg();
            outcome.zumoreka_error = true;
        } catch (const Failure& error) {
            outcome.failure = error.text();
        }
        EXPECT_TRUE(QDir(temp_.path()).isEmpty()) << files_below(temp_.path()).join(u' ').toStdString();
        return outcome;
    }

    Outcome run(const QStringList& files, const SettingValues& values) { return run(files, values, places()); }
    Outcome run_photos(const PhotoList& files, const SettingValues& values)
    {
        return run_photos(files, values, places());
    }

    // The main part of the document a successful run saved.
    pugi::xml_document saved_document(const Outcome& outcome)
    {
        EXPECT_EQ(outcome.returned, true) << outcome.failure.toStdString();
        const auto entry = find_entry(read_zip(outcome.ui.saved_path()), QStringLiteral("word/document.xml"));
        return parse_xml(entry ? entry->content : QByteArray());
    }

    // Writes a template package made of `parts` under the work folder; returns its path.
    QString write_template(const std::vector<std::pair<QString, QByteArray>>& parts,
                           const QString& name = QStringLiteral("template.docx"))
    {
        const QString path = work_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(make_zip(parts));
        return path;
    }

    void expect_valid(const QString& path)
    {
        const auto [status, output] = validate_docx(path);
        EXPECT_EQ(status, 0) << output.toStdString();
    }

    QTemporaryDir temp_; // the runs' temporary folder
    QTemporaryDir out_;  // where the runs save
    QTemporaryDir work_; // inputs made by a test
    // "Now" of the runs; a test may point it at a clock of its own.
    const Clock* clock_ = &Clock::system();
    // How the runs work; a test may set the threads or a cancellation.
    RunControl control_;
    std::optional<TempFolderOverride> temp_folder_;
};

// The same fixture for the cases of the slow run (cmake/Testing.cmake).
using GenerateSlow = Generate;

} // namespace

TEST_F(Generate, FivePicturesTwoByTwoWithHeadingsAndCaptions)
{
    const QStringList files{camera("Canon_40D.jpg"), camera("nikon-e950.jpg"), camera("DSCN0010.jpg"),
                            camera("kodak-dc210.jpg"), camera("Nikon_D70.jpg")};
    const Outcome outcome = run(files, builtin_values());
    const pugi::xml_document main = saved_document(outcome);
    expect_valid(outcome.ui.saved_path());

    EXPECT_EQ(describe_body(main),
              (std::vector<std::string>{"p:写真一覧(1)", "tbl:2", "break", "p:写真一覧(2)", "tbl:1", "w:sectPr"}));
    // The file takes its date from the last picture (Nikon_D70: 2008:03:15 09:52:01).
    EXPECT_EQ(outcome.ui.saved_path(), out_.filePath(QStringLiteral("写真一覧-2008.03.15.docx")));
    EXPECT_EQ(outcome.ui.boxes(),
              (std::vector<std::pair<QString, QString>>{
                  {QStringLiteral("ズモレカ"), QStringLiteral("フォルダー「%1」にファイル「写真一覧-2008.03.15.docx」の"
                                                              "保存に成功しました。")
                                                   .arg(QDir::toNativeSeparators(out_.path()))}}));
    EXPECT_EQ(outcome.ui.progress_calls(),
              (std::vector<std::pair<int, int>>{{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}));
    EXPECT_EQ(outcome.current_filename, files.back());

    // Headings: centred, ＭＳ 明朝 from the template's first paragraph, 3 mm (10.5 pt truncated) as 17 half-points.
    const pugi::xml_node heading = main.select_node("/w:document/w:body/w:p[1]").node();
    EXPECT_EQ(attribute(heading, "w:pPr/w:jc/@w:val"), "center");
    expect_text_height_fixed(heading, "ＭＳ 明朝", "17", "170");
    EXPECT_EQ(heading.select_nodes("w:r").size(), 1u);
    for (const char* slot : {"w:ascii", "w:hAnsi", "w:eastAsia"})
        EXPECT_EQ(heading.select_node("w:r/w:rPr/w:rFonts").node().attribute(slot).value(), std::string("ＭＳ 明朝"));
    EXPECT_EQ(attribute(heading, "w:r/w:rPr/w:sz/@w:val"), "17");
    EXPECT_EQ(heading.select_nodes("w:r/w:rPr/*").size(), 2u);

    // Tables: fixed, centred, no style, two equal columns over the 170 mm text width.
    const auto tables = main.select_nodes("//w:tbl");
    ASSERT_EQ(tables.size(), 2u);
    for (const pugi::xpath_node& table : tables) {
        EXPECT_EQ(attribute(table.node(), "w:tblPr/w:tblLayout/@w:type"), "fixed");
        EXPECT_EQ(attribute(table.node(), "w:tblPr/w:jc/@w:val"), "center");
        EXPECT_FALSE(table.node().select_node("w:tblPr/w:tblStyle"));
        EXPECT_EQ(table.node().select_nodes("w:tblGrid/w:gridCol[@w:w='4819']").size(), 2u);
        EXPECT_EQ(table.node().select_nodes("w:tblGrid/w:gridCol").size(), 2u);
        for (const pugi::xpath_node& cell : table.node().select_nodes("w:tr/w:tc"))
            EXPECT_EQ(attribute(cell.node(), "w:tcPr/w:tcW/@w:w"), "4819");
        // "max" rows: (297 - 50 - 1.5 × 3 - 3) / 2 mm, truncated to 119 mm.
        for (const pugi::xpath_node& row : table.node().select_nodes("w:tr")) {
            EXPECT_EQ(attribute(row.node(), "w:trPr/w:trHeight/@w:val"), "6746");
            EXPECT_FALSE(row.node().select_node("w:trPr/w:trHeight/@w:hRule"));
        }
    }

    // The first cell: centred picture, then the caption followed by a line break.
    const pugi::xml_node first = main.select_node("(//w:tc)[1]").node();
    EXPECT_EQ(attribute(first, "w:tcPr/w:vAlign/@w:val"), "center");
    EXPECT_EQ(first.select_nodes("w:p").size(), 2u);
    EXPECT_EQ(attribute(first, "w:p[1]/w:pPr/w:jc/@w:val"), "center");
    // Canon_40D is 100 × 68 px: fitted by width into 85 × 113 mm, × 0.98 → 83 × 56 mm.
    EXPECT_EQ(attribute(first, "w:p[1]/w:r/w:drawing/wp:inline/wp:extent/@cx"), "2988000");
    EXPECT_EQ(attribute(first, "w:p[1]/w:r/w:drawing/wp:inline/wp:extent/@cy"), "2016000");
    EXPECT_EQ(attribute(first, "w:p[1]/w:r/w:drawing/wp:inline/wp:docPr/@descr"), "Canon_40D.jpg");
    EXPECT_EQ(attribute(first, "w:p[2]/w:pPr/w:jc/@w:val"), "center");
    expect_text_height_fixed(first.select_node("w:p[2]").node(), "ＭＳ 明朝", "17", "170");
    // The picture's line: single, unsnapped, with a one-point mark and run.
    const pugi::xml_node picture = first.select_node("w:p[1]").node();
    EXPECT_EQ(child_names(picture.child("w:pPr")),
              (std::vector<std::string>{"w:snapToGrid", "w:spacing", "w:contextualSpacing", "w:jc", "w:rPr"}));
    EXPECT_EQ(attribute(picture, "w:pPr/w:spacing/@w:line"), "240");
    EXPECT_EQ(attribute(picture, "w:pPr/w:spacing/@w:lineRule"), "auto");
    EXPECT_EQ(attribute(picture, "w:pPr/w:rPr/w:sz/@w:val"), "2");
    EXPECT_EQ(attribute(picture, "w:r/w:rPr/w:sz/@w:val"), "2");
    // The page break between the tables: one line of the font.
    expect_text_height_fixed(main.select_node("/w:document/w:body/w:p[2]").node(), "ＭＳ 明朝", "17", "170");
    // No cell margins, and no line grid in the document's section.
    for (const char* side : {"top", "left", "bottom", "right"})
        EXPECT_EQ(attribute(main, (std::string("(//w:tbl)[1]/w:tblPr/w:tblCellMar/w:") + side + "/@w:w").c_str()), "0");
    EXPECT_FALSE(main.select_node("//w:sectPr/w:docGrid/@w:type"));
    EXPECT_STREQ(first.select_node("w:p[2]/w:r/*[last()]").node().name(), "w:br");
    EXPECT_EQ(attribute(first, "w:p[2]/w:r/w:rPr/w:sz/@w:val"), "17");
    EXPECT_EQ(text_of(main.select_node("(//w:tc)[5]/w:p[2]").node()), "(5) Nikon_D70.jpg");

    // The last row's second cell stays empty: one empty paragraph, no alignment.
    const pugi::xml_node empty = main.select_node("(//w:tc)[6]").node();
    EXPECT_EQ(empty.select_nodes("*").size(), 2u);
    EXPECT_FALSE(empty.select_node("w:tcPr/w:vAlign"));
    EXPECT_EQ(empty.select_nodes("w:p/node()").size(), 0u);

    std::set<std::string> ids;
    for (const pugi::xpath_node& id : main.select_nodes("//wp:docPr/@id"))
        ids.insert(id.attribute().value());
    EXPECT_EQ(ids.size(), 5u);
}

TEST_F(Generate, PageStructureFollowsHeadingsCaptionsAndGrid)
{
    const struct {
        const char* what;
        const char* gyousuu;
        const char* retsusuu;
        QString page_title;
        QString image_title;
        int pictures;
        std::vector<std::string> body;
        size_t paragraphs_per_cell;
    } cases[] = {
        {"no headings", "2", "2", NOSPEC_TEXT, QStringLiteral("%F"), 5, {"tbl:2", "break", "tbl:1", "w:sectPr"}, 2},
        {"no captions", "2", "2", QStringLiteral("p%N"), NOSPEC_TEXT, 4, {"p:p1", "tbl:2", "w:sectPr"}, 1},
        {"1 x 1", "1", "1", NOSPEC_TEXT, NOSPEC_TEXT, 3, {"tbl:1", "break", "tbl:1", "break", "tbl:1", "w:sectPr"}, 1},
        {"heading %F is empty",
         "1",
         "3",
         QStringLiteral("%F"),
         NOSPEC_TEXT,
         4,
         {"p:", "tbl:1", "break", "p:", "tbl:1", "w:sectPr"},
         1},
        {"full-width rows",
         "３",
         "1",
         QStringLiteral("%n"),
         NOSPEC_TEXT,
         4,
         {"p:0", "tbl:3", "break", "p:1", "tbl:1", "w:sectPr"},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SettingValues values = builtin_values();
        values.gyousuu = QString::fromUtf8(c.gyousuu);
        values.retsusuu = QString::fromUtf8(c.retsusuu);
        values.page_title = c.page_title;
        values.image_title = c.image_title;
        values.output_name = QString::fromUtf8(c.what);
        QStringList files;
        for (int i = 0; i < c.pictures; ++i)
            files << camera("Canon_40D.jpg");
        const Outcome outcome = run(files, values);
        const pugi::xml_document main = saved_document(outcome);
        EXPECT_EQ(describe_body(main), c.body);
        EXPECT_EQ(main.select_nodes("//w:tc[.//w:drawing]").size(), size_t(c.pictures));
        for (const pugi::xpath_node& cell : main.select_nodes("//w:tc[.//w:drawing]"))
            EXPECT_EQ(cell.node().select_nodes("w:p").size(), c.paragraphs_per_cell);
        // A heading run without text still carries the run properties.
        for (const pugi::xpath_node& heading : main.select_nodes("/w:document/w:body/w:p[not(.//w:br)]"))
            EXPECT_EQ(heading.node().select_nodes("w:r/w:rPr").size(), 1u);
    }
}

TEST_F(Generate, TheSamePathTwiceGivesTwoCellsWithThePicture)
{
    const QStringList files{camera("Canon_40D.jpg"), camera("Canon_40D.jpg")};
    const Outcome outcome = run(files, builtin_values());
    const pugi::xml_document main = saved_document(outcome);
    expect_valid(outcome.ui.saved_path());
    EXPECT_EQ(describe_body(main), (std::vector<std::string>{"p:写真一覧(1)", "tbl:1", "w:sectPr"}));
    const auto pictures = main.select_nodes("//w:tc//wp:inline");
    ASSERT_EQ(pictures.size(), 2u);
    for (const pugi::xpath_node& picture : pictures)
        EXPECT_EQ(attribute(picture.node(), "wp:docPr/@descr"), "Canon_40D.jpg");
    EXPECT_NE(attribute(pictures[0].node(), "wp:docPr/@id"), attribute(pictures[1].node(), "wp:docPr/@id"));
    EXPECT_EQ(text_of(main.select_node("(//w:tc)[2]/w:p[2]").node()), "(2) Canon_40D.jpg");
}

TEST_F(Generate, TemplateLookupAndMissingTemplate)
{
    // Templates that differ in their page width tell which one was taken.
    QDir root(work_.path());
    QDir(root.path()).mkpath(QStringLiteral("start/inner"));
    QDir(root.path()).mkpath(QStringLiteral("exe/bin"));
    const auto put_template = [&](const QString& path, const char* width) {
        auto parts = template_parts();
        for (auto& [name, content] : parts) {
            if (name == QStringLiteral("word/document.xml"))
                content.replace("w:w=\"11906\"", QByteArray("w:w=\"") + width + "\"");
        }
        write_template(parts, path);
    };
    put_template(QStringLiteral("start/inner/template.docx"), "11000");
    put_template(QStringLiteral("start/template.docx"), "11100");
    put_template(QStringLiteral("exe/template.docx"), "11200");
    QDir(root.path()).mkpath(QStringLiteral("exe/share/zumoreka"));
    put_template(QStringLiteral("exe/share/zumoreka/template.docx"), "11300");

    GenerationPlaces where = places();
    where.template_path.clear();
    where.start_dir = root.filePath(QStringLiteral("start/inner"));
    where.executable_dir = root.filePath(QStringLiteral("exe/bin"));
    const auto page_width = [&] {
        const Outcome outcome = run({camera("Canon_40D.jpg")}, builtin_values(), where);
        return attribute(saved_document(outcome), "//w:sectPr/w:pgSz/@w:w");
    };
    EXPECT_EQ(page_width(), "11000");
    QFile::remove(root.filePath(QStringLiteral("start/inner/template.docx")));
    EXPECT_EQ(page_width(), "11100");
    QFile::remove(root.filePath(QStringLiteral("start/template.docx")));
    EXPECT_EQ(page_width(), "11200");
    // A folder of that name is no template file.
    QDir(root.path()).mkpath(QStringLiteral("start/inner/template.docx"));
    EXPECT_EQ(page_width(), "11200");
    // Then the installed data folder beside the executable's.
    QFile::remove(root.filePath(QStringLiteral("exe/template.docx")));
    EXPECT_EQ(page_width(), "11300");
    QDir(root.path()).mkpath(QStringLiteral("exe/template.docx"));
    EXPECT_EQ(page_width(), "11300");
    QDir(root.filePath(QStringLiteral("exe/template.docx"))).removeRecursively();

    // No template anywhere (or none that opens): the one box, false, nothing written, even with an empty list.
    QFile::remove(root.filePath(QStringLiteral("exe/share/zumoreka/template.docx")));
    for (const QString& saved : files_below(out_.path()))
        QFile::remove(out_.filePath(saved));
    const std::pair<QString, QString> box{QStringLiteral("ERROR"),
                                          QStringLiteral("生成に必要なファイル「template.docx」が見つかりません。")};
    for (const QStringList& files : {QStringList(), QStringList{camera("Canon_40D.jpg")}}) {
        const Outcome outcome = run(files, builtin_values(), where);
        EXPECT_EQ(outcome.returned, false);
        EXPECT_EQ(outcome.ui.boxes(), std::vector{box});
        EXPECT_TRUE(outcome.current_filename.isEmpty());
    }
    QFile broken(root.filePath(QStringLiteral("exe/template.docx")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a document");
    broken.close();
    const Outcome outcome = run({camera("Canon_40D.jpg")}, builtin_values(), where);
    EXPECT_EQ(outcome.returned, false);
    EXPECT_EQ(outcome.ui.boxes(), std::vector{box});
    EXPECT_TRUE(files_below(out_.path()).isEmpty());
}

TEST_F(Generate, EmptyListFailsAfterTheTemplateIsSetUp)
{
    const Outcome empty = run({}, builtin_values());
    EXPECT_FALSE(empty.returned.has_value());
    EXPECT_TRUE(empty.zumoreka_error);
    EXPECT_EQ(empty.failure, QStringLiteral("画像ファイルリストが空です。"));
    EXPECT_TRUE(empty.ui.boxes().empty());

    // A broken rows setting is reported first: the layout comes before the check.
    SettingValues values = builtin_values();
    values.gyousuu = NOSPEC_TEXT;
    const Outcome layout = run({}, values);
    EXPECT_FALSE(layout.zumoreka_error);
    EXPECT_EQ(layout.failure, QStringLiteral("１ページの行数「(指定なし)」は整数として読めません。"));
    EXPECT_TRUE(files_below(out_.path()).isEmpty());
}

TEST_F(Generate, SaveFailureNamesTheFullPathAndKeepsWhatWasThere)
{
    SettingValues values = builtin_values();
    values.output_name = QStringLiteral("sheet");
    const QString target = out_.filePath(QStringLiteral("sheet.docx"));

    // A file of that name is replaced without a question.
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older");
    old.close();
    const Outcome replaced = run({camera("Canon_40D.jpg")}, values);
    EXPECT_EQ(replaced.ui.saved_path(), target);
    EXPECT_EQ(describe_body(saved_document(replaced)),
              (std::vector<std::string>{"p:写真一覧(1)", "tbl:1", "w:sectPr"}));

    // Something in the way of the new file (here a folder; on Windows a file
    // another program holds open): the message names the whole path.
    QFile::remove(target);
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_TRUE(QFile(target + QStringLiteral("/keep")).open(QIODevice::WriteOnly));
    Outcome outcome = run({camera("Canon_40D.jpg")}, values);
    EXPECT_TRUE(outcome.zumoreka_error);
    EXPECT_EQ(outcome.failure,
              QStringLiteral("ファイル「") + target + QStringLiteral("」はロックされていたため、保存に失敗しました。"));
    EXPECT_TRUE(outcome.ui.boxes().empty());
    EXPECT_EQ(files_below(out_.path()), QStringList{QStringLiteral("sheet.docx/keep")});
}

// A given output folder that does not exist is made with its parents; one
// that cannot be made is named, and no lock is blamed.
TEST_F(Generate, AMissingOutputFolderIsMade)
{
    SettingValues values = builtin_values();
    values.output_name = QStringLiteral("sheet");
    {
        QFile file(out_.filePath(QStringLiteral("file")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const struct {
        const char* name;
        QString folder;
        bool made;
    } cases[] = {
        {"missing", out_.filePath(QStringLiteral("missing")), true},
        {"missing with its parent", out_.filePath(QStringLiteral("new/sub")), true},
        {"below a file", out_.filePath(QStringLiteral("file/sub")), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GenerationPlaces where = places();
        where.output_dir = c.folder;
        const Outcome outcome = run({camera("Canon_40D.jpg")}, values, where);
        if (c.made) {
            EXPECT_EQ(outcome.returned, true) << outcome.failure.toStdString();
            EXPECT_EQ(outcome.ui.saved_path(), c.folder + QStringLiteral("/sheet.docx"));
            EXPECT_TRUE(QFileInfo(c.folder + QStringLiteral("/sheet.docx")).isFile());
        } else {
            EXPECT_EQ(outcome.failure,
                      QStringLiteral("フォルダー「%1」を作れません。").arg(QDir::toNativeSeparators(c.folder)));
            EXPECT_TRUE(outcome.ui.boxes().empty());
        }
    }
}

TEST_F(Generate, DesktopFolderComesFromUserProfile)
{
    const QByteArray saved_profile = qgetenv("USERPROFILE");
    const bool had_profile = qEnvironmentVariableIsSet("USERPROFILE");
    QDir(out_.path()).mkpath(QStringLiteral("profile/Desktop"));
    SettingValues values = builtin_values();
    values.output_name = QStringLiteral("sheet");
    GenerationPlaces where = places();
    where.output_dir.clear();

    const QString profile = out_.filePath(QStringLiteral("profile"));
    // Joined with a backslash unless the value ends in one or in a slash.
    for (const auto& [value, path] : {std::pair{profile, profile + QStringLiteral("\\Desktop/sheet.docx")},
                                      {profile + u'/', profile + QStringLiteral("/Desktop/sheet.docx")}}) {
        qputenv("USERPROFILE", value.toLocal8Bit());
        const Outcome outcome = run({camera("Canon_40D.jpg")}, values, where);
        EXPECT_EQ(outcome.ui.saved_path(), path);
        // The window's text: the desktop, by no name.
        EXPECT_EQ(outcome.ui.boxes(),
                  (std::vector<std::pair<QString, QString>>{
                      {QStringLiteral("ズモレカ"),
                       QStringLiteral("デスクトップにファイル「sheet.docx」の保存に成功しました。")}}));
        EXPECT_TRUE(QFile::remove(out_.filePath(QStringLiteral("profile/Desktop/sheet.docx"))));
    }
    qputenv("USERPROFILE", (out_.filePath(QStringLiteral("nobody")) + u'\\').toLocal8Bit());
    const Outcome outcome = run({camera("Canon_40D.jpg")}, values, where);
    EXPECT_EQ(outcome.failure,
              QStringLiteral("ファイル「") + out_.filePath(QStringLiteral("nobody")) +
                  QStringLiteral("\\Desktop/sheet.docx」はロックされていたため、保存に失敗しました。"));
    if (had_profile)
        qputenv("USERPROFILE", saved_profile);
    else
        qunsetenv("USERPROFILE");
}

TEST_F(Generate, TemplateContentGoesHeadersAndFootersStay)
{
    auto parts = template_parts();
    QByteArray document;
    for (const auto& [name, content] : parts) {
        if (name == QStringLiteral("word/document.xml"))
            document = content;
    }
    // Content of its own before the section, and a header beside the footer.
    document.replace("<w:p/>", "<w:p><w:r><w:t>old text</w:t></w:r></w:p><w:tbl><w:tblPr/><w:tblGrid><w:gridCol "
                               "w:w=\"100\"/></w:tblGrid><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl><w:p/>");
    document.replace("<w:footerReference", "<w:headerReference w:type=\"default\" r:id=\"rId9\"/><w:footerReference");
    put_part(parts, QStringLiteral("word/document.xml"), document);
    const QByteArray header =
        R"(<w:hdr xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:p><w:r><w:t>head</w:t></w:r></w:p></w:hdr>)";
    put_part(parts, QStringLiteral("word/header1.xml"), header);
    QByteArray footer;
    for (const auto& [name, content] : parts) {
        if (name == QStringLiteral("word/footer1.xml"))
            footer = content;
    }
    ASSERT_FALSE(footer.isEmpty());
    for (auto& [name, content] : parts) {
        if (name == QStringLiteral("word/_rels/document.xml.rels"))
            content.replace(
                "</Relationships>",
                R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/></Relationships>)");
        if (name == QStringLiteral("[Content_Types].xml"))
            content.replace(
                "</Types>",
                R"(<Override PartName="/word/header1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/></Types>)");
    }
    const QString template_path = write_template(parts);

    GenerationPlaces where = places();
    where.template_path = template_path;
    const Outcome outcome = run({camera("Canon_40D.jpg")}, builtin_values(), where);
    const pugi::xml_document main = saved_document(outcome);
    expect_valid(outcome.ui.saved_path());
    EXPECT_EQ(describe_body(main), (std::vector<std::string>{"p:写真一覧(1)", "tbl:1", "w:sectPr"}));
    EXPECT_EQ(attribute(main, "//w:sectPr/w:headerReference/@r:id"), "rId9");
    EXPECT_EQ(attribute(main, "//w:sectPr/w:footerReference/@r:id"), "rId4");
    const auto saved = read_zip(outcome.ui.saved_path());
    // Both parts are carried over as the template holds them.
    const auto saved_header = find_entry(saved, QStringLiteral("word/header1.xml"));
    const auto saved_footer = find_entry(saved, QStringLiteral("word/footer1.xml"));
    ASSERT_TRUE(saved_header && saved_footer);
    EXPECT_EQ(saved_header->content, header);
    EXPECT_EQ(saved_footer->content, footer);
}

TEST_F(Generate, FontDefaultsAndTemplatesThatCannotServe)
{
    const QByteArray styles_extra =
        R"(<w:style w:type="paragraph" w:styleId="Big"><w:name w:val="Big"/><w:rPr><w:rFonts w:ascii="Arial" )"
        R"(w:eastAsia="Other"/><w:sz w:val="28"/></w:rPr></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="Plain"><w:name w:val="Plain"/><w:basedOn w:val="Big"/></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="LoopA"><w:name w:val="LoopA"/><w:basedOn w:val="LoopB"/></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="LoopB"><w:name w:val="LoopB"/><w:basedOn w:val="LoopA"/></w:style>)"
        "</w:styles>";
    // The size the template states in its document defaults, and Normal's own.
    const std::pair<QByteArray, QByteArray> no_default_size = {R"(<w:sz w:val="21"/>
        <w:szCs w:val="22"/>)",
                                                               R"(<w:szCs w:val="22"/>)"};
    const std::pair<QByteArray, QByteArray> no_normal_size = {R"(<w:sz w:val="21"/>
    </w:rPr>
  </w:style>)",
                                                              "</w:rPr></w:style>"};
    const struct {
        const char* what;
        std::vector<std::pair<QByteArray, QByteArray>> document_edits;
        std::vector<std::pair<QByteArray, QByteArray>> style_edits;
        QString font_size;
        QString page_size;
        const char* failure; // empty: the run succeeds with the font and size below
        const char* font;
        const char* size;
    } cases[] = {
        {"the first paragraph's own style (14 pt gives 4 mm)",
         {{"<w:p/>", R"(<w:p><w:pPr><w:pStyle w:val="Big"/></w:pPr></w:p><w:p/>)"}},
         {},
         NOSPEC_TEXT,
         NOSPEC_TEXT,
         "",
         "Arial",
         "23"},
        {"the size from the base style, the font not inherited",
         {{"<w:p/>", R"(<w:p><w:pPr><w:pStyle w:val="Plain"/></w:pPr></w:p>)"}},
         {},
         NOSPEC_TEXT,
         NOSPEC_TEXT,
         "",
         "",
         "23"},
        {"bases in a loop without a size: the document defaults' size",
         {{"<w:p/>", R"(<w:p><w:pPr><w:pStyle w:val="LoopA"/></w:pPr></w:p>)"}},
         {},
         NOSPEC_TEXT,
         NOSPEC_TEXT,
         "",
         "",
         "17"},
        {"Normal without a size: the document defaults' size",
         {},
         {no_normal_size},
         NOSPEC_TEXT,
         NOSPEC_TEXT,
         "",
         "ＭＳ 明朝",
         "17"},
        {"a size in the document defaults only, 12 pt (4 mm)",
         {},
         {no_normal_size,
          {R"(<w:sz w:val="21"/>
        <w:szCs w:val="22"/>)",
           R"(<w:sz w:val="24"/><w:szCs w:val="22"/>)"}},
         NOSPEC_TEXT,
         NOSPEC_TEXT,
         "",
         "ＭＳ 明朝",
         "23"},
        {"a style the document lacks counts as the default",
         {{"<w:p/>", R"(<w:p><w:pPr><w:pStyle w:val="Missing"/></w:pPr></w:p>)"}},
         {},
         NOSPEC_TEXT,
         NOSPEC_TEXT,
         "",
         "ＭＳ 明朝",
         "17"},
        {"paragraphs in a table do not count",
         {{"<w:p/>", R"(<w:tbl><w:tblPr/><w:tblGrid/><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>)"}},
         {},
         NOSPEC_TEXT,
         NOSPEC_TEXT,
         "テンプレートの本文に段落がありません。",
         "",
         ""},
        {"no size up the first style's chain nor in the defaults, and no style named Normal",
         {{"<w:p/>", R"(<w:p><w:pPr><w:pStyle w:val="LoopA"/></w:pPr></w:p>)"}},
         {no_default_size, {R"(<w:name w:val="Normal"/>)", R"(<w:name w:val="Body"/>)"}},
         NOSPEC_TEXT,
         NOSPEC_TEXT,
         "テンプレートに「Normal」スタイルがありません。",
         "",
         ""},
        {"no size in the styles, their bases or the document defaults",
         {},
         {no_normal_size, no_default_size},
         NOSPEC_TEXT,
         NOSPEC_TEXT,
         "テンプレートの「Normal」スタイルに文字の大きさがありません。",
         "",
         ""},
        {"no size anywhere, font size given",
         {},
         {no_normal_size, no_default_size},
         QStringLiteral("5"),
         NOSPEC_TEXT,
         "",
         "ＭＳ 明朝",
         "28"},
        {"no final section",
         {{"<w:sectPr>", "<w:p><w:pPr><w:sectPr>"}, {"</w:sectPr>", "</w:sectPr></w:pPr></w:p>"}},
         {},
         NOSPEC_TEXT,
         NOSPEC_TEXT,
         "テンプレートの本文に最後のセクションの設定がありません。",
         "",
         ""},
        {"a margin missing",
         {{R"(w:left="1134" )", ""}},
         {},
         NOSPEC_TEXT,
         NOSPEC_TEXT,
         "テンプレートのセクションに余白の設定がありません。",
         "",
         ""},
        {"no page size",
         {{R"(<w:pgSz w:w="11906" w:h="16838"/>)", ""}},
         {},
         NOSPEC_TEXT,
         NOSPEC_TEXT,
         "テンプレートのセクションにページの大きさがありません。",
         "",
         ""},
        {"a style size beyond any whole number",
         {},
         {{R"(<w:sz w:val="21"/>)", R"(<w:sz w:val="1e300"/>)"}},
         NOSPEC_TEXT,
         NOSPEC_TEXT,
         "テンプレートの文字の大きさ（1e+300）が扱える範囲を超えています。",
         "",
         ""},
        {"a page wider than twips can hold",
         {{R"(w:w="11906")", R"(w:w="1e20")"}},
         {},
         NOSPEC_TEXT,
         NOSPEC_TEXT,
         "テンプレートのページが大きすぎて表を置けません。",
         "",
         ""},
        {"no page size, but one is chosen",
         {{R"(<w:pgSz w:w="11906" w:h="16838"/>)", ""}},
         {},
         NOSPEC_TEXT,
         QStringLiteral("A4"),
         "",
         "ＭＳ 明朝",
         "17"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto parts = template_parts();
        for (auto& [name, content] : parts) {
            const auto& edits = name == QStringLiteral("word/document.xml") ? c.document_edits
                                : name == QStringLiteral("word/styles.xml") ? c.style_edits
                                                                            : decltype(c.style_edits){};
            for (const auto& [from, to] : edits) {
                ASSERT_TRUE(content.contains(from)) << from.toStdString();
                content.replace(from, to);
            }
            if (name == QStringLiteral("word/styles.xml"))
                content.replace("</w:styles>", styles_extra);
        }
        const QString template_path = write_template(parts);

        GenerationPlaces where = places();
        where.template_path = template_path;
        SettingValues values = builtin_values();
        values.font_size = c.font_size;
        values.page_size = c.page_size;
        values.output_name = QStringLiteral("fonts");
        const Outcome outcome = run({camera("Canon_40D.jpg")}, values, where);
        if (*c.failure != 0) {
            EXPECT_EQ(outcome.failure, QString::fromUtf8(c.failure));
            EXPECT_FALSE(outcome.zumoreka_error);
            EXPECT_TRUE(outcome.current_filename.isEmpty());
            continue;
        }
        const pugi::xml_document main = saved_document(outcome);
        expect_valid(outcome.ui.saved_path());
        for (const char* xpath : {"/w:document/w:body/w:p[1]/w:r/w:rPr", "(//w:tc)[1]/w:p[2]/w:r/w:rPr"}) {
            const pugi::xml_node properties = main.select_node(xpath).node();
            EXPECT_EQ(attribute(properties, "w:rFonts/@w:hAnsi"), c.font);
            EXPECT_EQ(properties.select_nodes("w:rFonts").size(), *c.font == 0 ? 0u : 1u);
            EXPECT_EQ(attribute(properties, "w:sz/@w:val"), c.size);
        }
        EXPECT_EQ(attribute(main, "//w:sectPr/w:pgSz/@w:w"), "11906");
    }
}

TEST_F(Generate, RowHeightsFollowCellHeight)
{
    const struct {
        QString cell_height;
        const char* twips; // empty: no w:trHeight at all
    } cases[] = {
        {NOSPEC_TEXT, ""},
        {QStringLiteral("30"), "1701"},
        {QStringLiteral("0"), "0"},
        {QStringLiteral("max"), "6746"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell_height.toStdString());
        SettingValues values = builtin_values();
        values.cell_height = c.cell_height;
        values.output_name = QStringLiteral("rows");
        // Three rows over two pages, the last one partly filled.
        QStringList files;
        for (int i = 0; i < 5; ++i)
            files << camera("Canon_40D.jpg");
        const pugi::xml_document main = saved_document(run(files, values));
        const auto rows = main.select_nodes("//w:tr");
        ASSERT_EQ(rows.size(), 3u);
        for (const pugi::xpath_node& row : rows) {
            if (*c.twips == 0)
                EXPECT_FALSE(row.node().select_node("w:trPr/w:trHeight"));
            else
                EXPECT_EQ(attribute(row.node(), "w:trPr/w:trHeight/@w:val"), c.twips);
        }
    }
}

TEST_F(Generate, PageSetUpFontsAndHeadingAlignment)
{
    const struct {
        const char* what;
        QString page_size, muki, font_name, font_size, align;
        const char *width, *height, *orient, *font, *size, *jc;
    } cases[] = {
        {"template page", NOSPEC_TEXT, NOSPEC_TEXT, NOSPEC_TEXT, NOSPEC_TEXT, QStringLiteral("左揃え"), "11906",
         "16838", "", "ＭＳ 明朝", "17", "left"},
        {"A3 landscape", QStringLiteral("A3"), QStringLiteral("横向き"), QStringLiteral("メイリオ"),
         QStringLiteral("5"), QStringLiteral("右揃え"), "23811", "16838", "landscape", "メイリオ", "28", "right"},
        {"B5 portrait", QStringLiteral("B5"), QStringLiteral("縦向き"), QStringLiteral("MS UI Gothic"),
         QStringLiteral("４"), QStringLiteral("中央揃え"), "10318", "14570", "", "MS UI Gothic", "23", "center"},
        {"lower-case a4 keeps the template", QStringLiteral("a4"), QStringLiteral("横向き"), NOSPEC_TEXT, NOSPEC_TEXT,
         QStringLiteral("justify"), "16838", "11906", "landscape", "ＭＳ 明朝", "17", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SettingValues values = builtin_values();
        values.page_size = c.page_size;
        values.muki = c.muki;
        values.font_name = c.font_name;
        values.font_size = c.font_size;
        values.page_title_align = c.align;
        values.output_name = QString::fromUtf8(c.what);
        const Outcome outcome = run({camera("Canon_40D.jpg")}, values);
        const pugi::xml_document main = saved_document(outcome);
        expect_valid(outcome.ui.saved_path());
        EXPECT_EQ(attribute(main, "//w:sectPr/w:pgSz/@w:w"), c.width);
        EXPECT_EQ(attribute(main, "//w:sectPr/w:pgSz/@w:h"), c.height);
        EXPECT_EQ(attribute(main, "//w:sectPr/w:pgSz/@w:orient"), c.orient);
        for (const char* xpath : {"/w:document/w:body/w:p[1]/w:r/w:rPr", "(//w:tc)[1]/w:p[2]/w:r/w:rPr"}) {
            const pugi::xml_node properties = main.select_node(xpath).node();
            EXPECT_EQ(attribute(properties, "w:rFonts/@w:ascii"), c.font);
            EXPECT_EQ(attribute(properties, "w:rFonts/@w:eastAsia"), c.font);
            EXPECT_EQ(attribute(properties, "w:sz/@w:val"), c.size);
        }
        EXPECT_EQ(attribute(main, "/w:document/w:body/w:p[1]/w:pPr/w:jc/@w:val"), c.jc);
    }
}

TEST_F(Generate, PictureExtents)
{
    QDir pictures(work_.path());
    // The PNG states 300 dpi (11811 dots a metre); the JPEG copy states none.
    const QString fine = make_picture(pictures.path(), QStringLiteral("fine.png"), 40, 30, 11811);
    const struct {
        const char* what;
        QString width, height, picture;
        const char *cx, *cy;
    } cases[] = {
        // 100 × 68 px.
        {"width only", QStringLiteral("80"), NOSPEC_TEXT, camera("Canon_40D.jpg"), "2880000", "1958400"},
        {"height only", NOSPEC_TEXT, QStringLiteral("34"), camera("Canon_40D.jpg"), "1800000", "1224000"},
        {"both, distorted", QStringLiteral("80"), QStringLiteral("30"), camera("Canon_40D.jpg"), "2880000", "1080000"},
        {"max wins over a number", QStringLiteral("max"), QStringLiteral("50"), camera("Canon_40D.jpg"), "2988000",
         "2016000"},
        // Natural size: 96 dpi (9525 EMU a pixel) where the file states nothing.
        {"natural size", NOSPEC_TEXT, NOSPEC_TEXT, camera("Canon_40D.jpg"), "952500", "647700"},
        {"natural size at 300 dpi", NOSPEC_TEXT, NOSPEC_TEXT, fine, "121920", "91440"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SettingValues values = builtin_values();
        values.image_width = c.width;
        values.image_height = c.height;
        values.output_name = QString::fromUtf8(c.what);
        const pugi::xml_document main = saved_document(run({c.picture}, values));
        EXPECT_EQ(attribute(main, "//wp:inline/wp:extent/@cx"), c.cx);
        EXPECT_EQ(attribute(main, "//wp:inline/wp:extent/@cy"), c.cy);
        EXPECT_EQ(attribute(main, "//pic:spPr/a:xfrm/a:ext/@cx"), c.cx);
    }
    EXPECT_TRUE(QFile::exists(fine)) << "the source is never touched";

    SettingValues values = builtin_values();
    values.image_width = QStringLiteral("800000000");
    values.image_height = NOSPEC_TEXT;
    values.output_name = QStringLiteral("overflow");
    const Outcome outcome = run({camera("Canon_40D.jpg")}, values);
    EXPECT_EQ(outcome.failure,
              QStringLiteral("「Canon_40D.jpg」（1 枚目）: 画像「") + camera("Canon_40D.jpg") +
                  QStringLiteral("」が大きすぎて文書に入りません。画像の幅と高さを見直してください。"));
    EXPECT_FALSE(QFile::exists(out_.filePath(QStringLiteral("overflow.docx"))));
}

TEST_F(Generate, EveryAcceptedExtensionInEitherCaseGivesItsPicture)
{
    // Each source is a 5 × 3 px picture in the format its extension names; a
    // ".dib" file is a bitmap with its file header, as Windows programs write it.
    // Formats by Qt's names; the media part's extension is the copy's format.
    const struct {
        const char* extension;
        const char* format;
        const char* media = format;
    } cases[] = {
        {".jpg", "jpeg"},
        {".jpeg", "jpeg"},
        {".jpe", "jpeg"},
        {".jfif", "jpeg"},
        {".png", "png"},
        {".gif", "gif"},
        {".tif", "tiff"},
        {".tiff", "tiff"},
        {".bmp", "bmp"},
        {".dib", "bmp"},
        // A path from the command line may carry an extension outside the
        // list: the content (here PNG) is read, the copy is written in the
        // format Qt knows by the extension, and the package holds it as a PNG.
        {".ppm", "png", "png"},
    };
    QImage image(5, 3, QImage::Format_RGB32);
    image.fill(QColor(0, 128, 0));
    for (const auto& c : cases) {
        for (const QString& extension :
             {QString::fromLatin1(c.extension), QString::fromLatin1(c.extension).toUpper()}) {
            SCOPED_TRACE(extension.toStdString());
            const QString source = work_.filePath(QStringLiteral("picture") + extension);
            QFile file(source);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Qt writes no GIF: the codec's own GIF writer makes that source.
            if (std::string_view(c.format) == "gif")
                file.write(encode_image(image, CopyFormat::gif));
            else
                ASSERT_TRUE(image.save(&file, c.format));
            file.close();

            SettingValues values = builtin_values();
            values.output_name = QStringLiteral("formats");
            const Outcome outcome = run({source}, values);
            const pugi::xml_document main = saved_document(outcome);
            // Fitted by width into the 85 × 113 mm box: 85 × 51, × 0.98 → 83 × 49 mm.
            EXPECT_EQ(attribute(main, "//wp:inline/wp:extent/@cx"), "2988000");
            EXPECT_EQ(attribute(main, "//wp:inline/wp:extent/@cy"), "1764000");
            EXPECT_EQ(attribute(main, "//wp:inline/wp:docPr/@descr"), "picture" + extension.toStdString());

            // The drawing's picture is a media part in the copy's format.
            const std::vector<ZipEntry> package = read_zip(outcome.ui.saved_path());
            const std::string id = attribute(main, "//a:blip/@r:embed");
            const auto rels = find_entry(package, QStringLiteral("word/_rels/document.xml.rels"));
            ASSERT_TRUE(rels.has_value());
            const pugi::xml_document relations = parse_xml(rels->content);
            const pugi::xml_node relation =
                relations.select_node(("/Relationships/Relationship[@Id='" + id + "']").c_str()).node();
            EXPECT_STREQ(relation.attribute("Type").value(),
                         "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image");
            const QString target = QString::fromUtf8(relation.attribute("Target").value());
            EXPECT_TRUE(target.endsWith(u'.' + QString::fromLatin1(c.media))) << target.toStdString();
            const auto media = find_entry(package, QStringLiteral("word/") + target);
            ASSERT_TRUE(media.has_value()) << target.toStdString();
            const auto types = find_entry(package, QStringLiteral("[Content_Types].xml"));
            ASSERT_TRUE(types.has_value());
            EXPECT_EQ(attribute(parse_xml(types->content),
                                (std::string("/Types/Default[@Extension='") + c.media + "']/@ContentType").c_str()),
                      std::string("image/") + c.media);

            QBuffer buffer;
            buffer.setData(media->content);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            EXPECT_EQ(reader.format(), QByteArray(c.media));
            const QImage picture = reader.read();
            ASSERT_EQ(picture.size(), QSize(5, 3)) << reader.errorString().toStdString();
            const QColor centre = picture.pixelColor(2, 1);
            EXPECT_LE(std::abs(centre.red() - 0) + std::abs(centre.green() - 128) + std::abs(centre.blue() - 0), 12)
                << centre.name().toStdString();
        }
    }
}

TEST_F(Generate, ExtremeShapesUnderMaxGiveASliverOfOneMillimetre)
{
    const struct {
        int width, height;
        const char *cx, *cy;
    } cases[] = {
        // 85 × 0.85 mm, × 0.98 → 83 × 0 mm: the height becomes 1 mm.
        {2000, 20, "2988000", "36000"},
        // 0.0056 × 113 mm, × 0.98 → 0 × 110 mm: the width becomes 1 mm.
        {1, 20000, "36000", "3960000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const QString source = make_picture(work_.path(), QStringLiteral("shape.png"), c.width, c.height);
        SettingValues values = builtin_values();
        values.output_name = QStringLiteral("shape");
        const pugi::xml_document main = saved_document(run({source}, values));
        EXPECT_EQ(attribute(main, "//wp:inline/wp:extent/@cx"), c.cx);
        EXPECT_EQ(attribute(main, "//wp:inline/wp:extent/@cy"), c.cy);
        EXPECT_EQ(attribute(main, "//pic:spPr/a:xfrm/a:ext/@cy"), c.cy);
    }
}

// The file's creation time as the file system reports it: its birth where it
// records one, else the last change of its metadata, else its modification.
QDateTime created(const QString& path)
{
    const QFileInfo info(path);
    for (const QDateTime& time : {info.birthTime(), info.metadataChangeTime(), info.lastModified()}) {
        if (time.isValid())
            return time;
    }
    ADD_FAILURE() << "no file time for " << path.toStdString();
    return {};
}

// The clock stands at a time far from the files' own, so that a caption that
// shows "now" where a file's time belongs cannot pass.
TEST_F(Generate, TimeOfEachDatetimeType)
{
    const QDateTime now(QDate(2040, 5, 6), QTime(7, 8, 9));
    const FixedClock clock(now);
    clock_ = &clock;
    QDir pictures(work_.path());
    const QString bmp = make_picture(pictures.path(), QStringLiteral("a.bmp"), 4, 4);
    const QString no_date = pictures.filePath(QStringLiteral("no_exif.jpg"));
    {
        // Written anew rather than copied: a copy can keep the original's times (Wine's CopyFile does).
        QFile file(no_date);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.write(read_file(camera("no_exif.jpg"))) > 0);
    }
    const QString modified = make_picture(pictures.path(), QStringLiteral("b.png"), 4, 4);
    {
        QFile file(modified);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)), QFileDevice::FileModificationTime));
    }
    const QString taken = camera("nikon-e950.jpg"); // 2001:04:06 11:51:40

    const struct {
        const char* what;
        QString type;
        QString picture;
        QDateTime time;
        bool file_time; // the time is the file system's, which the clock must not give
    } cases[] = {
        {"capture time from EXIF", QStringLiteral("撮影日時"), taken, QDateTime(QDate(2001, 4, 6), QTime(11, 51)),
         false},
        {"capture time of a bitmap falls back", QStringLiteral("撮影日時"), bmp, created(bmp), true},
        {"capture time without the tag falls back", QStringLiteral("撮影日時"), no_date, created(no_date), true},
        {"creation time", QStringLiteral("画像作成日時"), taken, created(taken), true},
        {"modification time", QStringLiteral("画像更新日時"), modified, QDateTime(QDate(2001, 2, 3), QTime(4, 5)),
         true},
        {"generation time", QStringLiteral("docx生成日時"), taken, now, false},
        {"any other text", QStringLiteral("撮影"), taken, now, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.time.isValid());
        if (c.file_time) {
            ASSERT_NE(c.time.date().year(), now.date().year());
        }
        SettingValues values = builtin_values();
        values.datetime_type = c.type;
        values.image_title = QStringLiteral("%Y-%m-%d %H-%M");
        values.output_name = QStringLiteral("%Y%m%d%H%M");
        const Outcome outcome = run({c.picture}, values);
        const pugi::xml_document main = saved_document(outcome);
        const QString caption = QString::fromStdString(text_of(main.select_node("(//w:tc)[1]/w:p[2]").node()));
        EXPECT_EQ(caption, c.time.toString(QStringLiteral("yyyy-MM-dd HH-mm.")) + QFileInfo(c.picture).suffix());
        EXPECT_EQ(QFileInfo(outcome.ui.saved_path()).fileName(),
                  c.time.toString(QStringLiteral("yyyyMMddHHmm")) + QStringLiteral(".docx"));
    }
}

// "docx生成日時" asks the clock anew for each picture.
TEST_F(Generate, GenerationTimeIsTakenForEachPicture)
{
    class SteppingClock final : public Clock {
    public:
        QDateTime current_date_time() const override
        {
            return QDateTime(QDate(2030, 1, 1), QTime(0, 0)).addSecs(60 * calls_++);
        }

    private:
        mutable int calls_ = 0;
    } clock;
    clock_ = &clock;
    SettingValues values = builtin_values();
    values.datetime_type = QStringLiteral("docx生成日時");
    values.image_title = QStringLiteral("%H-%M");
    values.output_name = QStringLiteral("%H%M");
    const Outcome outcome = run({camera("Canon_40D.jpg"), camera("Canon_40D.jpg"), camera("Canon_40D.jpg")}, values);
    const pugi::xml_document main = saved_document(outcome);
    std::vector<std::string> captions;
    for (const pugi::xpath_node& cell : main.select_nodes("//w:tc[w:p[2]]"))
        captions.push_back(text_of(cell.node().select_node("w:p[2]").node()));
    EXPECT_EQ(captions, (std::vector<std::string>{"00-00.jpg", "00-01.jpg", "00-02.jpg"}));
    EXPECT_EQ(QFileInfo(outcome.ui.saved_path()).fileName(), QStringLiteral("0002.docx")) << "the last picture's time";
}

TEST_F(Generate, FailureOfAPictureEndsTheRunAndLeavesNothing)
{
    QDir pictures(work_.path());
    const QString missing = pictures.filePath(QStringLiteral("gone.jpg"));
    const QString corrupted = QStringLiteral(TESTDATA_DIR "/photos/broken/corrupted.jpg");
    const QString first = camera("Canon_40D.jpg");

    // The time is read before the path is recorded: a file that has gone is
    // reported while the previous picture is still the current one.
    Outcome outcome = run({first, missing}, builtin_values());
    EXPECT_EQ(outcome.failure, QStringLiteral("「gone.jpg」（2 枚目）: ファイル「") + missing +
                                   QStringLiteral("」の日時を読めません。ファイルが見つかりません。"));
    EXPECT_EQ(outcome.current_filename, first);

    // Preparing the picture fails after the path is recorded.
    SettingValues values = builtin_values();
    values.datetime_type = QStringLiteral("docx生成日時");
    // The texts are those of the facility that failed: the file system's, libjpeg's.
    for (const auto& [bad, text] : {std::pair{missing, "No such file or directory"},
                                    {corrupted, "Corrupt JPEG data: premature end of data segment"}}) {
        SCOPED_TRACE(bad.toStdString());
        // The library's own text, as preparing the picture alone gives it.
        QString library_text;
        try {
            QFile::remove(process_image(bad));
        } catch (const Failure& failure) {
            library_text = failure.text();
        }
        ASSERT_FALSE(library_text.isEmpty());
        outcome = run({first, first, bad, first}, values);
        EXPECT_FALSE(outcome.returned.has_value());
        EXPECT_FALSE(outcome.zumoreka_error);
        // The file system's words differ between systems; libjpeg's do not.
        if (bad == corrupted) {
            EXPECT_EQ(library_text, QString::fromLatin1(text));
        }
        EXPECT_EQ(outcome.failure,
                  QStringLiteral("「") + QFileInfo(bad).fileName() + QStringLiteral("」（3 枚目）: ") + library_text);
        EXPECT_EQ(outcome.current_filename, bad);
        EXPECT_EQ(outcome.ui.progress_calls(), (std::vector<std::pair<int, int>>{{0, 4}, {1, 4}, {2, 4}}));
        EXPECT_TRUE(outcome.ui.boxes().empty());
    }
    EXPECT_TRUE(files_below(out_.path()).isEmpty());
}

QString large(const char* name)
{
    return QStringLiteral(TESTDATA_DIR "/photos/large/") + QString::fromLatin1(name);
}

// The main part and every picture of a saved package, by name.
std::map<QString, QByteArray> document_and_media(const QString& path)
{
    std::map<QString, QByteArray> parts;
    for (const ZipEntry& entry : read_zip(path)) {
        if (entry.name == u"word/document.xml" || entry.name.startsWith(u"word/media/"))
            parts[entry.name] = entry.content;
    }
    return parts;
}

TEST_F(Generate, TheDocumentIsTheSameWhateverTheNumberOfThreads)
{
    // Photos of several sizes and turns, HEIF and AVIF pictures (one with
    // alpha becomes a PNG), one that is halved: the threads finish them in
    // any order.
    const QString modern = QStringLiteral(TESTDATA_DIR "/modern/");
    const QStringList files{camera("Canon_40D.jpg"),
                            large("jolla.jpg"),
                            camera("nikon-e950.jpg"),
                            modern + "heic/rgba8_alpha_128.heif",
                            modern + "avif/kimono_imir_irot.avif",
                            large("canon_hdr_NO.jpg"),
                            camera("DSCN0010.jpg"),
                            camera("Canon_40D.jpg"),
                            make_picture(work_.path(), "wide.png", 900, 10, 5000),
                            camera("kodak-dc210.jpg"),
                            large("HMD_Nokia_8.3_5G.jpg"),
                            camera("Nikon_D70.jpg")};
    std::map<QString, QByteArray> sequential;
    for (const int jobs : {1, 2, 3, 8}) {
        SCOPED_TRACE(jobs);
        control_.jobs = jobs;
        const Outcome outcome = run(files, builtin_values());
        ASSERT_EQ(outcome.returned, true) << outcome.failure.toStdString();
        EXPECT_EQ(outcome.ui.progress_calls().size(), std::size_t(files.size() + 1));
        for (std::size_t i = 0; i < outcome.ui.progress_calls().size(); ++i)
            EXPECT_EQ(outcome.ui.progress_calls()[i], std::make_pair(int(i), int(files.size())));
        const std::map<QString, QByteArray> parts = document_and_media(outcome.ui.saved_path());
        ASSERT_TRUE(QFile::remove(outcome.ui.saved_path()));
        EXPECT_EQ(parts.size(), std::size_t(files.size()) + 1);
        if (jobs == 1) {
            sequential = parts;
            continue;
        }
        for (const auto& [name, content] : sequential) {
            SCOPED_TRACE(name.toStdString());
            ASSERT_EQ(parts.count(name), 1U);
            EXPECT_TRUE(parts.at(name) == content);
        }
    }
}

TEST_F(Generate, TheFirstFailedPictureInListOrderEndsTheRun)
{
    // A large photo cut short fails late in its decoding; the small damaged
    // file after it fails at once on another thread, and must not be the one
    // reported.
    QFile whole(large("HMD_Nokia_8.3_5G.jpg"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const QString cut = QDir(work_.path()).filePath(QStringLiteral("cut.jpg"));
    QFile cut_file(cut);
    ASSERT_TRUE(cut_file.open(QIODevice::WriteOnly));
    cut_file.write(bytes.left(bytes.size() * 9 / 10));
    cut_file.close();
    QString library_text;
    try {
        QFile::remove(process_image(cut));
    } catch (const Failure& failure) {
        library_text = failure.text();
    }
    ASSERT_FALSE(library_text.isEmpty());

    SettingValues values = builtin_values();
    values.datetime_type = QStringLiteral("docx生成日時");
    const QString corrupted = QStringLiteral(TESTDATA_DIR "/photos/broken/corrupted.jpg");
    for (const int jobs : {1, 2, 4}) {
        SCOPED_TRACE(jobs);
        control_.jobs = jobs;
        const Outcome outcome =
            run({camera("Canon_40D.jpg"), cut, corrupted, corrupted, camera("Nikon_D70.jpg")}, values);
        EXPECT_FALSE(outcome.returned.has_value());
        EXPECT_EQ(outcome.failure, QStringLiteral("「cut.jpg」（2 枚目）: ") + library_text);
        EXPECT_EQ(outcome.current_filename, cut);
        EXPECT_EQ(outcome.ui.progress_calls(), (std::vector<std::pair<int, int>>{{0, 5}, {1, 5}}));
    }
    EXPECT_TRUE(files_below(out_.path()).isEmpty());
}

TEST_F(Generate, ACancelledRunWritesNothingAndLeavesNothingBehind)
{
    // Asks to cancel while the second picture is counted.
    class CancellingUi : public RecordingUi {
    public:
        explicit CancellingUi(Cancellation& cancellation) : cancellation_(cancellation) {}
        void progress(int done, int total) override
        {
            RecordingUi::progress(done, total);
            if (done == 1)
                cancellation_.request();
        }

    private:
        Cancellation& cancellation_;
    };
    QStringList files;
    for (int i = 0; i < 12; ++i)
        files << large(i % 2 ? "jolla.jpg" : "canon_hdr_NO.jpg");
    SettingValues values = builtin_values();
    values.output_name = QStringLiteral("一覧");
    const QString earlier = out_.filePath(QStringLiteral("一覧.docx"));
    {
        QFile file(earlier);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier");
    }
    for (const int jobs : {1, 2, 4}) {
        SCOPED_TRACE(jobs);
        Cancellation cancellation;
        CancellingUi ui(cancellation);
        RunControl control{jobs, &cancellation};
        QString current;
        EXPECT_THROW(generate_docx(files, values, places(), ui, current, Clock::system(), control), Cancelled);
        // The second picture was written; the run stopped before the third.
        EXPECT_EQ(ui.progress_calls(), (std::vector<std::pair<int, int>>{{0, 12}, {1, 12}}));
        EXPECT_EQ(current, files[1]);
        EXPECT_TRUE(ui.boxes().empty());
        EXPECT_TRUE(ui.saved_path().isEmpty());
        EXPECT_TRUE(QDir(temp_.path()).isEmpty()) << files_below(temp_.path()).join(u' ').toStdString();
        EXPECT_EQ(files_below(out_.path()), QStringList{QStringLiteral("一覧.docx")});
        QFile file(earlier);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("earlier"));
    }
}

TEST(PictureFailure, NamesTheFileAndItsPlaceBeforeTheTextUnchanged)
{
    const struct {
        const char16_t* file;
        long long index;
        const char16_t* text;
        const char16_t* shown;
    } cases[] = {
        {u"C:\\写真\\IMG_0123.JPG", 11, u"Corrupt JPEG data: premature end of data segment",
         u"「IMG_0123.JPG」（12 枚目）: Corrupt JPEG data: premature end of data segment"},
        {u"/home/u/a.png", 0, u"Unknown error", u"「a.png」（1 枚目）: Unknown error"},
        {u"d:b.bmp", 299, u"%1 「x」", u"「b.bmp」（300 枚目）: %1 「x」"},
        {u"D:\\%2%3.tif", 1, u"%2", u"「%2%3.tif」（2 枚目）: %2"},
        // No text: the generate command names the full path instead.
        {u"C:/a.jpg", 4, u"", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.shown).toStdString());
        EXPECT_EQ(picture_failure(QString::fromUtf16(c.file), c.index, QString::fromUtf16(c.text)),
                  QString::fromUtf16(c.shown));
    }
}

namespace {

// A picture of `side` × `side` pixels of noise, which PNG cannot make
// smaller than its three bytes a pixel: its copy's size is known.
QString make_noise_picture(const QString& folder, const QString& name, int side, unsigned seed)
{
    QImage image(side, side, QImage::Format_RGB32);
    unsigned state = seed;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            state = state * 1664525U + 1013904223U;
            image.setPixel(x, y, 0xff000000U | (state >> 8));
        }
    }
    const QString path = QDir(folder).filePath(name);
    EXPECT_TRUE(image.save(path));
    return path;
}

// Ten pictures of about 49 kB on pages of four: three pages, of 4, 4 and 2.
QStringList ten_noise_pictures(const QString& folder)
{
    QStringList files;
    for (int i = 1; i <= 10; ++i)
        files << make_noise_picture(folder, QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0')), 128,
                                    unsigned(i));
    return files;
}

// The captions of a document's cells, in order.
std::vector<std::string> captions(const pugi::xml_document& main)
{
    std::vector<std::string> texts;
    for (const pugi::xpath_node& cell : main.select_nodes("//w:tc"))
        texts.push_back(text_of(cell.node()));
    return texts;
}

// The pictures of a package, in the order of the main part's references.
std::vector<QByteArray> pictures_in_order(const QString& path)
{
    const std::vector<ZipEntry> entries = read_zip(path);
    const auto main = find_entry(entries, QStringLiteral("word/document.xml"));
    const auto rels = find_entry(entries, QStringLiteral("word/_rels/document.xml.rels"));
    if (!main || !rels)
        return {};
    const pugi::xml_document relations = parse_xml(rels->content);
    const pugi::xml_document document = parse_xml(main->content);
    std::vector<QByteArray> pictures;
    for (const pugi::xpath_node& blip : document.select_nodes("//a:blip/@r:embed")) {
        const std::string id = blip.attribute().value();
        const std::string target = relations.select_node(("//*[@Id='" + id + "']/@Target").c_str()).attribute().value();
        const auto picture = find_entry(entries, QStringLiteral("word/") + QString::fromStdString(target));
        pictures.push_back(picture ? picture->content : QByteArray());
    }
    return pictures;
}

void write_file(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

} // namespace

TEST_F(GenerateSlow, ADocumentBeyondTheLimitIsSavedInVolumesSplitBetweenPages)
{
    const QStringList files = ten_noise_pictures(work_.path());
    SettingValues values = builtin_values();
    values.output_name = QStringLiteral("sheet");
    values.datetime_type = QStringLiteral("docx生成日時");

    // The whole document, in one file: what the volumes, put together, are.
    control_.volume_limit_bytes = 10'000'000;
    const Outcome whole = run(files, values);
    ASSERT_EQ(whole.returned, true) << whole.failure.toStdString();
    EXPECT_EQ(whole.ui.saved_paths(), QStringList{out_.filePath(QStringLiteral("sheet.docx"))});
    const std::vector<std::string> whole_body = describe_body(saved_document(whole));
    ASSERT_EQ(whole_body, (std::vector<std::string>{"p:写真一覧(1)", "tbl:2", "break", "p:写真一覧(2)", "tbl:2",
                                                    "break", "p:写真一覧(3)", "tbl:1", "w:sectPr"}));
    const std::vector<std::string> whole_captions = captions(saved_document(whole));
    ASSERT_EQ(whole_captions.size(), 10U);
    EXPECT_EQ(whole_captions[4], "(5) p05.png");
    EXPECT_EQ(whole_captions[9], "(10) p10.png");
    const std::string page_width = attribute(saved_document(whole), "//w:sectPr/w:pgSz/@w:w");
    const std::vector<QByteArray> whole_pictures = pictures_in_order(whole.ui.saved_path());
    ASSERT_EQ(whole_pictures.size(), 10U);
    ASSERT_TRUE(QFile::remove(whole.ui.saved_path()));

    // A page of four copies plans at about 218 kB, the template and the
    // package's own parts at about 71 kB: 600 kB takes two pages, 350 kB
    // one; a limit below a page still writes each page, alone.
    const struct {
        long long limit;
        std::vector<int> pages; // pages per volume
    } cases[] = {
        {600'000, {2, 1}},
        {350'000, {1, 1, 1}},
        {1, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        const int count = int(c.pages.size());
        // A file of a volume's name is replaced.
        write_file(out_.filePath(QStringLiteral("sheet (1).docx")), "earlier");
        control_.volume_limit_bytes = c.limit;
        const Outcome outcome = run(files, values);
        ASSERT_EQ(outcome.returned, true) << outcome.failure.toStdString();
        QStringList names;
        for (int k = 1; k <= count; ++k)
            names << QStringLiteral("sheet (%1).docx").arg(k);
        EXPECT_EQ(files_below(out_.path()), names);
        QStringList paths;
        for (const QString& name : names)
            paths << out_.filePath(name);
        EXPECT_EQ(outcome.ui.saved_paths(), paths);
        EXPECT_EQ(outcome.ui.boxes(),
                  (std::vector<std::pair<QString, QString>>{
                      {QStringLiteral("ズモレカ"),
                       QStringLiteral("フォルダー「%1」にファイル「sheet (1).docx 〜 (%2).docx」の保存に成功しました。")
                           .arg(QDir::toNativeSeparators(out_.path()))
                           .arg(count)}}));
        EXPECT_EQ(outcome.ui.progress_calls().size(), 11U);

        // Each volume a whole document on the template, of whole pages, its
        // headings and captions numbered on from the volume before; put
        // together (a page break between volumes), the whole document.
        std::vector<std::string> joined_body;
        std::vector<std::string> joined_captions;
        std::vector<QByteArray> joined_pictures;
        for (int k = 0; k < count; ++k) {
            SCOPED_TRACE(k + 1);
            expect_valid(paths[k]);
            if (c.limit > 1) {
                EXPECT_LT(QFileInfo(paths[k]).size(), c.limit);
            }
            const auto entry = find_entry(read_zip(paths[k]), QStringLiteral("word/document.xml"));
            ASSERT_TRUE(entry);
            const pugi::xml_document main = parse_xml(entry->content);
            std::vector<std::string> body = describe_body(main);
            EXPECT_EQ(std::count(body.begin(), body.end(), "break"), c.pages[std::size_t(k)] - 1);
            EXPECT_EQ(attribute(main, "//w:sectPr/w:pgSz/@w:w"), page_width);
            if (!joined_body.empty())
                joined_body.back() = "break";
            joined_body.insert(joined_body.end(), body.begin(), body.end());
            for (const std::string& caption : captions(main))
                joined_captions.push_back(caption);
            for (const QByteArray& picture : pictures_in_order(paths[k]))
                joined_pictures.push_back(picture);
        }
        EXPECT_EQ(joined_body, whole_body);
        EXPECT_EQ(joined_captions, whole_captions);
        EXPECT_TRUE(joined_pictures == whole_pictures);
        for (const QString& path : paths)
            ASSERT_TRUE(QFile::remove(path));
    }
}

TEST_F(Generate, AFailedOrCancelledRunInVolumesLeavesNoVolumeAndKeepsEarlierFiles)
{
    const QStringList files = ten_noise_pictures(work_.path());
    SettingValues values = builtin_values();
    values.output_name = QStringLiteral("sheet");
    values.datetime_type = QStringLiteral("docx生成日時");
    control_.volume_limit_bytes = 350'000; // a volume for each page
    const std::map<QString, QByteArray> earlier{{QStringLiteral("sheet (1).docx"), "earlier 1"},
                                                {QStringLiteral("sheet (2).docx"), "earlier 2"}};
    for (const auto& [name, bytes] : earlier)
        write_file(out_.filePath(name), bytes);
    const auto expect_earlier_files = [&](const QStringList& others) {
        QStringList names = others;
        for (const auto& [name, bytes] : earlier) {
            names << name;
            EXPECT_EQ(read_file(out_.filePath(name)), bytes) << name.toStdString();
        }
        names.sort();
        EXPECT_EQ(files_below(out_.path()), names);
    };

    // Picture 6 is on the second volume's page: the first volume is saved by then.
    const QString corrupted = QStringLiteral(TESTDATA_DIR "/photos/broken/corrupted.jpg");
    QString library_text;
    try {
        QFile::remove(process_image(corrupted));
    } catch (const Failure& failure) {
        library_text = failure.text();
    }
    ASSERT_FALSE(library_text.isEmpty());
    QStringList failing = files;
    failing[5] = corrupted;
    for (const int jobs : {1, 2}) {
        SCOPED_TRACE(jobs);
        control_.jobs = jobs;
        const Outcome outcome = run(failing, values);
        EXPECT_EQ(outcome.failure, QStringLiteral("「corrupted.jpg」（6 枚目）: ") + library_text);
        EXPECT_TRUE(outcome.ui.saved_paths().isEmpty());
        EXPECT_TRUE(outcome.ui.boxes().empty());
        expect_earlier_files({});
    }

    // Cancelled while the seventh picture is counted.
    class CancellingUi : public RecordingUi {
    public:
        explicit CancellingUi(Cancellation& cancellation) : cancellation_(cancellation) {}
        void progress(int done, int total) override
        {
            RecordingUi::progress(done, total);
            if (done == 6)
                cancellation_.request();
        }

    private:
        Cancellation& cancellation_;
    };
    for (const int jobs : {1, 2}) {
        SCOPED_TRACE(jobs);
        Cancellation cancellation;
        CancellingUi ui(cancellation);
        RunControl control = control_;
        control.jobs = jobs;
        control.cancellation = &cancellation;
        QString current;
        EXPECT_THROW(generate_docx(files, values, places(), ui, current, Clock::system(), control), Cancelled);
        EXPECT_EQ(ui.progress_calls().size(), 7U);
        EXPECT_TRUE(ui.saved_paths().isEmpty());
        EXPECT_TRUE(ui.boxes().empty());
        EXPECT_TRUE(QDir(temp_.path()).isEmpty()) << files_below(temp_.path()).join(u' ').toStdString();
        expect_earlier_files({});
    }

    // Something in the way of the third volume (a folder here; on Windows a
    // file another program holds open): no volume takes its name.
    const QString third = out_.filePath(QStringLiteral("sheet (3).docx"));
    ASSERT_TRUE(QDir().mkpath(third));
    write_file(third + QStringLiteral("/keep"), "kept");
    const Outcome outcome = run(files, values);
    EXPECT_TRUE(outcome.zumoreka_error);
    EXPECT_EQ(outcome.failure,
              QStringLiteral("ファイル「") + third + QStringLiteral("」はロックされていたため、保存に失敗しました。"));
    EXPECT_TRUE(outcome.ui.saved_paths().isEmpty());
    expect_earlier_files({QStringLiteral("sheet (3).docx/keep")});
}

namespace {

// What a run of children of a run element holds, in order: "t:TEXT" for
// each w:t, "br" for each w:br, the element's name for anything else.
std::vector<std::string> run_content(const pugi::xml_node& run)
{
    std::vector<std::string> content;
    for (pugi::xml_node child : run.children()) {
        const std::string name = child.name();
        if (name == "w:t")
            content.push_back("t:" + std::string(child.text().get()));
        else if (name == "w:br")
            content.push_back(child.attribute("w:type") ? "br:" + std::string(child.attribute("w:type").value())
                                                        : "br");
        else
            content.push_back(name);
    }
    return content;
}

std::string xml_of(const pugi::xml_node& node)
{
    std::ostringstream out;
    node.print(out, "", pugi::format_raw);
    return out.str();
}

} // namespace

// A note stands in its cell's caption paragraph: after the caption's line
// break its lines, separated by line breaks, each cut as captions are; with
// captions off, the paragraph holds the note alone.
TEST_F(Generate, ANoteStandsUnderTheCaptionInItsParagraph)
{
    const QStringList files{camera("Canon_40D.jpg"), camera("nikon-e950.jpg"), camera("DSCN0010.jpg")};
    // Three lines once the empty ones at its ends are gone: a control
    // character to drop, an empty line, and a line longer than the cell.
    const QString note =
        QStringLiteral("\n一行目\x07：港の朝 & <潮>\n\n三行目") + QString(27, u'長') + QStringLiteral("\n \n");
    // The built-in cell holds 48 half-width units (85 mm × 1.7 / 3 mm): cut
    // to 44 with "[...]", 20 wide characters stay.
    const std::string cut = "三行目" + QString(17, u'長').toStdString() + "[...]";
    const struct {
        const char* name;
        QString image_title;
        std::vector<std::string> noted; // the noted cell's run
        std::vector<std::string> plain; // the next cell's run; empty: no paragraph there
    } cases[] = {
        {"captions",
         QStringLiteral("(%N) %F"),
         {"w:rPr", "t:(1) Canon_40D.jpg", "br", "t:一行目：港の朝 & <潮>", "br", "br", "t:" + cut},
         {"w:rPr", "t:(2) nikon-e950.jpg", "br"}},
        {"no captions", NOSPEC_TEXT, {"w:rPr", "t:一行目：港の朝 & <潮>", "br", "br", "t:" + cut}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingValues values = builtin_values();
        values.image_title = c.image_title;
        values.output_name = QString::fromUtf8(c.name);
        const Outcome outcome = run_photos(PhotoList(files, {note}), values);
        const pugi::xml_document main = saved_document(outcome);
        expect_valid(outcome.ui.saved_path());

        const pugi::xml_node noted = main.select_node("(//w:tc)[1]").node();
        ASSERT_EQ(noted.select_nodes("w:p").size(), 2u);
        const pugi::xml_node paragraph = noted.select_node("w:p[2]").node();
        ASSERT_EQ(paragraph.select_nodes("w:r").size(), 1u);
        EXPECT_EQ(run_content(paragraph.child("w:r")), c.noted);
        // The caption's paragraph, font and size: centred, lines of the font.
        EXPECT_EQ(attribute(paragraph, "w:pPr/w:jc/@w:val"), "center");
        expect_text_height_fixed(paragraph, "ＭＳ 明朝", "17", "170");
        const pugi::xml_node properties = paragraph.select_node("w:r/w:rPr").node();
        EXPECT_EQ(attribute(properties, "w:rFonts/@w:eastAsia"), "ＭＳ 明朝");
        EXPECT_EQ(attribute(properties, "w:sz/@w:val"), "17");

        const pugi::xml_node next = main.select_node("(//w:tc)[2]").node();
        if (c.plain.empty()) {
            EXPECT_EQ(next.select_nodes("w:p").size(), 1u);
        } else {
            ASSERT_EQ(next.select_nodes("w:p").size(), 2u);
            EXPECT_EQ(run_content(next.select_node("w:p[2]/w:r").node()), c.plain);
            // The same run properties as a caption without note.
            EXPECT_EQ(xml_of(next.select_node("w:p[2]/w:r/w:rPr").node()), xml_of(properties));
            EXPECT_EQ(xml_of(next.select_node("w:p[2]/w:pPr").node()), xml_of(paragraph.child("w:pPr")));
        }
    }
}

// The box of a row's pictures leaves room for the longest note in that row
// and no more: the other rows keep the pictures of a run without notes, and
// "max" rows keep their height.
TEST_F(Generate, ARowGivesUpWhatItsLongestNoteNeeds)
{
    // Tall pictures, fitted by their height.
    const QString tall = make_picture(work_.path(), QStringLiteral("tall.png"), 200, 400);
    const QStringList files{tall, tall, tall, tall};
    const QStringList notes{QString(), QStringLiteral("一\n二\n三")};
    // The built-in page leaves 239.5 mm for two rows (297 - 50 - 1.5 × 3 - 3),
    // less 3 mm a line of text in each row: captions take two lines, and with
    // the note four (the caption's and the note's three).
    const struct {
        const char* name;
        QString image_title;
        long long noted_mm, plain_mm; // the pictures' heights, 98 % of the box's, truncated
    } cases[] = {
        {"captions", QStringLiteral("%F"), 104, 110}, // (239.5 - 24) / 2 = 107 and (239.5 - 12) / 2 = 113
        {"no captions", NOSPEC_TEXT, 107, 116},       // (239.5 - 18) / 2 = 110 and 239.5 / 2 = 119
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingValues values = builtin_values();
        values.image_title = c.image_title;
        values.output_name = QString::fromUtf8(c.name);
        const pugi::xml_document main = saved_document(run_photos(PhotoList(files, notes), values));
        const auto extents = main.select_nodes("//wp:inline/wp:extent");
        ASSERT_EQ(extents.size(), 4u);
        const std::vector<long long> expected{c.noted_mm, c.noted_mm, c.plain_mm, c.plain_mm};
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(extents[k].node().attribute("cy").as_llong(), expected[k] * docx::EMU_PER_MM) << k;
            EXPECT_EQ(extents[k].node().attribute("cx").as_llong(), expected[k] / 2 * docx::EMU_PER_MM) << k;
        }
        for (const pugi::xpath_node& row : main.select_nodes("//w:tr"))
            EXPECT_EQ(attribute(row.node(), "w:trPr/w:trHeight/@w:val"), "6746");

        // The row without notes is that of a run without notes.
        values.output_name += QStringLiteral(" without notes");
        const pugi::xml_document plain = saved_document(run(files, values));
        EXPECT_EQ(plain.select_nodes("//wp:inline/wp:extent")[3].node().attribute("cy").as_llong(),
                  c.plain_mm * docx::EMU_PER_MM);
    }
}

// Notes that are empty or white space only are no notes: the document is
// byte for byte that of a run without notes.
TEST_F(Generate, WithoutNotesTheDocumentIsTheSameByteForByte)
{
    const FixedClock clock(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    clock_ = &clock;
    const QStringList files{camera("Canon_40D.jpg"), camera("nikon-e950.jpg"), camera("DSCN0010.jpg"),
                            camera("kodak-dc210.jpg"), camera("Nikon_D70.jpg")};
    const std::vector<QStringList> empty_notes{
        {},
        {QString(), QString(), QString(), QString(), QString()},
        {QStringLiteral(" "), QStringLiteral("\n"), QStringLiteral("\r\n\t\r\n"), QStringLiteral("　")},
    };
    for (const QString& image_title : {QStringLiteral("(%N) %F"), NOSPEC_TEXT}) {
        SCOPED_TRACE(image_title.toStdString());
        SettingValues values = builtin_values();
        values.image_title = image_title;
        values.output_name = QStringLiteral("plain");
        const Outcome plain = run(files, values);
        ASSERT_EQ(plain.returned, true) << plain.failure.toStdString();
        const auto expected = find_entry(read_zip(plain.ui.saved_path()), QStringLiteral("word/document.xml"));
        ASSERT_TRUE(expected);
        for (std::size_t k = 0; k < empty_notes.size(); ++k) {
            SCOPED_TRACE(k);
            values.output_name = QStringLiteral("notes %1").arg(k);
            const Outcome noted = run_photos(PhotoList(files, empty_notes[k]), values);
            ASSERT_EQ(noted.returned, true) << noted.failure.toStdString();
            const auto written = find_entry(read_zip(noted.ui.saved_path()), QStringLiteral("word/document.xml"));
            ASSERT_TRUE(written);
            EXPECT_TRUE(written->content == expected->content);
        }
    }
}

// A note too long for any picture in its row stops the run, naming the
// photo whose note it is, wherever it stands in the row.
TEST_F(Generate, ANoteThatLeavesNoRoomStopsTheRun)
{
    const QString long_note = QStringLiteral("x\n").repeated(80);
    const struct {
        QStringList notes;
        const char* named;
    } cases[] = {
        {{long_note, QString()}, "「Canon_40D.jpg」（1 枚目）"},
        {{QString(), long_note}, "「nikon-e950.jpg」（2 枚目）"},
        {{QStringLiteral("x\n").repeated(10), long_note}, "「nikon-e950.jpg」（2 枚目）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        SettingValues values = builtin_values();
        values.output_name = QStringLiteral("long");
        const Outcome outcome =
            run_photos(PhotoList({camera("Canon_40D.jpg"), camera("nikon-e950.jpg")}, c.notes), values);
        EXPECT_EQ(outcome.failure,
                  QString::fromUtf8(c.named) +
                      QStringLiteral(": メモの行が多すぎて、画像を置く余地がありま"
                                     "せん（81 行）。メモを短くするか、１ページの行数を減らしてください。"));
        EXPECT_FALSE(QFile::exists(out_.filePath(QStringLiteral("long.docx"))));
    }
}

TEST_F(Generate, ATemplateWithPlaceholdersKeepsItsBodyAsTheCoverOfTheFirstVolume)
{
    auto parts = template_parts();
    for (auto& [name, content] : parts) {
        // The cover's title in a large style of its own.
        if (name == QStringLiteral("word/document.xml"))
            content.replace("<w:p/>", "<w:p><w:pPr><w:pStyle w:val=\"CoverTitle\"/></w:pPr>"
                                      "<w:r><w:t>{{工事</w:t></w:r><w:r><w:t>名}}</w:t></w:r></w:p>"
                                      "<w:p><w:r><w:t>日付: {{日付}}</w:t></w:r></w:p>");
        if (name == QStringLiteral("word/styles.xml"))
            content.replace("</w:styles>", R"(<w:style w:type="paragraph" w:styleId="CoverTitle">)"
                                           R"(<w:name w:val="Cover Title"/><w:rPr><w:rFonts w:ascii="Arial"/>)"
                                           R"(<w:sz w:val="56"/></w:rPr></w:style></w:styles>)");
    }
    GenerationPlaces where = places();
    where.template_path = write_template(parts);
    SettingValues values = builtin_values();
    values.output_name = QStringLiteral("sheet");
    const QStringList files = ten_noise_pictures(work_.path()).mid(0, 5);
    control_.cover = {{{QStringLiteral("工事名"), QStringLiteral("体育館改修")}}, {}};

    const Outcome whole = run(files, values, where);
    const pugi::xml_document main = saved_document(whole);
    expect_valid(whole.ui.saved_path());
    EXPECT_EQ(describe_body(main), (std::vector<std::string>{"p:体育館改修", "p:日付: ", "p:写真一覧(1)", "tbl:2",
                                                             "break", "p:写真一覧(2)", "tbl:1", "w:sectPr"}));
    EXPECT_TRUE(main.select_node("/w:document/w:body/w:p[2]/w:pPr/w:sectPr"));
    // The photos' heading and captions keep the template's default font, not the cover title's.
    for (const char* xpath : {"/w:document/w:body/w:p[3]/w:r/w:rPr", "(//w:tc)[1]/w:p[2]/w:r/w:rPr"}) {
        EXPECT_EQ(attribute(main.select_node(xpath).node(), "w:rFonts/@w:ascii"), "ＭＳ 明朝") << xpath;
        EXPECT_EQ(attribute(main.select_node(xpath).node(), "w:sz/@w:val"), "17") << xpath;
    }
    EXPECT_EQ(whole.ui.boxes().back().second,
              saved_text(where, QStringLiteral("sheet.docx")) +
                  QStringLiteral("\n\n表紙の次の項目は空のままにしました。\n・値のない項目（1 件）: 日付"));
    ASSERT_TRUE(QFile::remove(whole.ui.saved_path()));

    // In volumes, the cover opens the first only.
    control_.volume_limit_bytes = 1;
    const Outcome volumes = run(files, values, where);
    ASSERT_EQ(volumes.ui.saved_paths().size(), 2) << volumes.failure.toStdString();
    const auto body_of = [](const QString& path) {
        return describe_body(parse_xml(find_entry(read_zip(path), QStringLiteral("word/document.xml"))->content));
    };
    EXPECT_EQ(body_of(volumes.ui.saved_paths()[0]),
              (std::vector<std::string>{"p:体育館改修", "p:日付: ", "p:写真一覧(1)", "tbl:2", "w:sectPr"}));
    EXPECT_EQ(body_of(volumes.ui.saved_paths()[1]), (std::vector<std::string>{"p:写真一覧(2)", "tbl:1", "w:sectPr"}));
}
