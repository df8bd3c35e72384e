#include "docx/document_impl.h"

#include <algorithm>
#include <cmath>

// How far the template's headers and footers reach into the page: Word and
// LibreOffice move the body's edge inwards when a header or footer is taller
// than its margin, and the layout must know that edge.
namespace docx {

using namespace xml;

namespace {

constexpr const char* REL_HEADER = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header";
constexpr const char* REL_FOOTER = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer";
// The height of a single line as a multiple of the font size, for the
// fonts of templates: an estimate (the font files decide it in the end).
constexpr double LINE_PER_SIZE = 1.2;
// Word's size when nothing states one: 10 pt.
constexpr double DEFAULT_HALF_POINTS = 20;
constexpr double TWIPS_PER_HALF_POINT = 10;
constexpr double EMU_PER_TWIP = 635;

class Reach {
public:
    Reach(const zip_io::SourceArchive& archive, const pugi::xml_document& styles, const std::string& sw)
        : archive_(archive), styles_(styles), sw_(sw)
    {
    }

    // The height of the blocks of a header or footer part, in twips.
    double part_height(const QString& part) const
    {
        const std::optional<long long> index = archive_.find(part);
        if (!index)
            return 0;
        const pugi::xml_document xml = parse_part(archive_.read(*index), part);
        const pugi::xml_node root = xml.document_element();
        const std::string w = root_prefix(root, W_NS);
        return blocks_height(root, w);
    }

private:
    double blocks_height(pugi::xml_node parent, const std::string& w) const
    {
        double height = 0;
        for (pugi::xml_node block : parent.children()) {
            const std::string_view name = local_name(block.name());
            if (prefix_of(block.name()) != w)
                continue;
            if (name == "p")
                height += paragraph_height(block, w);
            else if (name == "tbl")
                height += table_height(block, w);
            else if (name == "sdt")
                height += blocks_height(block.child(qualified(w, "sdtContent").c_str()), w);
        }
        return height;
    }

    double table_height(pugi::xml_node table, const std::string& w) const
    {
        double height = 0;
        // pugixml keeps the name's pointer in the range, so the names must outlive the loops.
        const std::string row_name = qualified(w, "tr");
        const std::string cell_name = qualified(w, "tc");
        for (pugi::xml_node row : table.children(row_name.c_str())) {
            double tallest = 0;
            for (pugi::xml_node cell : row.children(cell_name.c_str()))
                tallest = std::max(tallest, blocks_height(cell, w));
            const pugi::xml_node set = row.child(qualified(w, "trPr").c_str()).child(qualified(w, "trHeight").c_str());
            const std::optional<double> at_least =
                parse_measure(set.attribute(qualified(w, "val").c_str()).value(), 20);
            height += std::max(tallest, at_least.value_or(0));
        }
        return height;
    }

    double paragraph_height(pugi::xml_node paragraph, const std::string& w) const
    {
        const pugi::xml_node properties = paragraph.child(qualified(w, "pPr").c_str());
        ParagraphLook s = read_look(properties, properties.child(qualified(w, "rPr").c_str()), w);
        // The tallest run of text and the tallest inline picture of the paragraph.
        double half_points = 0;
        double picture = 0;
        for (pugi::xpath_node run : paragraph.select_nodes(".//*[local-name()='r']")) {
            const pugi::xml_node size = run.node().child(qualified(w, "rPr").c_str()).child(qualified(w, "sz").c_str());
            half_points = std::max(half_points,
                                   parse_measure(size.attribute(qualified(w, "val").c_str()).value(), 2).value_or(0));
        }
        for (pugi::xpath_node extent : paragraph.select_nodes(".//*[local-name()='inline']/*[local-name()='extent']"))
            picture = std::max(picture, extent.node().attribute("cy").as_double() / EMU_PER_TWIP);
        s.inherit(paragraph_style_look(
            styles_, sw_,
            properties.child(qualified(w, "pStyle").c_str()).attribute(qualified(w, "val").c_str()).value()));
        if (half_points == 0)
            half_points = s.half_points.value_or(DEFAULT_HALF_POINTS);
        const double single = half_points * TWIPS_PER_HALF_POINT * LINE_PER_SIZE;
        const std::string rule = s.rule.value_or("auto");
        double line = 0;
        if (rule == "exact" && s.line)
            line = *s.line;
        else if (rule == "atLeast" && s.line)
            line = std::max({*s.line, single, picture});
        else
            line =
                std::max(single * s.line.value_or(240) / 240.0, picture + single - half_points * TWIPS_PER_HALF_POINT);
        return s.before.value_or(0) + line + s.after.value_or(0);
    }

    const zip_io::SourceArchive& archive_;
    const pugi::xml_document& styles_;
    const std::string& sw_;
};

} // namespace

MarginReach Document::margin_reach() const
{
    impl_->load_styles();
    const pugi::xml_node section = impl_->final_section();
    const Reach reach(*impl_->archive, impl_->styles, impl_->sw);
    const auto tallest = [&](const char* reference, const char* type) {
        std::optional<double> height;
        for (pugi::xml_node child : section.children()) {
            if (local_name(child.name()) != reference || prefix_of(child.name()) != impl_->w)
                continue;
            const std::string id = child.attribute(qualified(impl_->r, "id").c_str()).value();
            for (pugi::xml_node relation : impl_->rels.document_element().children()) {
                if (id != relation.attribute("Id").value() ||
                    std::string_view(relation.attribute("Type").value()) != type)
                    continue;
                const QString part =
                    resolve_target(folder_of(impl_->main_part), from_xml(relation.attribute("Target").value()));
                height = std::max(height.value_or(0), reach.part_height(part));
            }
        }
        return height;
    };
    const pugi::xml_node margins = section.child(impl_->wn("pgMar").c_str());
    const auto distance = [&](const char* local) {
        return parse_measure(margins.attribute(impl_->wn(local).c_str()).value(), 20.0).value_or(0);
    };
    MarginReach result;
    if (const std::optional<double> header = tallest("headerReference", REL_HEADER))
        result.header = distance("header") + *header;
    if (const std::optional<double> footer = tallest("footerReference", REL_FOOTER))
        result.footer = distance("footer") + *footer;
    return result;
}

} // namespace docx
