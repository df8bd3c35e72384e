/*
 * Tests docx::Document from opening a package to the saved file. Most tests take the template's
 * parts, alter one or more, zip them in memory and open the result; the body is then emptied or
 * kept as a cover, new content is appended, and the document is saved to a temporary folder. The
 * saved zip is read back and its XML queried with XPath, often after validate_docx has accepted
 * it. Refusals arrive as docx::Error and are compared by their text.
 */
#include "docx/document.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <set>

#include "tests/support/package_helpers.h"
#include "tests/support/temp_folder.h"

using namespace test_support;

namespace {

// The first literal ends in a space that separates the two attributes. There is no space in front,
// so callers write "<w:document " before it.
const QByteArray W_DECLARATIONS = R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
                                  R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

// A picture file of the given format and size, written by Qt.
QString write_picture(const QString& folder, const QString& name, const char* format, int width = 8, int height = 6)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = QDir(folder).filePath(name);
    // The format argument, not the file name, decides the encoding; one test below writes a PNG
    // named a.gif.
    EXPECT_TRUE(image.save(path, format));
    return path;
}

std::unique_ptr<docx::Document> open_parts(const std::vector<std::pair<QString, QByteArray>>& parts)
{
    return docx::Document::open(make_zip(parts));
}

// The main part of a saved package, parsed.
pugi::xml_document saved_main(const QString& path, const QString& part = QStringLiteral("word/document.xml"))
{
    // A part that is not found fails the expectation and is parsed as empty text, so later queries
    // find nothing instead of reading an empty optional.
    const auto entry = find_entry(read_zip(path), part);
    EXPECT_TRUE(entry.has_value()) << part.toStdString();
    return parse_xml(entry ? entry->content : QByteArray());
}

size_t count(const pugi::xml_node& root, const char* xpath)
{
    // pugixml compares names as plain text, prefix included: w:p matches only elements written
    // with that prefix, whatever namespace it stands for.
    return root.select_nodes(xpath).size();
}

std::string value(const pugi::xml_node& root, const char* xpath)
{
    // Gives the first match, or an empty string when nothing matches, so an attribute that is
    // absent looks the same as an empty one. Tests that need the difference count the matches.
    return root.select_node(xpath).attribute().value();
}

std::string error_of(const std::function<void()>& action)
{
    try {
        action();
    } catch (const docx::Error& error) {
        return error.text().toStdString();
    }
    // A fixed text for success lets one comparison cover both the cases that fail and those that
    // do not.
    return "(no error)";
}

} // namespace

TEST(DocxTemplate, GivesTheStylesAndSectionTheLayoutNeeds)
{
    const auto document = docx::Document::open(built_template());
    ASSERT_EQ(document->first_body_paragraph_style(), QString());
    const auto normal = document->default_paragraph_style();
    ASSERT_TRUE(normal.has_value());
    EXPECT_EQ(normal->name, QStringLiteral("Normal"));
    EXPECT_EQ(normal->ascii_font, QStringLiteral("ＭＳ 明朝"));
    // U+FF2D is the full-width letter M. It tells this font name from a look-alike spelled with
    // ASCII letters.
    EXPECT_EQ(normal->ascii_font->at(0).unicode(), 0xFF2D);
    // Half-points, so this is 10.5 pt.
    EXPECT_EQ(normal->size_half_points, 21.0);
    EXPECT_EQ(document->style_by_name(QStringLiteral("Normal"))->style_id, normal->style_id);
    EXPECT_EQ(document->style_by_id(normal->style_id)->name, QStringLiteral("Normal"));
    // The look-up by name distinguishes case.
    EXPECT_FALSE(document->style_by_name(QStringLiteral("normal")).has_value());

    const docx::SectionInfo section = document->section();
    // A4 and margins of 20/20/25/25 mm, to the nearest twip.
    EXPECT_EQ(section.page_width, 11906);
    // At 1440 twips to the inch, 297 mm is 16837.8 and the 210 mm width is 11905.5; both are
    // rounded up.
    EXPECT_EQ(section.page_height, 16838);
    EXPECT_FALSE(section.landscape);
    // Rounding to a whole twip moves a margin by at most half a twip, about 0.009 mm, which stays
    // inside the tolerance: 20 mm is stored as 1134 twips, or 20.002 mm.
    EXPECT_NEAR(*section.left / docx::TWIPS_PER_MM, 20.0, 0.01);
    EXPECT_NEAR(*section.right / docx::TWIPS_PER_MM, 20.0, 0.01);
    EXPECT_NEAR(*section.top / docx::TWIPS_PER_MM, 25.0, 0.01);
    EXPECT_NEAR(*section.bottom / docx::TWIPS_PER_MM, 25.0, 0.01);
}

TEST(DocxTemplate, IsValidWithOneEmptyParagraphAndACentredPageNumber)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("template.docx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(built_template());
    // Closed before validation, because written data may still sit in the file's buffer.
    file.close();
    const auto [status, output] = validate_docx(path);
    EXPECT_EQ(status, 0) << output.toStdString();

    const auto entries = read_zip(path);
    EXPECT_EQ(entries.front().name, QStringLiteral("[Content_Types].xml"));
    const pugi::xml_document main = saved_main(path);
    // The paragraph and the section settings. The next check asks for a paragraph without any
    // child, so not even properties are allowed in it.
    EXPECT_EQ(count(main, "/w:document/w:body/*"), 2u);
    EXPECT_EQ(count(main, "/w:document/w:body/w:p[not(node())]"), 1u);
    const pugi::xml_document styles = saved_main(path, QStringLiteral("word/styles.xml"));
    EXPECT_EQ(value(styles, "//w:style[w:name/@w:val='Normal']/w:pPr/w:spacing/@w:before"), "0");
    EXPECT_EQ(value(styles, "//w:style[w:name/@w:val='Normal']/w:pPr/w:spacing/@w:after"), "0");
    // Line spacing is counted in 240ths of a line, so 240 is single spacing.
    EXPECT_EQ(value(styles, "//w:style[w:name/@w:val='Normal']/w:pPr/w:spacing/@w:line"), "240");
    // This is the relationship id of the footer, not a part name. It is only checked for presence,
    // while the footer itself is read under its fixed name.
    const std::string footer_part = value(main, "//w:sectPr/w:footerReference/@r:id");
    const pugi::xml_document footer = saved_main(path, QStringLiteral("word/footer1.xml"));
    EXPECT_EQ(value(footer, "//w:p[w:fldSimple[contains(@w:instr,'PAGE')]]/w:pPr/w:jc/@w:val"), "center");
    EXPECT_FALSE(footer_part.empty());
}

TEST(DocxDocument, RebuildsTheBodyInSchemaOrder)
{
    QTemporaryDir folder;
    const QString jpeg = write_picture(folder.path(), QStringLiteral("a.jpg"), "JPEG");
    auto document = docx::Document::open(built_template());
    document->clear_body();
    docx::Paragraph heading = document->append_paragraph();
    heading.set_alignment(docx::Alignment::right);
    docx::Run heading_run = heading.append_run();
    // Half-points, so 8.5 pt. The size is set before the fonts on purpose of the check below:
    // w:rFonts still has to come first in the saved properties.
    heading_run.set_size(17);
    heading_run.set_fonts(QStringLiteral("ＭＳ 明朝"));
    heading_run.add_text(QStringLiteral("写真一覧(1)"));
    docx::Table table = document->append_table(2, 4819);
    docx::Row row = table.append_row();
    docx::Cell cell = row.cell(0);
    cell.set_vertical_center();
    // A cell starts with one empty paragraph, which is used here. The second cell is left alone
    // and must still have its own when saved.
    docx::Paragraph first = cell.first_paragraph();
    first.set_alignment(docx::Alignment::center);
    // 36000 EMU are one millimetre, so the picture is 80×60 mm, or 2880000×2160000 EMU in the
    // saved extents.
    first.append_run().add_picture(document->add_picture_file(jpeg, QStringLiteral("jpeg")), 36000 * 80, 36000 * 60,
                                   QStringLiteral("a.jpg"));
    docx::Run caption = cell.append_paragraph().append_run();
    caption.add_text(QStringLiteral("(1) a.jpg"));
    caption.add_break();
    // Set after the cells were filled, although the row's properties stand before its cells in the
    // file.
    row.set_height(2268);
    // Puts a paragraph between the two tables; the body is expected to hold it as a block of its
    // own.
    document->append_page_break();
    document->append_table(2, 4819).append_row();
    // Asked through handles taken before more content was appended, so they have to remain usable
    // while the body grows.
    EXPECT_EQ(table.row_count(), 1);
    EXPECT_EQ(row.cell_count(), 2);

    const QString path = folder.filePath(QStringLiteral("out.docx"));
    document->save(path);
    const auto [status, output] = validate_docx(path);
    EXPECT_EQ(status, 0) << output.toStdString();

    const pugi::xml_document main = saved_main(path);
    const pugi::xml_node body = main.select_node("/w:document/w:body").node();
    // Heading, table, page break, second table and section settings. The section must stay last
    // however much is appended.
    EXPECT_EQ(count(body, "*"), 5u);
    EXPECT_STREQ(body.last_child().name(), "w:sectPr");
    EXPECT_EQ(count(body, "w:p[1]/w:pPr/w:jc[@w:val='right']"), 1u);
    // Fonts and size, nothing else.
    EXPECT_EQ(count(body, "w:p[1]/w:r/w:rPr/*"), 2u);
    EXPECT_STREQ(body.select_node("w:p[1]/w:r/w:rPr/*[1]").node().name(), "w:rFonts");
    EXPECT_EQ(value(body, "w:p[1]/w:r/w:rPr/w:rFonts/@w:eastAsia"), "ＭＳ 明朝");
    EXPECT_EQ(value(body, "w:p[1]/w:r/w:rPr/w:sz/@w:val"), "17");
    EXPECT_EQ(value(body, "w:tbl[1]/w:tblPr/w:jc/@w:val"), "center");
    EXPECT_EQ(value(body, "w:tbl[1]/w:tblPr/w:tblLayout/@w:type"), "fixed");
    EXPECT_EQ(count(body, "w:tbl/w:tblPr/w:tblStyle"), 0u);
    EXPECT_EQ(count(body, "w:tbl[1]/w:tblGrid/w:gridCol[@w:w='4819']"), 2u);
    EXPECT_EQ(count(body, "w:tbl[1]/w:tr/w:tc/w:tcPr/w:tcW[@w:w='4819'][@w:type='dxa']"), 2u);
    EXPECT_EQ(value(body, "w:tbl[1]/w:tr/w:trPr/w:trHeight/@w:val"), "2268");
    // Without w:hRule the height is not marked as exact.
    EXPECT_EQ(count(body, "w:tbl[1]/w:tr/w:trPr/w:trHeight/@w:hRule"), 0u);
    EXPECT_EQ(value(body, "w:tbl[1]/w:tr/w:tc[1]/w:tcPr/w:vAlign/@w:val"), "center");
    EXPECT_EQ(count(body, "w:tbl[1]/w:tr/w:tc[2]/w:tcPr/w:vAlign"), 0u);
    EXPECT_EQ(count(body, "w:tbl[1]/w:tr/w:tc[2]/*"), 2u); // tcPr and one empty paragraph
    EXPECT_EQ(value(body, "w:tbl[1]/w:tr/w:tc[1]/w:p[1]/w:pPr/w:jc/@w:val"), "center");
    // Text and line break share one run, in the order in which they were added.
    EXPECT_EQ(count(body, "w:tbl[1]/w:tr/w:tc[1]/w:p[2]/w:r/*"), 2u);
    EXPECT_STREQ(body.select_node("w:tbl[1]/w:tr/w:tc[1]/w:p[2]/w:r/*[2]").node().name(), "w:br");
    EXPECT_EQ(count(body, "w:p[2]/w:r/w:br[@w:type='page']"), 1u);
    EXPECT_EQ(count(body, "w:p[2]/*"), 1u);

    const pugi::xml_node picture = body.select_node("//wp:inline").node();
    EXPECT_EQ(value(picture, "wp:extent/@cx"), "2880000");
    EXPECT_EQ(value(picture, "wp:extent/@cy"), "2160000");
    EXPECT_EQ(value(picture, ".//a:xfrm/a:ext/@cx"), "2880000");
    EXPECT_EQ(value(picture, "wp:docPr/@descr"), "a.jpg");
    // Follows the picture from its drawing to its bytes: the embed id leads to a relationship, the
    // relationship to a target, and the target to a zip entry.
    const std::string embed = value(picture, ".//a:blip/@r:embed");
    const pugi::xml_document rels = saved_main(path, QStringLiteral("word/_rels/document.xml.rels"));
    const std::string target = rels.select_node(("//*[@Id='" + embed + "']/@Target").c_str()).attribute().value();
    ASSERT_FALSE(target.empty());
    // The target is relative to the folder of the main part, hence the prefix word/.
    EXPECT_TRUE(find_entry(read_zip(path), QStringLiteral("word/") + QString::fromStdString(target)).has_value());
}

TEST(DocxDocument, CopiesUnchangedPartsByteForByte)
{
    QTemporaryDir folder;
    const QByteArray template_bytes = built_template();
    auto document = docx::Document::open(template_bytes);
    document->clear_body();
    // No picture is added, so the content types and relationships have no reason to change either.
    document->append_paragraph();
    const QString path = folder.filePath(QStringLiteral("out.docx"));
    document->save(path);

    const auto before = read_zip_bytes(template_bytes);
    const auto after = read_zip(path);
    // Fatal, because the loop uses the same index for both lists.
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(before[i].name.toStdString());
        EXPECT_EQ(after[i].name, before[i].name); // same order
        if (before[i].name == QStringLiteral("word/document.xml"))
            continue;
        EXPECT_EQ(after[i].compression, before[i].compression);
        EXPECT_EQ(after[i].crc, before[i].crc);
        // The raw bytes are the compressed ones, so this also catches a part that was unpacked and
        // deflated again with equal content.
        EXPECT_EQ(after[i].raw, before[i].raw);
    }
}

TEST(DocxDocument, StoresPicturesUncompressedWithOneContentTypePerFormat)
{
    QTemporaryDir folder;
    auto document = docx::Document::open(built_template());
    document->clear_body();
    const QStringList sources{write_picture(folder.path(), QStringLiteral("1.jpg"), "JPEG"),
                              write_picture(folder.path(), QStringLiteral("2.jpeg"), "JPEG", 5, 9),
                              write_picture(folder.path(), QStringLiteral("3.png"), "PNG"),
                              write_picture(folder.path(), QStringLiteral("4.bmp"), "BMP")};
    std::vector<QByteArray> contents;
    docx::Run run = document->append_paragraph().append_run();
    for (const QString& source : sources) {
        // Read before the picture is added, because adding takes the source file away.
        contents.push_back(read_file(source));
        const QString suffix = QFileInfo(source).suffix();
        // The format is named jpeg whichever suffix the file has, so 1.jpg and 2.jpeg should share
        // one extension and one content type in the package.
        const QString format = suffix == u"jpg" ? QStringLiteral("jpeg") : suffix;
        run.add_picture(document->add_picture_file(source, format), 36000, 36000, QFileInfo(source).fileName());
        EXPECT_FALSE(QFile::exists(source)) << "the file is taken into the package";
    }
    const QString path = folder.filePath(QStringLiteral("out.docx"));
    document->save(path);
    const auto [status, output] = validate_docx(path);
    EXPECT_EQ(status, 0) << output.toStdString();

    const auto entries = read_zip(path);
    std::vector<ZipEntry> media;
    for (const ZipEntry& entry : entries) {
        if (entry.name.startsWith(QStringLiteral("word/media/")))
            media.push_back(entry);
    }
    ASSERT_EQ(media.size(), 4u);
    for (size_t i = 0; i < media.size(); ++i) {
        SCOPED_TRACE(media[i].name.toStdString());
        // Method 0 means stored without compression in a zip.
        EXPECT_EQ(media[i].compression, 0);
        // The media entries are expected in the order in which the pictures were added.
        EXPECT_EQ(media[i].content, contents[i]);
    }
    EXPECT_TRUE(media[0].name.endsWith(QStringLiteral(".jpeg")));
    EXPECT_TRUE(media[2].name.endsWith(QStringLiteral(".png")));
    EXPECT_TRUE(media[3].name.endsWith(QStringLiteral(".bmp")));

    const pugi::xml_document types = parse_xml(find_entry(entries, QStringLiteral("[Content_Types].xml"))->content);
    for (const auto& [extension, type] :
         {std::pair{"jpeg", "image/jpeg"}, {"png", "image/png"}, {"bmp", "image/bmp"}}) {
        SCOPED_TRACE(extension);
        // local-name() finds the element whatever prefix the part uses. Exactly one Default per
        // extension is wanted, although two JPEG files were added.
        const std::string xpath = std::string("//*[local-name()='Default'][@Extension='") + extension + "']";
        ASSERT_EQ(types.select_nodes(xpath.c_str()).size(), 1u);
        EXPECT_STREQ(types.select_node(xpath.c_str()).node().attribute("ContentType").value(), type);
    }

    const pugi::xml_document main = saved_main(path);
    std::set<std::string> ids;
    for (const pugi::xpath_node& node : main.select_nodes("//wp:docPr/@id"))
        ids.insert(node.attribute().value());
    // The set drops repeated values, so a size of four means that the four drawings have different
    // ids.
    EXPECT_EQ(ids.size(), 4u);
    const pugi::xml_document rels = saved_main(path, QStringLiteral("word/_rels/document.xml.rels"));
    std::set<std::string> rel_ids;
    for (const pugi::xpath_node& node : rels.select_nodes("//*/@Id"))
        rel_ids.insert(node.attribute().value());
    // Compared with the number of attributes found, so a repeated relationship id makes the set
    // smaller.
    EXPECT_EQ(rel_ids.size(), rels.select_nodes("//*/@Id").size());
}

TEST(DocxDocument, PictureNamesSkipThoseTheTemplateHas)
{
    auto parts = template_parts();
    // The PNG signature alone is enough here, as this part only has to occupy its name.
    put_part(parts, QStringLiteral("word/media/zm_image2.png"), QByteArray("\x89PNG\r\n\x1A\n"));
    // Part names are compared ignoring case.
    put_part(parts, QStringLiteral("word/media/ZM_Image4.PNG"), QByteArray("\x89PNG\r\n\x1A\n"));
    QTemporaryDir folder;
    auto document = open_parts(parts);
    document->clear_body();
    docx::Run run = document->append_paragraph().append_run();
    for (const char* name : {"a.png", "b.png", "c.png"})
        run.add_picture(document->add_picture_file(write_picture(folder.path(), name, "PNG"), QStringLiteral("png")), 1,
                        1, name);
    const QString path = folder.filePath(QStringLiteral("out.docx"));
    document->save(path);

    std::set<QString> media;
    for (const ZipEntry& entry : read_zip(path)) {
        if (entry.name.startsWith(QStringLiteral("word/media/"))) {
            // The insertion reports a repeated name, which the set would otherwise hide.
            EXPECT_TRUE(media.insert(entry.name).second) << entry.name.toStdString();
        }
    }
    // Numbers 2 and 4 are taken, the latter in other letter case, so the three new pictures get 1,
    // 3 and 5.
    EXPECT_EQ(media,
              (std::set<QString>{QStringLiteral("word/media/zm_image1.png"), QStringLiteral("word/media/zm_image2.png"),
                                 QStringLiteral("word/media/zm_image3.png"), QStringLiteral("word/media/ZM_Image4.PNG"),
                                 QStringLiteral("word/media/zm_image5.png")}));
}

// A template holding thousands of such names: each new name is one look-up.
TEST(DocxDocument, PictureNamesSkipManyTakenNames)
{
    auto parts = template_parts();
    for (int n = 1; n <= 1000; ++n)
        parts.emplace_back(QStringLiteral("word/media/zm_image%1.png").arg(n), QByteArray("x"));
    QTemporaryDir folder;
    auto document = open_parts(parts);
    // No run shows this picture, yet it is expected in the package: adding the file is enough to
    // have it saved.
    document->add_picture_file(write_picture(folder.path(), "a.png", "PNG"), QStringLiteral("png"));
    const QString path = folder.filePath(QStringLiteral("out.docx"));
    document->save(path);
    const auto saved = read_zip(path);
    ASSERT_EQ(saved.size(), parts.size() + 1);
    // Names 1 to 1000 are taken, so the new one is 1001, and its entry follows those of the
    // template.
    EXPECT_EQ(saved.back().name, QStringLiteral("word/media/zm_image1001.png"));
}

// The parts that can hold drawings are those the main part relates as
// headers, footers, footnotes, endnotes and comments, and the main part itself.
TEST(DocxDocument, DrawingIdsStartAboveEveryIdOfTheTemplate)
{
    // The start of a relationship type; the relation of each case is appended to it.
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    // Wraps the given properties in the least markup that makes them a drawing inside a paragraph.
    const auto drawing = [](const QByteArray& properties) {
        return R"(<w:p><w:r><w:drawing><wp:inline>)" + properties + R"(</wp:inline></w:drawing></w:r></w:p>)";
    };
    const auto part = [](const QByteArray& root, const QByteArray& content) {
        return "<w:" + root + R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )" +
               R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing">)" + content +
               "</w:" + root + ">";
    };
    // The first new drawing gets the highest wp:docPr id plus one: 41 gives 42. The footnotes case
    // hides 900 inside a description and uses spaces and single quotes around the real 57. In the
    // comments case only the plain id of wp:docPr counts, which is 5, not those of wp:docPrX,
    // wp14:id or the bookmark. An id beyond 32 bits is passed over, leaving 3 and so 4. Parts that
    // are not related, or cannot hold drawings, leave the count at 1.
    const struct {
        const char* what;
        QString name;        // empty: the main part's body gets `content`
        QByteArray relation; // empty: not related from the main part
        QByteArray content;
        const char* first_id;
    } cases[] = {
        {"header", QStringLiteral("word/header1.xml"), "header",
         part("hdr", drawing(R"(<wp:docPr id="41" name="logo"/>)")), "42"},
        {"footnotes, other quoting and attribute order", QStringLiteral("word/footnotes.xml"), "footnotes",
         part("footnotes", drawing(R"(<wp:docPr name="a>b" descr='id="900"' id = '57' />)")), "58"},
        {"comments, other ids and elements", QStringLiteral("word/comments.xml"), "comments",
         part("comments", drawing(R"(<wp:docPrX id="999"/><wp:docPr wp14:id="800" id="5"/><w:bookmarkStart )"
                                  R"(w:id="700"/>)")),
         "6"},
        {"an id beyond 32 bits", QStringLiteral("word/footer2.xml"), "footer",
         part("ftr", drawing(R"(<wp:docPr id="99999999999"/><wp:docPr id="3"/>)")), "4"},
        {"main part", QString(), "", drawing(R"(<wp:docPr id="7" name="old"/>)"), "8"},
        {"a part that holds no drawings", QStringLiteral("customXml/item1.xml"), "",
         part("hdr", drawing(R"(<wp:docPr id="900"/>)")), "1"},
        {"a header the main part does not relate", QStringLiteral("word/header9.xml"), "",
         part("hdr", drawing(R"(<wp:docPr id="900"/>)")), "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto parts = template_parts();
        if (c.name.isEmpty()) {
            // Index 2 is the main part in the order that template_parts gives.
            QByteArray main = parts[2].second;
            main.replace("<w:body>", "<w:body>" + c.content);
            put_part(parts, QStringLiteral("word/document.xml"), main);
        } else {
            put_part(parts, c.name, c.content);
        }
        if (!c.relation.isEmpty()) {
            QByteArray rels = std::find_if(parts.begin(), parts.end(), [](const auto& p) {
                                  return p.first == QStringLiteral("word/_rels/document.xml.rels");
                              })->second;
            // The target leaves out the leading word/, five characters, because it is relative to
            // the main part's folder: word/header1.xml becomes header1.xml. The id rId99 must not
            // occur in the template.
            rels.replace("</Relationships>", R"(<Relationship Id="rId99" Type=")" + rel + c.relation + R"(" Target=")" +
                                                 c.name.mid(5).toUtf8() + R"("/></Relationships>)");
            put_part(parts, QStringLiteral("word/_rels/document.xml.rels"), rels);
        }
        QTemporaryDir folder;
        auto document = open_parts(parts);
        // In the main part case this removes the old drawing with id 7, and 8 is expected all the
        // same: ids of the template as opened still count.
        document->clear_body();
        docx::Run run = document->append_paragraph().append_run();
        const docx::Picture picture =
            document->add_picture_file(write_picture(folder.path(), "a.png", "PNG"), QStringLiteral("png"));
        run.add_picture(picture, 1, 1, QStringLiteral("a.png"));
        // The same picture placed twice shares its file, but each drawing needs an id of its own.
        run.add_picture(picture, 1, 1, QStringLiteral("a.png"));
        const QString path = folder.filePath(QStringLiteral("out.docx"));
        document->save(path);
        const pugi::xml_document main = saved_main(path);
        EXPECT_EQ(value(main, "(//wp:docPr)[1]/@id"), c.first_id);
        EXPECT_EQ(value(main, "(//wp:docPr)[2]/@id"), std::to_string(std::stoll(c.first_id) + 1));
    }
}

TEST(DocxDocument, EmptiesTheBodyButKeepsSectionHeadersAndFooters)
{
    auto parts = template_parts();
    // The old body holds text, a table and a paragraph that ends an earlier section, before the
    // final section with its footer.
    put_part(
        parts, QStringLiteral("word/document.xml"),
        "<w:document " + W_DECLARATIONS +
            R"(><w:body><w:p><w:r><w:t>old</w:t></w:r></w:p>)"
            R"(<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w="100"/></w:tblGrid><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>)"
            R"(<w:p><w:pPr><w:sectPr><w:pgSz w:w="100" w:h="100"/></w:sectPr></w:pPr></w:p>)"
            R"(<w:sectPr><w:footerReference w:type="default" r:id="rId4"/><w:pgSz w:w="11906" w:h="16838"/>)"
            R"(<w:pgMar w:top="1417" w:right="1134" w:bottom="1417" w:left="1134" w:header="851" w:footer="567" )"
            R"(w:gutter="0"/></w:sectPr></w:body></w:document>)");
    QTemporaryDir folder;
    auto document = open_parts(parts);
    document->clear_body();
    const QString path = folder.filePath(QStringLiteral("out.docx"));
    document->save(path);
    const pugi::xml_document main = saved_main(path);
    // Only the final section is left. The earlier one went with the paragraph that carried it.
    EXPECT_EQ(count(main, "/w:document/w:body/*"), 1u);
    EXPECT_EQ(count(main, "/w:document/w:body/w:sectPr/w:footerReference[@r:id='rId4']"), 1u);
    // The footer part has to stay as well, or the reference kept in the section would lead
    // nowhere.
    EXPECT_TRUE(find_entry(read_zip(path), QStringLiteral("word/footer1.xml")).has_value());
}

TEST(DocxDocument, WritesWithTheTemplatesOwnPrefixes)
{
    auto parts = template_parts();
    // The main namespace under another prefix, and no drawing namespaces declared.
    put_part(
        parts, QStringLiteral("word/document.xml"),
        R"(<?xml version="1.0" encoding="UTF-8"?><x:document xmlns:x="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
        R"(xmlns:a="urn:unrelated"><x:body><x:p/><x:sectPr><x:pgSz x:w="11906" x:h="16838"/>)"
        R"(<x:pgMar x:top="1417" x:right="1134" x:bottom="1417" x:left="1134" x:header="851" x:footer="567" x:gutter="0"/>)"
        R"(</x:sectPr></x:body></x:document>)");
    QTemporaryDir folder;
    auto document = open_parts(parts);
    // Reading has to work with the other prefix too, not only writing.
    EXPECT_EQ(document->section().page_width, 11906);
    document->clear_body();
    docx::Run run = document->append_paragraph().append_run();
    // A drawing needs namespaces this part does not declare, and the prefix a is already bound to
    // something unrelated. The format argument says PNG, whatever the suffix of the file suggests.
    run.add_picture(document->add_picture_file(write_picture(folder.path(), "a.gif", "PNG"), QStringLiteral("png")), 10,
                    10, "a");
    const QString path = folder.filePath(QStringLiteral("out.docx"));
    document->save(path);
    const auto [status, output] = validate_docx(path);
    EXPECT_EQ(status, 0) << output.toStdString();
    const pugi::xml_document main = saved_main(path);
    // A paragraph written as w:p would use a prefix that is not declared in this part.
    EXPECT_STREQ(main.document_element().first_child().first_child().name(), "x:p");
}

TEST(DocxOpen, RefusesWhatIsNoWordDocument)
{
    // Builds the template with one part replaced, so each package differs from a good one in a
    // single respect.
    const auto with_part = [](const QString& name, const QByteArray& content) {
        auto parts = template_parts();
        put_part(parts, name, content);
        return make_zip(parts);
    };
    const auto without_part = [](const QString& name) {
        auto parts = template_parts();
        // Leaves the other parts as they are, including references to the part that was taken out.
        std::erase_if(parts, [&](const auto& part) { return part.first == name; });
        return make_zip(parts);
    };
    // The content types are the first part of the package.
    QByteArray macro_types = read_zip_bytes(built_template()).front().content;
    macro_types.replace("application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml",
                        "application/vnd.ms-word.document.macroEnabled.main+xml");
    // The texts are compared whole. Empty input gives the same message as a package without its
    // relationships part. The broken XML is eleven characters long, and the reported position 10
    // is the offset of its last character.
    const struct {
        const char* what;
        QByteArray package;
        const char* error;
    } cases[] = {
        {"not a zip", "PK but not really a zip", "パッケージを読めません: Not a zip archive"},
        {"empty", QByteArray(), "パッケージにリレーションシップの部品がありません。"},
        {"no package relationships", without_part(QStringLiteral("_rels/.rels")),
         "パッケージにリレーションシップの部品がありません。"},
        {"no main part", without_part(QStringLiteral("word/document.xml")),
         "本文の部品 word/document.xml がありません。"},
        {"macro-enabled", with_part(QStringLiteral("[Content_Types].xml"), macro_types),
         "本文の部品のコンテンツタイプ「application/"
         "vnd.ms-word.document.macroEnabled.main+xml」はWord文書のものではありません。"},
        {"broken XML", with_part(QStringLiteral("word/document.xml"), "<w:document"),
         "部品 word/document.xml のXMLが壊れています: Error parsing start element tag（位置 10）"},
        {"spreadsheet root", with_part(QStringLiteral("word/document.xml"), "<worksheet/>"),
         "本文の部品 word/document.xml はWord文書ではありません。"},
        {"no body", with_part(QStringLiteral("word/document.xml"), "<w:document " + W_DECLARATIONS + "/>"),
         "文書に本文がありません。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(error_of([&] { docx::Document::open(c.package); }), c.error);
    }
}

TEST(DocxOpen, TurnsATemplateIntoADocument)
{
    auto parts = template_parts();
    QByteArray types = parts.front().second;
    // Only the content type tells a template from a document here; the main part itself is not
    // altered.
    types.replace("wordprocessingml.document.main+xml", "wordprocessingml.template.main+xml");
    put_part(parts, QStringLiteral("[Content_Types].xml"), types);
    QTemporaryDir folder;
    auto document = open_parts(parts);
    const QString path = folder.filePath(QStringLiteral("out.docx"));
    document->save(path);
    const auto saved = find_entry(read_zip(path), QStringLiteral("[Content_Types].xml"));
    EXPECT_TRUE(saved->content.contains("wordprocessingml.document.main+xml"));
    // The old type has to be gone, not merely joined by the new one.
    EXPECT_FALSE(saved->content.contains("template.main"));
}

// Parts carried over keep their stored bytes, so a damaged one would pass
// into the document unnoticed: every part is checked when the package opens.
TEST(DocxOpen, RefusesAPartWhoseCrcDoesNotMatch)
{
    const QByteArray sound = built_template();
    // Shows that the package opens before it is damaged, so a refusal below comes from the changed
    // checksum alone.
    ASSERT_NE(docx::Document::open(sound), nullptr);
    // Both parts that are parsed and parts that are merely carried over, as well as those at the
    // package's root.
    for (const char* name : {"word/styles.xml", "word/footer1.xml", "docProps/core.xml", "word/document.xml",
                             "_rels/.rels", "[Content_Types].xml"}) {
        SCOPED_TRACE(name);
        const QByteArray damaged = with_wrong_crc(sound, QString::fromLatin1(name));
        EXPECT_EQ(error_of([&] { docx::Document::open(damaged); }),
                  std::string("部品 ") + name + " を読めません: CRC error");
    }
}

TEST(DocxOpen, RefusesPartsThatInflateBeyondTheLimits)
{
    const auto with_part = [](const QString& name, const QByteArray& content) {
        auto parts = template_parts();
        put_part(parts, name, content);
        return make_zip(parts);
    };
    // Two MiB of empty paragraphs deflate to a few kilobytes.
    QByteArray bomb = template_parts()[2].second;
    // The replacement below would silently do nothing if this text were absent, and the package
    // would then open normally.
    ASSERT_TRUE(bomb.contains("<w:body>"));
    // The element is six bytes long: 2097152 / 6 gives 349525 copies, or 2097150 bytes of XML.
    bomb.replace("<w:body>", "<w:body>" + QByteArray("<w:p/>").repeated(2 * 1024 * 1024 / 6));
    const QByteArray sound = built_template();
    // The stated sizes are only numbers in the zip's records, so no large data has to be built.
    // Each size limit is exceeded by a single byte. Two MiB of zeros are accepted as a picture,
    // while XML that shrinks as strongly is refused. A stated size of 100 is below the footer's
    // real length, which has to be noticed while unpacking.
    const struct {
        const char* what;
        QByteArray package;
        const char* error; // empty: opens
    } cases[] = {
        {"XML inflating above 200:1", with_part(QStringLiteral("word/document.xml"), bomb),
         "部品 word/document.xml は圧縮率が高すぎます。"},
        {"a picture may inflate so", with_part(QStringLiteral("word/media/blank.bmp"), QByteArray(2 << 20, '\0')), ""},
        {"XML part stated above 64 MiB", with_stated_size(sound, QStringLiteral("word/footer1.xml"), (64u << 20) + 1),
         "部品 word/footer1.xml が大きすぎます。"},
        {"part stated above 512 MiB",
         with_stated_size(with_part(QStringLiteral("word/media/a.bin"), "a"), QStringLiteral("word/media/a.bin"),
                          (512u << 20) + 1),
         "部品 word/media/a.bin が大きすぎます。"},
        {"parts stated above 1 GiB together",
         [&] {
             // Each of the two parts states exactly 512 MiB, which the limit for one part allows.
             // Together they reach 1 GiB, and the remaining parts carry the sum above it.
             auto parts = template_parts();
             put_part(parts, QStringLiteral("word/media/b.bin"), "b");
             put_part(parts, QStringLiteral("word/media/c.bin"), "c");
             const QByteArray zip = with_stated_size(make_zip(parts), QStringLiteral("word/media/b.bin"), 512u << 20);
             return with_stated_size(zip, QStringLiteral("word/media/c.bin"), 512u << 20);
         }(),
         "パッケージを展開すると大きすぎます。"},
        {"more data than stated", with_stated_size(sound, QStringLiteral("word/footer1.xml"), 100),
         "部品 word/footer1.xml を読めません: 展開した大きさが記録と違います"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty error text marks a package that should open.
        EXPECT_EQ(error_of([&] { docx::Document::open(c.package); }), *c.error ? c.error : "(no error)");
    }
}

// pugixml frees and copies subtrees recursively; a deep enough body would
// overflow the stack when it is emptied.
TEST(DocxOpen, RefusesPartsNestedDeeperThanAThousandLevels)
{
    const auto nested = [](int levels) {
        auto parts = template_parts();
        QByteArray main = parts[2].second;
        // Opens all elements first and closes them afterwards, so each one lies inside the one
        // before.
        main.replace("<w:body>", "<w:body>" + QByteArray("<a>").repeated(levels) + QByteArray("</a>").repeated(levels));
        put_part(parts, QStringLiteral("word/document.xml"), main);
        return make_zip(parts);
    };
    const char* too_deep = "部品 word/document.xml の要素の入れ子が深すぎます（1000 段まで）。";
    // w:document and w:body are two levels. The deepest case stays below
    // 1 MiB, where the limit on compression ratio does not yet apply.
    const struct {
        // With the two outer elements, 998 gives 1000 levels, the last depth allowed, and 999
        // gives 1001. At seven bytes per level, 140000 levels take 980000 bytes, just under 1 MiB.
        int levels;
        const char* error;
    } cases[] = {{998, "(no error)"}, {999, too_deep}, {140000, too_deep}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levels);
        EXPECT_EQ(error_of([&] {
                      auto document = docx::Document::open(nested(c.levels));
                      // Emptying the body frees the nested elements, so the case that is allowed
                      // also shows that this depth can be freed.
                      document->clear_body();
                  }),
                  c.error);
    }
}

TEST(DocxSection, ReadsMeasuresAndRequiresAFinalSection)
{
    // Opens a document whose body is one empty paragraph followed by the given XML.
    const auto with_section = [](const QByteArray& section) {
        auto parts = template_parts();
        put_part(parts, QStringLiteral("word/document.xml"),
                 "<w:document " + W_DECLARATIONS + "><w:body><w:p/>" + section + "</w:body></w:document>");
        return open_parts(parts);
    };
    // The document is a temporary that ends with this statement, so the section's values are
    // copied out here.
    const auto section =
        with_section(R"(<w:sectPr><w:pgSz w:w="210mm" w:h="11.5in" w:orient="landscape"/>)"
                     R"(<w:pgMar w:left="2cm" w:right="36pt" w:top="-720" w:bottom="1pc"/></w:sectPr>)")
            ->section();
    EXPECT_NEAR(*section.page_width, 210 * docx::TWIPS_PER_MM, 1e-9);
    // An inch is 1440 twips, so this is 16560.
    EXPECT_NEAR(*section.page_height, 11.5 * 1440, 1e-9);
    EXPECT_TRUE(section.landscape);
    EXPECT_NEAR(*section.left, 20 * docx::TWIPS_PER_MM, 1e-9);
    // A point is 20 twips, so 36 pt give 720, and a pica of 12 pt gives 240. A number without a
    // unit is in twips already, and the top margin may be negative.
    EXPECT_EQ(section.right, 720.0);
    EXPECT_EQ(section.top, -720.0);
    EXPECT_EQ(section.bottom, 240.0);

    const auto partial = with_section(R"(<w:sectPr><w:pgMar w:left="1134"/></w:sectPr>)")->section();
    // Measures the section does not state stay empty rather than becoming zero.
    EXPECT_FALSE(partial.page_width.has_value());
    EXPECT_FALSE(partial.top.has_value());
    EXPECT_EQ(partial.left, 1134.0);

    // Once no section at all, and once a section that is not the last element of the body. Neither
    // counts as the final one.
    for (const QByteArray& body_end : {QByteArray(), QByteArray("<w:sectPr/><w:p/>")}) {
        const auto document = with_section(body_end);
        EXPECT_EQ(error_of([&] { document->section(); }), "文書の本文に最後のセクション設定がありません。");
        // Emptying the body depends on the final section too, and so refuses with the same text.
        EXPECT_EQ(error_of([&] { document->clear_body(); }), "文書の本文に最後のセクション設定がありません。");
    }
}

TEST(DocxSection, WritesPageSizeAndLandscapeMark)
{
    QTemporaryDir folder;
    auto document = docx::Document::open(built_template());
    // Width and height are given as they should be stored, already swapped for landscape; the flag
    // adds the mark and does not turn them.
    document->set_page_size(16838, 11906, true);
    // The change can be read back from the open document, before anything is saved.
    EXPECT_EQ(document->section().page_width, 16838);
    EXPECT_TRUE(document->section().landscape);
    const QString path = folder.filePath(QStringLiteral("out.docx"));
    document->save(path);
    const pugi::xml_document main = saved_main(path);
    EXPECT_EQ(value(main, "//w:sectPr/w:pgSz/@w:w"), "16838");
    EXPECT_EQ(value(main, "//w:sectPr/w:pgSz/@w:h"), "11906");
    EXPECT_EQ(value(main, "//w:sectPr/w:pgSz/@w:orient"), "landscape");

    // A section without a page size gets one in its place.
    auto parts = template_parts();
    put_part(parts, QStringLiteral("word/document.xml"),
             "<w:document " + W_DECLARATIONS +
                 R"(><w:body><w:p/><w:sectPr><w:footerReference w:type="default" r:id="rId4"/>)"
                 R"(<w:pgMar w:top="1" w:right="1" w:bottom="1" w:left="1" w:header="0" w:footer="0" w:gutter="0"/>)"
                 R"(</w:sectPr></w:body></w:document>)");
    auto bare = open_parts(parts);
    bare->set_page_size(11906, 16838, false);
    const QString bare_path = folder.filePath(QStringLiteral("bare.docx"));
    bare->save(bare_path);
    const pugi::xml_document saved = saved_main(bare_path);
    // Second place is between the footer reference and the margins, where the schema wants the
    // page size.
    EXPECT_STREQ(saved.select_node("//w:sectPr/*[2]").node().name(), "w:pgSz");
    // Portrait is written by leaving the attribute out.
    EXPECT_EQ(count(saved, "//w:pgSz/@w:orient"), 0u);
}

TEST(DocxText, DropsWhatXmlCannotHoldAndKeepsSpaces)
{
    QTemporaryDir folder;
    auto document = docx::Document::open(built_template());
    document->clear_body();
    const struct {
        QString text;
        const char* expected;
        // Whether xml:space="preserve" is expected: with a space at either end or two in a row,
        // which an XML reader might otherwise drop.
        bool preserve;
    } cases[] = {
        {QStringLiteral("plain"), "plain", false},
        {QStringLiteral(" lead"), " lead", true},
        {QStringLiteral("trail "), "trail ", true},
        {QStringLiteral("two  spaces"), "two  spaces", true},
        {QStringLiteral("bell\a tab\t nul") + QChar(0) + QStringLiteral("x"), "bell tab\t nulx", false},
        {QStringLiteral("lone") + QChar(0xD800) + QStringLiteral("surrogate") + QChar(0xFFFF), "lonesurrogate", false},
        {QString::fromUcs4(U"pair 😀"), "pair 😀", false},
        {QStringLiteral("写真一覧"), "写真一覧", false},
    };
    for (const auto& c : cases)
        document->append_paragraph().append_run().add_text(c.text);
    const QString path = folder.filePath(QStringLiteral("out.docx"));
    document->save(path);
    const pugi::xml_document main = saved_main(path);
    // Fails early when the saved part could not be parsed at all.
    ASSERT_TRUE(main.document_element());
    const auto texts = main.select_nodes("//w:t");
    // One w:t per case, so the index links a text to the case it came from.
    ASSERT_EQ(texts.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(texts[i].node().text().get(), cases[i].expected);
        EXPECT_EQ(std::string(texts[i].node().attribute("xml:space").value()), cases[i].preserve ? "preserve" : "");
    }
}

TEST(DocxPicture, RefusesUnknownFormatsAndExtentsOutOfRange)
{
    QTemporaryDir folder;
    auto document = docx::Document::open(built_template());
    const QString text_file = folder.filePath(QStringLiteral("note.jpg"));
    QFile file(text_file);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    EXPECT_EQ(error_of([&] { document->add_picture_file(text_file, QStringLiteral("txt")); }),
              (text_file + " はJPEG・PNG・GIF・TIFF・BMPのどの画像でもありません。").toStdString());
    // A refused file stays where it was, whereas an accepted one is taken into the package.
    EXPECT_TRUE(QFile::exists(text_file));

    const docx::Picture picture =
        document->add_picture_file(write_picture(folder.path(), "a.png", "PNG"), QStringLiteral("png"));
    docx::Run run = document->append_paragraph().append_run();
    // Zero in either direction and one more than the maximum are refused. The check after the loop
    // accepts the maximum itself, so the range is 1 to MAX_EMU.
    for (const auto& [cx, cy] : {std::pair{0LL, 1LL}, {1LL, 0LL}, {docx::MAX_EMU + 1, 1LL}}) {
        EXPECT_EQ(
            error_of([&] { run.add_picture(picture, cx, cy, "a"); }),
            QStringLiteral("画像の大きさ %1 × %2 EMU は扱える範囲を超えています。").arg(cx).arg(cy).toStdString());
    }
    EXPECT_EQ(error_of([&] { run.add_picture(picture, docx::MAX_EMU, 1, "a"); }), "(no error)");
}

// Saving goes through a temporary file beside the target: a failure leaves no
// partial file, an existing document as it was, and no spooled pictures.
class DocxSave : public ::testing::Test {
protected:
    // From here on temporary files go to temp_, where the tests can count the spooled pictures.
    void SetUp() override { temp_folder_.emplace(temp_.path()); }
    // Ends the override while the folder it points to still exists.
    void TearDown() override { temp_folder_.reset(); }

    // An existing out.docx in the output folder; returns its path.
    QString older_document()
    {
        const QString path = output_.filePath(QStringLiteral("out.docx"));
        QFile old(path);
        EXPECT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older document");
        return path;
    }

    QTemporaryDir temp_;
    // Kept apart from temp_, so that a file left beside the target can be told from one left in
    // the spool.
    QTemporaryDir output_;
    // Optional, because it needs the path of temp_ and has to end at a chosen moment.
    std::optional<TempFolderOverride> temp_folder_;
};

TEST_F(DocxSave, ReplacesAnExistingFile)
{
    const QString path = older_document();
    auto document = docx::Document::open(built_template());
    document->save(path);
    EXPECT_EQ(read_zip(path).size(), read_zip_bytes(built_template()).size());
    // The file used for saving beside the target must be gone, leaving only the document.
    EXPECT_EQ(files_below(output_.path()), QStringList{QStringLiteral("out.docx")});
}

TEST_F(DocxSave, FailureLeavesTheOldFileAndNoTemporaryFiles)
{
    const QString path = older_document();
    {
        // The document lives in its own block, because its spooled pictures are removed only when
        // it is destroyed, and the last check looks for that.
        auto document = docx::Document::open(built_template());
        // Written to the output folder but moved out when it is added, so it does not disturb the
        // listing of that folder below.
        const QString source = write_picture(output_.path(), QStringLiteral("a.png"), "PNG");
        document->append_paragraph().append_run().add_picture(document->add_picture_file(source, QStringLiteral("png")),
                                                              1, 1, "a");
        // The spooled picture vanishes before the save reaches it.
        const QStringList spooled = files_below(temp_.path());
        // Fatal, since the next line removes the first entry. The listing gives paths relative to
        // the folder.
        ASSERT_EQ(spooled.size(), 1);
        ASSERT_TRUE(QFile::remove(temp_.filePath(spooled.front())));
        const std::string error = error_of([&] { document->save(path); });
        EXPECT_TRUE(error.starts_with(path.toStdString() + " に書き込めません: ")) << error;
        // The old content has to survive, not just a file of that name.
        EXPECT_EQ(read_file(path), QByteArray("an older document"));
        EXPECT_EQ(files_below(output_.path()), QStringList{QStringLiteral("out.docx")});
    }
    EXPECT_TRUE(QDir(temp_.path()).isEmpty());
}

TEST_F(DocxSave, FailsWhenAFolderStandsInTheWay)
{
    const QString path = output_.filePath(QStringLiteral("out.docx"));
    // A folder with the document's name, which a file cannot replace.
    ASSERT_TRUE(QDir().mkpath(path));
    {
        auto document = docx::Document::open(built_template());
        document->add_picture_file(write_picture(output_.path(), QStringLiteral("a.png"), "PNG"),
                                   QStringLiteral("png"));
        const std::string error = error_of([&] { document->save(path); });
        EXPECT_TRUE(error.starts_with(path.toStdString() + " に書き込めません: ")) << error;
        // The reason given by the system is part of the message.
        EXPECT_TRUE(error.find("directory") != std::string::npos) << error;
        EXPECT_TRUE(QFileInfo(path).isDir());
        // Only files are listed, so the folder named out.docx does not count.
        EXPECT_TRUE(files_below(output_.path()).isEmpty());
        EXPECT_FALSE(QDir(temp_.path()).isEmpty()) << "the spool lives as long as the document";
    }
    // Checked after the block, once the document and its spool are gone.
    EXPECT_TRUE(QDir(temp_.path()).isEmpty());
}

namespace {

// A template whose body is `body` before a final section that asks for a
// continuous start and a first page of its own.
std::unique_ptr<docx::Document> cover_template(const QByteArray& body)
{
    auto parts = template_parts();
    // The body is inserted as it is, so it has to be well-formed XML. The prefix v is declared for
    // the cases with a text box, and w:titlePg and w:docGrid are there to be told apart later
    // between the cover and the photos.
    put_part(parts, QStringLiteral("word/document.xml"),
             "<w:document " + W_DECLARATIONS +
                 R"( xmlns:v="urn:schemas-microsoft-com:vml"><w:body>)" + body +
                 R"(<w:sectPr><w:footerReference w:type="default" r:id="rId4"/><w:type w:val="continuous"/>)"
                 R"(<w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1417" w:right="1134" w:bottom="1417" )"
                 R"(w:left="1134" w:header="851" w:footer="567" w:gutter="0"/><w:titlePg/>)"
                 R"(<w:docGrid w:type="lines" w:linePitch="360"/></w:sectPr></w:body></w:document>)");
    return open_parts(parts);
}

QByteArray run_text(const QByteArray& text)
{
    // The text is not escaped, so markup characters have to be passed as entities such as &amp;.
    // The attribute keeps spaces at the ends of a run, which matter when a placeholder is split.
    return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

// The text of each paragraph of the body in document order, nested ones
// (in a text box) after the paragraph that holds them.
std::vector<std::string> paragraph_texts(const pugi::xml_node& main)
{
    std::vector<std::string> texts;
    for (const pugi::xpath_node& p : main.select_nodes("/w:document/w:body//w:p")) {
        std::string text;
        // This finds the texts of nested paragraphs too, so each text is first traced to its
        // owner.
        for (const pugi::xpath_node& t : p.node().select_nodes(".//w:t")) {
            pugi::xml_node owner = t.node().parent();
            // Climbs to the nearest paragraph. The loop ends because the text was found below a
            // paragraph in the first place.
            while (std::string_view(owner.name()) != "w:p")
                owner = owner.parent();
            // A text box's words belong to the inner paragraph only; without this test they would
            // be listed twice.
            if (owner == p.node())
                text += t.node().text().get();
        }
        texts.push_back(text);
    }
    return texts;
}

} // namespace

TEST(DocxCover, FindsPlaceholdersWhereverTheRunsSplitThem)
{
    // A placeholder is found in the joined text of its paragraph: the runs "{", "{工", "事名}" and
    // "}" make {{工事名}}. The text around a box is joined across it, while the text inside forms a
    // paragraph of its own that comes later. No placeholder are an empty name, braces set apart by
    // a space, a name holding an equals sign, deleted text and a name of 101 characters.
    const struct {
        const char* label;
        QByteArray body;
        // Each name once, in the order of its first appearance, without the spaces around it.
        QStringList names;
    } cases[] = {
        {"one run", "<w:p>" + run_text("{{工事名}}") + "</w:p>", {QStringLiteral("工事名")}},
        {"split by runs and a proofing mark",
         "<w:p>" + run_text("題: {") + R"(<w:proofErr w:type="spellStart"/>)" + run_text("{工") +
             R"(<w:r><w:rPr><w:b/></w:rPr><w:t>事名}</w:t></w:r>)" + run_text("}") + "</w:p>",
         {QStringLiteral("工事名")}},
        {"spaces around the name", "<w:p>" + run_text("{{ 場所　}}") + "</w:p>", {QStringLiteral("場所")}},
        {"two in a paragraph, one twice, in document order",
         "<w:p>" + run_text("{{B}} {{A}}") + "</w:p><w:p>" + run_text("{{B}}") + "</w:p>",
         {QStringLiteral("B"), QStringLiteral("A")}},
        {"a third brace stays outside", "<w:p>" + run_text("{{{A}}}") + "</w:p>", {QStringLiteral("A")}},
        {"in a table cell",
         R"(<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w="100"/></w:tblGrid><w:tr><w:tc><w:p>)" + run_text("{{表}}") +
             "</w:p></w:tc></w:tr></w:tbl>",
         {QStringLiteral("表")}},
        {"in a text box, apart from its paragraph's own text",
         "<w:p>" + run_text("{{") + R"(<w:r><w:pict><v:shape><v:textbox><w:txbxContent><w:p>)" + run_text("{{箱}}") +
             "</w:p></w:txbxContent></v:textbox></v:shape></w:pict></w:r>" + run_text("外}}") + "</w:p>",
         {QStringLiteral("外"), QStringLiteral("箱")}},
        {"not placeholders",
         "<w:p>" + run_text("{{}} { {A}} {{A} {{a=b}} {A}}") + R"(</w:p><w:p><w:del w:id="1" w:author="x"><w:r>)" +
             "<w:delText>{{消}}</w:delText></w:r></w:del></w:p><w:p>" + run_text(QByteArray(101, 'x').prepend("{{").append("}}")) +
             "</w:p>",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(cover_template(c.body)->placeholders(), c.names);
    }
}

TEST(DocxCover, FillsThePlaceholdersAndEndsTheCoverWithTheTemplatesSection)
{
    // The first placeholder spans three runs, the last of them bold, and the same names return in
    // the table and in the closing paragraph.
    const QByteArray body = "<w:p>" + run_text("件名: {") + run_text("{工事") + R"(<w:r><w:rPr><w:b/></w:rPr><w:t>名}}</w:t></w:r>)" +
                            run_text("（{{ない}}）") + "</w:p>" +
                            R"(<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w="100"/></w:tblGrid><w:tr><w:tc><w:p>)" +
                            run_text("{{場所}} &amp; {{工事名}}") + "</w:p></w:tc></w:tr></w:tbl><w:p>" +
                            run_text("最後 &lt;{{場所}}&gt;") + "</w:p>";
    QTemporaryDir folder;
    auto document = cover_template(body);
    // The function is asked by name and returns the text to put in. It answers two names here and
    // gives an empty string for others.
    document->keep_body_as_cover([](const QString& name) {
        // Markup characters in the value must arrive as text: the check below reads them back from
        // the parsed XML unchanged.
        if (name == QStringLiteral("工事名"))
            return QStringLiteral("改修 <A&B>");
        // The control character cannot stand in XML and is expected to be dropped from the value.
        if (name == QStringLiteral("場所"))
            return QStringLiteral("八王子\u0001市");
        // An unknown name leaves nothing behind, so （{{ない}}） becomes （）.
        return QString();
    });
    // The run's own set-up acts on the final section only.
    document->set_page_size(16838, 11906, true);
    // The cover keeps its grid type and only the photos' section loses it, as the checks at the
    // end show.
    document->drop_line_grid();
    document->append_paragraph().append_run().add_text(QStringLiteral("写真"));
    const QString path = folder.filePath(QStringLiteral("out.docx"));
    document->save(path);
    const auto [status, output] = validate_docx(path);
    EXPECT_EQ(status, 0) << output.toStdString();

    const pugi::xml_document main = saved_main(path);
    // The appended paragraph comes last, after the cover's text.
    EXPECT_EQ(paragraph_texts(main), (std::vector<std::string>{"件名: 改修 <A&B>（）", "八王子市 & 改修 <A&B>",
                                                                "最後 <八王子市>", "写真"}));
    // The bold run lost its text; the runs themselves stay.
    EXPECT_EQ(count(main, "/w:document/w:body/w:p[1]/w:r"), 4u);
    // That run held only the tail 名}} of the placeholder, so no w:t is left in it, while its
    // formatting is.
    EXPECT_EQ(count(main, "/w:document/w:body/w:p[1]/w:r[w:rPr/w:b]/w:t"), 0u);
    // The cover's section: the template's page, start, first page and grid.
    const pugi::xml_node cover = main.select_node("/w:document/w:body/w:p[2]/w:pPr/w:sectPr").node();
    // Fatal, because the queries below would find nothing in an empty node and some of them would
    // pass.
    ASSERT_TRUE(cover);
    EXPECT_EQ(value(cover, "w:pgSz/@w:w"), "11906");
    EXPECT_EQ(count(cover, "w:pgSz/@w:orient"), 0u);
    EXPECT_EQ(value(cover, "w:type/@w:val"), "continuous");
    EXPECT_EQ(count(cover, "w:titlePg"), 1u);
    EXPECT_EQ(value(cover, "w:docGrid/@w:type"), "lines");
    EXPECT_EQ(value(cover, "w:footerReference/@r:id"), "rId4");
    // The photos' section: the run's page, a new page, no first page of its own.
    const pugi::xml_node photos = main.select_node("/w:document/w:body/w:sectPr").node();
    EXPECT_EQ(value(photos, "w:pgSz/@w:orient"), "landscape");
    // A section without w:type starts on a new page, so the template's continuous start must not
    // be carried over.
    EXPECT_EQ(count(photos, "w:type"), 0u);
    EXPECT_EQ(count(photos, "w:titlePg"), 0u);
    EXPECT_EQ(count(photos, "w:docGrid/@w:type"), 0u);
    // One section for the cover and one for the photos. A third would add a break nobody asked
    // for.
    EXPECT_EQ(count(main, "//w:sectPr"), 2u);
}

TEST(DocxCover, TheCoverEndsAfterATableOrWhereItsLastParagraphEndsASection)
{
    const QByteArray table =
        R"(<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w="100"/></w:tblGrid><w:tr><w:tc><w:p>)" + run_text("{{A}}") +
        "</w:p></w:tc></w:tr></w:tbl>";
    const struct {
        const char* label;
        QByteArray body;
        // Each block is its element name, with "+sectPr" added for a paragraph that ends a
        // section.
        std::vector<std::string> blocks; // the body's elements after keep_body_as_cover
    } cases[] = {
        {"a last table gets a paragraph after it", "<w:p/>" + table + "<w:bookmarkEnd w:id=\"0\"/>",
         {"w:p", "w:tbl", "w:bookmarkEnd", "w:p+sectPr", "w:sectPr"}},
        {"a paragraph that ends a section already",
         R"(<w:p><w:pPr><w:sectPr><w:pgSz w:w="101" w:h="101"/></w:sectPr></w:pPr>)" + run_text("{{A}}") + "</w:p>",
         {"w:p+sectPr", "w:sectPr"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir folder;
        auto document = cover_template(c.body);
        document->keep_body_as_cover([](const QString&) { return QStringLiteral("a"); });
        const QString path = folder.filePath(QStringLiteral("out.docx"));
        document->save(path);
        const pugi::xml_document main = saved_main(path);
        std::vector<std::string> blocks;
        // The look-up also works on blocks without these children, since pugixml answers with an
        // empty node, so a table is simply listed by its name.
        for (pugi::xml_node block : main.select_node("/w:document/w:body").node().children())
            blocks.push_back(std::string(block.name()) + (block.child("w:pPr").child("w:sectPr") ? "+sectPr" : ""));
        EXPECT_EQ(blocks, c.blocks);
        // A section the template ended stays as it was.
        EXPECT_EQ(count(main, "//w:sectPr[w:pgSz/@w:w='101']"), c.body.contains("pgSz") ? 1u : 0u);
    }
}

namespace {

// The runs of each paragraph of the body as "[rPr|t:TEXT|br|...]", in order.
std::vector<std::string> run_contents(const pugi::xml_node& main)
{
    std::vector<std::string> paragraphs;
    // Paragraphs without a run are left out, so the index of the result follows the paragraphs
    // that have content.
    for (const pugi::xpath_node& p : main.select_nodes("/w:document/w:body/w:p[w:r]")) {
        std::string runs;
        for (const pugi::xml_node run : p.node().children("w:r")) {
            std::string parts;
            for (const pugi::xml_node child : run.children()) {
                const std::string_view name = child.name();
                // A text shows its content and a break its short name; other children lose the two
                // characters of the prefix, so w:rPr becomes rPr.
                const std::string part = name == "w:t"    ? "t:" + std::string(child.text().get())
                                         : name == "w:br" ? "br"
                                                          : std::string(name.substr(2));
                // The bar goes only between parts: a run with a text and a break gives [t:a|br].
                parts += (parts.empty() ? "" : "|") + part;
            }
            runs += "[" + parts + "]";
        }
        paragraphs.push_back(runs);
    }
    return paragraphs;
}

} // namespace

// A value of several lines (the window's dialog or --cover may give one)
// stands as lines of its paragraph: each line break a w:br in the run, no
// line break left in a w:t, where Word would show it as a space.
TEST(DocxCover, ALineBreakInAValueBecomesABreakInTheRun)
{
    // One paragraph per case, each with a placeholder of its own: {{0}}, {{1}}, ...
    const struct {
        const char* label;
        // Several cases keep text beside the placeholder in the same run, to show that it stays
        // next to the first and last line.
        QByteArray paragraph; // "#" stands for the case's placeholder name
        // CR LF counts as one break and a lone CR as one, so "a\r\nb\r\rc" gives a, one break, b,
        // two breaks, c. Breaks at the ends leave no empty w:t behind.
        QString value;
        // When a placeholder is split, the whole value goes into the run where it begins, and the
        // later run keeps only what followed the braces.
        std::string runs; // the paragraph's runs afterwards
    } cases[] = {
        {"LF between words", "<w:p>" + run_text("件名: {{#}} 様") + "</w:p>", QStringLiteral("一行目\n二行目"),
         "[t:件名: 一行目|br|t:二行目 様]"},
        {"CR LF, CR and an empty line", "<w:p>" + run_text("{{#}}") + "</w:p>", QStringLiteral("a\r\nb\r\rc"),
         "[t:a|br|t:b|br|br|t:c]"},
        {"breaks at both ends", "<w:p>" + run_text("{{#}}") + "</w:p>", QStringLiteral("\nx\n"), "[br|t:x|br]"},
        {"the run's own properties stay first", R"(<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>{{#}}</w:t></w:r></w:p>)",
         QStringLiteral("1\n2"), "[rPr|t:1|br|t:2]"},
        {"a placeholder split over runs", "<w:p>" + run_text("前{") + run_text("{#}}後") + "</w:p>",
         QStringLiteral("1\n2"), "[t:前1|br|t:2][t:後]"},
        {"one line stays one w:t", "<w:p>" + run_text("{{#}}") + "</w:p>", QStringLiteral("一行"), "[t:一行]"},
    };
    // All cases share one document. Their paragraphs are joined, and each "#" becomes the index of
    // its case.
    QByteArray body;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        body += QByteArray(cases[i].paragraph).replace('#', QByteArray::number(qulonglong(i)));
    QTemporaryDir folder;
    auto document = cover_template(body);
    // The placeholder's name is that index, so it leads straight back to the value of the case.
    document->keep_body_as_cover([&](const QString& name) { return cases[name.toUInt()].value; });
    const QString path = folder.filePath(QStringLiteral("out.docx"));
    document->save(path);
    const auto [status, output] = validate_docx(path);
    EXPECT_EQ(status, 0) << output.toStdString();

    const pugi::xml_document main = saved_main(path);
    const std::vector<std::string> paragraphs = run_contents(main);
    // Fatal, because the results are matched to the cases by index.
    ASSERT_EQ(paragraphs.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(paragraphs[i], cases[i].runs) << cases[i].label;
    // Looks at the whole main part once more, so a line break left in a w:t is found wherever it
    // stands.
    for (const pugi::xpath_node& t : main.select_nodes("//w:t")) {
        const std::string text = t.node().text().get();
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    }
}
