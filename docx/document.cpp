/*
 * Opens a Word package held in memory, edits its main part as an XML tree, and writes the result
 * as a new archive. Document::open must find the main part, its content type, its body and its
 * relationships before a Document exists. Document then hands out light Paragraph, Run, Table, Row
 * and Cell handles that write straight into that tree, with every name built from the prefixes
 * found at opening. Pictures are moved to a temporary folder and linked through a relationship and
 * a content type. Document::save copies untouched entries, serializes changed ones and adds the
 * pictures.
 */
#include "docx/document.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "docx/zip_io.h"

namespace docx {

namespace {

// These URIs are compared as exact strings, so a part counts as WordprocessingML only when its
// root binds this transitional namespace. The prefix a template picks is free, and the code looks
// it up instead of assuming "w".
constexpr const char* W_NS = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* R_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* WP_NS = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
constexpr const char* A_NS = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr const char* PIC_NS = "http://schemas.openxmlformats.org/drawingml/2006/picture";
// Needed only when the main part has no relationships part and an empty one is built. An existing
// part brings its own declaration.
constexpr const char* RELS_NS = "http://schemas.openxmlformats.org/package/2006/relationships";

constexpr const char* REL_OFFICE_DOCUMENT =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
constexpr const char* REL_STYLES = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
constexpr const char* REL_IMAGE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

// open accepts these two types for the main part and no others. The template type is rewritten to
// the document type, so the saved file opens as an ordinary document.
constexpr const char* CT_DOCUMENT = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
constexpr const char* CT_TEMPLATE = "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";

// Schema orders of the property elements this layer writes into.
const std::initializer_list<std::string_view> PPR_ORDER{"pStyle",
                                                        "keepNext",
                                                        "keepLines",
                                                        "pageBreakBefore",
                                                        "framePr",
                                                        "widowControl",
                                                        "numPr",
                                                        "suppressLineNumbers",
                                                        "pBdr",
                                                        "shd",
                                                        "tabs",
                                                        "suppressAutoHyphens",
                                                        "kinsoku",
                                                        "wordWrap",
                                                        "overflowPunct",
                                                        "topLinePunct",
                                                        "autoSpaceDE",
                                                        "autoSpaceDN",
                                                        "bidi",
                                                        "adjustRightInd",
                                                        "snapToGrid",
                                                        "spacing",
                                                        "ind",
                                                        "contextualSpacing",
                                                        "mirrorIndents",
                                                        "suppressOverlap",
                                                        "jc",
                                                        "textDirection",
                                                        "textAlignment",
                                                        "textboxTightWrap",
                                                        "outlineLvl",
                                                        "divId",
                                                        "cnfStyle",
                                                        "rPr",
                                                        "sectPr",
                                                        "pPrChange"};
// The position in each list is the rank that ordered_child compares, so entries must stay in
// schema order. Here rFonts has rank 1 and sz rank 23, which puts the font before the size
// whichever setter runs first.
const std::initializer_list<std::string_view> RPR_ORDER{"rStyle",
                                                        "rFonts",
                                                        "b",
                                                        "bCs",
                                                        "i",
                                                        "iCs",
                                                        "caps",
                                                        "smallCaps",
                                                        "strike",
                                                        "dstrike",
                                                        "outline",
                                                        "shadow",
                                                        "emboss",
                                                        "imprint",
                                                        "noProof",
                                                        "snapToGrid",
                                                        "vanish",
                                                        "webHidden",
                                                        "color",
                                                        "spacing",
                                                        "w",
                                                        "kern",
                                                        "position",
                                                        "sz",
                                                        "szCs",
                                                        "highlight",
                                                        "u",
                                                        "effect",
                                                        "bdr",
                                                        "shd",
                                                        "fitText",
                                                        "vertAlign",
                                                        "rtl",
                                                        "cs",
                                                        "em",
                                                        "lang",
                                                        "eastAsianLayout",
                                                        "specVanish",
                                                        "oMath"};
const std::initializer_list<std::string_view> TRPR_ORDER{"cnfStyle",  "divId",          "gridBefore", "gridAfter",
                                                         "wBefore",   "wAfter",         "cantSplit",  "trHeight",
                                                         "tblHeader", "tblCellSpacing", "jc",         "hidden"};
// Ranks the children of the row itself and not of its properties: trPr has rank 1 and tc rank 2,
// so properties added to a row that already has cells land in front of the first cell.
const std::initializer_list<std::string_view> TR_ORDER{"tblPrEx", "trPr", "tc", "customXml", "sdt"};
const std::initializer_list<std::string_view> TCPR_ORDER{"cnfStyle",  "tcW",    "gridSpan", "hMerge", "vMerge",
                                                         "tcBorders", "shd",    "noWrap",   "tcMar",  "textDirection",
                                                         "tcFitText", "vAlign", "hideMark"};
const std::initializer_list<std::string_view> SECTPR_ORDER{
    "headerReference", "footerReference", "footnotePr",    "endnotePr", "type",      "pgSz",     "pgMar",
    "paperSrc",        "pgBorders",       "lnNumType",     "pgNumType", "cols",      "formProt", "vAlign",
    "noEndnote",       "titlePg",         "textDirection", "bidi",      "rtlGutter", "docGrid",  "printerSettings"};

// Returns a view into the node's own name, so it is valid only while that node exists and keeps
// its name. "w:pPr" gives "pPr", and a name without a colon is returned whole.
std::string_view local_name(const char* name)
{
    const char* colon = std::strchr(name, ':');
    return colon == nullptr ? std::string_view(name) : std::string_view(colon + 1);
}

// Counterpart of local_name. The empty result means "no prefix", which callers test before they
// build a qualified name, because qualified would otherwise produce a name that starts with a
// colon.
std::string_view prefix_of(const char* name)
{
    const char* colon = std::strchr(name, ':');
    return colon == nullptr ? std::string_view() : std::string_view(name, static_cast<size_t>(colon - name));
}

std::string qualified(std::string_view prefix, std::string_view local)
{
    std::string name(prefix);
    name += ':';
    name += local;
    return name;
}

// Gives the rank in the list, or -1 for an unlisted name. The -1 matters to ordered_child: an
// unknown element ranks below everything and so is never picked as the insertion point.
long long order_index(std::initializer_list<std::string_view> order, std::string_view local)
{
    const auto found = std::find(order.begin(), order.end(), local);
    return found == order.end() ? -1 : static_cast<long long>(found - order.begin());
}

// The child `local` of `parent` (in `prefix`), created at its place in `order` when missing.
pugi::xml_node ordered_child(pugi::xml_node parent, std::string_view prefix, std::string_view local,
                             std::initializer_list<std::string_view> order)
{
    // An existing child is reused, so calling a setter twice changes one element and does not add
    // a duplicate.
    const std::string name = qualified(prefix, local);
    if (pugi::xml_node existing = parent.child(name.c_str()))
        return existing;
    // `local` should itself be in `order`. With rank -1 the new element would go before the first
    // listed sibling.
    const long long position = order_index(order, local);
    for (pugi::xml_node child : parent.children()) {
        // Text nodes and elements under another prefix have no rank in this schema list, so they
        // are passed over and stay where they are.
        if (child.type() != pugi::node_element || prefix_of(child.name()) != prefix)
            continue;
        // The new element goes before the first sibling of higher rank. Adding jc (26) to a w:pPr
        // that holds spacing (21) and rPr (33) skips spacing and inserts before rPr.
        if (order_index(order, local_name(child.name())) > position)
            return parent.insert_child_before(name.c_str(), child);
    }
    // No sibling ranks higher, or the parent is empty, so the end is the right place.
    return parent.append_child(name.c_str());
}

// The property element that stands first in its parent (w:pPr, w:rPr, w:tcPr, w:tblPr).
pugi::xml_node first_child(pugi::xml_node parent, const std::string& name)
{
    // An element already present is returned wherever it stands. Only a new one is placed, at the
    // front, which lets a run's properties be set after its text was added and still precede it.
    if (pugi::xml_node existing = parent.child(name.c_str()))
        return existing;
    return parent.prepend_child(name.c_str());
}

// The number of children named `name`.
int count_children(pugi::xml_node parent, const std::string& name)
{
    // Counts direct children only, so rows or cells of a nested table are not included. The count
    // walks the list each time and costs time in proportion to its length.
    const auto children = parent.children(name.c_str());
    return static_cast<int>(std::distance(children.begin(), children.end()));
}

// The child named `name` at `index`, or an empty node.
pugi::xml_node nth_child(pugi::xml_node parent, const std::string& name, int index)
{
    // The index starts at zero and counts only children with this name: with tcPr, tc, tc in the
    // list, index 1 gives the second tc. A negative or too large index matches nothing and falls
    // through to the empty node, which callers turn into an error.
    int i = 0;
    for (pugi::xml_node child : parent.children(name.c_str())) {
        if (i++ == index)
            return child;
    }
    return {};
}

// Overwrites the attribute when it exists and appends it otherwise, so repeated calls can't
// produce a duplicate attribute, which would make the XML ill-formed.
void set_attribute(pugi::xml_node node, const std::string& name, const std::string& value)
{
    pugi::xml_attribute attribute = node.attribute(name.c_str());
    if (!attribute)
        attribute = node.append_attribute(name.c_str());
    attribute.set_value(value.c_str());
}

void set_attribute(pugi::xml_node node, const std::string& name, long long value)
{
    set_attribute(node, name, std::to_string(value));
}

// Text as XML 1.0 can hold it: control characters other than tab, line feed
// and carriage return, lone surrogates and U+FFFE/U+FFFF are dropped.
std::string xml_text(const QString& text)
{
    QString clean;
    clean.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A character outside the basic plane is two UTF-16 units and is kept only as a full pair.
        // The ++i consumes the low half so that the next round doesn't see it as a lone one. After
        // a lone high half, the following unit is still judged on its own.
        if (c.isHighSurrogate()) {
            if (i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                clean += c;
                clean += text[++i];
            }
            continue;
        }
        if (c.isLowSurrogate())
            continue;
        const char16_t u = c.unicode();
        // "a", U+0001, "b" comes out as "ab", while a tab between them would stay. pugixml escapes
        // markup characters on saving, but characters in this range are not allowed in XML 1.0
        // even when escaped.
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF)
            continue;
        clean += c;
    }
    return clean.toStdString();
}

// pugixml returns an empty string, not null, for a missing attribute or node, so lookups can be
// chained into this call and give an empty QString.
QString from_xml(const char* text)
{
    return QString::fromUtf8(text);
}

// An absent attribute arrives as an empty string and counts as off.
bool on_off(const char* value)
{
    const std::string_view v(value);
    return v == "1" || v == "true" || v == "on";
}

// A measure: a plain number in the attribute's own unit, or a number with a
// unit (mm, cm, in, pt, pc, pi), converted with `per_point` units per point.
std::optional<double> parse_measure(const char* text, double per_point)
{
    // An empty or absent value is reported as no value, so a caller can tell it from a real zero.
    const QString value = QString::fromUtf8(text).trimmed();
    if (value.isEmpty())
        return std::nullopt;
    // Each unit is paired with its length in points. An inch is 72 points or 25.4 mm, hence
    // 72/25.4 for one millimetre.
    static const std::pair<const char*, double> units[] = {{"mm", 72.0 / 25.4}, {"cm", 720.0 / 25.4}, {"in", 72.0},
                                                           {"pt", 1.0},         {"pc", 12.0},         {"pi", 12.0}};
    for (const auto& [unit, points] : units) {
        if (value.endsWith(QLatin1String(unit))) {
            bool ok = false;
            // Two characters are cut off because every unit in the table has two letters. With 20
            // units per point, "2.54cm" becomes 2.54 × 720 / 25.4 = 72 points, then 1440.
            const double number = value.chopped(2).toDouble(&ok);
            if (!ok || !std::isfinite(number))
                return std::nullopt;
            return number * points * per_point;
        }
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    // A bare number is already in the attribute's unit and is not multiplied: "1440" stays 1440
    // with any `per_point`.
    return number;
}

// Collects pugixml's output in memory. The library may call write several times for one document,
// so each block is appended and nothing is replaced.
class StringWriter : public pugi::xml_writer {
public:
    void write(const void* data, size_t size) override
    {
        bytes.append(static_cast<const char*>(data), qsizetype(size));
    }
    QByteArray bytes;
};

// The declaration must be kept as a node because serialize looks for it as the first child.
// Whitespace that is the sole content of an element is kept as well, otherwise a run holding just
// one space would lose it on the round trip.
constexpr unsigned PARSE_OPTIONS = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;

// Parses a copy of the bytes, so `data` may be a temporary. A failure is thrown as an Error with
// the part's name, the parser's description and the offset, so no caller gets a half-read tree.
pugi::xml_document parse_part(const QByteArray& data, const QString& part_name)
{
    pugi::xml_document document;
    const pugi::xml_parse_result result =
        document.load_buffer(data.constData(), static_cast<size_t>(data.size()), PARSE_OPTIONS);
    if (!result)
        throw Error(QStringLiteral("部品 %1 のXMLが壊れています: %2（位置 %3）")
                        .arg(part_name, QString::fromUtf8(result.description()))
                        .arg(result.offset));
    return document;
}

QByteArray serialize(pugi::xml_document& document)
{
    // Always declared UTF-8: that is what the writer produces, whatever the part was.
    pugi::xml_node declaration = document.first_child();
    if (declaration.type() != pugi::node_declaration) {
        declaration = document.prepend_child(pugi::node_declaration);
        declaration.append_attribute("version") = "1.0";
    }
    // On a declaration created here the attributes are added as version, encoding, standalone,
    // which is the order XML demands.
    set_attribute(declaration, "encoding", std::string("UTF-8"));
    if (!declaration.attribute("standalone"))
        declaration.append_attribute("standalone") = "yes";
    StringWriter writer;
    // Raw format adds no line breaks or indentation, which could otherwise turn up as text. The
    // flag against an automatic declaration is set because the tree already carries its own.
    document.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return writer.bytes;
}

// The prefix that `root` binds to `uri`; a new binding on `root` when there is none.
std::string bind_prefix(pugi::xml_node root, const char* uri, const std::string& preferred)
{
    // Only prefixed bindings are considered. A default namespace with the same URI doesn't help,
    // since the callers build every name as prefix, colon, local name.
    for (pugi::xml_attribute attribute : root.attributes()) {
        const std::string_view name(attribute.name());
        if (name.substr(0, 6) == "xmlns:" && std::string_view(attribute.value()) == uri)
            return std::string(name.substr(6));
    }
    // The preferred prefix may already stand for another URI. If "a" is taken, "a1" is tried, then
    // "a2", until one is free; rebinding it would change the meaning of existing elements.
    std::string prefix = preferred;
    for (int n = 1; root.attribute(("xmlns:" + prefix).c_str()); ++n)
        prefix = preferred + std::to_string(n);
    root.append_attribute(("xmlns:" + prefix).c_str()) = uri;
    return prefix;
}

// The prefix of `root`'s own name, which must be bound to `uri`.
std::string root_prefix(pugi::xml_node root, const char* uri)
{
    // The empty result covers two cases: the root has no prefix at all, or its prefix is not bound
    // to `uri` on the root itself. Callers treat both as a part of the wrong kind.
    const std::string prefix(prefix_of(root.name()));
    const std::string declaration = prefix.empty() ? std::string("xmlns") : "xmlns:" + prefix;
    if (prefix.empty() || std::string_view(root.attribute(declaration.c_str()).value()) != uri)
        return {};
    return prefix;
}

// A relationship target resolved against the folder of its source part.
QString resolve_target(const QString& source_folder, const QString& target)
{
    // A leading slash means the package root, anything else is relative to the source folder. From
    // "word/", "styles.xml" gives "word/styles.xml", "/word/styles.xml" gives the same, and
    // "../custom/x.xml" gives "custom/x.xml".
    QString path = target.startsWith(u'/') ? target.mid(1) : source_folder + target;
    path = QDir::cleanPath(path);
    // Archive entry names have no leading slash, so any that remain after cleaning are stripped
    // before the lookup.
    while (path.startsWith(u'/'))
        path.remove(0, 1);
    return path;
}

// The slash is kept, so a file name can be appended directly: "word/document.xml" gives "word/". A
// part at the package root gives an empty string, which also joins correctly.
QString folder_of(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

// "word/document.xml" becomes "word/_rels/document.xml.rels". Without a slash the index is -1, so
// left(0) and mid(0) give "_rels/document.xml.rels" with no special case.
QString rels_part_of(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// Works because the names picture_format returns are also the image subtypes: "jpeg" gives
// "image/jpeg". A new format must fit both uses or be mapped here.
QString content_type_of(const QString& format)
{
    return QStringLiteral("image/") + format;
}

} // namespace

// Decides by the leading bytes and ignores the file name. The result serves as file extension and
// content subtype, and an empty string means the format is not supported.
QString picture_format(const QByteArray& head)
{
    const auto starts = [&head](std::string_view magic) {
        // The length test comes first so that memcmp doesn't read past the end of a short or empty
        // file.
        return head.size() >= qsizetype(magic.size()) && std::memcmp(head.constData(), magic.data(), magic.size()) == 0;
    };
    if (starts("\xFF\xD8\xFF"))
        return QStringLiteral("jpeg");
    if (starts("\x89PNG\r\n\x1A\n"))
        return QStringLiteral("png");
    if (starts("GIF87a") || starts("GIF89a"))
        return QStringLiteral("gif");
    // The length is given explicitly because these signatures contain a zero byte, where a view
    // built from the plain literal would stop.
    if (starts(std::string_view("II*\0", 4)) || starts(std::string_view("MM\0*", 4)))
        return QStringLiteral("tiff");
    if (starts("BM"))
        return QStringLiteral("bmp");
    return {};
}

// Holds everything the handles share: the parsed parts, the prefixes and the counters. Each part
// has a flag or index that tells save whether to serialize it or copy the original entry.
struct Document::Impl {
    // The archive is built on these bytes. Members are destroyed in reverse order, so declaring
    // the bytes first keeps them alive until the archive is gone.
    QByteArray package;
    std::unique_ptr<zip_io::SourceArchive> archive;

    QString main_part;
    long long main_index = -1;
    pugi::xml_document main;
    std::string w, r, wp, a, pic; // prefixes in the main part
    // A handle into `main`, so `main` must not be reassigned once this is set.
    pugi::xml_node body;

    QString rels_part;
    // Empty when the template has no relationships part for the main part. save then adds one as a
    // new entry.
    std::optional<long long> rels_index;
    pugi::xml_document rels;
    bool rels_changed = false;

    long long content_types_index = -1;
    pugi::xml_document content_types;
    bool content_types_changed = false;

    bool styles_loaded = false;
    pugi::xml_document styles;
    // Empty until load_styles has run. It is separate from `w` because the styles part may bind
    // the same namespace to a different prefix.
    std::string sw; // prefix in the styles part

    // Owns the folder with the picture files, and QTemporaryDir deletes it on destruction. The
    // paths in `media` are therefore good only while this object lives.
    std::unique_ptr<QTemporaryDir> spool;
    std::vector<zip_io::OutputEntry> media;
    // Includes the ids read from the template and those handed out since, so it must be filled
    // before new_relationship_id is first called.
    QSet<QString> used_rel_ids;
    std::optional<long long> next_drawing_id;
    int last_media_number = 0;

    std::string wn(std::string_view local) const { return qualified(w, local); }

    // Returns the sectPr that must be the last element of the body. New blocks are inserted before
    // it, which keeps it last, and trailing text nodes are skipped. Without it there is no
    // insertion point, so it throws.
    pugi::xml_node final_section() const
    {
        pugi::xml_node last = body.last_child();
        while (last && last.type() != pugi::node_element)
            last = last.previous_sibling();
        if (!last || local_name(last.name()) != "sectPr" || prefix_of(last.name()) != w)
            throw Error(QStringLiteral("文書の本文に最後のセクション設定がありません。"));
        return last;
    }

    void load_styles()
    {
        if (styles_loaded)
            return;
        // Set before the search so that a template with no styles relationship is searched once.
        // The tree then stays empty, which find_style reports as "not found".
        styles_loaded = true;
        for (pugi::xml_node relation : rels.document_element().children()) {
            // An external target lies outside the package and can't be looked up in the archive,
            // so the search moves on to the next relationship.
            if (std::string_view(relation.attribute("Type").value()) != REL_STYLES ||
                std::string_view(relation.attribute("TargetMode").value()) == "External")
                continue;
            const QString part = resolve_target(folder_of(main_part), from_xml(relation.attribute("Target").value()));
            const std::optional<long long> index = archive->find(part);
            if (!index)
                throw Error(QStringLiteral("スタイルの部品 %1 がありません。").arg(part));
            styles = parse_part(archive->read(*index), part);
            sw = root_prefix(styles.document_element(), W_NS);
            if (sw.empty() || local_name(styles.document_element().name()) != "styles")
                throw Error(QStringLiteral("部品 %1 にスタイルがありません。").arg(part));
            return;
        }
    }

    // Reads only what the style itself states and does not follow the style it is based on.
    // Missing elements give empty strings for id and name, while font and size are assigned only
    // when their attributes exist.
    StyleInfo style_info(pugi::xml_node style) const
    {
        StyleInfo info;
        info.style_id = from_xml(style.attribute(qualified(sw, "styleId").c_str()).value());
        info.name =
            from_xml(style.child(qualified(sw, "name").c_str()).attribute(qualified(sw, "val").c_str()).value());
        const pugi::xml_node run_properties = style.child(qualified(sw, "rPr").c_str());
        const pugi::xml_attribute ascii =
            run_properties.child(qualified(sw, "rFonts").c_str()).attribute(qualified(sw, "ascii").c_str());
        if (ascii)
            info.ascii_font = from_xml(ascii.value());
        const pugi::xml_attribute size =
            run_properties.child(qualified(sw, "sz").c_str()).attribute(qualified(sw, "val").c_str());
        if (size)
            info.size_half_points = parse_measure(size.value(), 2.0);
        return info;
    }

    // Loads the styles on first use and returns the first match in document order. Predicates must
    // build their names from `sw` when they are called and not beforehand, because `sw` is filled
    // by load_styles inside this method.
    template <typename Predicate> std::optional<StyleInfo> find_style(Predicate&& predicate)
    {
        load_styles();
        if (!styles.document_element())
            return std::nullopt;
        const std::string style_name = qualified(sw, "style");
        for (pugi::xml_node style : styles.document_element().children(style_name.c_str())) {
            if (predicate(style))
                return style_info(style);
        }
        return std::nullopt;
    }

    // Ids of drawing objects must be unique across the package: start above
    // every wp:docPr id any part of the template uses.
    long long take_drawing_id()
    {
        // The scan reads every XML entry of the archive, so it is put off until the first picture
        // and done once. After that the counter alone keeps ids apart: a highest id of 7 gives 8,
        // then 9.
        if (!next_drawing_id) {
            long long highest = 0;
            for (long long i = 0; i < archive->entry_count(); ++i) {
                if (!archive->entry_name(i).endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive))
                    continue;
                const QByteArray data = archive->read(i);
                // A cheap byte search that avoids parsing parts without drawings. A false hit does
                // no harm, since the query below decides by element name.
                if (!data.contains("docPr"))
                    continue;
                pugi::xml_document part;
                // A part that fails to parse is passed over here and not reported, as it is only
                // being searched for ids.
                if (!part.load_buffer(data.constData(), static_cast<size_t>(data.size()), PARSE_OPTIONS))
                    continue;
                // Matching the local name finds the elements whatever prefix a part uses. An id
                // that is missing or not a number counts as 0 and can't raise the maximum.
                for (pugi::xpath_node found : part.select_nodes("//*[local-name()='docPr']")) {
                    const long long id = found.node().attribute("id").as_llong(0);
                    highest = std::max(highest, id);
                }
            }
            next_drawing_id = highest + 1;
        }
        return (*next_drawing_id)++;
    }

    QString new_relationship_id()
    {
        // Starting at the number of known ids usually hits a free one at once. With rId1, rId2 and
        // rId5 taken, the first try is rId4; the next call starts at rId5, finds it taken and
        // returns rId6.
        for (long long n = used_rel_ids.size() + 1;; ++n) {
            const QString id = QStringLiteral("rId%1").arg(n);
            if (!used_rel_ids.contains(id)) {
                used_rel_ids.insert(id);
                return id;
            }
        }
    }

    void ensure_default_content_type(const QString& extension, const QString& content_type)
    {
        pugi::xml_node types = content_types.document_element();
        pugi::xml_node last_default;
        for (pugi::xml_node entry : types.children()) {
            if (local_name(entry.name()) != "Default")
                continue;
            last_default = entry;
            // Extensions are compared without regard to case, so an entry for "PNG" already covers
            // "png". A second entry for the same extension would make the package invalid.
            if (from_xml(entry.attribute("Extension").value()).compare(extension, Qt::CaseInsensitive) == 0)
                return;
        }
        // The new element takes the root's prefix, or none, so that it lands in the same namespace
        // as its siblings.
        const std::string_view prefix = prefix_of(types.name());
        const std::string name = prefix.empty() ? std::string("Default") : qualified(prefix, "Default");
        // New entries join the other Default elements, or go to the front when there are none, so
        // they stay ahead of the Override elements.
        pugi::xml_node added =
            last_default ? types.insert_child_after(name.c_str(), last_default) : types.prepend_child(name.c_str());
        added.append_attribute("Extension") = extension.toStdString().c_str();
        added.append_attribute("ContentType") = content_type.toStdString().c_str();
        // Without this flag save would copy the original entry and the new image type would be
        // lost.
        content_types_changed = true;
    }
};

Document::Document(std::unique_ptr<Impl> impl) : impl_(std::move(impl))
{
}
// Defaulted here and not in the header because destroying a unique_ptr to Impl needs the complete
// type, which is known only in this source.
Document::~Document() = default;

// Each step depends on the one before: relationships name the main part, the name selects its
// content type, and only then is the XML parsed. Any failed check throws, so a caller gets a
// usable Document or none.
std::unique_ptr<Document> Document::open(QByteArray package)
{
    auto impl = std::make_unique<Impl>();
    impl->package = std::move(package);
    impl->archive = std::make_unique<zip_io::SourceArchive>(impl->package);
    zip_io::SourceArchive& archive = *impl->archive;

    // The main part, through the package relationships.
    const std::optional<long long> package_rels = archive.find(QStringLiteral("_rels/.rels"));
    if (!package_rels)
        throw Error(QStringLiteral("パッケージにリレーションシップの部品がありません。"));
    const pugi::xml_document package_relations = parse_part(archive.read(*package_rels), QStringLiteral("_rels/.rels"));
    for (pugi::xml_node relation : package_relations.document_element().children()) {
        if (std::string_view(relation.attribute("Type").value()) == REL_OFFICE_DOCUMENT) {
            // Package relationships are relative to the package root, hence the empty source
            // folder. Only the first relationship of this type is used.
            impl->main_part = resolve_target(QString(), from_xml(relation.attribute("Target").value()));
            break;
        }
    }
    if (impl->main_part.isEmpty())
        throw Error(QStringLiteral("パッケージに本文の部品が指定されていません。"));
    const std::optional<long long> main_index = archive.find(impl->main_part);
    if (!main_index)
        throw Error(QStringLiteral("本文の部品 %1 がありません。").arg(impl->main_part));
    impl->main_index = *main_index;
    // From here on the name is the archive's own spelling, on which the content type lookup and
    // the paths of the relationships and pictures are based.
    impl->main_part = archive.entry_name(*main_index);

    // Its content type: a template becomes a document; macros are refused.
    const std::optional<long long> types_index = archive.find(QStringLiteral("[Content_Types].xml"));
    if (!types_index)
        throw Error(QStringLiteral("パッケージにコンテンツタイプがありません。"));
    impl->content_types_index = *types_index;
    impl->content_types = parse_part(archive.read(*types_index), QStringLiteral("[Content_Types].xml"));
    pugi::xml_node main_override;
    for (pugi::xml_node entry : impl->content_types.document_element().children()) {
        if (local_name(entry.name()) == "Override" &&
            from_xml(entry.attribute("PartName").value()).compare(u'/' + impl->main_part, Qt::CaseInsensitive) == 0)
            main_override = entry;
    }
    // A view into the attribute's storage: it must not be read after set_value replaces that text.
    // With no matching Override it is empty, which takes the refusing branch below.
    const std::string_view main_type = main_override.attribute("ContentType").value();
    if (main_type == CT_TEMPLATE) {
        main_override.attribute("ContentType").set_value(CT_DOCUMENT);
        impl->content_types_changed = true;
    } else if (main_type != CT_DOCUMENT) {
        throw Error(QStringLiteral("本文の部品のコンテンツタイプ「%1」はWord文書のものではありません。")
                        .arg(from_xml(std::string(main_type).c_str())));
    }

    impl->main = parse_part(archive.read(*main_index), impl->main_part);
    pugi::xml_node root = impl->main.document_element();
    // Every later name in the main part uses this prefix. A root without a prefix gives an empty
    // string and is rejected.
    impl->w = root_prefix(root, W_NS);
    if (impl->w.empty() || local_name(root.name()) != "document")
        throw Error(QStringLiteral("本文の部品 %1 はWord文書ではありません。").arg(impl->main_part));
    impl->body = root.child(impl->wn("body").c_str());
    if (!impl->body)
        throw Error(QStringLiteral("文書に本文がありません。"));
    // Bound on the root so the prefixes are in scope wherever a drawing is inserted. Prefixes the
    // template already declares for these URIs are reused.
    impl->r = bind_prefix(root, R_NS, "r");
    impl->wp = bind_prefix(root, WP_NS, "wp");
    impl->a = bind_prefix(root, A_NS, "a");
    impl->pic = bind_prefix(root, PIC_NS, "pic");

    // The main part's relationships (created when it has none).
    impl->rels_part = rels_part_of(impl->main_part);
    impl->rels_index = archive.find(impl->rels_part);
    if (impl->rels_index) {
        impl->rels_part = archive.entry_name(*impl->rels_index);
        impl->rels = parse_part(archive.read(*impl->rels_index), impl->rels_part);
    } else {
        // This root has no prefix, only a default namespace, and add_picture follows that form
        // when it names its children.
        impl->rels.append_child("Relationships").append_attribute("xmlns") = RELS_NS;
        impl->rels_changed = true;
    }
    // Done for both the read and the new part, before any id can be requested.
    for (pugi::xml_node relation : impl->rels.document_element().children())
        impl->used_rel_ids.insert(from_xml(relation.attribute("Id").value()));

    return std::unique_ptr<Document>(new Document(std::move(impl)));
}

// Looks only at paragraphs directly in the body, not inside tables. No paragraph gives no value,
// while a paragraph without a style gives an empty string, so the two can be told apart.
std::optional<QString> Document::first_body_paragraph_style() const
{
    const pugi::xml_node paragraph = impl_->body.child(impl_->wn("p").c_str());
    if (!paragraph)
        return std::nullopt;
    const pugi::xml_node style = paragraph.child(impl_->wn("pPr").c_str()).child(impl_->wn("pStyle").c_str());
    return from_xml(style.attribute(impl_->wn("val").c_str()).value());
}

// Compares the UTF-8 bytes exactly, so case matters. Reading `sw` inside the lambda is deliberate:
// it is filled only once find_style has loaded the part.
std::optional<StyleInfo> Document::style_by_id(const QString& style_id) const
{
    const std::string id = style_id.toStdString();
    return impl_->find_style(
        [&](pugi::xml_node style) { return id == style.attribute(qualified(impl_->sw, "styleId").c_str()).value(); });
}

// Matches the w:name value stored in the file, which may differ from the style id and from the
// name Word shows in a translated interface.
std::optional<StyleInfo> Document::style_by_name(const QString& name) const
{
    const std::string wanted = name.toStdString();
    return impl_->find_style([&](pugi::xml_node style) {
        return wanted ==
               style.child(qualified(impl_->sw, "name").c_str()).attribute(qualified(impl_->sw, "val").c_str()).value();
    });
}

// Both conditions are needed, because character, table and numbering styles can have a default of
// their own.
std::optional<StyleInfo> Document::default_paragraph_style() const
{
    return impl_->find_style([&](pugi::xml_node style) {
        return std::string_view(style.attribute(qualified(impl_->sw, "type").c_str()).value()) == "paragraph" &&
               on_off(style.attribute(qualified(impl_->sw, "default").c_str()).value());
    });
}

// All measures are returned in twips, 20 to a point: "11906" is taken as it is, and "210mm"
// becomes about 11905.5. A missing pgSz or pgMar leaves its fields without a value and raises no
// error.
SectionInfo Document::section() const
{
    const pugi::xml_node section = impl_->final_section();
    const auto measure = [&](pugi::xml_node node, const char* local) -> std::optional<double> {
        const pugi::xml_attribute attribute = node.attribute(impl_->wn(local).c_str());
        if (!attribute)
            return std::nullopt;
        return parse_measure(attribute.value(), 20.0);
    };
    SectionInfo info;
    const pugi::xml_node size = section.child(impl_->wn("pgSz").c_str());
    info.page_width = measure(size, "w");
    info.page_height = measure(size, "h");
    info.landscape = std::string_view(size.attribute(impl_->wn("orient").c_str()).value()) == "landscape";
    const pugi::xml_node margins = section.child(impl_->wn("pgMar").c_str());
    info.left = measure(margins, "left");
    info.right = measure(margins, "right");
    info.top = measure(margins, "top");
    info.bottom = measure(margins, "bottom");
    return info;
}

// Works on the last section. Width and height are stored exactly as given; the landscape flag sets
// the orientation mark and does not swap them.
void Document::set_page_size(long long width_twips, long long height_twips, bool landscape)
{
    pugi::xml_node size = ordered_child(impl_->final_section(), impl_->w, "pgSz", SECTPR_ORDER);
    set_attribute(size, impl_->wn("w"), width_twips);
    set_attribute(size, impl_->wn("h"), height_twips);
    if (landscape)
        set_attribute(size, impl_->wn("orient"), std::string("landscape"));
}

// Removes everything before the last section settings, which keep the page layout. Handles to
// removed paragraphs or tables must not be used afterwards. Pictures already registered and their
// relationships stay.
void Document::clear_body()
{
    const pugi::xml_node section = impl_->final_section();
    while (impl_->body.first_child() != section)
        impl_->body.remove_child(impl_->body.first_child());
}

// Inserted before the section settings and not appended to the body, since those must remain the
// last element.
Paragraph Document::append_paragraph()
{
    return Paragraph(this, impl_->body.insert_child_before(impl_->wn("p").c_str(), impl_->final_section()));
}

// The break sits in a run of its own paragraph, which is returned so that the caller can go on
// formatting it or add runs after the break.
Paragraph Document::append_page_break()
{
    Paragraph paragraph = append_paragraph();
    paragraph.append_run().add_page_break();
    return paragraph;
}

// Builds the properties and the grid but no rows. The children are appended in the order the
// schema requires, so ordered_child isn't needed. Two columns of 4500 twips give a table width of
// 9000.
Table Document::append_table(int columns, long long column_twips)
{
    const std::string& w = impl_->w;
    pugi::xml_node table = impl_->body.insert_child_before(impl_->wn("tbl").c_str(), impl_->final_section());
    pugi::xml_node properties = table.append_child(impl_->wn("tblPr").c_str());
    pugi::xml_node width = properties.append_child(impl_->wn("tblW").c_str());
    set_attribute(width, impl_->wn("w"), column_twips * columns);
    set_attribute(width, impl_->wn("type"), std::string("dxa"));
    set_attribute(properties.append_child(impl_->wn("jc").c_str()), impl_->wn("val"), std::string("center"));
    // Fixed layout makes Word keep the given column widths and not stretch them to fit the
    // content.
    set_attribute(properties.append_child(impl_->wn("tblLayout").c_str()), impl_->wn("type"), std::string("fixed"));
    // No side margins in the cells: a picture fitted to the column's width stays inside it.
    pugi::xml_node margins = properties.append_child(impl_->wn("tblCellMar").c_str());
    for (const char* side : {"left", "right"}) {
        pugi::xml_node margin = margins.append_child(qualified(w, side).c_str());
        set_attribute(margin, impl_->wn("w"), 0);
        set_attribute(margin, impl_->wn("type"), std::string("dxa"));
    }
    pugi::xml_node grid = table.append_child(impl_->wn("tblGrid").c_str());
    // append_row reads these entries back, so the grid is the one place that holds the number and
    // width of the columns.
    for (int i = 0; i < columns; ++i)
        set_attribute(grid.append_child(impl_->wn("gridCol").c_str()), impl_->wn("w"), column_twips);
    return Table(this, table);
}

// Moves the file into the spool folder, so it no longer exists at `path` on success. The checks
// and the move come before any change to the relationships, so a failure there leaves no link to a
// picture that isn't in the package.
Picture Document::add_picture_file(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("%1: %2").arg(path, file.errorString()));
    // 16 bytes are enough, as the longest signature has 8.
    const QString format = picture_format(file.read(16));
    file.close();
    if (format.isEmpty())
        throw Error(QStringLiteral("%1 はJPEG・PNG・GIF・TIFF・BMPのどの画像でもありません。").arg(path));

    if (!impl_->spool) {
        impl_->spool = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zumoreka-XXXXXX"));
        if (!impl_->spool->isValid()) {
            const QString text = impl_->spool->errorString();
            // The error text is copied before the object is destroyed. Clearing the pointer lets a
            // later call try again, where an invalid folder would otherwise be taken as ready.
            impl_->spool.reset();
            throw Error(QStringLiteral("画像の一時フォルダーを作れません: %1").arg(text));
        }
    }
    // A part name that neither the template nor an earlier picture uses: the
    // numbers only grow, skipping those the template has taken.
    const QString folder = folder_of(impl_->main_part);
    const QString media_folder = QStringLiteral("media/");
    QString name;
    do
        name = QStringLiteral("zm_image%1.%2").arg(++impl_->last_media_number).arg(format);
    while (impl_->archive->find(folder + media_folder + name));
    // The target is relative to the main part's folder, whereas the archive entry needs the full
    // path: "media/zm_image1.png" against "word/media/zm_image1.png".
    const QString target = media_folder + name;

    const QString spooled = impl_->spool->filePath(name);
    if (!file.rename(spooled))
        throw Error(QStringLiteral("%1 を %2 へ移せません: %3").arg(path, spooled, file.errorString()));
    zip_io::OutputEntry entry;
    entry.kind = zip_io::OutputEntry::Kind::file;
    entry.name = folder + target;
    entry.file_path = spooled;
    impl_->media.push_back(std::move(entry));

    const QString id = impl_->new_relationship_id();
    pugi::xml_node relations = impl_->rels.document_element();
    // An unprefixed child inherits the root's default namespace. If the root has a prefix, the
    // child must repeat it.
    const std::string relationship_name = prefix_of(relations.name()).empty()
                                              ? std::string("Relationship")
                                              : qualified(prefix_of(relations.name()), "Relationship");
    pugi::xml_node relation = relations.append_child(relationship_name.c_str());
    relation.append_attribute("Id") = id.toStdString().c_str();
    relation.append_attribute("Type") = REL_IMAGE;
    relation.append_attribute("Target") = target.toStdString().c_str();
    impl_->rels_changed = true;
    // The package needs a content type for each extension it holds; the call does nothing when
    // this one is already listed.
    impl_->ensure_default_content_type(format, content_type_of(format));
    // The result is only the relationship id, so one stored file can be shown in several runs of
    // this document.
    return Picture{id};
}

// Builds a list with one entry per source entry, in the source order, then adds the new parts. The
// picture entries are copied and not moved out of `media`, so the document can be saved again.
void Document::save(const QString& path)
{
    std::vector<zip_io::OutputEntry> entries;
    const auto bytes_entry = [](const QString& name, QByteArray bytes) {
        zip_io::OutputEntry entry;
        entry.kind = zip_io::OutputEntry::Kind::bytes;
        entry.name = name;
        entry.bytes = std::move(bytes);
        return entry;
    };
    const long long count = impl_->archive->entry_count();
    entries.reserve(static_cast<size_t>(count) + impl_->media.size() + 1);
    for (long long i = 0; i < count; ++i) {
        const QString name = impl_->archive->entry_name(i);
        if (i == impl_->main_index) {
            // The main part has no change flag and is serialized each time; at the least it may
            // have gained namespace bindings at opening.
            entries.push_back(bytes_entry(name, serialize(impl_->main)));
        } else if (i == impl_->content_types_index && impl_->content_types_changed) {
            entries.push_back(bytes_entry(name, serialize(impl_->content_types)));
        } else if (impl_->rels_index && i == *impl_->rels_index && impl_->rels_changed) {
            entries.push_back(bytes_entry(name, serialize(impl_->rels)));
        } else {
            zip_io::OutputEntry entry;
            // An unchanged entry is named by its index in the source archive and is not parsed or
            // serialized again.
            entry.kind = zip_io::OutputEntry::Kind::copy;
            entry.name = name;
            entry.source_index = i;
            entries.push_back(std::move(entry));
        }
    }
    // The template had no such part, so the loop above could not have written it. It is added even
    // when it holds no relationship.
    if (!impl_->rels_index)
        entries.push_back(bytes_entry(impl_->rels_part, serialize(impl_->rels)));
    for (const zip_io::OutputEntry& picture : impl_->media)
        entries.push_back(picture);
    zip_io::write_archive(path, *impl_->archive, entries);
}

// ---- Blocks ----

void Paragraph::set_alignment(Alignment alignment)
{
    const std::string& w = document_->impl_->w;
    pugi::xml_node properties = first_child(node_, qualified(w, "pPr"));
    pugi::xml_node jc = ordered_child(properties, w, "jc", PPR_ORDER);
    // Any value other than left and right is written as "center".
    const char* value = alignment == Alignment::left ? "left" : alignment == Alignment::right ? "right" : "center";
    set_attribute(jc, qualified(w, "val"), std::string(value));
}

Run Paragraph::append_run()
{
    return Run(document_, node_.append_child(document_->impl_->wn("r").c_str()));
}

// Sets the three slots for Latin, other high-range and East Asian characters, so mixed text uses
// one font. The complex script slot is left as it is.
void Run::set_fonts(const QString& font_name)
{
    const std::string& w = document_->impl_->w;
    pugi::xml_node fonts = ordered_child(first_child(node_, qualified(w, "rPr")), w, "rFonts", RPR_ORDER);
    const std::string name = xml_text(font_name);
    for (const char* slot : {"ascii", "hAnsi", "eastAsia"})
        set_attribute(fonts, qualified(w, slot), name);
}

// The value is in half-points: 21 means 10.5 points. It may be called before or after text is
// added, since the properties are placed first in the run.
void Run::set_size(long long half_points)
{
    const std::string& w = document_->impl_->w;
    pugi::xml_node size = ordered_child(first_child(node_, qualified(w, "rPr")), w, "sz", RPR_ORDER);
    set_attribute(size, qualified(w, "val"), half_points);
}

// Each call adds a separate text element after what the run already holds. Line feeds stay
// characters inside the element; add_break makes a line break.
void Run::add_text(const QString& text)
{
    const std::string clean = xml_text(text);
    pugi::xml_node t = node_.append_child(document_->impl_->wn("t").c_str());
    // Word drops leading, trailing and repeated spaces unless told to keep them.
    const bool keep_spaces = !clean.empty() && (std::isspace(static_cast<unsigned char>(clean.front())) ||
                                                std::isspace(static_cast<unsigned char>(clean.back())) ||
                                                clean.find("  ") != std::string::npos);
    if (keep_spaces)
        t.append_attribute("xml:space") = "preserve";
    t.text().set(clean.c_str());
}

void Run::add_break()
{
    node_.append_child(document_->impl_->wn("br").c_str());
}

void Run::add_page_break()
{
    pugi::xml_node br = node_.append_child(document_->impl_->wn("br").c_str());
    set_attribute(br, document_->impl_->wn("type"), std::string("page"));
}

// Builds an inline picture whose elements are appended in schema order, so the order of the
// statements matters. The relationship id in `picture` must come from this same document, as it is
// resolved through the main part's relationships.
void Run::add_picture(const Picture& picture, long long cx, long long cy, const QString& description)
{
    // Checked before an id is taken or a node added, so a rejected size leaves the run unchanged.
    // An EMU is 1/914400 of an inch, or 1/360000 of a centimetre.
    if (cx < 1 || cy < 1 || cx > MAX_EMU || cy > MAX_EMU)
        throw Error(QStringLiteral("画像の大きさ %1 × %2 EMU は扱える範囲を超えています。").arg(cx).arg(cy));
    Document::Impl& impl = *document_->impl_;
    const long long id = impl.take_drawing_id();
    const std::string descr = xml_text(description);
    const std::string name = "Picture " + std::to_string(id);
    const auto wp = [&](std::string_view local) { return qualified(impl.wp, local); };
    const auto a = [&](std::string_view local) { return qualified(impl.a, local); };
    const auto pic = [&](std::string_view local) { return qualified(impl.pic, local); };

    pugi::xml_node inline_node = node_.append_child(impl.wn("drawing").c_str()).append_child(wp("inline").c_str());
    for (const char* distance : {"distT", "distB", "distL", "distR"})
        inline_node.append_attribute(distance) = 0;
    // This is the space the picture takes in the line. The same numbers go into a:ext below, and
    // the two must agree.
    pugi::xml_node extent = inline_node.append_child(wp("extent").c_str());
    extent.append_attribute("cx") = cx;
    extent.append_attribute("cy") = cy;
    pugi::xml_node effect = inline_node.append_child(wp("effectExtent").c_str());
    for (const char* side : {"l", "t", "r", "b"})
        effect.append_attribute(side) = 0;
    pugi::xml_node properties = inline_node.append_child(wp("docPr").c_str());
    // Taken anew for each placement, so showing the same picture twice gives two ids.
    properties.append_attribute("id") = id;
    properties.append_attribute("name") = name.c_str();
    properties.append_attribute("descr") = descr.c_str();
    inline_node.append_child(wp("cNvGraphicFramePr").c_str())
        .append_child(a("graphicFrameLocks").c_str())
        .append_attribute("noChangeAspect") = 1;

    pugi::xml_node data = inline_node.append_child(a("graphic").c_str()).append_child(a("graphicData").c_str());
    // This URI tells the reader what kind of content the generic graphic container holds.
    data.append_attribute("uri") = PIC_NS;
    pugi::xml_node pic_node = data.append_child(pic("pic").c_str());
    pugi::xml_node non_visual = pic_node.append_child(pic("nvPicPr").c_str());
    pugi::xml_node c_nv_pr = non_visual.append_child(pic("cNvPr").c_str());
    c_nv_pr.append_attribute("id") = 0;
    c_nv_pr.append_attribute("name") = descr.c_str();
    non_visual.append_child(pic("cNvPicPr").c_str());
    pugi::xml_node fill = pic_node.append_child(pic("blipFill").c_str());
    // The link to the image data: the id leads to the relationship, and its target leads to the
    // file under media. The attribute needs the prefix bound to the relationships namespace.
    fill.append_child(a("blip").c_str()).append_attribute(qualified(impl.r, "embed").c_str()) =
        picture.relationship_id.toStdString().c_str();
    // Stretches the image over the whole shape, so cx and cy alone decide the proportions shown.
    fill.append_child(a("stretch").c_str()).append_child(a("fillRect").c_str());
    pugi::xml_node shape = pic_node.append_child(pic("spPr").c_str());
    pugi::xml_node transform = shape.append_child(a("xfrm").c_str());
    pugi::xml_node offset = transform.append_child(a("off").c_str());
    offset.append_attribute("x") = 0;
    offset.append_attribute("y") = 0;
    pugi::xml_node ext = transform.append_child(a("ext").c_str());
    ext.append_attribute("cx") = cx;
    ext.append_attribute("cy") = cy;
    pugi::xml_node geometry = shape.append_child(a("prstGeom").c_str());
    geometry.append_attribute("prst") = "rect";
    geometry.append_child(a("avLst").c_str());
}

// The cell properties must be the first child of the cell. In a cell made by append_row they
// already hold tcW (rank 1), so vAlign (rank 11) goes after it.
void Cell::set_vertical_center()
{
    const std::string& w = document_->impl_->w;
    pugi::xml_node align = ordered_child(first_child(node_, qualified(w, "tcPr")), w, "vAlign", TCPR_ORDER);
    set_attribute(align, qualified(w, "val"), std::string("center"));
}

// Lets a caller fill the empty paragraph that append_row puts in a cell; appending another would
// leave a blank line above the text.
Paragraph Cell::first_paragraph()
{
    pugi::xml_node paragraph = node_.child(document_->impl_->wn("p").c_str());
    if (!paragraph)
        paragraph = node_.append_child(document_->impl_->wn("p").c_str());
    return Paragraph(document_, paragraph);
}

Paragraph Cell::append_paragraph()
{
    return Paragraph(document_, node_.append_child(document_->impl_->wn("p").c_str()));
}

// Places trPr before the first cell even though the cells exist already. Only the value is written
// here and no height rule is set.
void Row::set_height(long long twips)
{
    const std::string& w = document_->impl_->w;
    pugi::xml_node properties = ordered_child(node_, w, "trPr", TR_ORDER);
    set_attribute(ordered_child(properties, w, "trHeight", TRPR_ORDER), qualified(w, "val"), twips);
}

int Row::cell_count() const
{
    return count_children(node_, document_->impl_->wn("tc"));
}

// The index starts at zero. A negative index or one equal to cell_count() ends in the error and
// not in an empty handle.
Cell Row::cell(int index)
{
    if (const pugi::xml_node cell = nth_child(node_, document_->impl_->wn("tc"), index))
        return Cell(document_, cell);
    throw Error(QStringLiteral("表の行にセル %1 がありません。").arg(index));
}

// Creates one cell for each column of the grid, with the width copied from it, so rows match the
// grid without the caller passing a count.
Row Table::append_row()
{
    const std::string& w = document_->impl_->w;
    pugi::xml_node row = node_.append_child(qualified(w, "tr").c_str());
    const std::string grid_column = qualified(w, "gridCol");
    for (pugi::xml_node column : node_.child(qualified(w, "tblGrid").c_str()).children(grid_column.c_str())) {
        pugi::xml_node cell = row.append_child(qualified(w, "tc").c_str());
        pugi::xml_node width =
            cell.append_child(qualified(w, "tcPr").c_str()).append_child(qualified(w, "tcW").c_str());
        set_attribute(width, qualified(w, "w"), column.attribute(qualified(w, "w").c_str()).as_llong());
        set_attribute(width, qualified(w, "type"), std::string("dxa"));
        // A cell must contain at least one paragraph, otherwise Word reports the file as damaged.
        cell.append_child(qualified(w, "p").c_str());
    }
    return Row(document_, row);
}

int Table::row_count() const
{
    return count_children(node_, document_->impl_->wn("tr"));
}

// Counts from zero in document order, so the row added last is at row_count() - 1.
Row Table::row(int index)
{
    if (const pugi::xml_node row = nth_child(node_, document_->impl_->wn("tr"), index))
        return Row(document_, row);
    throw Error(QStringLiteral("表に行 %1 がありません。").arg(index));
}

} // namespace docx
