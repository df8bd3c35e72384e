/*
 * Turns a template section's measurements and the user's setting texts into the figures and texts
 * of a document: page geometry, table layout, row height, heading, captions, picture extents and
 * times, and the template's font. Lengths arrive in twips, are planned in millimetres, and leave
 * as whole twips or, for pictures, EMU. The geometry from plan_page_geometry goes through
 * section_after_set_up into a section that plan_sheet_layout can measure, and the layout made
 * there feeds the column, row, caption and picture functions. Values that cannot be used end in a
 * Failure with a message for the user, while a template that cannot be read or opened gives an
 * empty result.
 */
#include "core/page_plan.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "core/errors.h"
#include "core/image_prep.h"
#include "core/template_facts.h"
#include "core/text.h"
#include "core/title_template.h"
#include "docx/document.h"

namespace {

// Word opens no table of more columns than this.
constexpr long long MAX_COLUMNS = 63;
// The largest value a twips attribute holds.
constexpr double MAX_TWIPS = 4294967295.0;

// The EXIF date "2023:07:15 09:30:00" with its first two ":" turned into "-".
std::optional<QDateTime> exif_date_time(const ExifInfo& exif)
{
    if (!exif.date_time_original)
        return std::nullopt;
    QString text = *exif.date_time_original;
    // read_iso_date_time demands that nothing follows the time, so a NUL left over from the EXIF
    // string would make a good date unreadable.
    while (text.endsWith(QChar(0)))
        text.chop(1);
    // Stopping after two leaves the colons of the time, which the reader needs between hours,
    // minutes and seconds.
    for (int turned = 0, i = 0; turned < 2 && i < text.size(); ++i) {
        if (text[i] == u':') {
            text[i] = u'-';
            ++turned;
        }
    }
    return read_iso_date_time(text);
}

// Tests existence first, so that a missing file gets its own message instead of the one for an
// unreadable time.
QFileInfo existing_file(const QString& path)
{
    QFileInfo info(path);
    if (!info.exists())
        throw Failure(QStringLiteral("ファイル「%1」の日時を読めません。ファイルが見つかりません。").arg(path));
    return info;
}

// The creation time where the file system records one; otherwise the time of
// the last change of the file's metadata, and failing that its modification.
QDateTime creation_time(const QString& path)
{
    const QFileInfo info = existing_file(path);
    for (const QDateTime& time : {info.birthTime(), info.metadataChangeTime(), info.lastModified()}) {
        if (time.isValid())
            return time;
    }
    throw Failure(QStringLiteral("ファイル「%1」の作成日時を読めません。").arg(path));
}

QDateTime modification_time(const QString& path)
{
    const QDateTime time = existing_file(path).lastModified();
    if (!time.isValid())
        throw Failure(QStringLiteral("ファイル「%1」の更新日時を読めません。").arg(path));
    return time;
}

[[noreturn]] void picture_too_large(const QString& source)
{
    throw Failure(
        QStringLiteral("画像「%1」が大きすぎて文書に入りません。画像の幅と高さを見直してください。").arg(source));
}

// Rounds to whole EMU in the range 1 to MAX_EMU. A side that would round to 0, such as 0.3 in a
// very flat picture, becomes 1.
long long checked_emu(double emu, const QString& source)
{
    // Written as a negated comparison so that NaN is refused along with values that are too large;
    // llround has no defined result for either NaN or infinity.
    if (!(emu <= double(docx::MAX_EMU)))
        picture_too_large(source);
    return std::max(1LL, std::llround(emu));
}

long long mm_to_emu(long long mm, const QString& source)
{
    // Comparing with the quotient refuses an oversized value before the multiplication, which
    // could otherwise overflow.
    if (mm > docx::MAX_EMU / docx::EMU_PER_MM)
        picture_too_large(source);
    return mm * docx::EMU_PER_MM;
}

} // namespace

// Read by hand rather than with a regular expression: pictures are prepared
// on several threads, and PCRE's JIT on a thread that Qt did not start has
// crashed on Windows.
std::optional<QDateTime> read_iso_date_time(const QString& text)
{
    const QStringView s(text);
    // The read position shared by both helpers below. Each moves it only on success, so a failed
    // accept can be followed by a try for another character.
    qsizetype pos = 0;
    // Reads exactly `count` ASCII digits; fewer digits, or digits of another script, give nullopt.
    const auto number = [&](qsizetype count) -> std::optional<int> {
        if (pos + count > s.size())
            return std::nullopt;
        int value = 0;
        for (qsizetype k = 0; k < count; ++k) {
            const char16_t c = s[pos + k].unicode();
            if (c < u'0' || c > u'9')
                return std::nullopt;
            value = value * 10 + (c - u'0');
        }
        pos += count;
        return value;
    };
    const auto accept = [&](char16_t c) {
        if (pos < s.size() && s[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    };
    const std::optional<int> year = number(4);
    if (!year || !accept(u'-'))
        return std::nullopt;
    const std::optional<int> month = number(2);
    if (!month || !accept(u'-'))
        return std::nullopt;
    const std::optional<int> day = number(2);
    if (!day)
        return std::nullopt;
    int hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
    // A date alone skips this block and stands for midnight.
    if (pos < s.size()) {
        // Any single character may separate date and time, except a line feed. At least the hours
        // must follow it.
        if (s[pos] == u'\n')
            return std::nullopt;
        ++pos;
        const std::optional<int> h = number(2);
        if (!h)
            return std::nullopt;
        hours = *h;
        // The nesting keeps the order of the parts: seconds need minutes, and a fraction needs
        // seconds. "09" alone is 09:00:00.
        if (accept(u':')) {
            const std::optional<int> m = number(2);
            if (!m)
                return std::nullopt;
            minutes = *m;
            if (accept(u':')) {
                const std::optional<int> sec = number(2);
                if (!sec)
                    return std::nullopt;
                seconds = *sec;
                if (accept(u'.')) {
                    // The digits are counted before any is read, because number takes a fixed
                    // count and would accept the first three of, say, four.
                    qsizetype run = 0;
                    while (pos + run < s.size() && s[pos + run] >= u'0' && s[pos + run] <= u'9')
                        ++run;
                    if (run != 3 && run != 6)
                        return std::nullopt;
                    // Keeps the first three digits and steps over the rest: ".123456" gives 123
                    // and skips three more, ".123" skips none. The count above guarantees that
                    // number(3) succeeds.
                    milliseconds = *number(3);
                    pos += run - 3;
                }
            }
        }
        // "Z" is consumed and ends the zone. An offset such as "+09:00" is checked for its form
        // only, and its numbers are dropped.
        if (!accept(u'Z') && (accept(u'+') || accept(u'-'))) {
            if (!number(2) || !accept(u':') || !number(2))
                return std::nullopt;
            if (accept(u':')) {
                if (!number(2))
                    return std::nullopt;
                if (accept(u'.') && !number(6))
                    return std::nullopt;
            }
        }
    }
    // Whatever is left over, even a trailing space, makes the whole text unreadable.
    if (pos != s.size())
        return std::nullopt;
    // So far only digits were checked; these two types reject impossible values such as month 13,
    // 30 February or 24 hours.
    const QDate date(*year, *month, *day);
    const QTime time(hours, minutes, seconds, milliseconds);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

PageGeometry plan_page_geometry(const SectionTwips& section, const SettingValues& values)
{
    const bool size_in_table = std::any_of(PAGE_SIZE_INFO.begin(), PAGE_SIZE_INFO.end(),
                                           [&](const PageSizeInfo& row) { return values.page_size == row.name; });
    // A missing page size matters only when the chosen size is not in the table, since then
    // nothing supplies one. The zeros passed below therefore occur only with a size from the
    // table.
    if ((!section.page_width || !section.page_height) && !size_in_table)
        throw Failure(QStringLiteral("テンプレートのセクションにページの大きさがありません。"));
    return choose_page_geometry(section.page_width.value_or(0) / docx::TWIPS_PER_MM,
                                section.page_height.value_or(0) / docx::TWIPS_PER_MM, values.page_size, values.muki);
}

// Works on a copy and rounds to whole twips. Without write_size the template's own page size stays
// as it is.
SectionTwips section_after_set_up(const SectionTwips& section, const PageGeometry& geometry)
{
    SectionTwips after = section;
    if (geometry.write_size) {
        after.page_width = double(std::llround(geometry.width * docx::TWIPS_PER_MM));
        after.page_height = double(std::llround(geometry.height * docx::TWIPS_PER_MM));
    }
    return after;
}

// Expects the page width and height to be set already; only the margins are tested here.
SheetLayout plan_sheet_layout(const SectionTwips& section, const SettingValues& values, long long font_size)
{
    if (!section.left || !section.right || !section.top || !section.bottom)
        throw Failure(QStringLiteral("テンプレートのセクションに余白の設定がありません。"));
    const auto mm = [](double twips) { return twips / docx::TWIPS_PER_MM; };
    const SheetLayout layout = compute_layout(mm(*section.page_width), mm(*section.page_height), mm(*section.left),
                                              mm(*section.right), mm(*section.top), mm(*section.bottom), values.gyousuu,
                                              values.retsusuu, values.page_title, values.image_title, font_size);
    // The table's width goes into twips attributes, which hold no more than this.
    if (!(layout.table_width * docx::TWIPS_PER_MM <= MAX_TWIPS))
        throw Failure(QStringLiteral("テンプレートのページが大きすぎて表を置けません。"));
    if (layout.columns > MAX_COLUMNS)
        throw Failure(QStringLiteral("１ページの列数が多すぎます（%1）。Word の表は %2 列までです。")
                          .arg(layout.columns)
                          .arg(MAX_COLUMNS));
    return layout;
}

long long column_twips(const SheetLayout& layout)
{
    // Rounds the table first and then divides in whole numbers, so the columns together never
    // exceed the table: 10000 twips over 3 columns give 3333 each, 9999 in all.
    return std::llround(layout.table_width * docx::TWIPS_PER_MM) / layout.columns;
}

// An empty result from get_row_height is passed on and means that no height is set.
std::optional<long long> row_height_twips(const SettingValues& values, const SheetLayout& layout)
{
    const std::optional<long long> height = get_row_height(values.cell_height, layout);
    if (!height)
        return std::nullopt;
    // Stays a double until the limit has been tested, so the cast below is always in range on the
    // upper side.
    const double twips = std::round(double(*height) * docx::TWIPS_PER_MM);
    if (twips > MAX_TWIPS)
        throw Failure(QStringLiteral("セルの高さが大きすぎます（%1 mm）。").arg(*height));
    return static_cast<long long>(twips);
}

HeadingAlignment heading_alignment(const SettingValues& values)
{
    if (values.page_title_align == u"左揃え")
        return HeadingAlignment::left;
    if (values.page_title_align == u"中央揃え")
        return HeadingAlignment::center;
    if (values.page_title_align == u"右揃え")
        return HeadingAlignment::right;
    // Any other text leaves the alignment unset rather than failing.
    return HeadingAlignment::unset;
}

QString heading_text(const SettingValues& values, long long page_number, const QDateTime& the_time)
{
    // A heading belongs to no picture, hence the empty source; unlike a caption it is given no
    // character limit.
    return convert_title(values.page_title, QString(), page_number, the_time);
}

QString caption_text(const SettingValues& values, const QString& source, long long image_index,
                     const QDateTime& the_time, const SheetLayout& layout)
{
    return convert_title(values.image_title, source, image_index, the_time, layout.char_limit);
}

// Both pixel counts must be above zero, as each is used as a divisor. The source path serves only
// the error message.
PictureExtent plan_picture_extent(const SettingValues& values, const SheetLayout& layout, long long pixel_width,
                                  long long pixel_height, std::optional<Resolution> resolution, const QString& source)
{
    const PictureSize size = fit_picture(values.image_width, values.image_height, pixel_width, pixel_height, layout);
    const double aspect = double(pixel_height) / double(pixel_width);
    // With both sides given the picture's proportions play no part, so it may be stretched.
    if (size.width && size.height)
        return {mm_to_emu(*size.width, source), mm_to_emu(*size.height, source)};
    // The missing side follows from the aspect: 80 mm for a 4000×3000 picture is 2,880,000 EMU
    // wide and, times 0.75, 2,160,000 high.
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
    // Without a stated resolution 96 pixels per inch are assumed, 9525 EMU per pixel, so 1000
    // pixels become 9,525,000 EMU.
    const double x = resolution ? inch / resolution->x : inch / 96.0;
    const double y = resolution ? inch / resolution->y : inch / 96.0;
    return {checked_emu(double(pixel_width) * x, source), checked_emu(double(pixel_height) * y, source)};
}

// These texts must stay the same as the ones picture_time tests; for any other it uses the clock
// and does not touch the file.
bool time_from_file(const QString& datetime_type)
{
    return datetime_type == u"撮影日時" || datetime_type == u"画像作成日時" || datetime_type == u"画像更新日時";
}

QDateTime picture_time(const QString& source, const QString& datetime_type, const Clock& clock)
{
    std::optional<ExifInfo> exif;
    return picture_time(source, datetime_type, clock, exif);
}

// `exif` is filled only for "撮影日時" and otherwise left as it was, so a caller can reuse the data
// without reading the file again.
QDateTime picture_time(const QString& source, const QString& datetime_type, const Clock& clock,
                       std::optional<ExifInfo>& exif)
{
    if (datetime_type == u"撮影日時") {
        // Stored before the date is tried, so the caller has it even when the time falls back to
        // the file's creation.
        exif = read_exif_file(source);
        if (const std::optional<QDateTime> taken = exif_date_time(*exif))
            return *taken;
        return creation_time(source);
    }
    if (datetime_type == u"画像作成日時")
        return creation_time(source);
    if (datetime_type == u"画像更新日時")
        return modification_time(source);
    return clock.current_date_time();
}

// The three places beside the start and the executable, then the installed data folder
// (<prefix>/bin/../share/zumoreka), found from the executable so that a moved prefix works.
QString template_location(const GenerationPlaces& places)
{
    const QString candidates[] = {places.start_dir + QStringLiteral("/template.docx"),
                                  places.start_dir + QStringLiteral("/../template.docx"),
                                  places.executable_dir + QStringLiteral("/../template.docx")};
    // The first candidate that is a regular file wins; a folder of that name is passed over.
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    // Returned without a test, so the path may name no file; read_template then gives nullopt.
    return places.executable_dir + QStringLiteral("/../share/zumoreka/template.docx");
}

std::optional<QByteArray> read_template(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // On a read error readAll returns the bytes it got so far, and this test keeps a partial
    // package from being used.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// Only docx::Error becomes a null pointer; other exceptions reach the caller.
std::unique_ptr<docx::Document> open_template_package(const QByteArray& package)
{
    try {
        return docx::Document::open(package);
    } catch (const docx::Error&) {
        return nullptr;
    }
}

// Null covers both a file that cannot be read and one that is no usable package.
std::unique_ptr<docx::Document> open_template(const QString& path)
{
    const std::optional<QByteArray> package = read_template(path);
    return package ? open_template_package(*package) : nullptr;
}

TemplateFont template_font(docx::Document& document, const SettingValues& values)
{
    TemplateFont font;
    // No value means the body has no paragraph; an empty string means the paragraph names no
    // style.
    const std::optional<QString> first_style = document.first_body_paragraph_style();
    if (!first_style)
        throw Failure(QStringLiteral("テンプレートの本文に段落がありません。"));
    // The style the paragraph names; the default paragraph style when it names
    // none, or one the document does not define (as Word shows it).
    std::optional<docx::StyleInfo> style;
    if (!first_style->isEmpty())
        style = document.style_by_id(*first_style);
    if (!style)
        style = document.default_paragraph_style();

    if (values.font_name == NOSPEC)
        font.name = style && style->ascii_font ? *style->ascii_font : QString();
    else
        font.name = values.font_name;

    // A size from the settings returns at once, so a template whose styles state no size is still
    // accepted.
    if (values.font_size != NOSPEC) {
        font.size = whole_number_or_fail(values.font_size, QStringLiteral("フォントサイズ"));
        return font;
    }
    // The size is looked up in the chosen style first and then in "Normal"; a missing size there
    // is an error, not a default.
    std::optional<double> half_points = style ? style->size_half_points : std::nullopt;
    if (!half_points) {
        const std::optional<docx::StyleInfo> normal = document.style_by_name(QStringLiteral("Normal"));
        if (!normal)
            throw Failure(QStringLiteral("テンプレートに「Normal」スタイルがありません。"));
        half_points = normal->size_half_points;
        if (!half_points)
            throw Failure(QStringLiteral("テンプレートの「Normal」スタイルに文字の大きさがありません。"));
    }
    // Font sizes are whole millimetres here, with the fraction cut off: 21 half-points, 10.5 pt,
    // are about 3.7 mm and give 3.
    const double mm = std::trunc(*half_points / docx::HALF_POINTS_PER_MM);
    // Casting a double outside the range of long long is undefined, so it is refused first; the
    // negated form catches NaN too.
    if (!(std::fabs(mm) < 9223372036854775808.0)) // 2^63
        throw Failure(QStringLiteral("テンプレートの文字の大きさ（%1）が扱える範囲を超えています。").arg(*half_points));
    font.size = static_cast<long long>(mm);
    return font;
}
