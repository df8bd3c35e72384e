#include "sheet/sheet_layout.h"

#include "base/errors.h"
#include "base/text.h"
#include "docx/document.h"
#include "sheet/setting_values.h"

#include <cmath>
#include <limits>
#include <utility>

namespace {

// A fitted side never comes out narrower than this, in mm.
constexpr long long MIN_FITTED_SIDE = 1;

// Drops the fraction. A value that no 64-bit whole number holds (only absurd
// page sizes or margins lead there) fails instead of overflowing.
long long truncated(double value)
{
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (!(value > -limit && value < limit))
        throw Failure(QStringLiteral("ページの大きさか余白が扱える範囲を超えています。"));
    return static_cast<long long>(std::trunc(value));
}

long long positive_count(const QString& text, const QString& label)
{
    const long long value = whole_number_or_fail(text, label);
    if (value < 1)
        throw Failure(QStringLiteral("%1は1以上の整数にしてください（「%2」）。").arg(label, text));
    return value;
}

// A size setting read as whole mm, or nothing for NOSPEC. "max" reaches here
// only for a picture without pixels, which has nothing to fit: no size either.
std::optional<long long> size_setting(const QString& text, const QString& label)
{
    if (text == NOSPEC || text == setting_text<settings::value::MAX>)
        return std::nullopt;
    return whole_number_or_fail(text, label);
}

} // namespace

PageGeometry choose_page_geometry(double template_width, double template_height, const QString& page_size,
                                  const QString& muki)
{
    PageGeometry page{template_width, template_height, false, false};
    for (const PageSizeInfo& row : PAGE_SIZE_INFO) {
        if (row.name == page_size) {
            page.width = row.width;
            page.height = row.height;
            page.write_size = true;
            break;
        }
    }
    if (muki == setting_text<settings::value::LANDSCAPE>) {
        std::swap(page.width, page.height);
        page.write_size = true;
        page.landscape = true;
    }
    return page;
}

SheetLayout compute_layout(double page_width, double page_height, double left, double right, double top, double bottom,
                           const QString& gyousuu, const QString& retsusuu, const QString& page_title,
                           const QString& image_title, long long the_font_size)
{
    SheetLayout l;
    l.the_page_height = page_height;
    l.the_page_width = page_width;
    l.x_margin = left + right;
    l.y_margin = top + bottom;
    l.lines = positive_count(gyousuu, QStringLiteral("１ページの行数"));
    l.columns = positive_count(retsusuu, QStringLiteral("１ページの列数"));
    if (the_font_size < 1)
        throw Failure(QStringLiteral("フォントサイズは1以上の整数にしてください（%1）。").arg(the_font_size));
    if (l.lines > std::numeric_limits<long long>::max() / l.columns)
        throw Failure(QStringLiteral("１ページの行数と列数が大きすぎます。"));
    l.page_cells = l.lines * l.columns;

    const double font = static_cast<double>(the_font_size);
    l.table_width = l.the_page_width - l.x_margin;
    l.table_height = l.the_page_height - l.y_margin;
    l.table_height = l.table_height - font * 1.5;
    if (page_title != NOSPEC)
        l.table_height = l.table_height - font;
    if (!(l.table_width > 0) || !(l.table_height > 0))
        throw Failure(QStringLiteral("余白と文字の大きさのため、ページに表を置く余地がありません。"));

    l.cell_max_height = truncated(l.table_height / static_cast<double>(l.lines));

    l.font_size = the_font_size;
    l.contents_width = truncated(l.table_width / static_cast<double>(l.columns));
    l = with_text_lines(l, image_title != NOSPEC ? 2 : 0);

    l.char_limit = truncated(static_cast<double>(l.contents_width) * CHARS_PER_MM / font);
    return l;
}

SheetLayout with_text_lines(const SheetLayout& layout, long long text_lines)
{
    SheetLayout l = layout;
    l.text_lines = text_lines;
    double contents_height = l.table_height;
    if (text_lines > 0)
        contents_height = contents_height - static_cast<double>(l.font_size) * static_cast<double>(text_lines) *
                                                static_cast<double>(l.lines);
    l.contents_height = truncated(contents_height / static_cast<double>(l.lines));
    return l;
}

PictureSize fit_picture(const QString& image_width, const QString& image_height, long long pixel_width,
                        long long pixel_height, const SheetLayout& layout)
{
    const bool fit = pixel_width * pixel_height != 0 && (image_width == setting_text<settings::value::MAX> ||
                                                         image_height == setting_text<settings::value::MAX>);
    if (!fit) {
        // Whole numbers stay whole: no round trip through double.
        const PictureSize size{size_setting(image_width, QStringLiteral("画像の幅")),
                               size_setting(image_height, QStringLiteral("画像の高さ"))};
        if ((size.width && *size.width < 1) || (size.height && *size.height < 1))
            throw Failure(QStringLiteral("画像の幅と高さは1mm以上にしてください。"));
        return size;
    }

    if (layout.contents_width < 1 || layout.contents_height < 1)
        throw Failure(QStringLiteral("画像を収める枠の大きさが0以下です。行数・列数・余白を見直してください。"));
    const double aspect0 = static_cast<double>(layout.contents_height) / static_cast<double>(layout.contents_width);
    const double aspect1 = static_cast<double>(pixel_height) / static_cast<double>(pixel_width);
    const bool by_height = aspect0 < aspect1;
    double width = 0;
    double height = 0;
    if (by_height) {
        height = static_cast<double>(layout.contents_height);
        width = height / aspect1;
    } else {
        width = static_cast<double>(layout.contents_width);
        height = width * aspect1;
    }
    width = width * 0.98;
    height = height * 0.98;

    PictureSize size{truncated(width), truncated(height)};
    // The side that fills the box below 1 mm: the box itself is too small.
    if (*(by_height ? size.height : size.width) < 1)
        throw Failure(QStringLiteral("画像を収める枠が小さすぎます。行数・列数・余白を見直してください。"));
    // The other side of a very long or very tall picture: a sliver of 1 mm
    // rather than no picture at all.
    if (*size.width < 1)
        size.width = MIN_FITTED_SIDE;
    if (*size.height < 1)
        size.height = MIN_FITTED_SIDE;
    return size;
}

std::optional<long long> get_row_height(const QString& cell_height, const SheetLayout& layout)
{
    if (cell_height == NOSPEC)
        return std::nullopt;
    if (cell_height == setting_text<settings::value::MAX>)
        return layout.cell_max_height;
    const long long value = whole_number_or_fail(cell_height, QStringLiteral("セルの高さ"));
    if (value < 0)
        throw Failure(QStringLiteral("セルの高さは0以上の整数にしてください（%1）。").arg(value));
    return value;
}

long long text_line_twips(long long font_size)
{
    return std::llround(double(font_size) * docx::TWIPS_PER_MM);
}
