#include "sheet/ledger_layout.h"

#include <algorithm>
#include <cmath>

#include "base/errors.h"
#include "base/paths.h"
#include "docx/document.h"
#include "sheet/sheet_layout.h"
#include "sheet/title_template.h"

namespace {

// The marks where a text is cut.
const QString CUT_MARK = QStringLiteral("...");

// The folder part of `path`: what stands before its last separator.
QString folder_of(const QString& path)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return slash < 0 ? QString() : path.left(slash);
}

long long half_width_length(const QString& text)
{
    long long width = 0;
    for (const char32_t c : text.toStdU32String())
        width += half_width_units(c);
    return width;
}

} // namespace

bool is_ledger(const SettingValues& values)
{
    return values.layout == setting_text<settings::value::LAYOUT_LEDGER>;
}

QString section_name(const QString& path)
{
    const QString folder = folder_of(path);
    const QString name = file_name(folder);
    // A photo at the top of a drive or of the file system: the folder is all there is.
    return name.isEmpty() ? folder : name;
}

LedgerColumns ledger_columns(const SheetLayout& layout)
{
    const long long table = std::llround(layout.table_width * docx::TWIPS_PER_MM);
    const long long notes = std::llround(double(table) * LEDGER_NOTES_SHARE);
    return {table - notes, notes};
}

bool LedgerPlan::page_starts_at(qsizetype index) const
{
    return index >= 0 && std::size_t(index) < entries.size() && entries[std::size_t(index)].page_start;
}

qsizetype LedgerPlan::page_end(qsizetype first) const
{
    qsizetype end = first + 1;
    while (std::size_t(end) < entries.size() && !entries[std::size_t(end)].page_start)
        ++end;
    return std::min<qsizetype>(end, qsizetype(entries.size()));
}

LedgerPlan plan_ledger(const QStringList& paths, long long lines, const LedgerOptions& options)
{
    LedgerPlan plan;
    for (const QString& path : paths) {
        if (folder_of(path) != folder_of(paths.constFirst())) {
            plan.sections = true;
            break;
        }
    }
    if (plan.sections)
        plan.reserved_lines = options.section_breaks ? 1 : lines;
    long long on_page = 0;
    QString folder;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        LedgerEntry entry;
        const QString this_folder = folder_of(paths[i]);
        entry.opens_section = plan.sections && (i == 0 || this_folder != folder);
        if (entry.opens_section)
            entry.section = section_name(paths[i]);
        folder = this_folder;
        entry.page_start = i == 0 || on_page == lines || (options.section_breaks && entry.opens_section);
        if (entry.page_start)
            on_page = 0;
        ++on_page;
        plan.entries.push_back(std::move(entry));
    }
    return plan;
}

SheetLayout ledger_sheet_layout(const SectionTwips& section, const SettingValues& values, long long font_size,
                                long long reserved_lines)
{
    // The grid's table of one column, with nothing under its pictures.
    SettingValues one_column = values;
    one_column.retsusuu = QStringLiteral("1");
    one_column.image_title = NOSPEC.toString();
    SheetLayout layout = plan_sheet_layout(section, one_column, font_size);
    layout.table_height -= double(reserved_lines) * double(text_line_twips(font_size)) / docx::TWIPS_PER_MM;
    const double row = layout.table_height / double(layout.lines);
    if (!(row >= 1))
        throw Failure(QStringLiteral("余白と文字の大きさのため、ページに表を置く余地がありません。"));
    layout.cell_max_height = static_cast<long long>(std::trunc(row));
    layout.contents_height = layout.cell_max_height;
    const LedgerColumns columns = ledger_columns(layout);
    layout.contents_width = static_cast<long long>(std::trunc(double(columns.picture) / docx::TWIPS_PER_MM));
    const auto notes_mm = static_cast<long long>(std::trunc(double(columns.notes) / docx::TWIPS_PER_MM));
    layout.char_limit = static_cast<long long>(std::trunc(double(notes_mm) * CHARS_PER_MM / double(font_size)));
    layout.page_cells = layout.lines;
    return layout;
}

QStringList ledger_notes_lines(bool has_caption, const QString& caption, const QString& note, const SheetLayout& layout,
                               long long font_size)
{
    QStringList lines;
    if (has_caption)
        lines << caption;
    // The note's lines as the grid reads them, cut here to the notes column.
    SheetLayout uncut = layout;
    uncut.char_limit = 0;
    for (const QString& line : note_lines(note, uncut))
        lines << (half_width_length(line) <= layout.char_limit ? line : truncate(line, layout.char_limit, CUT_MARK));

    const long long row_twips = std::llround(double(layout.cell_max_height) * docx::TWIPS_PER_MM);
    const qsizetype fit = qsizetype(std::max(1LL, row_twips / std::max(1LL, text_line_twips(font_size))));
    if (lines.size() > fit) {
        lines.resize(fit);
        QString& last = lines.back();
        if (half_width_length(last + CUT_MARK) < layout.char_limit)
            last += CUT_MARK;
        else
            last = truncate(last, std::max(0LL, layout.char_limit - 2), CUT_MARK);
    }
    return lines;
}
