#include "sheet/page_preview.h"

#include <QFont>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "base/cancellation.h"
#include "base/errors.h"
#include "docx/document.h"
#include "pictures/capture_time.h"
#include "pictures/image_prep.h"
#include "sheet/template_facts.h"

namespace {

double emu_to_mm(long long emu)
{
    return double(emu) / double(docx::EMU_PER_MM);
}

// Runs `step` for picture `index`, `source`, naming the picture in a failure as a run does.
template <typename Step> auto picture_step(const QString& source, long long index, Step step) -> decltype(step())
{
    try {
        return step();
    } catch (const Cancelled&) {
        throw;
    } catch (const ZumorekaError& error) {
        throw ZumorekaError(picture_failure(source, index, error.text()));
    } catch (const Failure& error) {
        throw Failure(picture_failure(source, index, error.text()));
    } catch (const std::exception& error) {
        throw Failure(picture_failure(source, index, QString::fromUtf8(error.what())));
    }
}

// The ledger's rows from `y` down (page_rects).
void ledger_rects(const PagesPlan& plan, const PlannedPage& planned, double line, double y, PageRects& rects)
{
    const double picture_width = double(plan.ledger_columns.picture) / docx::TWIPS_PER_MM;
    const double notes_width = double(plan.ledger_columns.notes) / docx::TWIPS_PER_MM;
    const double text_width = plan.page_width - plan.left - plan.right;
    const double table_x = plan.left + (text_width - picture_width - notes_width) / 2;
    const double set_height = plan.row_height_twips ? double(*plan.row_height_twips) / docx::TWIPS_PER_MM : 0.0;
    for (const PlannedCell& cell : planned.cells) {
        if (cell.opens_section) {
            rects.sections.emplace_back(table_x, y, picture_width + notes_width, line);
            y += line;
        } else {
            rects.sections.emplace_back();
        }
        const double width = emu_to_mm(cell.extent.cx);
        const double height = emu_to_mm(cell.extent.cy);
        const double row_height = std::max({set_height, height, double(cell.notes_lines.size()) * line});
        rects.cells.emplace_back(table_x, y, picture_width, row_height);
        rects.pictures.emplace_back(table_x + (picture_width - width) / 2, y + (row_height - height) / 2, width,
                                    height);
        rects.captions.emplace_back();
        rects.notes_cells.emplace_back(table_x + picture_width, y, notes_width, row_height);
        y += row_height;
    }
}

} // namespace

PagesPlan plan_pages(docx::Document& template_document, const PhotoList& file_list, const SettingValues& values,
                     const Clock& clock, const PictureFactsReader& read_facts, const PictureFactsReadAhead& read_ahead,
                     const LedgerOptions& ledger_options)
{
    PagesPlan plan;
    std::optional<LedgerPlan> ledger;
    try {
        const SheetSetUp set_up = plan_sheet_set_up(template_document, values);
        plan.font_name = set_up.font.name;
        plan.font_size = set_up.font.size;
        plan.layout = set_up.layout;
        const auto mm = [](double twips) { return twips / docx::TWIPS_PER_MM; };
        plan.page_width = mm(*set_up.section.page_width);
        plan.page_height = mm(*set_up.section.page_height);
        plan.left = mm(*set_up.section.left);
        plan.right = mm(*set_up.section.right);
        plan.top = mm(*set_up.section.top);
        plan.bottom = mm(*set_up.section.bottom);
        if (is_ledger(values)) {
            ledger = plan_ledger(file_list.paths, plan.layout.lines, ledger_options);
            if (ledger->reserved_lines > 0)
                plan.layout = ledger_sheet_layout(set_up.section, values, plan.font_size, ledger->reserved_lines);
            plan.ledger = true;
            plan.ledger_columns = ledger_columns(plan.layout);
        }
        plan.column_twips = column_twips(plan.layout);
    } catch (const docx::Error& error) {
        throw Failure(error.text());
    }
    check_picture_list(file_list.paths);
    if (read_ahead)
        read_ahead(file_list.paths);

    const SheetLayout& layout = plan.layout;
    SheetLayout row = layout;
    for (qsizetype i = 0; i < file_list.size(); ++i) {
        const QString& source = file_list[i];
        const QDateTime the_time =
            picture_step(source, i, [&] { return picture_time(source, time_source(values.datetime_type), clock); });
        if (ledger ? ledger->page_starts_at(i) : i % layout.page_cells == 0) {
            PlannedPage page;
            page.has_heading = values.page_title != NOSPEC;
            if (page.has_heading)
                page.heading = heading_text(values, static_cast<long long>(plan.pages.size()), the_time);
            page.alignment = heading_alignment(values);
            plan.pages.push_back(std::move(page));
        }
        if (!ledger && i % layout.columns == 0) {
            // A row without room names the photo whose note takes it.
            const long long fullest = fullest_note(layout, file_list, i);
            row = picture_step(file_list.paths.at(fullest), fullest,
                               [&] { return row_layout(values, layout, file_list, i); });
        }
        PlannedCell cell;
        cell.source = source;
        cell.extent = picture_step(source, i, [&] {
            const PictureFacts facts = read_facts(source);
            return plan_picture_extent(values, row, facts.width, facts.height, facts.resolution, source);
        });
        cell.has_caption = values.image_title != NOSPEC;
        if (cell.has_caption)
            cell.caption = caption_text(values, source, i, the_time, layout);
        if (ledger) {
            cell.notes_lines =
                ledger_notes_lines(cell.has_caption, cell.caption, file_list.note(i), layout, plan.font_size);
            cell.has_caption = false;
            cell.caption.clear();
            const LedgerEntry& entry = ledger->entries[std::size_t(i)];
            cell.opens_section = entry.opens_section;
            cell.section = entry.section;
        } else
            cell.note = note_lines(file_list.note(i), layout);
        plan.pages.back().cells.push_back(std::move(cell));
    }
    plan.row_height_twips = row_height_twips(values, layout);
    return plan;
}

PageRects page_rects(const PagesPlan& plan, int page)
{
    PageRects rects;
    const PlannedPage& planned = plan.pages.at(static_cast<std::size_t>(page));
    const double line = double(text_line_twips(plan.font_size)) / docx::TWIPS_PER_MM;
    const double text_width = plan.page_width - plan.left - plan.right;
    double y = plan.top;
    // Every page after the first starts with the line of the page break before it.
    if (page > 0)
        y += line;
    if (planned.has_heading) {
        rects.heading = QRectF(plan.left, y, text_width, line);
        y += line;
    }
    if (plan.ledger) {
        ledger_rects(plan, planned, line, y, rects);
        return rects;
    }
    const double column_width = double(plan.column_twips) / docx::TWIPS_PER_MM;
    const long long columns = plan.layout.columns;
    const double table_x = plan.left + (text_width - column_width * double(columns)) / 2;
    const double set_height = plan.row_height_twips ? double(*plan.row_height_twips) / docx::TWIPS_PER_MM : 0.0;
    const std::size_t count = planned.cells.size();
    for (std::size_t first = 0; first < count; first += std::size_t(columns)) {
        const std::size_t end = std::min(count, first + std::size_t(columns));
        const auto content = [&](const PlannedCell& cell) {
            return emu_to_mm(cell.extent.cy) + double(text_lines(cell.has_caption, cell.note.size())) * line;
        };
        double row_height = set_height;
        for (std::size_t k = first; k < end; ++k)
            row_height = std::max(row_height, content(planned.cells[k]));
        for (std::size_t k = first; k < end; ++k) {
            const PlannedCell& cell = planned.cells[k];
            const QRectF box(table_x + double(k - first) * column_width, y, column_width, row_height);
            const double top = y + (row_height - content(cell)) / 2;
            const double width = emu_to_mm(cell.extent.cx);
            const double height = emu_to_mm(cell.extent.cy);
            rects.cells.push_back(box);
            rects.pictures.emplace_back(box.x() + (column_width - width) / 2, top, width, height);
            rects.captions.push_back(cell.has_caption ? QRectF(box.x(), top + height, column_width, line) : QRectF());
            // The note's lines follow the caption's line break, or stand alone.
            std::vector<QRectF> note;
            const double note_top = top + height + (cell.has_caption ? line : 0.0);
            for (qsizetype n = 0; n < cell.note.size(); ++n)
                note.emplace_back(box.x(), note_top + double(n) * line, column_width, line);
            rects.notes.push_back(std::move(note));
        }
        y += row_height;
    }
    return rects;
}

namespace {

// The ledger's notes cell with its lines from the top left, and the row of
// the section the cell opens, with its name.
template <typename ToPixels>
void draw_ledger_texts(QPainter& painter, const PagesPlan& plan, const PlannedCell& cell, const QRectF& notes,
                       const QRectF& section, const ToPixels& px)
{
    const double line = double(text_line_twips(plan.font_size)) / docx::TWIPS_PER_MM;
    painter.setPen(QPen(QColor(160, 160, 160), 0));
    painter.drawRect(px(notes));
    if (cell.opens_section)
        painter.drawRect(px(section));
    painter.setPen(Qt::black);
    for (qsizetype k = 0; k < cell.notes_lines.size(); ++k) {
        const QRectF at(notes.x(), notes.y() + double(k) * line, notes.width(), line);
        painter.drawText(px(at), int(Qt::AlignLeft | Qt::AlignVCenter), cell.notes_lines[k]);
    }
    if (cell.opens_section)
        painter.drawText(px(section), int(Qt::AlignLeft | Qt::AlignVCenter), cell.section);
}

} // namespace

QImage decode_thumbnail(const QString& path, QSize size)
{
    return load_preview(path, size);
}

QImage render_page(const PagesPlan& plan, int page, double dpi, const ThumbnailSource& thumbnail)
{
    const double scale = dpi / 25.4; // pixels per mm
    const auto px = [scale](const QRectF& mm) {
        return QRectF(mm.x() * scale, mm.y() * scale, mm.width() * scale, mm.height() * scale);
    };
    QImage image(std::max(1, int(std::lround(plan.page_width * scale))),
                 std::max(1, int(std::lround(plan.page_height * scale))), QImage::Format_RGB32);
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    image.fill(Qt::white);

    const PlannedPage& planned = plan.pages.at(static_cast<std::size_t>(page));
    const PageRects rects = page_rects(plan, page);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);

    painter.setPen(QPen(QColor(190, 190, 190), 0, Qt::DotLine));
    painter.drawRect(px(QRectF(plan.left, plan.top, plan.page_width - plan.left - plan.right,
                               plan.page_height - plan.top - plan.bottom)));

    QFont font = plan.font_name.isEmpty() ? QFont() : QFont(plan.font_name);
    font.setPixelSize(std::max(1, int(std::lround(double(plan.font_size) * scale))));
    painter.setFont(font);
    painter.setPen(Qt::black);
    if (planned.has_heading) {
        Qt::Alignment alignment = Qt::AlignLeft;
        if (planned.alignment == HeadingAlignment::center)
            alignment = Qt::AlignHCenter;
        else if (planned.alignment == HeadingAlignment::right)
            alignment = Qt::AlignRight;
        painter.drawText(px(rects.heading), int(alignment | Qt::AlignVCenter), planned.heading);
    }
    for (std::size_t k = 0; k < planned.cells.size(); ++k) {
        const PlannedCell& cell = planned.cells[k];
        painter.setPen(QPen(QColor(160, 160, 160), 0));
        painter.drawRect(px(rects.cells[k]));
        const QRectF target = px(rects.pictures[k]);
        const QSize size(std::max(1, int(std::lround(target.width()))), std::max(1, int(std::lround(target.height()))));
        QImage picture;
        try {
            picture = thumbnail(cell.source, size);
        } catch (const Failure&) {
        }
        if (picture.isNull())
            painter.fillRect(target, QColor(200, 200, 200));
        else
            painter.drawImage(target, picture);
        painter.setPen(Qt::black);
        if (cell.has_caption)
            painter.drawText(px(rects.captions[k]), int(Qt::AlignHCenter | Qt::AlignTop), cell.caption);
        for (qsizetype n = 0; n < cell.note.size(); ++n)
            painter.drawText(px(rects.notes[k][std::size_t(n)]), int(Qt::AlignHCenter | Qt::AlignTop), cell.note[n]);
        if (plan.ledger)
            draw_ledger_texts(painter, plan, cell, rects.notes_cells[k], rects.sections[k], px);
    }
    return image;
}
