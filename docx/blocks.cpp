#include "docx/document_impl.h"

#include <algorithm>
#include <cctype>

// The blocks of the body: paragraphs, runs of text, and tables of rows and cells.
namespace docx {

using namespace xml;

pugi::xml_node Document::Impl::final_section() const
{
    pugi::xml_node last = body.last_child();
    while (last && last.type() != pugi::node_element)
        last = last.previous_sibling();
    if (!last || local_name(last.name()) != "sectPr" || prefix_of(last.name()) != w)
        throw Error(QStringLiteral("文書の本文に最後のセクション設定がありません。"));
    return last;
}

Element::Element(Document* document, pugi::xml_node node) : document_(document), node_(node.internal_object())
{
}

pugi::xml_node Element::node() const
{
    return pugi::xml_node(node_);
}

Document::Impl& Element::impl() const
{
    return *document_->impl_;
}

int Element::child_count(std::string_view local) const
{
    return count_children(node(), impl().wn(local));
}

pugi::xml_node Element::child_at(std::string_view local, int index, const QString& missing) const
{
    if (const pugi::xml_node child = nth_child(node(), impl().wn(local), index))
        return child;
    throw Error(missing);
}

void Document::clear_body()
{
    const pugi::xml_node section = impl_->final_section();
    while (impl_->body.first_child() != section)
        impl_->body.remove_child(impl_->body.first_child());
}

Paragraph Document::append_paragraph()
{
    return Paragraph(this, impl_->body.insert_child_before(impl_->wn("p").c_str(), impl_->final_section()));
}

Paragraph Document::append_page_break()
{
    Paragraph paragraph = append_paragraph();
    paragraph.append_run().add_page_break();
    return paragraph;
}

Table Document::append_table(int columns, long long column_twips)
{
    return append_table(std::vector<long long>(static_cast<std::size_t>(std::max(columns, 0)), column_twips));
}

Table Document::append_table(const std::vector<long long>& column_twips)
{
    const std::string& w = impl_->w;
    pugi::xml_node table = impl_->body.insert_child_before(impl_->wn("tbl").c_str(), impl_->final_section());
    pugi::xml_node properties = table.append_child(impl_->wn("tblPr").c_str());
    pugi::xml_node width = properties.append_child(impl_->wn("tblW").c_str());
    long long table_twips = 0;
    for (const long long twips : column_twips)
        table_twips += twips;
    set_attribute(width, impl_->wn("w"), table_twips);
    set_attribute(width, impl_->wn("type"), std::string("dxa"));
    set_attribute(properties.append_child(impl_->wn("jc").c_str()), impl_->wn("val"), std::string("center"));
    set_attribute(properties.append_child(impl_->wn("tblLayout").c_str()), impl_->wn("type"), std::string("fixed"));
    // No margins in the cells: a picture fitted to the column's width stays
    // inside it, and a row is as tall as the layout planned it.
    pugi::xml_node margins = properties.append_child(impl_->wn("tblCellMar").c_str());
    for (const char* side : {"top", "left", "bottom", "right"}) {
        pugi::xml_node margin = margins.append_child(qualified(w, side).c_str());
        set_attribute(margin, impl_->wn("w"), 0);
        set_attribute(margin, impl_->wn("type"), std::string("dxa"));
    }
    pugi::xml_node grid = table.append_child(impl_->wn("tblGrid").c_str());
    for (const long long twips : column_twips)
        set_attribute(grid.append_child(impl_->wn("gridCol").c_str()), impl_->wn("w"), twips);
    return Table(this, table);
}

void Paragraph::set_alignment(Alignment alignment)
{
    const std::string& w = impl().w;
    pugi::xml_node properties = first_child(node(), qualified(w, "pPr"));
    pugi::xml_node jc = ordered_child(properties, w, "jc", schema_order::PPR);
    const char* value = alignment == Alignment::left ? "left" : alignment == Alignment::right ? "right" : "center";
    set_attribute(jc, qualified(w, "val"), std::string(value));
}

void Paragraph::fix_height(const LineHeight& line, const QString& mark_font, long long mark_half_points)
{
    const std::string& w = impl().w;
    const auto off = [&](pugi::xml_node element) { set_attribute(element, qualified(w, "val"), 0LL); };
    pugi::xml_node properties = first_child(node(), qualified(w, "pPr"));
    off(ordered_child(properties, w, "snapToGrid", schema_order::PPR));
    pugi::xml_node spacing = ordered_child(properties, w, "spacing", schema_order::PPR);
    set_attribute(spacing, qualified(w, "before"), 0LL);
    set_attribute(spacing, qualified(w, "beforeAutospacing"), 0LL);
    set_attribute(spacing, qualified(w, "after"), 0LL);
    set_attribute(spacing, qualified(w, "afterAutospacing"), 0LL);
    const bool exact = line.rule == LineHeight::Rule::exact;
    set_attribute(spacing, qualified(w, "line"), exact ? line.twips : 240);
    set_attribute(spacing, qualified(w, "lineRule"), std::string(exact ? "exact" : "auto"));
    off(ordered_child(properties, w, "contextualSpacing", schema_order::PPR));
    pugi::xml_node mark = ordered_child(properties, w, "rPr", schema_order::PPR);
    if (!mark_font.isEmpty()) {
        pugi::xml_node fonts = ordered_child(mark, w, "rFonts", schema_order::RPR);
        const std::string name = xml_text(mark_font);
        for (const char* slot : {"ascii", "hAnsi", "eastAsia"})
            set_attribute(fonts, qualified(w, slot), name);
    }
    set_attribute(ordered_child(mark, w, "sz", schema_order::RPR), qualified(w, "val"), mark_half_points);
}

Run Paragraph::append_run()
{
    return Run(document_, node().append_child(impl().wn("r").c_str()));
}

void Run::set_fonts(const QString& font_name)
{
    const std::string& w = impl().w;
    pugi::xml_node fonts = ordered_child(first_child(node(), qualified(w, "rPr")), w, "rFonts", schema_order::RPR);
    const std::string name = xml_text(font_name);
    for (const char* slot : {"ascii", "hAnsi", "eastAsia"})
        set_attribute(fonts, qualified(w, slot), name);
}

void Run::set_size(long long half_points)
{
    const std::string& w = impl().w;
    pugi::xml_node size = ordered_child(first_child(node(), qualified(w, "rPr")), w, "sz", schema_order::RPR);
    set_attribute(size, qualified(w, "val"), half_points);
}

void Run::add_text(const QString& text)
{
    const std::string clean = xml_text(text);
    pugi::xml_node t = node().append_child(impl().wn("t").c_str());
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
    node().append_child(impl().wn("br").c_str());
}

void Run::add_page_break()
{
    pugi::xml_node br = node().append_child(impl().wn("br").c_str());
    set_attribute(br, impl().wn("type"), std::string("page"));
}

void Cell::set_vertical_center()
{
    const std::string& w = impl().w;
    pugi::xml_node align = ordered_child(first_child(node(), qualified(w, "tcPr")), w, "vAlign", schema_order::TCPR);
    set_attribute(align, qualified(w, "val"), std::string("center"));
}

Paragraph Cell::first_paragraph()
{
    pugi::xml_node paragraph = node().child(impl().wn("p").c_str());
    if (!paragraph)
        paragraph = node().append_child(impl().wn("p").c_str());
    return Paragraph(document_, paragraph);
}

Paragraph Cell::append_paragraph()
{
    return Paragraph(document_, node().append_child(impl().wn("p").c_str()));
}

void Row::set_height(long long twips)
{
    const std::string& w = impl().w;
    pugi::xml_node properties = ordered_child(node(), w, "trPr", schema_order::TR);
    set_attribute(ordered_child(properties, w, "trHeight", schema_order::TRPR), qualified(w, "val"), twips);
}

int Row::cell_count() const
{
    return child_count("tc");
}

Cell Row::cell(int index)
{
    return Cell(document_, child_at("tc", index, QStringLiteral("表の行にセル %1 がありません。").arg(index)));
}

Row Table::append_row()
{
    const std::string& w = impl().w;
    pugi::xml_node row = node().append_child(qualified(w, "tr").c_str());
    const std::string grid_column = qualified(w, "gridCol");
    for (pugi::xml_node column : node().child(qualified(w, "tblGrid").c_str()).children(grid_column.c_str())) {
        pugi::xml_node cell = row.append_child(qualified(w, "tc").c_str());
        pugi::xml_node width =
            cell.append_child(qualified(w, "tcPr").c_str()).append_child(qualified(w, "tcW").c_str());
        set_attribute(width, qualified(w, "w"), column.attribute(qualified(w, "w").c_str()).as_llong());
        set_attribute(width, qualified(w, "type"), std::string("dxa"));
        cell.append_child(qualified(w, "p").c_str());
    }
    return Row(document_, row);
}

Row Table::append_spanning_row()
{
    const std::string& w = impl().w;
    pugi::xml_node row = node().append_child(qualified(w, "tr").c_str());
    const std::string grid_column = qualified(w, "gridCol");
    long long table_twips = 0;
    long long columns = 0;
    for (pugi::xml_node column : node().child(qualified(w, "tblGrid").c_str()).children(grid_column.c_str())) {
        table_twips += column.attribute(qualified(w, "w").c_str()).as_llong();
        ++columns;
    }
    pugi::xml_node cell = row.append_child(qualified(w, "tc").c_str());
    pugi::xml_node properties = cell.append_child(qualified(w, "tcPr").c_str());
    pugi::xml_node width = properties.append_child(qualified(w, "tcW").c_str());
    set_attribute(width, qualified(w, "w"), table_twips);
    set_attribute(width, qualified(w, "type"), std::string("dxa"));
    if (columns > 1)
        set_attribute(properties.append_child(qualified(w, "gridSpan").c_str()), qualified(w, "val"), columns);
    cell.append_child(qualified(w, "p").c_str());
    return Row(document_, row);
}

int Table::row_count() const
{
    return child_count("tr");
}

Row Table::row(int index)
{
    return Row(document_, child_at("tr", index, QStringLiteral("表に行 %1 がありません。").arg(index)));
}

} // namespace docx
