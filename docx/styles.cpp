#include "docx/document_impl.h"

// What the template gives the layout: its styles, its first paragraph's
// style and its final section's page.
namespace docx {

using namespace xml;

namespace {

constexpr const char* REL_STYLES = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";

} // namespace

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
    const pugi::xml_attribute size =
        run_properties.child(qualified(sw, "sz").c_str()).attribute(qualified(sw, "val").c_str());
    if (size)
        info.size_half_points = parse_measure(size.value(), 2.0);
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
