#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "docx/document.h"
#include "docx/xml.h"
#include "docx/zip_io.h"

// The state behind a Document, shared by the files of the docx layer:
// package.cpp opens and saves the package, styles.cpp reads styles and the
// section, blocks.cpp builds the body, drawing.cpp places pictures.
namespace docx {

// A relationship target resolved against the folder of its source part.
QString resolve_target(const QString& source_folder, const QString& target);
// The folder of a part's name, with its final "/"; empty at the root.
QString folder_of(const QString& part);

// The spacing and size that paragraph properties state; empty where they say nothing.
struct ParagraphLook {
    std::optional<double> before, after, line; // twips; line in 240ths of a line for "auto"
    std::optional<std::string> rule;           // w:lineRule
    std::optional<double> half_points;         // w:sz

    // Fills what is still empty from `other`.
    void inherit(const ParagraphLook& other);
};

// What w:pPr `properties` and w:rPr `run_properties` (either may be null)
// state, their elements in the namespace of prefix `w`.
ParagraphLook read_look(pugi::xml_node properties, pugi::xml_node run_properties, const std::string& w);

// The paragraph style `style_id` of the styles part `styles` (its prefix
// `sw`) as Word reads it: its own properties, then its bases', then the
// document defaults. An empty id, or one the part does not define, is the
// default paragraph style; without a styles part nothing is stated.
ParagraphLook paragraph_style_look(const pugi::xml_document& styles, const std::string& sw, std::string_view style_id);

struct Document::Impl {
    QByteArray package;
    std::unique_ptr<zip_io::SourceArchive> archive;

    QString main_part;
    long long main_index = -1;
    pugi::xml_document main;
    std::string w, r, wp, a, pic; // prefixes in the main part
    pugi::xml_node body;

    QString rels_part;
    std::optional<long long> rels_index;
    pugi::xml_document rels;
    bool rels_changed = false;

    long long content_types_index = -1;
    pugi::xml_document content_types;
    bool content_types_changed = false;

    bool styles_loaded = false;
    pugi::xml_document styles;
    std::string sw; // prefix in the styles part

    std::unique_ptr<QTemporaryDir> spool;
    std::vector<zip_io::OutputEntry> media;
    QSet<QString> used_rel_ids;
    std::optional<long long> next_drawing_id;
    int last_media_number = 0;

    std::string wn(std::string_view local) const { return xml::qualified(w, local); }

    // The body's final w:sectPr. Throws Error when there is none.
    pugi::xml_node final_section() const;

    // Styles (styles.cpp). The styles part is read at the first question.
    void load_styles();
    StyleInfo style_info(pugi::xml_node style) const;
    template <typename Predicate> std::optional<StyleInfo> find_style(Predicate&& predicate)
    {
        load_styles();
        if (!styles.document_element())
            return std::nullopt;
        const std::string style_name = xml::qualified(sw, "style");
        for (pugi::xml_node style : styles.document_element().children(style_name.c_str())) {
            if (predicate(style))
                return style_info(style);
        }
        return std::nullopt;
    }

    // Package (package.cpp).
    // The parts the main part's internal relationships of `type` point to, in order.
    std::vector<QString> related_parts(const char* type) const;
    QString new_relationship_id();
    void ensure_default_content_type(const QString& extension, const QString& content_type);

    // Drawings (drawing.cpp): ids of drawing objects are unique across the package.
    long long take_drawing_id();
};

} // namespace docx
