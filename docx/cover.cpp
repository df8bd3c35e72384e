#include "docx/document_impl.h"

#include <algorithm>
#include <utility>

// The template's body kept as a cover page: its "{{NAME}}" placeholders
// found across the runs of each paragraph and filled, and the body ended as
// a section of its own.
namespace docx {

using namespace xml;

namespace {

// A placeholder's name is at most this many UTF-16 units between the braces.
constexpr qsizetype MAX_NAME_UNITS = 100;

// A w:t of a paragraph and where its text stands in the paragraph's text.
struct Piece {
    pugi::xml_node text_node;
    qsizetype start = 0;
    QString text;
};

// A placeholder in a paragraph's text: [start, end) with the braces.
struct Found {
    qsizetype start = 0;
    qsizetype end = 0;
    QString name;
};

std::vector<Found> find_in(const QString& text)
{
    std::vector<Found> found;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = text.indexOf(QStringLiteral("{{"), from);
        if (open < 0)
            break;
        qsizetype k = open + 2;
        // The name runs to the first brace or line break; "{{{A}}}" holds "{{A}}".
        while (k < text.size() && text[k] != u'{' && text[k] != u'}' && text[k] != u'\n' && text[k] != u'\r')
            ++k;
        if (k < text.size() && text[k] == u'{') {
            from = k - 1; // the name's braces may begin here
            continue;
        }
        const QString name = text.mid(open + 2, k - open - 2).trimmed();
        if (text.mid(k, 2) == QStringLiteral("}}") && !name.isEmpty() && k - open - 2 <= MAX_NAME_UNITS &&
            !name.contains(u'=')) {
            found.push_back({open, k + 2, name});
            from = k + 2;
        } else {
            from = open + 1;
        }
    }
    return found;
}

// The w:t elements that belong to `paragraph` itself (not to a paragraph
// nested in it, such as a text box's), in document order.
void collect_pieces(pugi::xml_node node, const std::string& p, const std::string& t, std::vector<Piece>& pieces,
                    qsizetype& length)
{
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element || p == child.name())
            continue;
        if (t == child.name()) {
            Piece piece{child, length, from_xml(child.text().get())};
            length += piece.text.size();
            pieces.push_back(std::move(piece));
            continue;
        }
        collect_pieces(child, p, t, pieces, length);
    }
}

void collect_paragraphs(pugi::xml_node node, const std::string& p, std::vector<pugi::xml_node>& paragraphs)
{
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (p == child.name())
            paragraphs.push_back(child);
        collect_paragraphs(child, p, paragraphs);
    }
}

struct ParagraphText {
    std::vector<Piece> pieces;
    QString text;
};

ParagraphText paragraph_text(pugi::xml_node paragraph, const std::string& p, const std::string& t)
{
    ParagraphText result;
    qsizetype length = 0;
    collect_pieces(paragraph, p, t, result.pieces, length);
    result.text.reserve(length);
    for (const Piece& piece : result.pieces)
        result.text += piece.text;
    return result;
}

// The index of the piece holding unit `at` of the paragraph's text.
std::size_t piece_at(const std::vector<Piece>& pieces, qsizetype at)
{
    const auto after = std::upper_bound(pieces.begin() + 1, pieces.end(), at,
                                        [](qsizetype unit, const Piece& piece) { return unit < piece.start; });
    return std::size_t(after - pieces.begin()) - 1;
}

// Gives the w:t `node` the text `text`, or removes it when the text is
// empty. A line break ("\n", "\r\n" or "\r", as a value may hold) ends the
// w:t and stands as a w:br of the run before the text after it, as Word
// writes a line break within a paragraph; a raw line feed in w:t would show
// as a space.
void set_piece_text(pugi::xml_node node, const QString& text, const std::string& t, const std::string& br)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(u'\r', u'\n');
    const QStringList parts = lines.split(u'\n');
    const auto set_text = [](pugi::xml_node text_node, const QString& part) {
        text_node.text().set(xml_text(part).c_str());
        if (!text_node.attribute("xml:space"))
            text_node.append_attribute("xml:space") = "preserve";
    };
    pugi::xml_node run = node.parent();
    pugi::xml_node after = node;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        after = run.insert_child_after(br.c_str(), after);
        if (parts[i].isEmpty())
            continue;
        after = run.insert_child_after(t.c_str(), after);
        set_text(after, parts[i]);
    }
    if (parts.front().isEmpty())
        run.remove_child(node);
    else
        set_text(node, parts.front());
}

// Every paragraph of the body, those of tables and text boxes included.
std::vector<pugi::xml_node> body_paragraphs(pugi::xml_node body, const std::string& p)
{
    std::vector<pugi::xml_node> paragraphs;
    collect_paragraphs(body, p, paragraphs);
    return paragraphs;
}

} // namespace

QStringList Document::placeholders() const
{
    QStringList names;
    const std::string p = impl_->wn("p");
    const std::string t = impl_->wn("t");
    for (const pugi::xml_node paragraph : body_paragraphs(impl_->body, p)) {
        for (const Found& found : find_in(paragraph_text(paragraph, p, t).text)) {
            if (!names.contains(found.name))
                names << found.name;
        }
    }
    return names;
}

void Document::keep_body_as_cover(const std::function<QString(const QString&)>& value_of)
{
    Impl& impl = *impl_;
    pugi::xml_node final_section = impl.final_section();
    const std::string p = impl.wn("p");
    const std::string t = impl.wn("t");
    const std::string br = impl.wn("br");

    for (const pugi::xml_node paragraph : body_paragraphs(impl.body, p)) {
        ParagraphText text = paragraph_text(paragraph, p, t);
        const std::vector<Found> found = find_in(text.text);
        if (found.empty())
            continue;
        std::vector<bool> changed(text.pieces.size(), false);
        // From the last to the first, so that the pieces' starts stay true.
        for (auto it = found.rbegin(); it != found.rend(); ++it) {
            const std::size_t first = piece_at(text.pieces, it->start);
            const std::size_t last = piece_at(text.pieces, it->end - 1);
            Piece& head = text.pieces[first];
            const QString tail = text.pieces[last].text.mid(it->end - text.pieces[last].start);
            for (std::size_t k = first + 1; k <= last; ++k) {
                text.pieces[k].text.clear();
                changed[k] = true;
            }
            head.text = head.text.left(it->start - head.start) + value_of(it->name) + (first == last ? tail : QString());
            if (first != last)
                text.pieces[last].text = tail;
            changed[first] = true;
        }
        for (std::size_t k = 0; k < text.pieces.size(); ++k) {
            if (changed[k])
                set_piece_text(text.pieces[k].text_node, text.pieces[k].text, t, br);
        }
    }

    // The cover ends a section with the template's own page: the final
    // section's properties as they stand now, before the run sets its page.
    pugi::xml_node last_block = final_section.previous_sibling();
    while (last_block && !(last_block.type() == pugi::node_element &&
                           (p == last_block.name() || impl.wn("tbl") == last_block.name() ||
                            impl.wn("sdt") == last_block.name())))
        last_block = last_block.previous_sibling();
    pugi::xml_node ending = p == last_block.name() ? last_block : pugi::xml_node();
    const bool ends_a_section = ending && ending.child(impl.wn("pPr").c_str()).child(impl.wn("sectPr").c_str());
    if (!ends_a_section) {
        if (!ending)
            ending = impl.body.insert_child_before(p.c_str(), final_section);
        pugi::xml_node properties = first_child(ending, impl.wn("pPr"));
        pugi::xml_node slot = ordered_child(properties, impl.w, "sectPr", schema_order::PPR);
        properties.insert_copy_before(final_section, slot);
        properties.remove_child(slot);
    }
    // The photos' section starts on a page of its own, with no first-page
    // header or footer of the cover's.
    final_section.remove_child(impl.wn("type").c_str());
    final_section.remove_child(impl.wn("titlePg").c_str());
}

} // namespace docx
