#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

#include "base/clock.h"
#include "pictures/image_prep.h"
#include "pictures/picture_resolution.h"
#include "sheet/photo_list.h"
#include "sheet/setting_values.h"
#include "sheet/sheet_layout.h"

// The numbers that decide how the document's pages look, apart from writing
// them: the generation walk writes what these functions give, and the page
// preview draws it. Every function is pure but for picture_time, which reads
// the picture's file; every failure is a Failure whose text the user sees.

// The final section of the template, in twips; an empty field is not stated.
struct SectionTwips {
    std::optional<double> page_width;
    std::optional<double> page_height;
    std::optional<double> left;
    std::optional<double> right;
    std::optional<double> top;
    std::optional<double> bottom;
};

// The page after set-up from the template's section and the paper size and
// orientation settings. Throws Failure when the template states no page size
// and `page_size` names none of the table.
PageGeometry plan_page_geometry(const SectionTwips& template_section, const SettingValues& values);

// The section as set-up leaves it: a written page size is rounded to twips.
SectionTwips section_after_set_up(const SectionTwips& template_section, const PageGeometry& geometry);

// The layout of the set-up section (`section_after_set_up`) with the font
// size in whole mm. Throws Failure when the section lacks margins, as
// compute_layout does, when the table is too wide for a twips attribute or
// has more columns than Word opens.
SheetLayout plan_sheet_layout(const SectionTwips& section, const SettingValues& values, long long font_size);

// Throws ZumorekaError with the run's text when `file_list` is empty.
void check_picture_list(const QStringList& file_list);

// The width of every column in twips: equal columns spanning the text width,
// to the twip below.
long long column_twips(const SheetLayout& layout);

// The height of every row in twips, or nothing when the rows take the height
// of their content. Throws Failure when the setting is no whole number, is
// negative, or is too large for a twips attribute.
std::optional<long long> row_height_twips(const SettingValues& values, const SheetLayout& layout);

enum class HeadingAlignment { unset, left, center, right };

// The heading's alignment by `page_title_align`; unset leaves the paragraph's own.
HeadingAlignment heading_alignment(const SettingValues& values);

// The heading of page `page_number` (from 0), whose first picture has `the_time`.
// Only asked for when `page_title` is not NOSPEC.
QString heading_text(const SettingValues& values, long long page_number, const QDateTime& the_time);

// The caption of picture `image_index` (from 0), cut to the layout's char_limit.
// Only asked for when `image_title` is not NOSPEC.
QString caption_text(const SettingValues& values, const QString& source, long long image_index,
                     const QDateTime& the_time, const SheetLayout& layout);

// The lines of `note` as they stand under its picture: line breaks as notes
// keep them (note_text), empty lines inside kept, empty or white-space lines
// at the start and the end left out (a note of white space only has none),
// each line cut to the layout's char_limit as captions are (truncate).
QStringList note_lines(const QString& note, const SheetLayout& layout);

// The lines of the font that the text under a picture takes: a caption its
// line and the line after its break, whose place a note's first line takes;
// without a caption, the note's lines alone. Headings and captions being
// exactly one line of the font tall, this is the text's height in lines.
long long text_lines(bool has_caption, long long note_lines);

// The photo of the row whose first picture is `first` of `photos` whose
// note takes the most lines (the first of those): the one that a failure of
// row_layout is about.
long long fullest_note(const SheetLayout& layout, const PhotoList& photos, long long first);

// The layout of the row whose first picture is `first` of `photos` (a
// multiple of layout.columns): the box of its pictures leaves room for the
// most lines of text under any of them (with_text_lines), so that a row
// without notes has today's box and a row with them gives up what its
// longest note needs. Throws Failure when the notes leave no room for a
// picture that fills its box ("max"); its text then asks for shorter notes.
SheetLayout row_layout(const SettingValues& values, const SheetLayout& layout, const PhotoList& photos,
                       long long first);

// A picture's extent in EMU.
struct PictureExtent {
    long long cx = 0;
    long long cy = 0;
};

// The extent of a picture of `pixel_width` × `pixel_height` (both at least 1)
// that states `resolution` (96 dpi when none): whole millimetres where the
// width and height settings give them (fit_picture), the natural proportions
// for a missing axis, the natural size for both. Throws Failure as
// fit_picture does, and when the extent is too large for the document;
// `source` is the picture named then.
PictureExtent plan_picture_extent(const SettingValues& values, const SheetLayout& layout, long long pixel_width,
                                  long long pixel_height, std::optional<Resolution> resolution, const QString& source);

// The text of a failure during the turn of the picture `file` at `index`
// (from 0) of the list: its file name and its place, then `text` unchanged,
// as "「IMG_0123.JPG」（12 枚目）: Corrupt JPEG data: …". An empty `text`
// stays empty, so that the generate command names the full path instead.
QString picture_failure(const QString& file, long long index, const QString& text);
