#include "sheet/page_plan.h"

#include <algorithm>
#include <cmath>

#include "base/errors.h"
#include "base/paths.h"
#include "base/text.h"
#include "docx/document.h"
#include "notes/photo_note.h"
#include "pictures/image_prep.h"
#include "sheet/title_template.h"

namespace {

// Word opens no table of more columns than this.
constexpr long long MAX_COLUMNS = 63;
// The largest value a twips attribute holds.
constexpr double MAX_TWIPS = 4294967295.0;

[[noreturn]] void picture_too_large(const QString& source)
{
    throw Failure(
        QStringLiteral("画像「%1」が大きすぎて文書に入りません。画像の幅と高さを見直してください。").arg(source));
}

long long checked_emu(double emu, const QString& source)
{
    if (!(emu <= double(docx::MAX_EMU)))
        picture_too_large(source);
    return std::max(1LL, std::llround(emu));
}

long long mm_to_emu(long long mm, const QString& source)
{
    if (mm > docx::MAX_EMU / docx::EMU_PER_MM)
        picture_too_large(source);
    return mm * docx::EMU_PER_MM;
}

} // namespace

void check_picture_list(const QStringList& file_list)
{
    if (file_list.isEmpty())
        throw ZumorekaError(QStringLiteral("画像ファイルリストが空です。"));
}

PageGeometry plan_page_geometry(const SectionTwips& section, const SettingValues& values)
{
    const bool size_in_table = std::any_of(PAGE_SIZE_INFO.begin(), PAGE_SIZE_INFO.end(),
                                           [&](const PageSizeInfo& row) { return values.page_size == row.name; });
    if ((!section.page_width || !section.page_height) && !size_in_table)
        throw TemplateFailure(QStringLiteral("テンプレートのセクションにページの大きさがありません。"));
    return choose_page_geometry(section.page_width.value_or(0) / docx::TWIPS_PER_MM,
                                section.page_height.value_or(0) / docx::TWIPS_PER_MM, values.page_size, values.muki);
}

SectionTwips section_after_set_up(const SectionTwips& section, const PageGeometry& geometry)
{
    SectionTwips after = section;
    if (geometry.write_size) {
        after.page_width = double(std::llround(geometry.width * docx::TWIPS_PER_MM));
        after.page_height = double(std::llround(geometry.height * docx::TWIPS_PER_MM));
    }
    return after;
}

SheetLayout plan_sheet_layout(const SectionTwips& section, const SettingValues& values, long long font_size)
{
    if (!section.left || !section.right || !section.top || !section.bottom)
        throw TemplateFailure(QStringLiteral("テンプレートのセクションに余白の設定がありません。"));
    const auto mm = [](double twips) { return twips / docx::TWIPS_PER_MM; };
    const SheetLayout layout = compute_layout(mm(*section.page_width), mm(*section.page_height), mm(*section.left),
                                              mm(*section.right), mm(*section.top), mm(*section.bottom), values.gyousuu,
                                              values.retsusuu, values.page_title, values.image_title, font_size);
    // The table's width goes into twips attributes, which hold no more than this.
    if (!(layout.table_width * docx::TWIPS_PER_MM <= MAX_TWIPS))
        throw TemplateFailure(QStringLiteral("テンプレートのページが大きすぎて表を置けません。"));
    if (layout.columns > MAX_COLUMNS)
        throw Failure(QStringLiteral("１ページの列数が多すぎます（%1）。Word の表は %2 列までです。")
                          .arg(layout.columns)
                          .arg(MAX_COLUMNS));
    return layout;
}

long long column_twips(const SheetLayout& layout)
{
    return std::llround(layout.table_width * docx::TWIPS_PER_MM) / layout.columns;
}

std::optional<long long> row_height_twips(const SettingValues& values, const SheetLayout& layout)
{
    const std::optional<long long> height = get_row_height(values.cell_height, layout);
    if (!height)
        return std::nullopt;
    const double twips = std::round(double(*height) * docx::TWIPS_PER_MM);
    if (twips > MAX_TWIPS)
        throw Failure(QStringLiteral("セルの高さが大きすぎます（%1 mm）。").arg(*height));
    return static_cast<long long>(twips);
}

HeadingAlignment heading_alignment(const SettingValues& values)
{
    if (values.page_title_align == setting_text<settings::value::ALIGN_LEFT>)
        return HeadingAlignment::left;
    if (values.page_title_align == setting_text<settings::value::ALIGN_CENTER>)
        return HeadingAlignment::center;
    if (values.page_title_align == setting_text<settings::value::ALIGN_RIGHT>)
        return HeadingAlignment::right;
    return HeadingAlignment::unset;
}

QString heading_text(const SettingValues& values, long long page_number, const QDateTime& the_time)
{
    return convert_title(values.page_title, QString(), page_number, the_time);
}

QString caption_text(const SettingValues& values, const QString& source, long long image_index,
                     const QDateTime& the_time, const SheetLayout& layout)
{
    return convert_title(values.image_title, source, image_index, the_time, layout.char_limit);
}

QStringList note_lines(const QString& note, const SheetLayout& layout)
{
    QStringList lines = note_text(note).split(u'\n');
    while (!lines.isEmpty() && is_blank(lines.back()))
        lines.removeLast();
    qsizetype start = 0;
    while (start < lines.size() && is_blank(lines[start]))
        ++start;
    lines = lines.mid(start);
    for (QString& line : lines)
        line = cut_to_cell(line, layout.char_limit);
    return lines;
}

long long text_lines(bool has_caption, long long note_lines)
{
    if (!has_caption)
        return note_lines;
    return std::max<long long>(2, 1 + note_lines);
}

long long fullest_note(const SheetLayout& layout, const PhotoList& photos, long long first)
{
    const long long end = std::min<long long>(first + layout.columns, photos.size());
    long long fullest = first;
    qsizetype most = -1;
    for (long long i = first; i < end; ++i) {
        const qsizetype lines = note_lines(photos.note(i), layout).size();
        if (lines > most) {
            most = lines;
            fullest = i;
        }
    }
    return fullest;
}

SheetLayout row_layout(const SettingValues& values, const SheetLayout& layout, const PhotoList& photos, long long first)
{
    const bool has_caption = values.image_title != NOSPEC;
    const long long end = std::min<long long>(first + layout.columns, photos.size());
    long long most = text_lines(has_caption, 0);
    for (long long i = first; i < end; ++i)
        most = std::max(most, text_lines(has_caption, note_lines(photos.note(i), layout).size()));
    if (most == layout.text_lines)
        return layout;
    const SheetLayout row = with_text_lines(layout, most);
    const bool fills = values.image_width == setting_text<settings::value::MAX> ||
                       values.image_height == setting_text<settings::value::MAX>;
    if (fills && row.contents_height < 1 && layout.contents_height >= 1)
        throw Failure(QStringLiteral("メモの行が多すぎて、画像を置く余地がありません（%1 行）。"
                                     "メモを短くするか、１ページの行数を減らしてください。")
                          .arg(most));
    return row;
}

PictureExtent plan_picture_extent(const SettingValues& values, const SheetLayout& layout, long long pixel_width,
                                  long long pixel_height, std::optional<Resolution> resolution, const QString& source)
{
    const PictureSize size = fit_picture(values.image_width, values.image_height, pixel_width, pixel_height, layout);
    const double aspect = double(pixel_height) / double(pixel_width);
    if (size.width && size.height)
        return {mm_to_emu(*size.width, source), mm_to_emu(*size.height, source)};
    if (size.width) {
        const long long cx = mm_to_emu(*size.width, source);
        return {cx, checked_emu(double(cx) * aspect, source)};
    }
    if (size.height) {
        const long long cy = mm_to_emu(*size.height, source);
        return {checked_emu(double(cy) / aspect, source), cy};
    }
    // EMU per pixel on each axis from the resolution the file states.
    const double inch = double(docx::EMU_PER_INCH);
    const double x = resolution ? inch / resolution->x : inch / 96.0;
    const double y = resolution ? inch / resolution->y : inch / 96.0;
    return {checked_emu(double(pixel_width) * x, source), checked_emu(double(pixel_height) * y, source)};
}

QString picture_failure(const QString& file, long long index, const QString& text)
{
    if (text.isEmpty())
        return text;
    // One pass: a "%2" in a file name or in the text stays as it is.
    return QStringLiteral("「%1」（%2 枚目）: %3").arg(file_name(file), QString::number(index + 1), text);
}
