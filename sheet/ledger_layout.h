#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "sheet/page_plan.h"
#include "sheet/setting_values.h"
#include "sheet/sheet_layout.h"

// The photo ledger (写真台帳): a table of one photo a row, the picture on the
// left and its notes cell on the right, `gyousuu` rows a page; `retsusuu` does
// not count. When the list holds photos of more than one folder, a section
// opens at each change of folder with a row spanning the table that names the
// folder. The walk and the preview plan the ledger by these functions alike.

// The notes cell's share of the table's width.
inline constexpr double LEDGER_NOTES_SHARE = 0.4;

// True when `layout` names the ledger; every other text is the grid.
bool is_ledger(const SettingValues& values);

// What a run of the ledger takes beside the settings.
struct LedgerOptions {
    // Each section starts on a page of its own ("フォルダーごとに改ページ").
    bool section_breaks = false;
};

// The name of the folder that holds `path`: its own name, not its path.
QString section_name(const QString& path);

// The widths of the two columns, in twips: together the table's width, to
// the twip as the grid's table.
struct LedgerColumns {
    long long picture = 0;
    long long notes = 0;
};
LedgerColumns ledger_columns(const SheetLayout& layout);

// Where each photo of the list stands in the ledger.
struct LedgerEntry {
    bool page_start = false;    // the photo opens a page
    bool opens_section = false; // a section's row stands above the photo
    QString section;            // the section's name when it opens one
};

struct LedgerPlan {
    std::vector<LedgerEntry> entries; // one per photo, in list order
    bool sections = false;            // the photos come from more than one folder
    // The section rows a page makes room for: one a photo row, or one a page
    // when each section starts a page; none without sections.
    long long reserved_lines = 0;

    bool page_starts_at(qsizetype index) const;
    // The photo after the last one of the page that `first` opens.
    qsizetype page_end(qsizetype first) const;
};

// The pages of `paths` with `lines` photos a page at most.
LedgerPlan plan_ledger(const QStringList& paths, long long lines, const LedgerOptions& options);

// The ledger's layout on the set-up section: a table of `gyousuu` rows (the
// grid's table of one column without captions under the pictures), with room
// for `reserved_lines` section rows a page taken off the rows' heights; the
// picture's box is the picture column, char_limit that of the notes column.
// Throws Failure as plan_sheet_layout does, and when the reserved lines leave
// no room for the rows.
SheetLayout ledger_sheet_layout(const SectionTwips& section, const SettingValues& values, long long font_size,
                                long long reserved_lines);

// The lines of the notes cell of photo `source` at `image_index`: the caption
// `caption` when `has_caption`, then the note's lines as note_lines reads
// them, each cut to the layout's char_limit. No more
// lines than fit the tallest row (cell_max_height): the last one kept ends in
// "..." when some are left out.
QStringList ledger_notes_lines(bool has_caption, const QString& caption, const QString& note, const SheetLayout& layout,
                               long long font_size);
