#include "docx/document_impl.h"

#include <algorithm>

// What the template gives the layout: its styles, its first paragraph's
// style and its final section's page.
namespace docx {

using namespace xml;

namespace {

constexpr const char* REL_STYLES = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";

// The style of `type` whose id is `style_id` among `root`'s styles; null when there is none.
pugi::xml_node style_of_id(pugi::xml_node root, const std::string& sw, std::string_view type, std::string_view style_id)
{
    const std::string style_name = qualified(sw, "style");
    const std::string type_name = qualified(sw, "type");
    const std::string id_name = qualified(sw, "styleId");
    for (pugi::xml_node style : root.children(style_name.c_str())) {
        if (type == style.attribute(type_name.c_str()).value() && style_id == style.attribute(id_name.c_str()).value())
            return style;
    }
    return {};
}

// `style`'s look: its own properties, then those of each style up its
// w:basedOn chain (a style met twice ends the chain), then the document
// defaults.
ParagraphLook chain_look(pugi::xml_node root, const std::string& sw, pugi::xml_node style)
{
    ParagraphLook look;
    const std::string type = style.attribute(qualified(sw, "type").c_str()).value();
    std::vector<pugi::xml_node> seen;
    while (style && std::find(seen.begin(), seen.end(), style) == seen.end()) {
        seen.push_back(style);
        look.inherit(
            read_look(style.child(qualified(sw, "pPr").c_str()), style.child(qualified(sw, "rPr").c_str()), sw));
        const std::string based_on =
            style.child(qualified(sw, "basedOn").c_str()).attribute(qualified(sw, "val").c_str()).value();
        style = based_on.empty() ? pugi::xml_node() : style_of_id(root, sw, type, based_on);
    }
    const pugi::xml_node defaults = root.child(qualified(sw, "docDefaults").c_str());
    look.inherit(read_look(defaults.child(qualified(sw, "pPrDefault").c_str()).child(qualified(sw, "pPr").c_str()),
                           defaults.child(qualified(sw, "rPrDefault").c_str()).child(qualified(sw, "rPr").c_str()),
                           sw));
    return look;
}

} // namespace

void ParagraphLook::inherit(const ParagraphLook& other)
{
    before = before ? before : other.before;
    after = after ? after : other.after;
    line = line ? line : other.line;
    rule = rule ? rule : other.rule;
    half_points = half_points ? half_points : other.half_points;
}

ParagraphLook read_look(pugi::xml_node properties, pugi::xml_node run_properties, const std::string& w)
{
    ParagraphLook look;
    const pugi::xml_node spacing = properties.child(qualified(w, "spacing").c_str());
    const auto twips = [&](const char* local) {
        return parse_measure(spacing.attribute(qualified(w, local).c_str()).value(), 20);
    };
    look.before = twips("before");
    look.after = twips("after");
    look.line = twips("line");
    if (const pugi::xml_attribute rule = spacing.attribute(qualified(w, "lineRule").c_str()))
        look.rule = rule.value();
    look.half_points = parse_measure(
        run_properties.child(qualified(w, "sz").c_str()).attribute(qualified(w, "val").c_str()).value(), 2);
    return look;
}

ParagraphLook paragraph_style_look(const pugi::xml_document& styles, const std::string& sw, std::string_view style_id)
{
    const pugi::xml_node root = styles.document_element();
    if (!root)
        return {};
    pugi::xml_node style = style_id.empty() ? pugi::xml_node() : style_of_id(root, sw, "paragraph", style_id);
    if (!style) {
        const std::string style_name = qualified(sw, "style");
        for (pugi::xml_node candidate : root.children(style_name.c_str())) {
            if (std::string_view(candidate.attribute(qualified(sw, "type").c_str()).value()) == "paragraph" &&
                on_off(candidate.attribute(qualified(sw, "default").c_str()).value())) {
                style = candidate;
                break;
            }
        }
    }
    // Without a default paragraph style, the document defaults alone.
    return chain_look(root, sw, style);
}

void Document::Impl::load_styles()
{
    if (styles_loaded)
        return;
    styles_loaded = true;
    const std::vector<QString> parts = related_parts(REL_STYLES);
    if (parts.empty())
        return;
    const QString& part = parts.front();
    const std::optional<long long> index = archive->find(part);
    if (!index)
        throw Error(QStringLiteral("スタイルの部品 %1 がありません。").arg(part));
    styles = parse_part(archive->read(*index), part);
    sw = root_prefix(styles.document_element(), W_NS);
    if (sw.empty() || local_name(styles.document_element().name()) != "styles")
        throw Error(QStringLiteral("部品 %1 にスタイルがありません。").arg(part));
}

StyleInfo Document::Impl::style_info(pugi::xml_node style) const
{
    StyleInfo info;
    info.style_id = from_xml(style.attribute(qualified(sw, "styleId").c_str()).value());
    info.name = from_xml(style.child(qualified(sw, "name").c_str()).attribute(qualified(sw, "val").c_str()).value());
    const pugi::xml_node run_properties = style.child(qualified(sw, "rPr").c_str());
    const pugi::xml_attribute ascii =
        run_properties.child(qualified(sw, "rFonts").c_str()).attribute(qualified(sw, "ascii").c_str());
    if (ascii)
        info.ascii_font = from_xml(ascii.value());
    info.size_half_points = chain_look(styles.document_element(), sw, style).half_points;
    return info;
}

std::optional<QString> Document::first_body_paragraph_style() const
{
    const pugi::xml_node paragraph = impl_->body.child(impl_->wn("p").c_str());
    if (!paragraph)
        return std::nullopt;
    const pugi::xml_node style = paragraph.child(impl_->wn("pPr").c_str()).child(impl_->wn("pStyle").c_str());
    return from_xml(style.attribute(impl_->wn("val").c_str()).value());
}

std::optional<StyleInfo> Document::style_by_id(const QString& style_id) const
{
    const std::string id = style_id.toStdString();
    return impl_->find_style(
        [&](pugi::xml_node style) { return id == style.attribute(qualified(impl_->sw, "styleId").c_str()).value(); });
}

std::optional<StyleInfo> Document::style_by_name(const QString& name) const
{
    const std::string wanted = name.toStdString();
    return impl_->find_style([&](pugi::xml_node style) {
        return wanted ==
               style.child(qualified(impl_->sw, "name").c_str()).attribute(qualified(impl_->sw, "val").c_str()).value();
    });
}

std::optional<StyleInfo> Document::default_paragraph_style() const
{
    return impl_->find_style([&](pugi::xml_node style) {
        return std::string_view(style.attribute(qualified(impl_->sw, "type").c_str()).value()) == "paragraph" &&
               on_off(style.attribute(qualified(impl_->sw, "default").c_str()).value());
    });
}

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

void Document::set_page_size(long long width_twips, long long height_twips, bool landscape)
{
    pugi::xml_node size = ordered_child(impl_->final_section(), impl_->w, "pgSz", schema_order::SECTPR);
    set_attribute(size, impl_->wn("w"), width_twips);
    set_attribute(size, impl_->wn("h"), height_twips);
    if (landscape)
        set_attribute(size, impl_->wn("orient"), std::string("landscape"));
}

void Document::drop_line_grid()
{
    const std::string type = impl_->wn("type");
    for (pugi::xml_node child : impl_->final_section().children()) {
        if (local_name(child.name()) == "docGrid" && prefix_of(child.name()) == impl_->w)
            child.remove_attribute(type.c_str());
    }
}

} // namespace docx
