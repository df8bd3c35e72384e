#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/errors.h"

namespace pugi {
class xml_node;
struct xml_node_struct;
} // namespace pugi

// A small WordprocessingML layer: a template package is opened from memory,
// its body rebuilt, and the whole package saved again. Parts the caller does
// not change are copied byte for byte (even their compressed data).
//
// Units: page sizes, margins, widths and row heights are twips (1/20 pt),
// font sizes half-points, picture extents EMU (36000 per mm).
namespace docx {

inline constexpr double TWIPS_PER_MM = 1440.0 / 25.4;
inline constexpr double HALF_POINTS_PER_MM = 2 * 72.0 / 25.4;
inline constexpr long long EMU_PER_MM = 36000;
inline constexpr long long EMU_PER_INCH = 914400;
// The largest extent the format allows (ST_PositiveCoordinate).
inline constexpr long long MAX_EMU = 27273042316900LL;

// A failure of this layer; text() describes the cause and names the part.
// Callers that need to tell it from other failures catch it by this type.
class Error : public Failure {
public:
    using Failure::Failure;
};

// A style: the Latin font it names itself, and its size as Word gives it
// (its own w:sz, else the nearest up its w:basedOn chain, else the document
// defaults' w:rPrDefault).
struct StyleInfo {
    QString style_id;
    QString name;
    std::optional<QString> ascii_font;      // w:rFonts w:ascii of the style's own run properties
    std::optional<double> size_half_points; // empty: neither the chain nor the defaults state one
};

// The final section's page and margins, in twips; an absent value is empty.
struct SectionInfo {
    std::optional<double> page_width;
    std::optional<double> page_height;
    bool landscape = false;
    std::optional<double> left;
    std::optional<double> right;
    std::optional<double> top;
    std::optional<double> bottom;
};

// How far the final section's headers and footers reach from the page's
// edges, in twips: their distance from the edge and the height of their
// paragraphs, tables and inline pictures (estimated from the sizes, spacing
// and line rules their styles give them, without a line grid). Empty where
// the section has no header or footer.
struct MarginReach {
    std::optional<double> header;
    std::optional<double> footer;
};

enum class Alignment { left, center, right };

// A picture stored in the package, ready to be placed by Run::add_picture.
struct Picture {
    QString relationship_id;
};

class Paragraph;
class Table;

class Document {
public:
    // Opens a package held in memory: finds the main part through
    // _rels/.rels and reads it. A template (.dotx) main part is turned into a
    // document; a macro-enabled one is refused. Throws Error.
    static std::unique_ptr<Document> open(QByteArray package);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // The first paragraph standing directly in the body: empty when there is
    // none; otherwise the style it names (an empty text when it names none).
    std::optional<QString> first_body_paragraph_style() const;

    // Styles; empty when the package has no such style (or no styles part).
    std::optional<StyleInfo> style_by_id(const QString& style_id) const;
    std::optional<StyleInfo> style_by_name(const QString& name) const;
    std::optional<StyleInfo> default_paragraph_style() const;

    // The final section. Throws Error when the body has no final w:sectPr.
    SectionInfo section() const;
    // Writes w:pgSz w:w and w:h, and w:orient="landscape" when `landscape`.
    void set_page_size(long long width_twips, long long height_twips, bool landscape);
    MarginReach margin_reach() const;
    // Takes the type off the final section's w:docGrid: its lines no longer
    // snap to a grid of lines or characters (LibreOffice snaps even the
    // paragraphs that ask not to be), while the grid's other values stay.
    void drop_line_grid();

    // Removes every block of the body but the final section properties.
    // Throws Error when the body has no final w:sectPr.
    void clear_body();

    // The names of the body's placeholders, each once, in the order they
    // first stand. A placeholder is "{{NAME}}" in the text of one paragraph
    // (its runs may split it anywhere): NAME is up to 100 characters without
    // braces, "=" or line breaks, and is taken without the spaces around it.
    QStringList placeholders() const;
    // Keeps the body as a cover page instead of clearing it: each placeholder
    // is replaced by value_of(NAME) (an empty text leaves its place empty;
    // each line break in it, "\n", "\r\n" or "\r", becomes a w:br of the
    // run), and the body's last paragraph (or a new one after a last table)
    // ends a section of its own with a copy of the final section's properties
    // as they stand, so that the blocks appended afterwards begin a new page.
    // The final section then starts on the next page and has no first-page
    // header or footer. Throws Error when the body has no final w:sectPr.
    void keep_body_as_cover(const std::function<QString(const QString&)>& value_of);

    // New blocks go before the final section properties.
    Paragraph append_paragraph();
    // A paragraph holding only a page break.
    Paragraph append_page_break();
    // A table without rows: fixed layout, centred, no table style, no cell
    // margins, `columns` grid columns of `column_twips` each.
    Table append_table(int columns, long long column_twips);
    // The same table with a grid column of each width of `column_twips`.
    Table append_table(const std::vector<long long>& column_twips);

    // Takes the picture file at `path` into the package: the file is moved
    // into this document's private temporary folder (gone from `path`
    // afterwards) and written into the package, uncompressed, at save().
    // `format` is the file's format as its media part is named and typed:
    // "jpeg", "png", "gif", "tiff" or "bmp" (the caller knows it; the
    // package does not look). Throws Error for another format or a file
    // that cannot be moved.
    Picture add_picture_file(const QString& path, const QString& format);

    // Writes the package to `path` through a temporary file in the same
    // folder that replaces `path` only when complete. Throws Error; `path`
    // is then untouched.
    void save(const QString& path);

private:
    friend class Element;
    struct Impl;
    explicit Document(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// What every handle below holds: its document and one element of the main
// part. Handles are cheap to copy; one stays valid while its document lives
// and its element stays in the body (clear_body ends those of the old blocks).
class Element {
public:
    Element(Document* document, pugi::xml_node node);

protected:
    pugi::xml_node node() const;
    Document::Impl& impl() const;
    // The w:`local` children of this element: how many, and the one at
    // `index` (Error with `missing` when there is none).
    int child_count(std::string_view local) const;
    pugi::xml_node child_at(std::string_view local, int index, const QString& missing) const;

    Document* document_;

private:
    pugi::xml_node_struct* node_;
};

class Run : public Element {
public:
    using Element::Element;

    // w:rFonts with w:ascii, w:hAnsi and w:eastAsia.
    void set_fonts(const QString& font_name);
    // w:sz in half-points.
    void set_size(long long half_points);
    // A w:t; characters XML cannot hold are dropped, spaces kept.
    void add_text(const QString& text);
    // A line break (w:br).
    void add_break();
    // A page break (w:br w:type="page").
    void add_page_break();
    // An inline picture of cx × cy EMU (1 ≤ each ≤ MAX_EMU); `description`
    // becomes its alternative text. Throws Error for an extent out of range.
    void add_picture(const Picture& picture, long long cx, long long cy, const QString& description);
};

// How tall a paragraph's lines are.
struct LineHeight {
    enum class Rule {
        single, // one line of its tallest content: never clips a picture
        exact,  // exactly `twips`, whatever the text: for lines of text only
    };
    Rule rule = Rule::single;
    long long twips = 0;
};

class Paragraph : public Element {
public:
    using Element::Element;

    void set_alignment(Alignment alignment);
    // Makes the paragraph as tall as its lines and nothing more, whatever the
    // template's styles and defaults say: no space before or after (nor
    // automatic or contextual), lines by `line`, no snapping to the
    // section's line grid, and a paragraph mark of `mark_font` (none when
    // empty) at `mark_half_points`, which sets the height of an empty last line.
    void fix_height(const LineHeight& line, const QString& mark_font, long long mark_half_points);
    Run append_run();
};

class Cell : public Element {
public:
    using Element::Element;

    void set_vertical_center();
    Paragraph first_paragraph();
    Paragraph append_paragraph();
};

class Row : public Element {
public:
    using Element::Element;

    // w:trHeight without a height rule (at least this height).
    void set_height(long long twips);
    int cell_count() const;
    // Throws Error when the row has no cell at `index`.
    Cell cell(int index);
};

class Table : public Element {
public:
    using Element::Element;

    // A row with one cell per grid column; each cell is as wide as its column
    // and holds one empty paragraph.
    Row append_row();
    // A row of one cell that spans every grid column (w:gridSpan), as wide as
    // the table, holding one empty paragraph.
    Row append_spanning_row();
    int row_count() const;
    // Throws Error when the table has no row at `index`.
    Row row(int index);
};

} // namespace docx
