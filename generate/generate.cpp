#include "generate/generate.h"

#include <QDateTime>
#include <QDir>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/cancellation.h"
#include "base/errors.h"
#include "base/paths.h"
#include "base/text.h"
#include "docx/document.h"
#include "generate/ledger_page.h"
#include "generate/picture_pipeline.h"
#include "generate/run_template.h"
#include "generate/volumes.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "sheet/ledger_layout.h"
#include "sheet/page_plan.h"
#include "sheet/sheet_layout.h"
#include "sheet/template_facts.h"
#include "sheet/title_template.h"

namespace {

QString desktop_folder()
{
    const std::filesystem::path desktop = platform::desktop_dir();
    if (desktop.empty())
        throw Failure(QStringLiteral("デスクトップのフォルダーが分かりません（環境変数 USERPROFILE がありません）。"));
    return from_path(desktop);
}

// Runs `step` of the turn of picture `index`, `source`; a failure with a text
// leaves it naming the picture (picture_failure), a ZumorekaError still as one.
// A cancellation passes through as it is.
template <typename Step> auto picture_turn(const QString& source, long long index, Step step) -> decltype(step())
{
    try {
        return step();
    } catch (const Cancelled&) {
        throw;
    } catch (const docx::Error& error) {
        throw Failure(picture_failure(source, index, error.text()));
    } catch (const ZumorekaError& error) {
        throw ZumorekaError(picture_failure(source, index, error.text()));
    } catch (const Failure& error) {
        throw Failure(picture_failure(source, index, error.text()));
    } catch (const std::exception& error) {
        throw Failure(picture_failure(source, index, QString::fromUtf8(error.what())));
    }
}

// What a volume's package holds beyond the prepared copies, as bounds on
// the bytes it is written with. The XML parts are counted as if stored,
// though they are deflated. Measured with the built-in settings: a picture
// with its caption adds about 1,300 bytes of XML to the main part (a page's
// table, heading and page break about 400 more), 140 to its relationships
// and about 140 bytes of zip headers; deflated, all of that comes to about
// 160 bytes per picture beyond its copy. The template's body is cleared and
// its other parts are carried over: its whole package stands for them.
constexpr long long VOLUME_EXTRA_BYTES = 64 * 1024; // content types, relationships, section, zip directory
constexpr long long PAGE_XML_BYTES = 2 * 1024;
constexpr long long PICTURE_XML_BYTES = 4 * 1024;
// The size of the paragraph mark and run beside a picture, in half-points:
// one point, so that the line below the picture's baseline adds next to
// nothing to the row.
constexpr long long PICTURE_MARK_HALF_POINTS = 2;

// The XML bytes a heading, a caption or a line of a note costs at most: a
// UTF-16 unit is at most three bytes of UTF-8 and an escaped character
// ("&amp;") five; the text is planned with a stand-in time, and time names of
// another length than the stand-in's are covered by the slack.
long long text_xml_bytes(const QString& text)
{
    constexpr long long SLACK_UNITS = 64;
    return 6 * (text.size() + SLACK_UNITS);
}

// A picture of the page ahead, taken from the pipeline: what preparing it
// gave, or what taking it threw, reported when the walk comes to it.
struct TakenPicture {
    std::optional<PreparedPicture> picture;
    std::exception_ptr failure;
};

class Generation {
public:
    // `document` is the template opened from `template_package`, which
    // opens the document of every further volume.
    Generation(const PhotoList& file_list, const SettingValues& values, const GenerationPlaces& places,
               GenerationUi& ui, QString& current_filename, const Clock& clock, const RunControl& control,
               QByteArray template_package, std::unique_ptr<docx::Document> document)
        : file_list_(file_list), values_(values), places_(places), ui_(ui), current_filename_(current_filename),
          clock_(clock), control_(control), template_package_(std::move(template_package)),
          document_(std::move(document))
    {
    }

    // Saves the document, or its volumes; returns the file names as the
    // success box names them.
    QString run();
    // What the success box adds about the cover (cover_message); empty when all is well.
    const QString& cover_message() const { return cover_message_; }

private:
    void set_up_page();
    void walk();
    void take_page(PicturePipeline& pictures, long long first, std::deque<TakenPicture>& page) const;
    long long page_bytes(long long first, long long page_number, const std::deque<TakenPicture>& page) const;
    void start_volume();
    void add_picture(docx::Run& run, const QString& source, PreparedPicture prepared);
    void add_heading(long long page_number, const QDateTime& the_time);
    void add_caption(docx::Cell& cell, const QString& source, long long image_index, const QDateTime& the_time,
                     const QStringList& note);
    docx::Cell add_ledger_row(docx::Table& table, long long image_index, const QDateTime& the_time);
    void style_run(docx::Run& run) const;
    void fix_text_height(docx::Paragraph& paragraph) const;
    void set_row_heights(docx::Table& table) const;
    QString output_folder();
    QString output_stem() const;
    QString save(const QString& name);

    const PhotoList& file_list_;
    const SettingValues& values_;
    const GenerationPlaces& places_;
    GenerationUi& ui_;
    QString& current_filename_;
    const Clock& clock_;
    const RunControl& control_;
    const QByteArray template_package_;
    std::unique_ptr<docx::Document> document_;

    QString the_font_name_;
    long long the_font_size_ = 0;
    SheetLayout layout_;
    std::optional<LedgerPlan> ledger_; // the ledger's pages; nothing for the grid
    SheetLayout row_layout_;           // the current row's: its box leaves room for its notes
    QDateTime the_time_;

    QString folder_;             // where the document goes, once asked
    Volumes volumes_;            // the volumes before the current document
    long long volume_bytes_ = 0; // the current document's planned package
    QString cover_message_;
};

// The set-up the page preview plans with (plan_sheet_set_up), written into
// the document.
void Generation::set_up_page()
{
    const SheetSetUp set_up = plan_sheet_set_up(*document_, values_);
    the_font_name_ = set_up.font.name;
    the_font_size_ = set_up.font.size;
    // The first document keeps a body with placeholders as its cover, every
    // further volume starts with the photos.
    const bool first_document = volumes_.count() == 0;
    const QStringList placeholders = first_document ? document_->placeholders() : QStringList();
    if (placeholders.isEmpty()) {
        document_->clear_body();
    } else {
        document_->keep_body_as_cover(
            [this](const QString& name) { return cover_value(control_.cover.items, name).value_or(QString()); });
    }
    if (first_document)
        cover_message_ = ::cover_message(placeholders, control_.cover);
    // The body after the cover is all ours, and its lines have the heights the layout gives them.
    document_->drop_line_grid();
    const PageGeometry& geometry = set_up.geometry;
    if (geometry.write_size)
        document_->set_page_size(std::llround(geometry.width * docx::TWIPS_PER_MM),
                                 std::llround(geometry.height * docx::TWIPS_PER_MM), geometry.landscape);
    layout_ = set_up.layout;
    if (is_ledger(values_)) {
        ledger_ = plan_ledger(file_list_.paths, layout_.lines, control_.ledger);
        if (ledger_->reserved_lines > 0)
            layout_ = ledger_sheet_layout(set_up.section, values_, the_font_size_, ledger_->reserved_lines);
    }
    volume_bytes_ = template_package_.size() + VOLUME_EXTRA_BYTES;
}

void Generation::style_run(docx::Run& run) const
{
    if (!the_font_name_.isEmpty())
        run.set_fonts(the_font_name_);
    run.set_size(std::llround(double(the_font_size_) * docx::HALF_POINTS_PER_MM));
}

// Lines of text exactly as tall as the font: the heading, the caption and
// the page break take the heights the layout gives them, whatever the
// template's spacing, line rule and grid.
void Generation::fix_text_height(docx::Paragraph& paragraph) const
{
    const docx::LineHeight line{docx::LineHeight::Rule::exact, text_line_twips(the_font_size_)};
    paragraph.fix_height(line, the_font_name_, std::llround(double(the_font_size_) * docx::HALF_POINTS_PER_MM));
}

void Generation::add_heading(long long page_number, const QDateTime& the_time)
{
    docx::Paragraph heading = document_->append_paragraph();
    fix_text_height(heading);
    const QString text = heading_text(values_, page_number, the_time);
    docx::Run run = heading.append_run();
    style_run(run);
    if (!text.isEmpty())
        run.add_text(text);
    switch (heading_alignment(values_)) {
    case HeadingAlignment::left:
        heading.set_alignment(docx::Alignment::left);
        break;
    case HeadingAlignment::center:
        heading.set_alignment(docx::Alignment::center);
        break;
    case HeadingAlignment::right:
        heading.set_alignment(docx::Alignment::right);
        break;
    case HeadingAlignment::unset:
        break;
    }
}

// The caption and the note's lines (note_lines) in one paragraph, one run:
// the caption and its line break, then the lines separated by line breaks.
// Without captions, the paragraph holds the note alone.
void Generation::add_caption(docx::Cell& cell, const QString& source, long long image_index, const QDateTime& the_time,
                             const QStringList& note)
{
    docx::Paragraph caption = cell.append_paragraph();
    fix_text_height(caption);
    caption.set_alignment(docx::Alignment::center);
    docx::Run run = caption.append_run();
    style_run(run);
    if (values_.image_title != NOSPEC) {
        const QString text = caption_text(values_, source, image_index, the_time, layout_);
        if (!text.isEmpty())
            run.add_text(text);
        run.add_break();
    }
    for (qsizetype k = 0; k < note.size(); ++k) {
        if (k > 0)
            run.add_break();
        if (!note[k].isEmpty())
            run.add_text(note[k]);
    }
}

// The photo's row of the ledger, after the row of the section it opens:
// its notes cell filled, its picture cell returned.
docx::Cell Generation::add_ledger_row(docx::Table& table, long long image_index, const QDateTime& the_time)
{
    const StyleText style = [this](docx::Paragraph& paragraph, docx::Run& run) {
        fix_text_height(paragraph);
        style_run(run);
    };
    const LedgerEntry& entry = ledger_->entries[std::size_t(image_index)];
    if (entry.opens_section)
        append_section_row(table, entry.section, style);
    const QString& source = file_list_[image_index];
    const bool has_caption = values_.image_title != NOSPEC;
    const QString caption = has_caption ? caption_text(values_, source, image_index, the_time, layout_) : QString();
    const QStringList lines =
        ledger_notes_lines(has_caption, caption, file_list_.note(image_index), layout_, the_font_size_);
    return append_photo_row(table, lines, row_height_twips(values_, layout_), style);
}

void Generation::add_picture(docx::Run& run, const QString& source, PreparedPicture prepared)
{
    if (prepared.failure)
        std::rethrow_exception(prepared.failure);
    const auto [cx, cy] = plan_picture_extent(values_, row_layout_, prepared.facts.width, prepared.facts.height,
                                              prepared.facts.resolution, source);
    // The package takes the copy over: it is gone from the temporary folder now.
    const docx::Picture picture = document_->add_picture_file(prepared.copy.path(), package_format(prepared.format));
    run.add_picture(picture, cx, cy, file_name(source));
}

void Generation::set_row_heights(docx::Table& table) const
{
    const std::optional<long long> height = row_height_twips(values_, layout_);
    // The ledger's photo rows have theirs from the start, its section rows none.
    if (!height || ledger_)
        return;
    for (int i = 0; i < table.row_count(); ++i)
        table.row(i).set_height(*height);
}

// Takes the pictures of the page from `first` on, in list order, so that
// their sizes decide the page's volume before it is written. Taking stops
// at the first that throws; the walk reports that when it comes to it.
void Generation::take_page(PicturePipeline& pictures, long long first, std::deque<TakenPicture>& page) const
{
    const long long end =
        ledger_ ? ledger_->page_end(first) : std::min<long long>(first + layout_.page_cells, file_list_.size());
    for (long long i = first; i < end; ++i) {
        TakenPicture taken;
        try {
            taken.picture = pictures.take(i);
        } catch (...) {
            taken.failure = std::current_exception();
        }
        const bool failed = bool(taken.failure);
        page.push_back(std::move(taken));
        if (failed)
            return;
    }
}

// The bytes the page from picture `first` adds to a package at most: its
// copies, and its XML (see PICTURE_XML_BYTES).
long long Generation::page_bytes(long long first, long long page_number, const std::deque<TakenPicture>& page) const
{
    // The length of a title hardly depends on the time; a failure to make
    // it is reported when the title is written.
    const QDateTime stand_in(QDate(2000, 12, 31), QTime(23, 59, 59));
    const auto title_bytes = [](const auto& make) -> long long {
        try {
            return text_xml_bytes(make());
        } catch (const Failure&) {
            return 0;
        }
    };
    long long bytes = PAGE_XML_BYTES;
    if (values_.page_title != NOSPEC)
        bytes += title_bytes([&] { return heading_text(values_, page_number, stand_in); });
    long long index = first;
    for (const TakenPicture& taken : page) {
        bytes += PICTURE_XML_BYTES + (taken.picture ? taken.picture->copy_bytes : 0);
        if (values_.image_title != NOSPEC)
            bytes += title_bytes([&] { return caption_text(values_, file_list_[index], index, stand_in, layout_); });
        if (ledger_)
            bytes += text_xml_bytes(file_list_.note(index) + ledger_->entries[std::size_t(index)].section);
        else {
            for (const QString& line : note_lines(file_list_.note(index), layout_))
                bytes += text_xml_bytes(line);
        }
        ++index;
    }
    return bytes;
}

// Saves the document so far as a volume and goes on in a new document on
// the template.
void Generation::start_volume()
{
    const QString name = output_stem() + QStringLiteral(" (%1).docx").arg(volumes_.count() + 1);
    const QString folder = output_folder();
    QString file_folder = folder;
    file_folder.replace(u'\\', u'/'); // Windows paths: both separators count
    volumes_.save(*document_, file_folder, folder + QStringLiteral("/") + name);
    // The saved document's spooled pictures go before the next volume's come.
    document_.reset();
    document_ = docx::Document::open(template_package_);
    set_up_page();
}

void Generation::walk()
{
    const long long total = file_list_.size();
    long long image_index = 0;
    long long col_index = 0;
    long long page_number = 0;
    std::optional<docx::Table> table;
    std::optional<docx::Row> row;
    const long long column_width = column_twips(layout_);
    PicturePipeline pictures(total, preparing_threads(control_.jobs), control_.cancellation, [this](long long i) {
        return prepare_picture(file_list_[i], time_source(values_.datetime_type), clock_);
    });
    std::deque<TakenPicture> page; // the page's pictures still to write

    for (long long i = 0; i < total; ++i) {
        if (control_.cancellation && control_.cancellation->requested())
            throw Cancelled();
        const QString& source = file_list_[i];
        const bool page_start = ledger_ ? ledger_->page_starts_at(i) : i % layout_.page_cells == 0;
        if (page_start) {
            take_page(pictures, i, page);
            const long long bytes = page_bytes(i, page_number, page);
            if (i != 0) {
                set_row_heights(*table);
                // A page larger than the limit by itself still makes one
                // volume: a page is never split.
                if (volume_bytes_ + bytes > control_.volume_limit_bytes)
                    start_volume();
                else {
                    docx::Paragraph page_break = document_->append_page_break();
                    fix_text_height(page_break);
                }
            }
            volume_bytes_ += bytes;
        }
        TakenPicture taken = std::move(page.front());
        page.pop_front();
        PreparedPicture prepared = picture_turn(source, i, [&] {
            if (taken.failure)
                std::rethrow_exception(taken.failure);
            return std::move(*taken.picture);
        });
        the_time_ = prepared.time ? *prepared.time : clock_.current_date_time();
        if (page_start) {
            if (values_.page_title != NOSPEC)
                add_heading(page_number, the_time_);
            table = ledger_ ? append_ledger_table(*document_, layout_)
                            : document_->append_table(static_cast<int>(layout_.columns), column_width);
        }
        if (ledger_)
            row_layout_ = layout_; // the notes stand beside the picture, not under it
        else if (i % layout_.columns == 0) {
            row = table->append_row();
            // A row without room names the photo whose note takes it.
            const long long fullest = fullest_note(layout_, file_list_, i);
            picture_turn(file_list_.paths.at(fullest), fullest,
                         [&] { row_layout_ = row_layout(values_, layout_, file_list_, i); });
        }

        docx::Cell cell = ledger_ ? add_ledger_row(*table, i, the_time_) : row->cell(static_cast<int>(col_index));
        cell.set_vertical_center();
        docx::Paragraph first = cell.first_paragraph();
        // A picture's line is as tall as the picture: single spacing and a
        // paragraph mark too small to add to it (an exact height would clip).
        first.fix_height({}, QString(), PICTURE_MARK_HALF_POINTS);
        first.set_alignment(docx::Alignment::center);
        docx::Run run = first.append_run();
        run.set_size(PICTURE_MARK_HALF_POINTS);

        current_filename_ = source;
        ui_.progress(static_cast<int>(i), static_cast<int>(total));
        picture_turn(source, i, [&] { add_picture(run, source, std::move(prepared)); });
        if (!ledger_) {
            const QStringList note = note_lines(file_list_.note(i), layout_);
            if (values_.image_title != NOSPEC || !note.isEmpty())
                add_caption(cell, source, image_index, the_time_, note);
        }

        ++image_index;
        col_index = (col_index + 1) % layout_.columns;
        if (ledger_ ? ledger_->page_starts_at(i + 1) : col_index == 0 && image_index % layout_.page_cells == 0)
            ++page_number;
    }
    set_row_heights(*table);
    ui_.progress(static_cast<int>(total), static_cast<int>(total));
}

QString Generation::output_folder()
{
    if (folder_.isEmpty()) {
        if (places_.output_dir.isEmpty()) {
            folder_ = desktop_folder();
        } else {
            make_folder(places_.output_dir);
            folder_ = places_.output_dir;
        }
    }
    return folder_;
}

// The document's name without ".docx", by the time of the latest picture.
QString Generation::output_stem() const
{
    return convert_title(values_.output_name, QString(), 0, the_time_);
}

QString Generation::save(const QString& name)
{
    const QString path = output_folder() + QStringLiteral("/") + name;
    QString file_path = path;
    file_path.replace(u'\\', u'/'); // Windows paths: both separators count
    try {
        document_->save(file_path);
    } catch (const docx::Error&) {
        throw locked_document(path);
    }
    return path;
}

QString Generation::run()
{
    set_up_page();
    check_picture_list(file_list_.paths);
    walk();
    const QString stem = output_stem();
    if (volumes_.count() == 0) {
        const QString name = stem + QStringLiteral(".docx");
        ui_.saved(save(name));
        return name;
    }
    const QString folder = output_folder();
    QString file_folder = folder;
    file_folder.replace(u'\\', u'/');
    const long long count = volumes_.count() + 1;
    const auto volume_name = [&](long long k) { return stem + QStringLiteral(" (%1).docx").arg(k); };
    volumes_.save(*document_, file_folder, folder + QStringLiteral("/") + volume_name(count));
    document_.reset();
    QStringList paths;
    QStringList shown_paths;
    for (long long k = 1; k <= count; ++k) {
        shown_paths << folder + QStringLiteral("/") + volume_name(k);
        paths << file_folder + QStringLiteral("/") + volume_name(k);
    }
    volumes_.put_in_place(paths, shown_paths);
    for (const QString& path : shown_paths)
        ui_.saved(path);
    return volume_name(1) + QStringLiteral(" 〜 (%1).docx").arg(count);
}

} // namespace

int preparing_threads(int jobs)
{
    return jobs > 0 ? jobs : std::max(1, QThread::idealThreadCount());
}

std::optional<RunTemplate> open_run_template(const GenerationPlaces& places, GenerationUi& ui)
{
    std::optional<QByteArray> package = read_template(planned_template(places));
    std::unique_ptr<docx::Document> document = package ? open_template_package(*package) : nullptr;
    if (!document) {
        ui.show_error(QStringLiteral("ERROR"), template_missing_text());
        return std::nullopt;
    }
    return RunTemplate{std::move(*package), std::move(document)};
}

std::optional<QStringList> template_placeholders(const GenerationPlaces& places)
{
    const std::unique_ptr<docx::Document> document = open_template(planned_template(places));
    if (!document)
        return std::nullopt;
    return document->placeholders();
}

void make_folder(const QString& folder)
{
    if (!QDir().mkpath(folder))
        throw Failure(QStringLiteral("フォルダー「%1」を作れません。").arg(QDir::toNativeSeparators(folder)));
}

QString saved_text(const GenerationPlaces& places, const QString& name)
{
    if (places.output_dir.isEmpty())
        return QStringLiteral("デスクトップにファイル「") + name + QStringLiteral("」の保存に成功しました。");
    return QStringLiteral("フォルダー「") + QDir::toNativeSeparators(places.output_dir) +
           QStringLiteral("」にファイル「") + name + QStringLiteral("」の保存に成功しました。");
}

bool generate_docx(const PhotoList& file_list, const SettingValues& values, const GenerationPlaces& places,
                   GenerationUi& ui, QString& current_filename, const Clock& clock, const RunControl& control)
{
    std::optional<RunTemplate> opened = open_run_template(places, ui);
    if (!opened)
        return false;
    // However the run ends, the memory its pictures freed goes back to the
    // system, once the generation is gone.
    struct ReturnFreeMemory {
        ~ReturnFreeMemory() { platform::return_free_memory(); }
    } const return_free_memory;
    QString name;
    QString cover;
    try {
        // The documents and their temporary pictures are gone with the
        // generation, before the user hears of success.
        Generation generation(file_list, values, places, ui, current_filename, clock, control,
                              std::move(opened->package), std::move(opened->document));
        name = generation.run();
        cover = generation.cover_message();
    } catch (const docx::Error& error) {
        throw Failure(error.text());
    }
    QString text = saved_text(places, name);
    if (!cover.isEmpty())
        text += QStringLiteral("\n\n") + cover;
    ui.show_info(QStringLiteral("ズモレカ"), text);
    return true;
}
