#include "pictures/image_guards.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include <gif_lib.h>
#ifdef ZUMOREKA_QUIET_LIBTIFF
#include <tiffio.h>
#endif

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRect>
#include <QSize>
#include <QStringList>

#include "base/errors.h"
#include "pictures/declared_size.h"

namespace {

Failure cut_short(const QString& path)
{
    return Failure(QStringLiteral("画像「%1」が壊れています。データが途中で切れています。").arg(path));
}

Failure damaged(const QString& path, const QString& library_text)
{
    return Failure(QStringLiteral("画像「%1」が壊れています（%2）。").arg(path, library_text));
}

// GCC's bounds analysis, under -fsanitize=address, takes these reads for
// reads of Qt's one-byte shared empty array; every caller has checked the
// size first.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#endif

quint32 be32(const QByteArray& data, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(data.constData()) + at;
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

quint32 le16(const QByteArray& data, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(data.constData()) + at;
    return quint32(p[0]) | quint32(p[1]) << 8;
}

quint32 le32(const QByteArray& data, qsizetype at)
{
    return le16(data, at) | le16(data, at + 2) << 16;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Every chunk (length, type, data, CRC) must fit in what is left of the
// file; libpng allocates a chunk's declared length before reading it.
void check_png(const QByteArray& data, const QString& path)
{
    qsizetype pos = 8;
    while (pos < data.size()) {
        const qsizetype left = data.size() - pos;
        if (left < 12)
            throw cut_short(path);
        const qint64 length = be32(data, pos);
        if (length > left - 12)
            throw cut_short(path);
        const bool end = std::memcmp(data.constData() + pos + 4, "IEND", 4) == 0;
        pos += 12 + qsizetype(length);
        if (end)
            break;
    }
}

// Walks run-length coded pixel data from `pos` to its end-of-picture code
// (or its last end-of-line); true when the data holds all of it. `nibbles`:
// RLE4, whose absolute runs count 4-bit pixels.
bool rle_is_whole(const QByteArray& data, qsizetype pos, qint64 rows, bool nibbles)
{
    qint64 lines_ended = 0;
    const qsizetype size = data.size();
    while (pos + 2 <= size) {
        const uchar count = uchar(data[pos]);
        const uchar code = uchar(data[pos + 1]);
        pos += 2;
        if (count != 0)
            continue; // a run of one value
        if (code == 0) {
            if (++lines_ended >= rows)
                return true;
        } else if (code == 1) {
            return true;
        } else if (code == 2) {
            pos += 2; // a jump
        } else {
            const qsizetype bytes = nibbles ? (code + 1) / 2 : code;
            pos += (bytes + 1) / 2 * 2; // absolute runs are padded to whole words
        }
    }
    return false;
}

// The pixel rows that the headers declare must lie within the file: Qt's
// reader fills the rows past the end with black and reports success.
void check_bmp(const QByteArray& data, const QString& path)
{
    if (data.size() < 18)
        return; // no header to go by: the reader refuses it
    const qint64 header = le32(data, 14);
    qint64 width = 0, height = 0, bits = 0, compression = 0;
    if (header == 12 && data.size() >= 26) {
        width = le16(data, 18);
        height = le16(data, 20);
        bits = le16(data, 24);
    } else if (header >= 40 && data.size() >= 34) {
        width = qint32(le32(data, 18));
        height = qint32(le32(data, 22));
        bits = le16(data, 28);
        compression = le32(data, 30);
    } else {
        return;
    }
    if (width <= 0 || height == 0)
        return; // the reader refuses such a header
    const qint64 rows = height < 0 ? -height : height;
    const qint64 pixels_from = std::max<qint64>(le32(data, 10), 14 + header);
    if (pixels_from > data.size())
        throw cut_short(path);
    if (compression == 1 || compression == 2) {
        if (!rle_is_whole(data, qsizetype(pixels_from), rows, compression == 2))
            throw cut_short(path);
        return;
    }
    if (compression != 0 && compression != 3 && compression != 6)
        return;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return;
    // Rows are padded to 4 bytes; the last row's padding may be missing.
    const qint64 row_bytes = (width * bits + 7) / 8;
    const qint64 stride = (width * bits + 31) / 32 * 4;
    const qint64 left = data.size() - pixels_from;
    if (row_bytes > left || (rows - 1) > (left - row_bytes) / stride)
        throw cut_short(path);
}

struct MemoryInput {
    const QByteArray& data;
    qsizetype pos = 0;
};

int read_memory(GifFileType* gif, GifByteType* out, int count)
{
    auto* input = static_cast<MemoryInput*>(gif->UserData);
    const int n = int(std::min<qsizetype>(count, input->data.size() - input->pos));
    std::memcpy(out, input->data.constData() + input->pos, size_t(n));
    input->pos += n;
    return n;
}

// A GIF canvas of at most this many pixels (4 MiB at 4 bytes a pixel) is
// decoded however little of it the frames cover; a larger one must be covered
// by the frames' bounds to at least one part in this many.
constexpr qint64 free_gif_canvas_pixels = qint64(1) << 20;
constexpr qint64 gif_canvas_per_covered_pixel = 16;

Failure uncovered_canvas(const QString& path, QSize canvas, QSize covered)
{
    return Failure(QStringLiteral("画像「%1」が壊れています。GIF の画面（%2×%3 画素）のうち、"
                                  "コマが描かれるのは %4×%5 画素の範囲だけです。")
                       .arg(path)
                       .arg(canvas.width())
                       .arg(canvas.height())
                       .arg(covered.width())
                       .arg(covered.height()));
}

// Reads sub-blocks up to their terminator, with `next` (DGifGetCodeNext or
// DGifGetExtensionNext) from `block`, the first one; false on damage.
bool skip_blocks(GifFileType* gif, GifByteType* block, int (*next)(GifFileType*, GifByteType**))
{
    while (block) {
        if (next(gif, &block) == GIF_ERROR)
            return false;
    }
    return true;
}

// Decodes the first frame through giflib, which reports data that ends before
// the frame does (Qt's reader would show the missing rows in the background
// colour), and checks the canvas that Qt's reader allocates for it: the
// logical screen, out to the first frame's far corner where that lies beyond
// it. The screen costs no bytes of its own, so a few bytes could declare one
// of a hundred million pixels around a frame of one. The canvas must fit the
// file's size as any picture must, and the frames (all of them, walked
// without decoding) must cover a fair part of a canvas that is not small.
void check_gif(const QByteArray& data, const QString& path)
{
    MemoryInput input{data};
    int error = 0;
    GifFileType* gif = DGifOpen(&input, read_memory, &error);
    const auto close = [&gif] {
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
        gif = nullptr;
    };
    const auto fail = [&](int code) {
        if (gif)
            close();
        // giflib names a read past the end after the part it was reading.
        if (code == D_GIF_ERR_READ_FAILED || code == D_GIF_ERR_EOF_TOO_SOON || input.pos >= data.size())
            return cut_short(path);
        const char* text = GifErrorString(code);
        return damaged(path, text ? QString::fromLocal8Bit(text) : QString::number(code));
    };
    if (!gif)
        throw fail(error);

    // Up to the first frame, damage fails the picture; past it, it ends the
    // walk, as the reader decodes the first frame only.
    bool first = true;
    QRect canvas;
    QRect covered; // the bounds of the frames walked, within the canvas
    const auto step = [&](bool ok) {
        if (!ok && first)
            throw fail(gif->Error);
        return ok;
    };
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (!step(DGifGetRecordType(gif, &type) != GIF_ERROR))
            break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (!step(DGifGetExtension(gif, &code, &block) != GIF_ERROR) ||
                !step(skip_blocks(gif, block, DGifGetExtensionNext)))
                break;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            break; // the trailer; before any frame, the reader refuses the file
        if (!step(DGifGetImageDesc(gif) != GIF_ERROR))
            break;
        const GifImageDesc frame = gif->Image;
        // giflib keeps the description of every frame read; one at a time is enough.
        GifFreeSavedImages(gif);
        gif->ImageCount = 0;
        if (first) {
            canvas = QRect(0, 0, std::max(gif->SWidth, frame.Left + frame.Width),
                           std::max(gif->SHeight, frame.Top + frame.Height));
            try {
                check_declared_size(canvas.size(), data.size(), false);
            } catch (...) {
                close();
                throw;
            }
            std::vector<GifPixelType> line(size_t(std::max(frame.Width, 1)));
            for (int y = 0; frame.Width > 0 && y < frame.Height; ++y)
                step(DGifGetLine(gif, line.data(), frame.Width) != GIF_ERROR);
            first = false;
            if (frame.Width < 1 || frame.Height < 1)
                break; // its pixel data is still ahead, unread
        } else {
            int code_size = 0;
            GifByteType* block = nullptr;
            if (DGifGetCode(gif, &code_size, &block) == GIF_ERROR || !skip_blocks(gif, block, DGifGetCodeNext))
                break;
        }
        covered |= QRect(frame.Left, frame.Top, frame.Width, frame.Height) & canvas;
        if (covered == canvas)
            break; // nothing more to learn
    }
    close();
    const qint64 canvas_pixels = qint64(canvas.width()) * canvas.height();
    const qint64 covered_pixels = qint64(covered.width()) * covered.height();
    if (canvas_pixels > free_gif_canvas_pixels && canvas_pixels > gif_canvas_per_covered_pixel * covered_pixels)
        throw uncovered_canvas(path, canvas.size(), covered.size());
}

// A range of bytes of the file read front to back, big-endian; a read past
// its end gives 0 and marks the range bad.
class Bytes {
public:
    Bytes(const QByteArray& data, qint64 from, qint64 to) : data_(data), pos_(from), end_(to) {}

    quint64 take(int count)
    {
        quint64 value = 0;
        if (count < 0 || end_ - pos_ < count) {
            ok_ = false;
            pos_ = end_;
            return 0;
        }
        for (int i = 0; i < count; ++i)
            value = value << 8 | uchar(data_[qsizetype(pos_ + i)]);
        pos_ += count;
        return value;
    }
    QByteArray four_cc()
    {
        const qint64 at = pos_;
        take(4);
        return ok_ ? data_.mid(qsizetype(at), 4) : QByteArray();
    }
    void skip(qint64 count)
    {
        if (count < 0 || count > end_ - pos_) {
            ok_ = false;
            pos_ = end_;
        } else {
            pos_ += count;
        }
    }
    qint64 pos() const { return pos_; }
    qint64 end() const { return end_; }
    bool ok() const { return ok_; }

private:
    const QByteArray& data_;
    qint64 pos_, end_;
    bool ok_ = true;
};

// The boxes of the ISO base media file format within [from, to): each
// box's type and the range of its content, in order.
struct Box {
    QByteArray type;
    qint64 from = 0, to = 0;
};
std::vector<Box> boxes_in(const QByteArray& data, qint64 from, qint64 to)
{
    std::vector<Box> found;
    Bytes bytes(data, from, to);
    while (bytes.end() - bytes.pos() >= 8) {
        const qint64 start = bytes.pos();
        quint64 size = bytes.take(4);
        Box box{bytes.four_cc()};
        if (size == 1)
            size = bytes.take(8);
        else if (size == 0)
            size = quint64(to - start);
        if (!bytes.ok() || size < quint64(bytes.pos() - start) || size > quint64(to - start))
            break;
        box.from = bytes.pos();
        box.to = start + qint64(size);
        found.push_back(box);
        bytes.skip(box.to - box.from);
    }
    return found;
}

const Box* box_named(const std::vector<Box>& boxes, const char* type)
{
    for (const Box& box : boxes)
        if (box.type == type)
            return &box;
    return nullptr;
}

// The canvas of a derived picture of a HEIF file: a grid of tiles or an
// overlay of pictures, whose size the item's own data states. libheif
// allocates this canvas whatever size the picture's properties declare (the
// size that decoding checks), and a grid may name one small tile again and
// again: the canvas must fit the file's size as any picture must.
void check_heif(const QByteArray& data)
{
    const std::vector<Box> top = boxes_in(data, 0, data.size());
    const Box* meta = box_named(top, "meta");
    if (!meta)
        return;                                                              // libheif refuses the file
    const std::vector<Box> parts = boxes_in(data, meta->from + 4, meta->to); // past version and flags
    const Box* info = box_named(parts, "iinf");
    const Box* locations = box_named(parts, "iloc");
    const Box* item_data = box_named(parts, "idat");
    if (!info || !locations)
        return;

    // The items that are grids or overlays.
    std::vector<std::pair<quint64, QByteArray>> derived;
    {
        Bytes bytes(data, info->from, info->to);
        bytes.skip(bytes.take(1) == 0 ? 5 : 7); // version, flags, entry count
        if (!bytes.ok())
            return;
        for (const Box& entry : boxes_in(data, bytes.pos(), info->to)) {
            if (entry.type != "infe")
                continue;
            Bytes fields(data, entry.from, entry.to);
            const quint64 version = fields.take(1);
            fields.skip(3);
            if (version < 2)
                continue;
            const quint64 id = fields.take(version == 2 ? 2 : 4);
            fields.skip(2); // protection index
            const QByteArray type = fields.four_cc();
            if (fields.ok() && (type == "grid" || type == "iovl"))
                derived.emplace_back(id, type);
        }
    }
    if (derived.empty())
        return;

    Bytes bytes(data, locations->from, locations->to);
    const quint64 version = bytes.take(1);
    bytes.skip(3);
    const quint64 sizes = bytes.take(2);
    const int offset_size = int(sizes >> 12), length_size = int(sizes >> 8 & 15), base_size = int(sizes >> 4 & 15);
    const int index_size = version == 1 || version == 2 ? int(sizes & 15) : 0;
    const quint64 items = bytes.take(version < 2 ? 2 : 4);
    for (quint64 i = 0; i < items && bytes.ok(); ++i) {
        const quint64 id = bytes.take(version < 2 ? 2 : 4);
        const quint64 method = version == 1 || version == 2 ? bytes.take(2) & 15 : 0;
        bytes.skip(2); // data reference index
        const quint64 base = bytes.take(base_size);
        const quint64 extents = bytes.take(2);
        // The item's first bytes: a grid's or an overlay's size is in its first 22.
        constexpr qsizetype head_bytes = 22;
        QByteArray head;
        for (quint64 e = 0; e < extents && bytes.ok(); ++e) {
            bytes.take(index_size);
            const quint64 offset = base + bytes.take(offset_size);
            const quint64 length = bytes.take(length_size);
            const Box place = method == 0 ? Box{{}, 0, data.size()} : method == 1 && item_data ? *item_data : Box{};
            if (place.to <= place.from || offset >= quint64(place.to - place.from) || head.size() >= head_bytes)
                continue;
            const qint64 start = place.from + qint64(offset);
            const quint64 available = quint64(place.to - start);
            const quint64 taken =
                std::min({length == 0 ? available : length, available, quint64(head_bytes - head.size())});
            head += data.mid(qsizetype(start), qsizetype(taken));
        }
        const auto item = std::find_if(derived.begin(), derived.end(), [id](const auto& d) { return d.first == id; });
        if (!bytes.ok() || item == derived.end())
            continue;
        Bytes field(head, 0, head.size());
        field.skip(1);                                       // version
        const int field_bytes = (field.take(1) & 1) ? 4 : 2; // flags: 32-bit sizes
        field.skip(item->second == "grid" ? 2 : 8);          // rows and columns, or the fill colour
        const quint64 width = field.take(field_bytes);
        const quint64 height = field.take(field_bytes);
        if (field.ok())
            check_declared_size(QSize(int(std::min<quint64>(width, INT_MAX)), int(std::min<quint64>(height, INT_MAX))),
                                data.size(), false);
    }
}

#ifdef ZUMOREKA_QUIET_LIBTIFF
void ignore_tiff_message(const char*, const char*, va_list)
{
}
#endif

} // namespace

QByteArray read_source_file(const QString& path)
{
    // Only a regular file has a size to check before reading: a device or a
    // pipe would be read without end.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        throw Failure(QStringLiteral("ファイル「%1」は通常のファイルではないため、画像として読めません。").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(file.errorString());
    const qint64 size = file.size();
    if (size > max_source_bytes)
        throw Failure(
            QStringLiteral("ファイル「%1」が大きすぎます（%2 バイト）。画像として読めるのは %3 バイトまでです。")
                .arg(path)
                .arg(size)
                .arg(max_source_bytes));
    // The file may grow while it is read; no more than was checked is taken.
    QByteArray data = file.read(size);
    if (file.error() != QFileDevice::NoError)
        throw Failure(file.errorString());
    return data;
}

const PictureFormat& check_source_picture(const QByteArray& data, const QString& path)
{
    const PictureFormat* format = format_of_content(data);
    if (!format) {
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        if (!reader.canRead())
            throw Failure(reader.errorString());
        QStringList names;
        for (const PictureFormat& known : picture_formats())
            names.append(known.name.toString());
        throw Failure(QStringLiteral("画像「%1」は扱えない形式です。扱えるのは %2 の画像です。")
                          .arg(path, names.join(QStringLiteral("、"))));
    }
    switch (format->source_check) {
    case SourceCheck::unchecked:
        break;
    case SourceCheck::png_structure:
        check_png(data, path);
        break;
    case SourceCheck::bmp_structure:
        check_bmp(data, path);
        break;
    case SourceCheck::gif_structure:
        check_gif(data, path);
        break;
    case SourceCheck::heif_structure:
        check_heif(data);
        break;
    }
    return *format;
}

void silence_tiff_messages()
{
#ifdef ZUMOREKA_QUIET_LIBTIFF
    TIFFSetWarningHandler(ignore_tiff_message);
    TIFFSetErrorHandler(ignore_tiff_message);
#endif
}
