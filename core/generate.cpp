#include "core/generate.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "core/cancellation.h"
#include "core/errors.h"
#include "core/image_prep.h"
#include "core/paths.h"
#include "core/picture_resolution.h"
#include "core/sheet_layout.h"
#include "core/text.h"
#include "core/title_template.h"
#include "docx/document.h"
#include "platform/paths.h"

namespace {

const QString TEMPLATE_MISSING = QStringLiteral("生成に必要なファイル「template.docx」が見つかりません。");

// Word opens no table of more columns than this.
constexpr long long MAX_COLUMNS = 63;
// The largest value a twips attribute holds.
constexpr double MAX_TWIPS = 4294967295.0;

// A prepared copy (or its stand-in) is removed however the picture's turn
// ends, unless it was handed on (release) or taken into the package.
class TemporaryFileGuard {
public:
    TemporaryFileGuard() = default;
    explicit TemporaryFileGuard(QString path) : path_(std::move(path)) {}
    ~TemporaryFileGuard()
    {
        if (!path_.isEmpty())
            QFile::remove(path_);
    }
    TemporaryFileGuard(TemporaryFileGuard&& other) noexcept : path_(std::exchange(other.path_, QString())) {}
    TemporaryFileGuard& operator=(TemporaryFileGuard&& other) noexcept
    {
        if (this != &other) {
            if (!path_.isEmpty())
                QFile::remove(path_);
            path_ = std::exchange(other.path_, QString());
        }
        return *this;
    }

    const QString& path() const { return path_; }
    void release() { path_.clear(); }

private:
    QString path_;
};

// The three places beside the start and the executable, then the installed data folder
// (<prefix>/bin/../share/zumoreka), found from the executable so that a moved prefix works.
QString find_template(const GenerationPlaces& places)
{
    const QString candidates[] = {places.start_dir + QStringLiteral("/template.docx"),
                                  places.start_dir + QStringLiteral("/../template.docx"),
                                  places.executable_dir + QStringLiteral("/../template.docx")};
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return places.executable_dir + QStringLiteral("/../share/zumoreka/template.docx");
}

std::unique_ptr<docx::Document> open_template(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return nullptr;
    try {
        return docx::Document::open(std::move(bytes));
    } catch (const docx::Error&) {
        return nullptr;
    }
}

// Reads "2023-07-15 09:30:00" and the other forms of an ISO 8601 local date
// and time: a date alone, any one character between date and time, minutes
// and seconds optional, fractions of 3 or 6 digits, an offset (ignored: the
// time is taken as written).
std::optional<QDateTime> read_iso_date_time(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})(?:.(\d{2})(?::(\d{2})(?::(\d{2})(?:\.(\d{3}|\d{6}))?)?)?)"
                       R"((?:Z|[+-]\d{2}:\d{2}(?::\d{2}(?:\.\d{6})?)?)?)?$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto number = [&match](int group) {
        return match.captured(group).isEmpty() ? 0 : match.captured(group).toInt();
    };
    const QDate date(number(1), number(2), number(3));
    const QString fraction = match.captured(7);
    const int milliseconds = fraction.isEmpty() ? 0 : fraction.left(3).toInt();
    const QTime time(number(4), number(5), number(6), milliseconds);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

// The EXIF date "2023:07:15 09:30:00" with its first two ":" turned into "-".
std::optional<QDateTime> exif_date_time(const QString& path)
{
    const ExifInfo exif = read_exif_file(path);
    if (!exif.date_time_original)
        return std::nullopt;
    QString text = *exif.date_time_original;
    while (text.endsWith(QChar(0)))
        text.chop(1);
    for (int turned = 0, i = 0; turned < 2 && i < text.size(); ++i) {
        if (text[i] == u':') {
            text[i] = u'-';
            ++turned;
        }
    }
    return read_iso_date_time(text);
}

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

// The local date and time, without zone, that a picture's titles show.
QDateTime get_image_time(const QString& source, const QString& datetime_type, const Clock& clock)
{
    if (datetime_type == u"撮影日時") {
        if (const std::optional<QDateTime> taken = exif_date_time(source))
            return *taken;
        return creation_time(source);
    }
    if (datetime_type == u"画像作成日時")
        return creation_time(source);
    if (datetime_type == u"画像更新日時")
        return modification_time(source);
    return clock.current_date_time();
}

QString desktop_folder()
{
    const std::filesystem::path desktop = platform::desktop_dir();
    if (desktop.empty())
        throw Failure(QStringLiteral("デスクトップのフォルダーが分かりません（環境変数 USERPROFILE がありません）。"));
    return from_path(desktop);
}

// The bytes of a file the run wrote itself.
QByteArray read_copy(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Failure(file.errorString());
    return bytes;
}

// Points `reader` at `bytes` (through `buffer`) so that it goes by the bytes
// alone. Given a file name (or a QFile), Qt picks a reader by the extension
// first, and a ".dib" name picks the reader of bitmaps without a file header,
// which fails on the bitmap file that a ".dib" copy is.
void read_by_content(const QByteArray& bytes, QBuffer& buffer, QImageReader& reader)
{
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    reader.setDevice(&buffer);
    reader.setDecideFormatFromContent(true);
}

// A prepared copy as the package takes it: its path and its bytes, read once.
struct PackagedCopy {
    QString path;
    QByteArray bytes;
};

// A copy in a format the package can hold: a file in another format (one
// Qt writes by an extension outside the image list) becomes a PNG beside it.
PackagedCopy packaged_copy(const QString& copy)
{
    QByteArray bytes = read_copy(copy);
    if (!docx::picture_format(bytes.left(16)).isEmpty())
        return {copy, std::move(bytes)};
    QBuffer buffer;
    QImageReader reader;
    read_by_content(bytes, buffer, reader);
    const QImage image = reader.read();
    if (image.isNull())
        throw Failure(reader.errorString());
    QByteArray png_bytes;
    QBuffer png_buffer(&png_bytes);
    png_buffer.open(QIODevice::WriteOnly);
    if (!image.save(&png_buffer, "PNG"))
        throw Failure(QStringLiteral("画像「%1」を PNG にできません。").arg(copy));
    QTemporaryFile png(QDir::tempPath() + QStringLiteral("/zumoreka-XXXXXX.png"));
    png.setAutoRemove(false);
    if (!png.open())
        throw Failure(png.errorString());
    if (png.write(png_bytes) != png_bytes.size() || !png.flush()) {
        const QString text = png.errorString();
        png.remove();
        throw Failure(text);
    }
    png.close();
    QFile::remove(copy);
    return {png.fileName(), std::move(png_bytes)};
}

struct PixelFacts {
    long long width = 0;
    long long height = 0;
};

PixelFacts read_pixel_size(const QByteArray& copy_bytes)
{
    QBuffer buffer;
    QImageReader reader;
    read_by_content(copy_bytes, buffer, reader);
    const QSize size = reader.size();
    if (!size.isValid())
        throw Failure(reader.errorString());
    return {size.width(), size.height()};
}

// EMU per pixel on each axis from the resolution the file states; 96 dpi
// where it states none.
std::pair<double, double> emu_per_pixel(const QByteArray& copy_bytes)
{
    const std::optional<Resolution> stated = stated_resolution(copy_bytes);
    const double inch = double(docx::EMU_PER_INCH);
    if (!stated)
        return {inch / 96.0, inch / 96.0};
    return {inch / stated->x, inch / stated->y};
}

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

// The picture's extent: whole millimetres where the size rule gives them,
// the natural proportions for a missing axis, the natural size for both.
std::pair<long long, long long> picture_extent(const PictureSize& size, const PixelFacts& pixels,
                                               const std::pair<double, double>& emu_per_pixel, const QString& source)
{
    const double aspect = double(pixels.height) / double(pixels.width);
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
    const auto [x, y] = emu_per_pixel;
    return {checked_emu(double(pixels.width) * x, source), checked_emu(double(pixels.height) * y, source)};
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

// A picture ready for the package: everything a run learns of it without the
// document. The copy is a file in the temporary folder, removed with this
// object unless the package took it.
struct PreparedPicture {
    TemporaryFileGuard copy;
    PixelFacts pixels;
    std::pair<double, double> emu_per_pixel;
};

PreparedPicture prepare_picture(const QString& source)
{
    TemporaryFileGuard prepared(process_image(source));
    PackagedCopy copy = packaged_copy(prepared.path());
    PreparedPicture picture;
    picture.copy = TemporaryFileGuard(copy.path);
    if (copy.path == prepared.path())
        prepared.release();
    picture.pixels = read_pixel_size(copy.bytes);
    picture.emu_per_pixel = emu_per_pixel(copy.bytes);
    return picture;
}

// Prepares the pictures of a list on `workers` threads, ahead of a writer that
// takes them one by one in list order. At most two pictures per worker are
// prepared and not yet taken, so that memory and temporary files stay bounded
// whatever the length of the list. With one worker, each picture is prepared
// on the writer's thread when it is taken, and nothing runs ahead.
class PicturePipeline {
public:
    PicturePipeline(const QStringList& sources, int workers, const Cancellation* cancellation)
        : sources_(sources), cancellation_(cancellation), window_(2LL * workers)
    {
        if (workers <= 1)
            return;
        threads_.reserve(std::size_t(workers));
        for (int i = 0; i < workers; ++i)
            threads_.emplace_back([this] { work(); });
    }

    // Stops the workers after their current picture and removes every
    // prepared copy not taken.
    ~PicturePipeline()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        more_room_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
    }

    PicturePipeline(const PicturePipeline&) = delete;
    PicturePipeline& operator=(const PicturePipeline&) = delete;

    // The picture at `index`, which is the index after the one taken last
    // (from 0). Throws what preparing it threw; Cancelled when the run was
    // cancelled before it was prepared.
    PreparedPicture take(long long index)
    {
        if (threads_.empty()) {
            if (cancellation_ && cancellation_->requested())
                throw Cancelled();
            return prepare_picture(sources_[index]);
        }
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return slots_.count(index) != 0; });
        Slot slot = std::move(slots_.at(index));
        slots_.erase(index);
        taken_ = index + 1;
        lock.unlock();
        more_room_.notify_all();
        if (slot.failure)
            std::rethrow_exception(slot.failure);
        return std::move(*slot.picture);
    }

private:
    struct Slot {
        std::optional<PreparedPicture> picture;
        std::exception_ptr failure;
    };

    void work()
    {
        for (;;) {
            long long index = 0;
            {
                std::unique_lock lock(mutex_);
                more_room_.wait(lock, [&] { return stopping_ || next_ < taken_ + window_; });
                if (stopping_ || next_ >= sources_.size())
                    return;
                index = next_++;
            }
            Slot slot;
            try {
                if (cancellation_ && cancellation_->requested())
                    throw Cancelled();
                slot.picture = prepare_picture(sources_[index]);
            } catch (...) {
                slot.failure = std::current_exception();
            }
            {
                const std::lock_guard lock(mutex_);
                slots_.emplace(index, std::move(slot));
            }
            ready_.notify_all();
        }
    }

    const QStringList& sources_;
    const Cancellation* cancellation_;
    const long long window_;
    std::mutex mutex_;
    std::condition_variable more_room_; // workers wait for the writer
    std::condition_variable ready_;     // the writer waits for a worker
    std::map<long long, Slot> slots_;   // prepared, not yet taken
    long long next_ = 0;                // the next picture to prepare
    long long taken_ = 0;               // pictures the writer has taken
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

class Generation {
public:
    Generation(const QStringList& file_list, const SettingValues& values, const GenerationPlaces& places,
               GenerationUi& ui, QString& current_filename, const Clock& clock, const RunControl& control,
               docx::Document& document)
        : file_list_(file_list), values_(values), places_(places), ui_(ui), current_filename_(current_filename),
          clock_(clock), control_(control), document_(document)
    {
    }

    // Returns the document's file name.
    QString run();

private:
    void take_font_defaults();
    void set_up_page();
    void walk();
    void add_picture(docx::Run& run, const QString& source, PreparedPicture prepared);
    void add_heading(long long page_number, const QDateTime& the_time);
    void add_caption(docx::Cell& cell, const QString& source, long long image_index, const QDateTime& the_time);
    void style_run(docx::Run& run) const;
    void set_row_heights(docx::Table& table) const;
    QString save(const QString& name);

    const QStringList& file_list_;
    const SettingValues& values_;
    const GenerationPlaces& places_;
    GenerationUi& ui_;
    QString& current_filename_;
    const Clock& clock_;
    const RunControl& control_;
    docx::Document& document_;

    QString the_font_name_;
    long long the_font_size_ = 0;
    SheetLayout layout_;
    QDateTime the_time_;
};

void Generation::take_font_defaults()
{
    const std::optional<QString> first_style = document_.first_body_paragraph_style();
    if (!first_style)
        throw Failure(QStringLiteral("テンプレートの本文に段落がありません。"));
    // The style the paragraph names; the default paragraph style when it names
    // none, or one the document does not define (as Word shows it).
    std::optional<docx::StyleInfo> style;
    if (!first_style->isEmpty())
        style = document_.style_by_id(*first_style);
    if (!style)
        style = document_.default_paragraph_style();

    if (values_.font_name == NOSPEC)
        the_font_name_ = style && style->ascii_font ? *style->ascii_font : QString();
    else
        the_font_name_ = values_.font_name;

    if (values_.font_size != NOSPEC) {
        the_font_size_ = whole_number_or_fail(values_.font_size, QStringLiteral("フォントサイズ"));
        return;
    }
    std::optional<double> half_points = style ? style->size_half_points : std::nullopt;
    if (!half_points) {
        const std::optional<docx::StyleInfo> normal = document_.style_by_name(QStringLiteral("Normal"));
        if (!normal)
            throw Failure(QStringLiteral("テンプレートに「Normal」スタイルがありません。"));
        half_points = normal->size_half_points;
        if (!half_points)
            throw Failure(QStringLiteral("テンプレートの「Normal」スタイルに文字の大きさがありません。"));
    }
    const double mm = std::trunc(*half_points / docx::HALF_POINTS_PER_MM);
    if (!(std::fabs(mm) < 9223372036854775808.0)) // 2^63
        throw Failure(QStringLiteral("テンプレートの文字の大きさ（%1）が扱える範囲を超えています。").arg(*half_points));
    the_font_size_ = static_cast<long long>(mm);
}

void Generation::set_up_page()
{
    const auto section = [this] {
        try {
            return document_.section();
        } catch (const docx::Error&) {
            throw Failure(QStringLiteral("テンプレートの本文に最後のセクションの設定がありません。"));
        }
    };
    docx::SectionInfo info = section();
    document_.clear_body();

    const bool size_in_table = std::any_of(PAGE_SIZE_INFO.begin(), PAGE_SIZE_INFO.end(),
                                           [&](const PageSizeInfo& row) { return values_.page_size == row.name; });
    if ((!info.page_width || !info.page_height) && !size_in_table)
        throw Failure(QStringLiteral("テンプレートのセクションにページの大きさがありません。"));
    const PageGeometry geometry =
        choose_page_geometry(info.page_width.value_or(0) / docx::TWIPS_PER_MM,
                             info.page_height.value_or(0) / docx::TWIPS_PER_MM, values_.page_size, values_.muki);
    if (geometry.write_size)
        document_.set_page_size(std::llround(geometry.width * docx::TWIPS_PER_MM),
                                std::llround(geometry.height * docx::TWIPS_PER_MM), geometry.landscape);

    info = section();
    if (!info.left || !info.right || !info.top || !info.bottom)
        throw Failure(QStringLiteral("テンプレートのセクションに余白の設定がありません。"));
    const auto mm = [](double twips) { return twips / docx::TWIPS_PER_MM; };
    layout_ = compute_layout(mm(*info.page_width), mm(*info.page_height), mm(*info.left), mm(*info.right),
                             mm(*info.top), mm(*info.bottom), values_.gyousuu, values_.retsusuu, values_.page_title,
                             values_.image_title, the_font_size_);
    // The table's width goes into twips attributes, which hold no more than this.
    if (!(layout_.table_width * docx::TWIPS_PER_MM <= MAX_TWIPS))
        throw Failure(QStringLiteral("テンプレートのページが大きすぎて表を置けません。"));
    if (layout_.columns > MAX_COLUMNS)
        throw Failure(QStringLiteral("１ページの列数が多すぎます（%1）。Word の表は %2 列までです。")
                          .arg(layout_.columns)
                          .arg(MAX_COLUMNS));
}

void Generation::style_run(docx::Run& run) const
{
    if (!the_font_name_.isEmpty())
        run.set_fonts(the_font_name_);
    run.set_size(std::llround(double(the_font_size_) * docx::HALF_POINTS_PER_MM));
}

void Generation::add_heading(long long page_number, const QDateTime& the_time)
{
    docx::Paragraph heading = document_.append_paragraph();
    const QString text = convert_title(values_.page_title, QString(), page_number, the_time);
    docx::Run run = heading.append_run();
    style_run(run);
    if (!text.isEmpty())
        run.add_text(text);
    if (values_.page_title_align == u"左揃え")
        heading.set_alignment(docx::Alignment::left);
    else if (values_.page_title_align == u"中央揃え")
        heading.set_alignment(docx::Alignment::center);
    else if (values_.page_title_align == u"右揃え")
        heading.set_alignment(docx::Alignment::right);
}

void Generation::add_caption(docx::Cell& cell, const QString& source, long long image_index, const QDateTime& the_time)
{
    const QString text = convert_title(values_.image_title, source, image_index, the_time, layout_.char_limit);
    docx::Paragraph caption = cell.append_paragraph();
    caption.set_alignment(docx::Alignment::center);
    docx::Run run = caption.append_run();
    style_run(run);
    if (!text.isEmpty())
        run.add_text(text);
    run.add_break();
}

void Generation::add_picture(docx::Run& run, const QString& source, PreparedPicture prepared)
{
    const PictureSize size =
        fit_picture(values_.image_width, values_.image_height, prepared.pixels.width, prepared.pixels.height, layout_);
    const auto [cx, cy] = picture_extent(size, prepared.pixels, prepared.emu_per_pixel, source);
    // The package takes the copy over: it is gone from the temporary folder now.
    const docx::Picture picture = document_.add_picture_file(prepared.copy.path());
    run.add_picture(picture, cx, cy, file_name(source));
}

void Generation::set_row_heights(docx::Table& table) const
{
    const std::optional<long long> height = get_row_height(values_.cell_height, layout_);
    if (!height)
        return;
    const double twips = std::round(double(*height) * docx::TWIPS_PER_MM);
    if (twips > MAX_TWIPS)
        throw Failure(QStringLiteral("セルの高さが大きすぎます（%1 mm）。").arg(*height));
    for (int i = 0; i < table.row_count(); ++i)
        table.row(i).set_height(static_cast<long long>(twips));
}

void Generation::walk()
{
    const long long total = file_list_.size();
    long long image_index = 0;
    long long col_index = 0;
    long long page_number = 0;
    std::optional<docx::Table> table;
    std::optional<docx::Row> row;
    // Equal columns spanning the text width, to the twip below.
    const long long column_twips = std::llround(layout_.table_width * docx::TWIPS_PER_MM) / layout_.columns;
    PicturePipeline pictures(file_list_, preparing_threads(control_.jobs), control_.cancellation);

    for (long long i = 0; i < total; ++i) {
        if (control_.cancellation && control_.cancellation->requested())
            throw Cancelled();
        const QString& source = file_list_[i];
        the_time_ = picture_turn(source, i, [&] { return get_image_time(source, values_.datetime_type, clock_); });
        if (i % layout_.page_cells == 0) {
            if (i != 0) {
                set_row_heights(*table);
                document_.append_page_break();
            }
            if (values_.page_title != NOSPEC)
                add_heading(page_number, the_time_);
            table = document_.append_table(static_cast<int>(layout_.columns), column_twips);
        }
        if (i % layout_.columns == 0)
            row = table->append_row();

        docx::Cell cell = row->cell(static_cast<int>(col_index));
        cell.set_vertical_center();
        docx::Paragraph first = cell.first_paragraph();
        first.set_alignment(docx::Alignment::center);
        docx::Run run = first.append_run();

        current_filename_ = source;
        ui_.progress(static_cast<int>(i), static_cast<int>(total));
        picture_turn(source, i, [&] { add_picture(run, source, pictures.take(i)); });
        if (values_.image_title != NOSPEC)
            add_caption(cell, source, image_index, the_time_);

        ++image_index;
        col_index = (col_index + 1) % layout_.columns;
        if (col_index == 0 && image_index % layout_.page_cells == 0)
            ++page_number;
    }
    set_row_heights(*table);
    ui_.progress(static_cast<int>(total), static_cast<int>(total));
}

QString Generation::save(const QString& name)
{
    const QString folder = places_.output_dir.isEmpty() ? desktop_folder() : places_.output_dir;
    const QString path = folder + QStringLiteral("/") + name;
    QString file_path = path;
    file_path.replace(u'\\', u'/'); // Windows paths: both separators count
    try {
        document_.save(file_path);
    } catch (const docx::Error&) {
        throw ZumorekaError(QStringLiteral("ファイル「") + path +
                            QStringLiteral("」はロックされていたため、保存に失敗しました。"));
    }
    return path;
}

QString Generation::run()
{
    take_font_defaults();
    set_up_page();
    if (file_list_.isEmpty())
        throw ZumorekaError(QStringLiteral("画像ファイルリストが空です。"));
    walk();
    const QString name = convert_title(values_.output_name, QString(), 0, the_time_) + QStringLiteral(".docx");
    const QString path = save(name);
    ui_.saved(path);
    return name;
}

} // namespace

QString picture_failure(const QString& file, long long index, const QString& text)
{
    if (text.isEmpty())
        return text;
    // One pass: a "%2" in a file name or in the text stays as it is.
    return QStringLiteral("「%1」（%2 枚目）: %3").arg(file_name(file), QString::number(index + 1), text);
}

int preparing_threads(int jobs)
{
    return jobs > 0 ? jobs : std::max(1, QThread::idealThreadCount());
}

bool generate_docx(const QStringList& file_list, const SettingValues& values, const GenerationPlaces& places,
                   GenerationUi& ui, QString& current_filename, const Clock& clock, const RunControl& control)
{
    const QString template_path = places.template_path.isEmpty() ? find_template(places) : places.template_path;
    std::unique_ptr<docx::Document> document = open_template(template_path);
    if (!document) {
        ui.show_error(QStringLiteral("ERROR"), TEMPLATE_MISSING);
        return false;
    }
    QString name;
    try {
        Generation generation(file_list, values, places, ui, current_filename, clock, control, *document);
        name = generation.run();
    } catch (const docx::Error& error) {
        throw Failure(error.text());
    }
    // The document and its temporary pictures are gone before the user hears of success.
    document.reset();
    ui.show_info(QStringLiteral("ズモレカ"),
                 QStringLiteral("デスクトップにファイル「") + name + QStringLiteral("」の保存に成功しました。"));
    return true;
}
