#pragma once

#include "sheet/setting_values.h"

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

struct PageSizeInfo {
    QStringView name;
    int width;  // portrait width, mm
    int height; // portrait height, mm
};

// Paper sizes by name; the B rows are the JIS B series.
inline constexpr std::array<PageSizeInfo, 8> PAGE_SIZE_INFO{{
    {u"A2", 420, 594},
    {u"A3", 297, 420},
    {u"A4", 210, 297},
    {u"A5", 148, 210},
    {u"B2", 515, 728},
    {u"B3", 364, 515},
    {u"B4", 257, 364},
    {u"B5", 182, 257},
}};

// The page after set-up. `write_size`: the section's page size must be
// written (a size matched, or the page was turned); `landscape`: the section
// must be marked landscape.
struct PageGeometry {
    double width = 0;  // mm
    double height = 0; // mm
    bool write_size = false;
    bool landscape = false;
};

// Picks the page from the template's size (mm), `page_size` and `muki`.
PageGeometry choose_page_geometry(double template_width, double template_height, const QString& page_size,
                                  const QString& muki);

// Half-width characters of a line per millimetre of its width, at a font of
// 1 mm: a cell's char_limit is its width (mm) * CHARS_PER_MM / font size (mm).
inline constexpr double CHARS_PER_MM = 1.7;

// The height of a line of text in the document, in whole twips: exactly as
// tall as the font (`font_size` in mm). The heading, captions, notes and page
// breaks are written with it, and the preview and the ledger measure by it.
long long text_line_twips(long long font_size);

// The numbers of one generation run. Lengths are mm; whole fields are
// truncated toward zero.
struct SheetLayout {
    double the_page_height = 0;
    double the_page_width = 0;
    double x_margin = 0;
    double y_margin = 0;
    long long lines = 0;
    long long columns = 0;
    double table_width = 0;
    double table_height = 0;
    long long cell_max_height = 0;
    long long contents_width = 0;
    long long contents_height = 0;
    long long char_limit = 0; // half-width units
    long long page_cells = 0;
    long long font_size = 0; // whole mm: the height of a line of text
    // Lines of text under each picture that contents_height leaves room for:
    // 2 with captions (the caption's line and the line after its break), 0
    // without; a row with notes has a layout of its own (with_text_lines).
    long long text_lines = 0;
};

// Computes the layout from the page and its margins (mm), the row and column
// texts, the heading and caption templates (only whether they are NOSPEC
// matters) and the font size in whole mm.
// Throws Failure when rows, columns or the font size are not whole numbers of
// at least 1, when the margins leave no room for a table, or when the page or
// its margins are too large for whole millimetres to hold.
SheetLayout compute_layout(double page_width, double page_height, double left, double right, double top, double bottom,
                           const QString& gyousuu, const QString& retsusuu, const QString& page_title,
                           const QString& image_title, long long the_font_size);

// `layout` for a row whose pictures have `text_lines` lines of text under
// them: contents_height leaves room for that many lines of the font in every
// row, as compute_layout leaves for captions; nothing else changes. The box
// may come out below 1 mm, which fit_picture refuses.
SheetLayout with_text_lines(const SheetLayout& layout, long long text_lines);

// A picture's extent in whole mm; an empty axis is not given.
struct PictureSize {
    std::optional<long long> width;
    std::optional<long long> height;
};

// The size of one picture of `pixel_width` × `pixel_height` from the width and
// height settings ("max", a whole number of mm, or NOSPEC). A "max" picture
// so long or so tall that its narrow side truncates below 1 mm gets 1 mm on
// that side.
// Throws Failure when a setting is no whole number, a size setting is below
// 1 mm, or the box of a "max" picture is too small: the side that fills the
// box comes out below 1 mm.
PictureSize fit_picture(const QString& image_width, const QString& image_height, long long pixel_width,
                        long long pixel_height, const SheetLayout& layout);

// The row height in whole mm from `cell_height` ("max", a number or NOSPEC).
// Throws Failure when the text is no whole number or is negative.
std::optional<long long> get_row_height(const QString& cell_height, const SheetLayout& layout);
