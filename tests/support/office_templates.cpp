/*
 * Builds complete word-processing packages in memory by joining XML fragments and zipping the
 * resulting parts. Constants hold what the templates share, and small builders wrap them around
 * the pieces that differ. Each template function prepares styles, document, settings, theme and
 * font parts, passes them to package(), and returns the bytes with the expected text size;
 * with_part() works the other way, unpacking a finished package to swap one part. The builders
 * paste their arguments in unescaped, so these must already be well-formed XML. The constants are
 * initialised in the order they stand, so one that uses another must come after it.
 */
#include "tests/support/office_templates.h"

#include <utility>
#include <vector>

#include "tests/support/package_helpers.h"

namespace test_support {

namespace {

// The line break is a separate ordinary literal because a raw string would keep the backslashes as
// text. The XML declaration must be the very first thing in a part, so the builders start from
// this constant.
const QByteArray XML_HEAD = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                            "\r\n";

// The namespaces of Word's own extensions, which Word 2019 declares on its parts.
const QByteArray EXTENSION_NAMESPACES =
    R"(xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml" )"
    R"(xmlns:w15="http://schemas.microsoft.com/office/word/2012/wordml" )"
    R"(xmlns:w16cex="http://schemas.microsoft.com/office/word/2018/wordml/cex" )"
    R"(xmlns:w16cid="http://schemas.microsoft.com/office/word/2016/wordml/cid" )"
    R"(xmlns:w16="http://schemas.microsoft.com/office/word/2018/wordml" )"
    R"(xmlns:w16sdtdh="http://schemas.microsoft.com/office/word/2020/wordml/sdtdatahash" )"
    R"(xmlns:w16se="http://schemas.microsoft.com/office/word/2015/wordml/symex" )";
// The closing quote is left off on purpose, so that each user can extend the list before ending
// the attribute: WORD_NAMESPACES adds just the quote, DOCUMENT_NAMESPACES adds wp14 first. Each
// prefix named here must be declared on the same root element, or a consumer that follows the
// markup compatibility rules rejects the part.
const QByteArray IGNORABLE = R"(mc:Ignorable="w14 w15 w16se w16cid w16 w16cex w16sdtdh)";

// The namespaces of the styles, settings, fonts and web settings parts, and those Word marks ignorable.
const QByteArray WORD_NAMESPACES = R"(xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" )"
                                   R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
                                   R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )" +
                                   EXTENSION_NAMESPACES + IGNORABLE + "\"";

// The main part's: drawing, VML and maths besides.
const QByteArray DOCUMENT_NAMESPACES =
    R"(xmlns:wpc="http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas" )"
    R"(xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" )"
    R"(xmlns:o="urn:schemas-microsoft-com:office:office" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
    R"(xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math" xmlns:v="urn:schemas-microsoft-com:vml" )"
    R"(xmlns:wp14="http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing" )"
    R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" )"
    R"(xmlns:w10="urn:schemas-microsoft-com:office:word" )"
    R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )" +
    EXTENSION_NAMESPACES +
    R"(xmlns:wpg="http://schemas.microsoft.com/office/word/2010/wordprocessingGroup" )"
    R"(xmlns:wpi="http://schemas.microsoft.com/office/word/2010/wordprocessingInk" )"
    R"(xmlns:wne="http://schemas.microsoft.com/office/word/2006/wordml" )"
    R"(xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape" )" +
    IGNORABLE + R"( wp14")";

// Lists the content type of the parts that package() writes. Template and document differ here in
// the type of the main part alone, and that type, not the file name, is what marks the package as
// one or the other.
QByteArray content_types(bool dotx)
{
    // With dotx true the type contains "template.main", otherwise "document.main".
    const QByteArray main = dotx ? "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml"
                                 : "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
    // Part names here begin with a slash, while the zip entry names in package() do not:
    // "/word/styles.xml" stands for the entry "word/styles.xml". The relationship parts need no
    // override, since the default for the "rels" extension covers them. A part added to package()
    // without an override would count as plain application/xml.
    return XML_HEAD +
           R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
           R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
           R"(<Default Extension="xml" ContentType="application/xml"/>)"
           R"(<Override PartName="/word/document.xml" ContentType=")" +
           main +
           R"("/><Override PartName="/word/styles.xml" )"
           R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>)"
           R"(<Override PartName="/word/settings.xml" )"
           R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"/>)"
           R"(<Override PartName="/word/webSettings.xml" )"
           R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.webSettings+xml"/>)"
           R"(<Override PartName="/word/fontTable.xml" )"
           R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml"/>)"
           R"(<Override PartName="/word/theme/theme1.xml" )"
           R"(ContentType="application/vnd.openxmlformats-officedocument.theme+xml"/>)"
           R"(<Override PartName="/docProps/core.xml" )"
           R"(ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>)"
           R"(<Override PartName="/docProps/app.xml" )"
           R"(ContentType="application/vnd.openxmlformats-officedocument.extended-properties+xml"/></Types>)";
}

// Targets are relative to the package root. A reader finds the main part through the
// officeDocument relationship and its type, so the order of the ids carries no meaning.
const QByteArray PACKAGE_RELS =
    XML_HEAD + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
               R"(<Relationship Id="rId3" )"
               R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties" )"
               R"(Target="docProps/app.xml"/><Relationship Id="rId2" )"
               R"(Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" )"
               R"(Target="docProps/core.xml"/><Relationship Id="rId1" )"
               R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" )"
               R"(Target="word/document.xml"/></Relationships>)";

// Targets are relative to the folder of the main part, so "styles.xml" means word/styles.xml and
// "theme/theme1.xml" means word/theme/theme1.xml. The ids need to be unique within this part only,
// which is why they may repeat those of PACKAGE_RELS.
const QByteArray DOCUMENT_RELS =
    XML_HEAD + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
               R"(<Relationship Id="rId3" )"
               R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/webSettings" )"
               R"(Target="webSettings.xml"/><Relationship Id="rId2" )"
               R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings" )"
               R"(Target="settings.xml"/><Relationship Id="rId1" )"
               R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" )"
               R"(Target="styles.xml"/><Relationship Id="rId5" )"
               R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme" )"
               R"(Target="theme/theme1.xml"/><Relationship Id="rId4" )"
               R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/fontTable" )"
               R"(Target="fontTable.xml"/></Relationships>)";

// The times and names are fixed text rather than taken from the clock or the user, so this part
// has the same bytes on each run.
const QByteArray CORE =
    XML_HEAD +
    R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
    R"(xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" )"
    R"(xmlns:dcmitype="http://purl.org/dc/dcmitype/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)"
    R"(<dc:title></dc:title><dc:subject></dc:subject><dc:creator>user</dc:creator><cp:keywords></cp:keywords>)"
    R"(<dc:description></dc:description><cp:lastModifiedBy>user</cp:lastModifiedBy><cp:revision>1</cp:revision>)"
    R"(<dcterms:created xsi:type="dcterms:W3CDTF">2026-12-01T01:02:00Z</dcterms:created>)"
    R"(<dcterms:modified xsi:type="dcterms:W3CDTF">2026-12-01T01:03:00Z</dcterms:modified></cp:coreProperties>)";

// The flag changes just the template name: "Normal.dotm" when dotx is true, "Normal" otherwise.
// The page, word and line counts are constants and do not follow the content passed to document().
QByteArray app(bool dotx)
{
    return XML_HEAD +
           R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties" )"
           R"(xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes"><Template>)" +
           (dotx ? QByteArray("Normal.dotm") : QByteArray("Normal")) +
           R"(</Template><TotalTime>1</TotalTime><Pages>1</Pages><Words>0</Words><Characters>0</Characters>)"
           R"(<Application>Microsoft Office Word</Application><DocSecurity>0</DocSecurity><Lines>0</Lines>)"
           R"(<Paragraphs>0</Paragraphs><ScaleCrop>false</ScaleCrop><Company></Company>)"
           R"(<LinksUpToDate>false</LinksUpToDate><CharactersWithSpaces>0</CharactersWithSpaces>)"
           R"(<SharedDoc>false</SharedDoc><HyperlinksChanged>false</HyperlinksChanged>)"
           R"(<AppVersion>16.0000</AppVersion></Properties>)";
}

// WORD_NAMESPACES ends with the closing quote of its last attribute, so the tag can be closed
// straight after it.
const QByteArray WEB_SETTINGS =
    XML_HEAD + "<w:webSettings " + WORD_NAMESPACES + "><w:optimizeForBrowser/><w:allowPNG/></w:webSettings>";

// The theme's colours and formats as Office writes them, with the given fonts.
QByteArray theme(const QByteArray& major_latin, const QByteArray& minor_latin, const QByteArray& script_fonts)
{
    // The dark 1 and light 1 colours are missing from this table because they are system colours
    // with a different element, written out in the return statement. The rest follows in the order
    // the schema fixes: dark 2, light 2, six accents, then the two link colours.
    QByteArray colours;
    const std::pair<const char*, const char*> scheme[] = {
        {"dk2", "44546A"},     {"lt2", "E7E6E6"},     {"accent1", "4472C4"}, {"accent2", "ED7D31"},
        {"accent3", "A5A5A5"}, {"accent4", "FFC000"}, {"accent5", "5B9BD5"}, {"accent6", "70AD47"},
        {"hlink", "0563C1"},   {"folHlink", "954F72"}};
    // The name is used twice, for the opening and the closing tag, with the hex value between
    // them. The first literal is wrapped in QByteArray because two plain character pointers cannot
    // be added.
    for (const auto& [name, rgb] : scheme)
        colours += QByteArray("<a:") + name + R"(><a:srgbClr val=")" + rgb + R"("/></a:)" + name + ">";
    // The format scheme needs at least three entries in each of its style lists, hence the three
    // rounds of the loop. The colour phClr is a placeholder that takes the colour given where the
    // style is used.
    QByteArray fills, lines, effects;
    for (int i = 0; i < 3; ++i) {
        fills += R"(<a:solidFill><a:schemeClr val="phClr"/></a:solidFill>)";
        // Widths are in EMU, 12700 to the point: the rounds give 6350, 12700 and 19050, which is
        // 0.5, 1 and 1.5 pt.
        lines += QByteArray(R"(<a:ln w=")") + QByteArray::number(6350 * (i + 1)) +
                 R"(" cap="flat" cmpd="sng" algn="ctr"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill>)"
                 R"(<a:prstDash val="solid"/><a:miter lim="800000"/></a:ln>)";
        effects += "<a:effectStyle><a:effectLst/></a:effectStyle>";
    }
    // The parameters are all byte arrays, so swapping the heading (major) and body (minor) font
    // compiles without a warning. The script fonts go into both groups, and the same fills serve
    // as the shape and the background list.
    return XML_HEAD +
           R"(<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Office Theme">)"
           R"(<a:themeElements><a:clrScheme name="Office"><a:dk1><a:sysClr val="windowText" )"
           R"(lastClr="000000"/></a:dk1><a:lt1><a:sysClr val="window" lastClr="FFFFFF"/></a:lt1>)" +
           colours + R"(</a:clrScheme><a:fontScheme name="Office"><a:majorFont><a:latin typeface=")" + major_latin +
           R"("/><a:ea typeface=""/><a:cs typeface=""/>)" + script_fonts +
           R"(</a:majorFont><a:minorFont><a:latin typeface=")" + minor_latin +
           R"("/><a:ea typeface=""/><a:cs typeface=""/>)" + script_fonts +
           R"(</a:minorFont></a:fontScheme><a:fmtScheme name="Office"><a:fillStyleLst>)" + fills +
           "</a:fillStyleLst><a:lnStyleLst>" + lines + "</a:lnStyleLst><a:effectStyleLst>" + effects +
           "</a:effectStyleLst><a:bgFillStyleLst>" + fills +
           "</a:bgFillStyleLst></a:fmtScheme></a:themeElements><a:objectDefaults/><a:extraClrSchemeLst/></a:theme>";
}

// Takes finished font elements, one after another. They describe fonts to a reader that may have
// to substitute them; which font the text uses is decided by the styles and the theme.
QByteArray font_table(const QByteArray& fonts)
{
    return XML_HEAD + "<w:fonts " + WORD_NAMESPACES + ">" + fonts + "</w:fonts>";
}

// The m prefix is not among WORD_NAMESPACES, so this fragment fits only under a root that declares
// it, as settings() does.
const QByteArray MATH_PROPERTIES =
    R"(<m:mathPr><m:mathFont m:val="Cambria Math"/><m:brkBin m:val="before"/><m:brkBinSub m:val="--"/>)"
    R"(<m:smallFrac m:val="0"/><m:dispDef/><m:lMargin m:val="0"/><m:rMargin m:val="0"/>)"
    R"(<m:defJc m:val="centerGroup"/><m:wrapIndent m:val="1440"/><m:intLim m:val="subSup"/>)"
    R"(<m:naryLim m:val="undOvr"/></m:mathPr>)";

// Ties the colour names used in a document to the theme's slots, for example background 1 to light
// 1 and text 1 to dark 1.
const QByteArray COLOUR_MAPPING =
    R"(<w:clrSchemeMapping w:bg1="light1" w:t1="dark1" w:bg2="light2" w:t2="dark2" w:accent1="accent1" )"
    R"(w:accent2="accent2" w:accent3="accent3" w:accent4="accent4" w:accent5="accent5" w:accent6="accent6" )"
    R"(w:hyperlink="hyperlink" w:followedHyperlink="followedHyperlink"/>)";

// Mode 15 is the one Word 2013 and later use for new documents; a lower value would make Word lay
// the text out by older rules.
const QByteArray COMPAT_SETTINGS =
    R"(<w:compatSetting w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/office/word" w:val="15"/>)"
    R"(<w:compatSetting w:name="overrideTableStyleFontSizeAndJustification" )"
    R"(w:uri="http://schemas.microsoft.com/office/word" w:val="1"/>)"
    R"(<w:compatSetting w:name="enableOpenTypeFeatures" w:uri="http://schemas.microsoft.com/office/word" w:val="1"/>)"
    R"(<w:compatSetting w:name="doNotFlipMirrorIndents" w:uri="http://schemas.microsoft.com/office/word" w:val="1"/>)"
    R"(<w:compatSetting w:name="differentiateMultirowTableHeaders" )"
    R"(w:uri="http://schemas.microsoft.com/office/word" w:val="1"/>)";

// Puts the parts of the settings that depend on the language at the places the schema gives them.
// The first argument goes before the compatibility block, the second opens that block, and the
// third follows the maths properties. The second may be empty, as it is for the English templates.
QByteArray settings(const QByteArray& before_compat, const QByteArray& compat, const QByteArray& language)
{
    // The root declares just the prefixes that WORD_NAMESPACES lacks. Repeating one of its
    // prefixes here would give the element a duplicate attribute, and the part would no longer
    // parse. The older compatibility switches in the compat argument must precede COMPAT_SETTINGS,
    // because the schema puts the compatSetting elements last. The revision id 00A31F4E is the one
    // document() writes on its paragraph and section.
    return XML_HEAD +
           R"(<w:settings xmlns:o="urn:schemas-microsoft-com:office:office" )"
           R"(xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math" )"
           R"(xmlns:v="urn:schemas-microsoft-com:vml" xmlns:w10="urn:schemas-microsoft-com:office:word" )"
           R"(xmlns:sl="http://schemas.openxmlformats.org/schemaLibrary/2006/main" )" +
           WORD_NAMESPACES +
           R"(><w:zoom w:percent="100"/><w:bordersDoNotSurroundHeader/><w:bordersDoNotSurroundFooter/>)"
           R"(<w:proofState w:spelling="clean" w:grammar="clean"/>)" +
           before_compat + "<w:compat>" + compat + COMPAT_SETTINGS +
           R"(</w:compat><w:rsids><w:rsidRoot w:val="00A31F4E"/><w:rsid w:val="00A31F4E"/><w:rsid w:val="00D92C11"/>)"
           R"(</w:rsids>)" +
           MATH_PROPERTIES + language + COLOUR_MAPPING +
           R"(<w:shapeDefaults><o:shapedefaults v:ext="edit" spidmax="1026"><v:textbox inset="5.85pt,.7pt,5.85pt,.7pt"/>)"
           R"(</o:shapedefaults><o:shapelayout v:ext="edit"><o:idmap v:ext="edit" data="1"/></o:shapelayout>)"
           R"(</w:shapeDefaults><w:decimalSymbol w:val="."/><w:listSeparator w:val=","/>)"
           R"(<w14:docId w14:val="5C3A1B2D"/><w15:chartTrackingRefBased/>)"
           R"(<w15:docId w15:val="{6B1E0C55-2F0A-4D6B-9C44-1F0D2E3A4B5C}"/></w:settings>)";
}

// The table, character and numbering defaults that every Word document has, by their ids.
QByteArray default_styles(const char* character_id, const char* table_id, const char* numbering_id)
{
    // Ids differ between language versions while the names stay English: the Japanese template
    // passes "a0", "a1" and "a2" for the same three names. The default paragraph style is not
    // included, so the caller has to supply it. The left and right cell margins of 108 twentieths
    // of a point come to 5.4 pt.
    return QByteArray(R"(<w:style w:type="character" w:default="1" w:styleId=")") + character_id +
           R"("><w:name w:val="Default Paragraph Font"/><w:uiPriority w:val="1"/><w:semiHidden/><w:unhideWhenUsed/>)"
           R"(</w:style><w:style w:type="table" w:default="1" w:styleId=")" +
           table_id +
           R"("><w:name w:val="Normal Table"/><w:uiPriority w:val="99"/><w:semiHidden/><w:unhideWhenUsed/><w:tblPr>)"
           R"(<w:tblInd w:w="0" w:type="dxa"/><w:tblCellMar><w:top w:w="0" w:type="dxa"/>)"
           R"(<w:left w:w="108" w:type="dxa"/><w:bottom w:w="0" w:type="dxa"/><w:right w:w="108" w:type="dxa"/>)"
           R"(</w:tblCellMar></w:tblPr></w:style><w:style w:type="numbering" w:default="1" w:styleId=")" +
           numbering_id +
           R"("><w:name w:val="No List"/><w:uiPriority w:val="99"/><w:semiHidden/><w:unhideWhenUsed/></w:style>)";
}

// An exception overrides only the attributes it states, and a style without one keeps the defaults
// at the top. So "heading 1" gets priority 9 and quick-style status, while "Table Grid" gets
// priority 39 and stays out of the quick styles.
const QByteArray LATENT_STYLES =
    R"(<w:latentStyles w:defLockedState="0" w:defUIPriority="99" w:defSemiHidden="0" w:defUnhideWhenUsed="0" )"
    R"(w:defQFormat="0" w:count="376"><w:lsdException w:name="Normal" w:uiPriority="0" w:qFormat="1"/>)"
    R"(<w:lsdException w:name="heading 1" w:uiPriority="9" w:qFormat="1"/>)"
    R"(<w:lsdException w:name="header" w:semiHidden="1" w:unhideWhenUsed="1"/>)"
    R"(<w:lsdException w:name="footer" w:semiHidden="1" w:unhideWhenUsed="1"/>)"
    R"(<w:lsdException w:name="Table Grid" w:uiPriority="39"/></w:latentStyles>)";

// The two kinds of defaults are passed differently: run_defaults is bare content that gets its
// wrapper here, while paragraph_defaults must bring its own pPrDefault element, even an empty one.
QByteArray styles(const QByteArray& run_defaults, const QByteArray& paragraph_defaults, const QByteArray& own_styles)
{
    // The schema fixes this order: document defaults, then latent styles, then the styles
    // themselves.
    return XML_HEAD + "<w:styles " + WORD_NAMESPACES + "><w:docDefaults><w:rPrDefault><w:rPr>" + run_defaults +
           "</w:rPr></w:rPrDefault>" + paragraph_defaults + "</w:docDefaults>" + LATENT_STYLES + own_styles +
           "</w:styles>";
}

// The body: one paragraph as Word leaves an empty one, and the section.
QByteArray document(const QByteArray& paragraph_properties, const QByteArray& section)
{
    // The paragraph holds no run, so its text size can come only from its style or the document
    // defaults. The first argument is a whole pPr element or nothing, but the second is the inside
    // of the section element, which is written here. The section must stay the last child of the
    // body.
    return XML_HEAD + "<w:document " + DOCUMENT_NAMESPACES +
           R"(><w:body><w:p w14:paraId="3F8A0C21" w14:textId="77777777" w:rsidR="00A31F4E" w:rsidRDefault="00A31F4E">)" +
           paragraph_properties + R"(</w:p><w:sectPr w:rsidR="00A31F4E">)" + section +
           "</w:sectPr></w:body></w:document>";
}

// Zips the five given parts with the shared ones. The five have the same type, so a wrong order
// would compile and put the content under the wrong name.
QByteArray package(bool dotx, const QByteArray& styles_part, const QByteArray& document_part,
                   const QByteArray& settings_part, const QByteArray& theme_part, const QByteArray& fonts_part)
{
    // The names must agree with content_types() and with the targets in PACKAGE_RELS and
    // DOCUMENT_RELS. A new part therefore needs its entry here, its content type, and a
    // relationship that leads to it.
    return make_zip({{QStringLiteral("[Content_Types].xml"), content_types(dotx)},
                     {QStringLiteral("_rels/.rels"), PACKAGE_RELS},
                     {QStringLiteral("word/document.xml"), document_part},
                     {QStringLiteral("word/_rels/document.xml.rels"), DOCUMENT_RELS},
                     {QStringLiteral("word/theme/theme1.xml"), theme_part},
                     {QStringLiteral("word/settings.xml"), settings_part},
                     {QStringLiteral("word/styles.xml"), styles_part},
                     {QStringLiteral("word/webSettings.xml"), WEB_SETTINGS},
                     {QStringLiteral("word/fontTable.xml"), fonts_part},
                     {QStringLiteral("docProps/core.xml"), CORE},
                     {QStringLiteral("docProps/app.xml"), app(dotx)}});
}

// The panose and signature values let a reader choose a similar font where the named one is not
// installed.
const QByteArray ENGLISH_FONTS =
    R"(<w:font w:name="Calibri"><w:panose1 w:val="020F0502020204030204"/><w:charset w:val="00"/>)"
    R"(<w:family w:val="swiss"/><w:pitch w:val="variable"/><w:sig w:usb0="E4002EFF" w:usb1="C000247B" )"
    R"(w:usb2="00000009" w:usb3="00000000" w:csb0="000001FF" w:csb1="00000000"/></w:font>)"
    R"(<w:font w:name="Times New Roman"><w:panose1 w:val="02020603050405020304"/><w:charset w:val="00"/>)"
    R"(<w:family w:val="roman"/><w:pitch w:val="variable"/><w:sig w:usb0="E0002EFF" w:usb1="C000785B" )"
    R"(w:usb2="00000009" w:usb3="00000000" w:csb0="000001FF" w:csb1="00000000"/></w:font>)";

// The size is in half-points, given as text: "22" is 11 pt and "21" is 10.5 pt. It goes into the
// document defaults, and Normal states none, so a style overrides it simply by having its own.
// Further styles may be based on "Normal", the id defined here.
QByteArray english_styles(const QByteArray& size, const QByteArray& more_styles)
{
    // Spacing after is in twentieths of a point, so 160 is 8 pt. With the automatic rule the line
    // value counts 240ths of a line, so 259 is about 1.08 lines.
    return styles(R"(<w:rFonts w:asciiTheme="minorHAnsi" w:eastAsiaTheme="minorHAnsi" w:hAnsiTheme="minorHAnsi" )"
                  R"(w:cstheme="minorBidi"/><w:kern w:val="2"/><w:sz w:val=")" +
                      size + R"("/><w:szCs w:val=")" + size +
                      R"("/><w:lang w:val="en-US" w:eastAsia="en-US" w:bidi="ar-SA"/>)"
                      R"(<w14:ligatures w14:val="standardContextual"/>)",
                  R"(<w:pPrDefault><w:pPr><w:spacing w:after="160" w:line="259" w:lineRule="auto"/></w:pPr>)"
                  R"(</w:pPrDefault>)",
                  R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/>)"
                  R"(<w:qFormat/></w:style>)" +
                      more_styles + default_styles("DefaultParagraphFont", "TableNormal", "NoList"));
}

// Measures are in twentieths of a point, 1440 to the inch: 12240 by 15840 is 8.5 by 11 inches. The
// grid has a pitch but no type, so lines do not snap to it.
const QByteArray LETTER_SECTION =
    R"(<w:pgSz w:w="12240" w:h="15840"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" )"
    R"(w:header="720" w:footer="720" w:gutter="0"/><w:cols w:space="720"/><w:docGrid w:linePitch="360"/>)";

QByteArray english_settings()
{
    // A tab stop of 720 is half an inch. The empty second argument leaves COMPAT_SETTINGS alone in
    // the compatibility block.
    return settings(R"(<w:defaultTabStop w:val="720"/><w:characterSpacingControl w:val="doNotCompress"/>)", {},
                    R"(<w:themeFontLang w:val="en-US"/>)");
}

QByteArray english_theme()
{
    // Body text refers to the minor theme font, so it resolves to Calibri; Calibri Light is for
    // headings.
    return theme("Calibri Light", "Calibri", R"(<a:font script="Jpan" typeface="游ゴシック"/>)");
}

} // namespace

OfficeTemplate word_japanese_template()
{
    // Size 21 is in half-points, so 10.5 pt. It appears only in the document defaults: the default
    // paragraph style "a" sets justification and widow control but no size, so code that looks
    // only at the style finds none.
    const QByteArray styles_part =
        styles(R"(<w:rFonts w:asciiTheme="minorHAnsi" w:eastAsiaTheme="minorEastAsia" w:hAnsiTheme="minorHAnsi" )"
               R"(w:cstheme="minorBidi"/><w:kern w:val="2"/><w:sz w:val="21"/><w:szCs w:val="22"/>)"
               R"(<w:lang w:val="en-US" w:eastAsia="ja-JP" w:bidi="ar-SA"/>)",
               "<w:pPrDefault/>",
               R"(<w:style w:type="paragraph" w:default="1" w:styleId="a"><w:name w:val="Normal"/><w:qFormat/>)"
               R"(<w:pPr><w:widowControl w:val="0"/><w:jc w:val="both"/></w:pPr></w:style>)" +
                   default_styles("a0", "a1", "a2"));
    // The first argument is empty, so the paragraph names no style and falls to the default one,
    // "a". The page is 210 by 297 mm, with 30 mm margins except 35 mm at the top. Unlike
    // LETTER_SECTION the grid has the type "lines", so lines do snap to its pitch.
    const QByteArray document_part =
        document({}, R"(<w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1985" w:right="1701" w:bottom="1701" )"
                     R"(w:left="1701" w:header="851" w:footer="992" w:gutter="0"/><w:cols w:space="425"/>)"
                     R"(<w:docGrid w:type="lines" w:linePitch="360"/>)");
    // The tab stop of 840 is 42 pt, the width of four full-width characters at 10.5 pt.
    const QByteArray settings_part =
        settings(R"(<w:defaultTabStop w:val="840"/><w:displayHorizontalDrawingGridEvery w:val="0"/>)"
                 R"(<w:displayVerticalDrawingGridEvery w:val="2"/>)"
                 R"(<w:characterSpacingControl w:val="compressPunctuation"/>)",
                 "<w:spaceForUL/><w:balanceSingleByteDoubleByteWidth/><w:doNotLeaveBackslashAlone/><w:ulTrailSpace/>"
                 "<w:doNotExpandShiftReturn/><w:adjustLineHeightInTable/><w:useFELayout/>",
                 R"(<w:themeFontLang w:val="en-US" w:eastAsia="ja-JP"/>)");
    // The alternative name lets the font be matched under its Latin spelling as well. Character
    // set 80 is hexadecimal and stands for Shift-JIS, against 00 for the Western font below.
    const QByteArray fonts =
        font_table(R"(<w:font w:name="游明朝"><w:altName w:val="Yu Mincho"/><w:panose1 w:val="02020400000000000000"/>)"
                   R"(<w:charset w:val="80"/><w:family w:val="roman"/><w:pitch w:val="variable"/>)"
                   R"(<w:sig w:usb0="800002E7" w:usb1="2AC7FCFF" w:usb2="00000012" w:usb3="00000000" )"
                   R"(w:csb0="0002009F" w:csb1="00000000"/></w:font>)"
                   R"(<w:font w:name="Times New Roman"><w:panose1 w:val="02020603050405020304"/><w:charset )"
                   R"(w:val="00"/><w:family w:val="roman"/><w:pitch w:val="variable"/><w:sig w:usb0="E0002EFF" )"
                   R"(w:usb1="C000785B" w:usb2="00000009" w:usb3="00000000" w:csb0="000001FF" w:csb1="00000000"/>)"
                   R"(</w:font>)");
    // The run defaults point to the minor fonts for Latin and East Asian text, and here both lead
    // to 游明朝: one through the minor Latin face, the other through the Japanese script entry.
    const QByteArray theme_part = theme("游ゴシック Light", "游明朝", R"(<a:font script="Jpan" typeface="游明朝"/>)");
    // 10.5 pt is 3.70 mm.
    return {"word_ja_blank", package(true, styles_part, document_part, settings_part, theme_part, fonts), 3, ""};
}

// The paragraph has no style of its own, so it takes Normal, which has no size, and ends at the 11
// pt of the document defaults. The flag is false, so the package is a document and not a template.
OfficeTemplate word_english_template()
{
    // 11 pt is 3.88 mm.
    return {"word_en_blank",
            package(false, english_styles("22", {}), document({}, LETTER_SECTION), english_settings(), english_theme(),
                    font_table(ENGLISH_FONTS)),
            3, ""};
}

// Checks that a size is followed through basedOn. The document defaults are set so that a reader
// that stops too early ends up with a different whole number of millimetres.
OfficeTemplate word_style_chain_template()
{
    // Body is based on BodyBase, which is based on Normal. Body changes only the spacing after,
    // from 160 to 0, so its 24 half-points and Arial come from BodyBase. The links use style ids,
    // not the display names: "BodyBase", not "Body Base".
    const QByteArray chain =
        R"(<w:style w:type="paragraph" w:customStyle="1" w:styleId="BodyBase"><w:name w:val="Body Base"/>)"
        R"(<w:basedOn w:val="Normal"/><w:qFormat/><w:rPr><w:rFonts w:ascii="Arial" w:hAnsi="Arial"/>)"
        R"(<w:sz w:val="24"/></w:rPr></w:style>)"
        R"(<w:style w:type="paragraph" w:customStyle="1" w:styleId="Body"><w:name w:val="Body"/>)"
        R"(<w:basedOn w:val="BodyBase"/><w:qFormat/><w:pPr><w:spacing w:after="0"/></w:pPr></w:style>)";
    // 12 pt from the base is 4.23 mm; the defaults' 10.5 pt would give 3.
    return {"word_style_chain",
            package(false, english_styles("21", chain),
                    document(R"(<w:pPr><w:pStyle w:val="Body"/></w:pPr>)", LETTER_SECTION), english_settings(),
                    english_theme(), font_table(ENGLISH_FONTS)),
            4, ""};
}

// Unpacks the package, changes the list of parts and zips it again, so sizes and checksums fit the
// new content. A part that was not there before is stored as it is; the content types and
// relationships are not extended for it.
QByteArray with_part(const QByteArray& package, const QString& part, const QByteArray& content)
{
    std::vector<std::pair<QString, QByteArray>> parts;
    for (const ZipEntry& entry : read_zip_bytes(package))
        parts.emplace_back(entry.name, entry.content);
    // Replacing keeps the part's position in the archive, and a new part goes to the end.
    put_part(parts, part, content);
    return make_zip(parts);
}

} // namespace test_support
