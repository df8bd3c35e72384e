#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "base/clock.h"
#include "pictures/picture_facts.h"
#include "sheet/ledger_layout.h"
#include "sheet/page_plan.h"
#include "sheet/photo_list.h"
#include "sheet/setting_values.h"

namespace docx {
class Document;
}

// The pages of a run as the document will lay them out, planned by the same
// functions as the generation walk (page_plan.h) and drawn on images. Nothing
// here writes a file or touches the settings.

struct PlannedCell {
    QString source;
    PictureExtent extent; // EMU
    bool has_caption = false;
    QString caption;  // expanded and cut to char_limit
    QStringList note; // the note's lines under the caption (note_lines); empty without a note
    // The ledger's: the lines of the notes cell (caption and note; the ledger
    // has nothing under the picture, and `note` stays empty), and the section
    // the photo opens.
    QStringList notes_lines;
    bool opens_section = false;
    QString section;
};

struct PlannedPage {
    bool has_heading = false;
    QString heading;
    HeadingAlignment alignment = HeadingAlignment::unset;
    std::vector<PlannedCell> cells; // row by row
};

// Every number of the pages. Lengths are mm unless named otherwise.
struct PagesPlan {
    double page_width = 0;
    double page_height = 0;
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
    SheetLayout layout;
    long long column_twips = 0;
    std::optional<long long> row_height_twips;
    bool ledger = false;          // the photo ledger: a photo and its notes a row
    LedgerColumns ledger_columns; // its columns' widths (twips)
    QString font_name;            // empty: the application's default font
    long long font_size = 0;
    std::vector<PlannedPage> pages;
};

// The facts of a picture's copy, as read_picture_facts gives them.
using PictureFactsReader = std::function<PictureFacts(const QString& path)>;
// Asked once with the whole list after the set-up is planned, before the
// facts of the first picture: a reader may read them all ahead then.
using PictureFactsReadAhead = std::function<void(const QStringList& file_list)>;

// Plans the pages of `file_list` on `template_document` (not changed) as a
// run writes them: the set-up (plan_sheet_set_up), the empty list
// (check_picture_list), then every picture in list order with the facts of
// its copy. Throws Failure with the text a run would show: the template's and
// the layout's failures, the empty list, and a picture's failure naming it
// (picture_failure); what `read_ahead` throws (Cancelled).
// The ledger plans its pages with `ledger` (plan_ledger).
PagesPlan plan_pages(docx::Document& template_document, const PhotoList& file_list, const SettingValues& values,
                     const Clock& clock, const PictureFactsReader& read_facts = read_picture_facts,
                     const PictureFactsReadAhead& read_ahead = nullptr, const LedgerOptions& ledger = {});

// Where a page's parts lie, in mm from the page's top left corner.
struct PageRects {
    QRectF heading; // empty without a heading
    std::vector<QRectF> cells;
    std::vector<QRectF> pictures;
    std::vector<QRectF> captions; // empty rectangles for cells without caption
    // Per cell, the lines of its note, one line of the font each, below the
    // caption's line (or the picture, without captions); none without a note,
    // and empty for the ledger.
    std::vector<std::vector<QRectF>> notes;
    // The ledger's, one per cell: its notes cell, and the row of the section
    // it opens (an empty rectangle where it opens none); empty for the grid.
    std::vector<QRectF> notes_cells;
    std::vector<QRectF> sections;
};

// The positions of page `page` (from 0) of `plan`, as the document lays them
// out: heading, caption, note and page-break lines exactly as tall as the font (the
// page break's line opens every page after the first), cells without
// margins, each row as tall as its content or its set height, whichever is
// taller, the content centred vertically; the top margin is the body's edge
// that the template's header leaves. The ledger's rows: a section's row one
// line tall across the table, a photo's row as tall as its picture, its
// notes' lines or its set height, whichever is tallest, the picture centred
// in its cell, the notes from the top left of theirs.
PageRects page_rects(const PagesPlan& plan, int page);

class Cancellation;

// A picture drawn at `size` pixels, upright.
using ThumbnailSource = std::function<QImage(const QString& path, QSize size)>;

// load_preview: the picture decoded at reduced size, squeezed to `size`.
QImage decode_thumbnail(const QString& path, QSize size);

// Draws page `page` of `plan` at `dpi` on a white image of the paper's size:
// the margins as a dotted frame, the heading, the table's grid, the pictures
// from `thumbnail`, the captions and the notes' lines. A picture that cannot be decoded is
// drawn as a grey box.
QImage render_page(const PagesPlan& plan, int page, double dpi, const ThumbnailSource& thumbnail = decode_thumbnail);
