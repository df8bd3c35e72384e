#include "docx/xml.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

#include "docx/document.h"

namespace docx::xml {

namespace {

long long order_index(schema_order::Order order, std::string_view local)
{
    const auto found = std::find(order.begin(), order.end(), local);
    return found == order.end() ? -1 : static_cast<long long>(found - order.begin());
}

class StringWriter : public pugi::xml_writer {
public:
    void write(const void* data, size_t size) override
    {
        bytes.append(static_cast<const char*>(data), qsizetype(size));
    }
    QByteArray bytes;
};

} // namespace

std::string_view local_name(const char* name)
{
    const char* colon = std::strchr(name, ':');
    return colon == nullptr ? std::string_view(name) : std::string_view(colon + 1);
}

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

// The child `local` of `parent` (in `prefix`), created at its place in `order` when missing.
pugi::xml_node ordered_child(pugi::xml_node parent, std::string_view prefix, std::string_view local,
                             schema_order::Order order)
{
    const std::string name = qualified(prefix, local);
    if (pugi::xml_node existing = parent.child(name.c_str()))
        return existing;
    const long long position = order_index(order, local);
    for (pugi::xml_node child : parent.children()) {
        if (child.type() != pugi::node_element || prefix_of(child.name()) != prefix)
            continue;
        if (order_index(order, local_name(child.name())) > position)
            return parent.insert_child_before(name.c_str(), child);
    }
    return parent.append_child(name.c_str());
}

// The property element that stands first in its parent (w:pPr, w:rPr, w:tcPr, w:tblPr).
pugi::xml_node first_child(pugi::xml_node parent, const std::string& name)
{
    if (pugi::xml_node existing = parent.child(name.c_str()))
        return existing;
    return parent.prepend_child(name.c_str());
}

// The number of children named `name`.
int count_children(pugi::xml_node parent, const std::string& name)
{
    const auto children = parent.children(name.c_str());
    return static_cast<int>(std::distance(children.begin(), children.end()));
}

// The child named `name` at `index`, or an empty node.
pugi::xml_node nth_child(pugi::xml_node parent, const std::string& name, int index)
{
    int i = 0;
    for (pugi::xml_node child : parent.children(name.c_str())) {
        if (i++ == index)
            return child;
    }
    return {};
}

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
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF)
            continue;
        clean += c;
    }
    return clean.toStdString();
}

QString from_xml(const char* text)
{
    return QString::fromUtf8(text);
}

bool on_off(const char* value)
{
    const std::string_view v(value);
    return v == "1" || v == "true" || v == "on";
}

// A measure: a plain number in the attribute's own unit, or a number with a
// unit (mm, cm, in, pt, pc, pi), converted with `per_point` units per point.
std::optional<double> parse_measure(const char* text, double per_point)
{
    const QString value = QString::fromUtf8(text).trimmed();
    if (value.isEmpty())
        return std::nullopt;
    static const std::pair<const char*, double> units[] = {{"mm", 72.0 / 25.4}, {"cm", 720.0 / 25.4}, {"in", 72.0},
                                                           {"pt", 1.0},         {"pc", 12.0},         {"pi", 12.0}};
    for (const auto& [unit, points] : units) {
        if (value.endsWith(QLatin1String(unit))) {
            bool ok = false;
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
    return number;
}

pugi::xml_document parse_part(const QByteArray& data, const QString& part_name)
{
    pugi::xml_document document;
    const pugi::xml_parse_result result =
        document.load_buffer(data.constData(), static_cast<size_t>(data.size()), PARSE_OPTIONS);
    if (!result)
        throw Error(QStringLiteral("部品 %1 のXMLが壊れています: %2（位置 %3）")
                        .arg(part_name, QString::fromUtf8(result.description()))
                        .arg(result.offset));
    // pugixml removes and copies subtrees recursively: a tree this deep would
    // overflow the stack later. Measured without recursion.
    if (depth_of(document) > MAX_DEPTH)
        throw Error(QStringLiteral("部品 %1 の要素の入れ子が深すぎます（%2 段まで）。").arg(part_name).arg(MAX_DEPTH));
    return document;
}

int depth_of(const pugi::xml_document& document)
{
    int depth = 0;
    int deepest = 0;
    pugi::xml_node node = document.first_child();
    while (node) {
        if (pugi::xml_node child = node.first_child()) {
            node = child;
            deepest = std::max(deepest, ++depth + 1);
            continue;
        }
        deepest = std::max(deepest, depth + 1);
        while (node && !node.next_sibling()) {
            node = node.parent();
            --depth;
        }
        if (node)
            node = node.next_sibling();
    }
    return deepest;
}

QByteArray serialize(pugi::xml_document& document)
{
    // Always declared UTF-8: that is what the writer produces, whatever the part was.
    pugi::xml_node declaration = document.first_child();
    if (declaration.type() != pugi::node_declaration) {
        declaration = document.prepend_child(pugi::node_declaration);
        declaration.append_attribute("version") = "1.0";
    }
    set_attribute(declaration, "encoding", std::string("UTF-8"));
    if (!declaration.attribute("standalone"))
        declaration.append_attribute("standalone") = "yes";
    StringWriter writer;
    document.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return writer.bytes;
}

// The prefix that `root` binds to `uri`; a new binding on `root` when there is none.
std::string bind_prefix(pugi::xml_node root, const char* uri, const std::string& preferred)
{
    for (pugi::xml_attribute attribute : root.attributes()) {
        const std::string_view name(attribute.name());
        if (name.substr(0, 6) == "xmlns:" && std::string_view(attribute.value()) == uri)
            return std::string(name.substr(6));
    }
    std::string prefix = preferred;
    for (int n = 1; root.attribute(("xmlns:" + prefix).c_str()); ++n)
        prefix = preferred + std::to_string(n);
    root.append_attribute(("xmlns:" + prefix).c_str()) = uri;
    return prefix;
}

// The prefix of `root`'s own name, which must be bound to `uri`.
std::string root_prefix(pugi::xml_node root, const char* uri)
{
    const std::string prefix(prefix_of(root.name()));
    const std::string declaration = prefix.empty() ? std::string("xmlns") : "xmlns:" + prefix;
    if (prefix.empty() || std::string_view(root.attribute(declaration.c_str()).value()) != uri)
        return {};
    return prefix;
}

} // namespace docx::xml
