#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "docx/schema_order.h"

// XML helpers of the docx layer: prefixed names, ordered children, text as
// XML can hold it, measures, and parts parsed and written. Internal to docx/.
namespace docx::xml {

inline constexpr const char* W_NS = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr const char* R_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* WP_NS = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
inline constexpr const char* A_NS = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr const char* PIC_NS = "http://schemas.openxmlformats.org/drawingml/2006/picture";
inline constexpr const char* RELS_NS = "http://schemas.openxmlformats.org/package/2006/relationships";

inline constexpr unsigned PARSE_OPTIONS = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;

std::string_view local_name(const char* name);
std::string_view prefix_of(const char* name);
std::string qualified(std::string_view prefix, std::string_view local);

// The child `local` of `parent` (in `prefix`), created at its place in `order` when missing.
pugi::xml_node ordered_child(pugi::xml_node parent, std::string_view prefix, std::string_view local,
                             schema_order::Order order);
// The property element that stands first in its parent (w:pPr, w:rPr, w:tcPr, w:tblPr).
pugi::xml_node first_child(pugi::xml_node parent, const std::string& name);
// The number of children named `name`.
int count_children(pugi::xml_node parent, const std::string& name);
// The child named `name` at `index`, or an empty node.
pugi::xml_node nth_child(pugi::xml_node parent, const std::string& name, int index);

void set_attribute(pugi::xml_node node, const std::string& name, const std::string& value);
void set_attribute(pugi::xml_node node, const std::string& name, long long value);

// Text as XML 1.0 can hold it: control characters other than tab, line feed
// and carriage return, lone surrogates and U+FFFE/U+FFFF are dropped.
std::string xml_text(const QString& text);
QString from_xml(const char* text);
bool on_off(const char* value);

// A measure: a plain number in the attribute's own unit, or a number with a
// unit (mm, cm, in, pt, pc, pi), converted with `per_point` units per point.
std::optional<double> parse_measure(const char* text, double per_point);

// How deep elements of a part may nest. Real documents stay below a hundred.
inline constexpr int MAX_DEPTH = 1000;

// Throws Error naming the part when it is not well-formed or nests deeper than MAX_DEPTH.
pugi::xml_document parse_part(const QByteArray& data, const QString& part_name);
// The number of levels of nodes below the document (a lone root element is 1).
int depth_of(const pugi::xml_document& document);
// The part as UTF-8 with its declaration.
QByteArray serialize(pugi::xml_document& document);

// The prefix that `root` binds to `uri`; a new binding on `root` when there is none.
std::string bind_prefix(pugi::xml_node root, const char* uri, const std::string& preferred);
// The prefix of `root`'s own name when it is bound to `uri`; empty otherwise.
std::string root_prefix(pugi::xml_node root, const char* uri);

} // namespace docx::xml
