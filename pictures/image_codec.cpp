#include "pictures/image_codec.h"

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <vector>

#include <gif_lib.h>
#include <turbojpeg.h>

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <QSysInfo>
#include <QTransform>

#include "base/errors.h"
#include "pictures/declared_size.h"
#include "pictures/heif_decode.h"
#include "pictures/image_guards.h"
#include "pictures/turbojpeg_handle.h"
#include "pictures/turn.h"

namespace {

// Qt refuses to allocate more than this for one decoded picture. The default
// (128 MB) stops a 50-megapixel photo; this lets every picture under
// `max_picture_pixels` through at 4 bytes a pixel.
constexpr int qt_allocation_limit_mb = 1024;

// The smallest TurboJPEG reduced size of a `width`×`height` JPEG that still
// covers `at_least`; the full size when no reduction does.
QSize reduced_jpeg_size(int width, int height, QSize at_least)
{
    QSize best(width, height);
    if (!at_least.isValid())
        return best;
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    for (int i = 0; factors && i < count; ++i) {
        const tjscalingfactor f = factors[i];
        if (f.num > f.denom)
            continue;
        const QSize scaled(TJSCALED(width, f), TJSCALED(height, f));
        if (scaled.width() >= at_least.width() && scaled.height() >= at_least.height() &&
            qint64(scaled.width()) * scaled.height() < qint64(best.width()) * best.height())
            best = scaled;
    }
    return best;
}

// `jpeg`: the bytes are a JPEG stream, whose declared size is checked
// against JPEG's bound.
QImage decode_with_qt(const QByteArray& data, QSize at_least, bool jpeg)
{
    // Set once: pictures are decoded on several threads at once.
    static const bool set_up =
        (QImageReader::setAllocationLimit(qt_allocation_limit_mb), silence_tiff_messages(), true);
    (void)set_up;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The reader of the content's own kind, never another plugin's guess.
    if (const PictureFormat* format = format_of_content(data); format && *format->qt_reader)
        reader.setFormat(format->qt_reader);
    // Orientation comes from EXIF through the caller, for every format alike.
    reader.setAutoTransform(false);
    if (!reader.canRead())
        throw Failure(reader.errorString());
    const QSize declared = reader.size();
    if (declared.isValid()) {
        check_declared_size(declared, data.size(), jpeg);
        if (at_least.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize))
            reader.setScaledSize(declared.scaled(at_least, Qt::KeepAspectRatioByExpanding).boundedTo(declared));
    }
    // read() without jumping takes the first frame of a GIF and the first page of a TIFF.
    QImage image;
    if (!reader.read(&image))
        throw Failure(reader.errorString());
    if (!declared.isValid())
        check_declared_size(image.size(), data.size(), false);
    return image;
}

QImage decode_jpeg(const QByteArray& data, QSize at_least)
{
    const TjHandle tj = new_decompressor();
    const auto* jpeg = reinterpret_cast<const unsigned char*>(data.constData());
    const auto jpeg_size = static_cast<unsigned long>(data.size());
    const auto [width, height, subsampling, colorspace] = read_jpeg_header(tj.get(), data);
    // TurboJPEG hands out CMYK files only as ink values, never as RGB; Qt's
    // reader converts these rare files, with Adobe's inverted inks. Qt's
    // reader passes a cut stream with grey rows, so TurboJPEG decodes the
    // inks first, at the smallest scale, to report a damaged stream.
    if (colorspace == TJCS_CMYK || colorspace == TJCS_YCCK) {
        const QSize smallest = reduced_jpeg_size(width, height, QSize(1, 1));
        std::vector<unsigned char> inks(size_t(smallest.width()) * size_t(smallest.height()) * 4);
        if (tjDecompress2(tj.get(), jpeg, jpeg_size, inks.data(), smallest.width(), 0, smallest.height(), TJPF_CMYK,
                          TJFLAG_LIMITSCANS) != 0)
            throw tj_failure(tj.get());
        return decode_with_qt(data, at_least, true);
    }

    const QSize size = reduced_jpeg_size(width, height, at_least);
    const bool gray = colorspace == TJCS_GRAY;
    QImage image(size, gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    if (image.isNull())
        throw out_of_memory(size);
    // LIMITSCANS refuses progressive files with absurd scan counts, which
    // would otherwise take minutes to decode.
    const int flags = TJFLAG_LIMITSCANS;
    if (tjDecompress2(tj.get(), jpeg, jpeg_size, image.bits(), size.width(), int(image.bytesPerLine()), size.height(),
                      gray ? TJPF_GRAY : TJPF_RGB, flags) != 0) {
        // A warning means the data stream is damaged or cut short: the part
        // that could not be decoded comes out grey. Such a picture must not
        // slip silently into a document, so it fails like an unreadable one.
        throw tj_failure(tj.get());
    }
    return image;
}

QByteArray encode_jpeg(const QImage& source)
{
    QImage image = flatten_onto_white(source);
    int pixel_format = TJPF_RGB;
    switch (image.format()) {
    case QImage::Format_RGB888:
        break;
    case QImage::Format_Grayscale8:
        pixel_format = TJPF_GRAY;
        break;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        // Opaque here (flattened): 0xffRRGGBB words, byte order by endianness.
        pixel_format = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TJPF_BGRX : TJPF_XRGB;
        break;
    default:
        image = image.convertToFormat(QImage::Format_RGB888);
        if (image.isNull())
            throw out_of_memory(source.size());
    }
    const TjHandle tj = new_compressor();
    unsigned char* jpeg = nullptr;
    unsigned long jpeg_size = 0;
    const int subsampling = pixel_format == TJPF_GRAY ? TJSAMP_GRAY : TJSAMP_420;
    const int rc = tjCompress2(tj.get(), image.constBits(), image.width(), int(image.bytesPerLine()), image.height(),
                               pixel_format, &jpeg, &jpeg_size, subsampling, jpeg_quality, 0);
    std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(jpeg, tjFree);
    if (rc != 0)
        throw tj_failure(tj.get());
    return QByteArray(reinterpret_cast<const char*>(jpeg), qsizetype(jpeg_size));
}

int write_to_byte_array(GifFileType* gif, const GifByteType* bytes, int count)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), count);
    return count;
}

Failure gif_failure(int error)
{
    const char* text = GifErrorString(error);
    return Failure(text ? QString::fromLocal8Bit(text) : QString());
}

// `rgb` (Format_RGB32) in its own colours, as an indexed picture whose table
// lists them in the order they first appear; null as soon as a 257th colour
// turns up. The colours are found by open addressing in a fixed table, and
// a pixel that repeats the one before it costs a comparison: a picture of a
// few colours is mostly such runs.
QImage exact_palette(const QImage& rgb)
{
    constexpr int max_colours = 256;
    constexpr int slot_bits = 10; // four slots a colour: probes stay short
    constexpr quint32 empty = 0;  // RGB32 pixels are opaque: 0 is no colour
    std::array<quint32, 1 << slot_bits> colours{};
    std::array<uchar, 1 << slot_bits> indices{};
    QList<QRgb> table;
    QImage indexed(rgb.size(), QImage::Format_Indexed8);
    if (indexed.isNull())
        throw out_of_memory(rgb.size());
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* out = indexed.scanLine(y);
        quint32 last = empty;
        uchar last_index = 0;
        for (int x = 0; x < rgb.width(); ++x) {
            const quint32 colour = line[x] | 0xff000000u;
            if (colour != last) {
                quint32 slot = (colour * 0x9e3779b1u) >> (32 - slot_bits);
                while (colours[slot] != colour && colours[slot] != empty)
                    slot = (slot + 1) & ((1u << slot_bits) - 1);
                if (colours[slot] == empty) {
                    if (table.size() == max_colours)
                        return {};
                    colours[slot] = colour;
                    indices[slot] = uchar(table.size());
                    table.append(colour);
                }
                last = colour;
                last_index = indices[slot];
            }
            out[x] = last_index;
        }
    }
    indexed.setColorTable(table);
    return indexed;
}

// The picture (without alpha) as at most 256 colours. A picture that has no
// more keeps its exact colours; a photo gets a palette of its own by median
// cut (giflib), which follows its colours far better than a fixed colour cube.
QImage to_palette(const QImage& source)
{
    if (source.format() == QImage::Format_Indexed8 || source.format() == QImage::Format_Mono ||
        source.format() == QImage::Format_MonoLSB)
        return source.convertToFormat(QImage::Format_Indexed8);
    const QImage rgb = source.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull())
        throw out_of_memory(source.size());
    if (QImage exact = exact_palette(rgb); !exact.isNull())
        return exact;

    // The palette: giflib's median cut, which writes one index a pixel
    // without row padding (its indices are not used: they are not dithered).
    const size_t count = size_t(rgb.width()) * size_t(rgb.height());
    std::vector<GifColorType> palette(256);
    int colour_count = 256;
    {
        std::vector<GifByteType> red(count), green(count), blue(count), indices(count);
        for (int y = 0, i = 0; y < rgb.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = 0; x < rgb.width(); ++x, ++i) {
                red[i] = GifByteType(qRed(line[x]));
                green[i] = GifByteType(qGreen(line[x]));
                blue[i] = GifByteType(qBlue(line[x]));
            }
        }
        if (GifQuantizeBuffer(unsigned(rgb.width()), unsigned(rgb.height()), &colour_count, red.data(), green.data(),
                              blue.data(), indices.data(), palette.data()) == GIF_ERROR)
            throw out_of_memory(source.size());
    }
    QImage indexed(rgb.size(), QImage::Format_Indexed8);
    if (indexed.isNull())
        throw out_of_memory(source.size());
    QList<QRgb> table(colour_count);
    for (int i = 0; i < colour_count; ++i)
        table[i] = qRgb(palette[i].Red, palette[i].Green, palette[i].Blue);
    indexed.setColorTable(table);

    // Floyd-Steinberg error diffusion onto that palette keeps smooth skies
    // from breaking into bands. Nearest colours are cached by 5-bit colour.
    std::vector<int> nearest(32768, -1);
    auto nearest_index = [&](int r, int g, int b) {
        int& cached = nearest[size_t(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3))];
        if (cached < 0) {
            int best = 0, best_distance = INT_MAX;
            for (int i = 0; i < colour_count; ++i) {
                const int dr = r - palette[i].Red, dg = g - palette[i].Green, db = b - palette[i].Blue;
                const int distance = dr * dr + dg * dg + db * db;
                if (distance < best_distance) {
                    best_distance = distance;
                    best = i;
                }
            }
            cached = best;
        }
        return cached;
    };
    const int width = rgb.width();
    // Errors in 1/16 units for this row and the next, one pixel of margin each side.
    std::vector<int> error_now(size_t(width + 2) * 3), error_next(size_t(width + 2) * 3);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* out = indexed.scanLine(y);
        std::fill(error_next.begin(), error_next.end(), 0);
        for (int x = 0; x < width; ++x) {
            int* e = &error_now[size_t(x + 1) * 3];
            const int want[3] = {std::clamp(qRed(line[x]) + e[0] / 16, 0, 255),
                                 std::clamp(qGreen(line[x]) + e[1] / 16, 0, 255),
                                 std::clamp(qBlue(line[x]) + e[2] / 16, 0, 255)};
            const int index = nearest_index(want[0], want[1], want[2]);
            out[x] = uchar(index);
            const int got[3] = {palette[index].Red, palette[index].Green, palette[index].Blue};
            for (int c = 0; c < 3; ++c) {
                const int error = want[c] - got[c];
                error_now[size_t(x + 2) * 3 + c] += error * 7;
                error_next[size_t(x) * 3 + c] += error * 3;
                error_next[size_t(x + 1) * 3 + c] += error * 5;
                error_next[size_t(x + 2) * 3 + c] += error;
            }
        }
        std::swap(error_now, error_next);
    }
    return indexed;
}

// A GIF holds one transparent colour and no partial alpha: a pixel less
// than half opaque is clear, the others stand on white.
bool is_clear(QRgb pixel)
{
    return qAlpha(pixel) < 128;
}

// The picture to index for a GIF copy: `source` on white, its clear pixels
// given the colour of the opaque pixel before them (white before the
// first), so that they add no colour to the palette. `clear` receives which
// pixels are clear, row by row; it stays empty when none is.
QImage opaque_for_gif(const QImage& source, std::vector<bool>& clear)
{
    clear.clear();
    if (!source.hasAlphaChannel())
        return source;
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull())
        throw out_of_memory(source.size());
    QImage opaque = flatten_onto_white(argb);
    QRgb fill = qRgb(255, 255, 255);
    bool any = false;
    std::vector<bool> found(std::size_t(argb.width()) * std::size_t(argb.height()));
    for (int y = 0, i = 0; y < argb.height(); ++y) {
        const auto* alpha = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        auto* line = reinterpret_cast<QRgb*>(opaque.scanLine(y));
        for (int x = 0; x < argb.width(); ++x, ++i) {
            if (is_clear(alpha[x])) {
                found[std::size_t(i)] = true;
                any = true;
                line[x] = fill;
            } else {
                fill = line[x];
            }
        }
    }
    if (any)
        clear = std::move(found);
    return opaque;
}

// Gives the `clear` pixels of `indexed` an index of their own and returns
// it: a new one while the table has room, else one freed by joining the two
// closest colours of a full table.
int make_transparent_index(QImage& indexed, const std::vector<bool>& clear)
{
    QList<QRgb> table = indexed.colorTable();
    int transparent = int(table.size());
    if (transparent < 256) {
        table.append(qRgb(255, 255, 255));
    } else {
        int keep = 0;
        int best = INT_MAX;
        for (int i = 0; i < table.size(); ++i)
            for (int j = i + 1; j < table.size(); ++j) {
                const int dr = qRed(table[i]) - qRed(table[j]), dg = qGreen(table[i]) - qGreen(table[j]),
                          db = qBlue(table[i]) - qBlue(table[j]);
                if (dr * dr + dg * dg + db * db < best) {
                    best = dr * dr + dg * dg + db * db;
                    keep = i;
                    transparent = j;
                }
            }
        for (int y = 0; y < indexed.height(); ++y) {
            uchar* line = indexed.scanLine(y);
            for (int x = 0; x < indexed.width(); ++x)
                if (line[x] == transparent)
                    line[x] = uchar(keep);
        }
        table[transparent] = qRgb(255, 255, 255);
    }
    indexed.setColorTable(table);
    for (int y = 0, i = 0; y < indexed.height(); ++y) {
        uchar* line = indexed.scanLine(y);
        for (int x = 0; x < indexed.width(); ++x, ++i)
            if (clear[std::size_t(i)])
                line[x] = uchar(transparent);
    }
    return transparent;
}

QByteArray encode_gif(const QImage& source)
{
    // GIF holds at most 16-bit dimensions.
    if (source.width() > 65535 || source.height() > 65535)
        throw Failure(QStringLiteral("GIF に書ける画像は幅・高さとも 65535 画素までです（%1×%2 画素）。")
                          .arg(source.width())
                          .arg(source.height()));
    std::vector<bool> clear;
    QImage indexed = to_palette(opaque_for_gif(source, clear));
    const int transparent = clear.empty() ? NO_TRANSPARENT_COLOR : make_transparent_index(indexed, clear);
    const QList<QRgb> table = indexed.colorTable();
    int map_size = 2;
    while (map_size < table.size())
        map_size *= 2;
    std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(GifMakeMapObject(map_size, nullptr),
                                                                   GifFreeMapObject);
    if (!map)
        throw out_of_memory(source.size());
    for (int i = 0; i < map_size; ++i) {
        const QRgb c = i < table.size() ? table[i] : qRgb(0, 0, 0);
        map->Colors[i] = GifColorType{GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))};
    }

    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, write_to_byte_array, &error);
    if (!gif)
        throw gif_failure(error);
    auto close = [&gif]() {
        int close_error = 0;
        const int rc = EGifCloseFile(gif, &close_error);
        gif = nullptr;
        return rc == GIF_OK ? 0 : close_error;
    };
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map.get()) == GIF_OK;
    if (ok && transparent != NO_TRANSPARENT_COLOR) {
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, transparent};
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK;
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < indexed.height(); ++y)
        ok = EGifPutLine(gif, indexed.scanLine(y), indexed.width()) == GIF_OK;
    if (!ok) {
        error = gif->Error;
        close();
        throw gif_failure(error);
    }
    if (const int close_error = close())
        throw gif_failure(close_error);
    return out;
}

// `image` (RGB888 or Grayscale8) at `half` its size, each pixel the mean of
// the 2×2 pixels it stands for. Unlike Qt's smooth scaling, which works on a
// 32-bit copy of the whole picture, this needs no memory beyond the result:
// a 200-megapixel photo would otherwise take 800 MB more.
QImage halve_by_boxes(const QImage& image, QSize half)
{
    QImage out(half, image.format());
    if (out.isNull())
        throw out_of_memory(half);
    const int channels = image.format() == QImage::Format_RGB888 ? 3 : 1;
    for (int y = 0; y < half.height(); ++y) {
        const uchar* top = image.constScanLine(2 * y);
        const uchar* bottom = image.constScanLine(2 * y + 1);
        uchar* line = out.scanLine(y);
        for (int x = 0; x < half.width(); ++x) {
            for (int c = 0; c < channels; ++c) {
                const int left = 2 * x * channels + c;
                const int right = left + channels;
                line[x * channels + c] = uchar((top[left] + top[right] + bottom[left] + bottom[right] + 2) / 4);
            }
        }
    }
    return out;
}

// `image` turned a quarter turn, or a null image when its pixels are not
// whole bytes (1-bit formats), which Qt turns instead.
QImage turn_quarter(const QImage& image, bool clockwise)
{
    const int depth = image.depth();
    if (depth % 8 != 0 || !turnable_pixel_size(depth / 8))
        return {};
    QImage out(image.height(), image.width(), image.format());
    if (out.isNull())
        throw out_of_memory(image.size().transposed());
    // What a turn by QImage::transformed keeps of the picture besides its pixels.
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    out.setDevicePixelRatio(image.devicePixelRatio());
    out.setColorSpace(image.colorSpace());
    if (image.colorCount() > 0)
        out.setColorTable(image.colorTable());
    for (const QString& key : image.textKeys())
        out.setText(key, image.text(key));
    if (!turn_pixels_quarter(image.constBits(), image.bytesPerLine(), image.width(), image.height(), depth / 8,
                             out.bits(), out.bytesPerLine(), clockwise))
        return {};
    return out;
}

} // namespace

JpegHeader read_jpeg_header(void* tj, const QByteArray& data)
{
    JpegHeader header;
    // A stream cut inside its header passes with a warning and no size.
    if (tjDecompressHeader3(tj, reinterpret_cast<const unsigned char*>(data.constData()),
                            static_cast<unsigned long>(data.size()), &header.width, &header.height, &header.subsampling,
                            &header.colorspace) != 0 ||
        header.width < 1 || header.height < 1)
        throw tj_failure(tj);
    check_declared_size(QSize(header.width, header.height), data.size(), true);
    return header;
}

Failure out_of_memory(QSize size)
{
    return Failure(
        QStringLiteral("画像を展開するメモリが足りません（%1×%2 画素）。").arg(size.width()).arg(size.height()));
}

QImage decode_image(const QByteArray& data, QSize at_least)
{
    const PictureFormat* format = format_of_content(data);
    if (format && format->decoder == Decoder::turbojpeg)
        return decode_jpeg(data, at_least);
    if (format && format->decoder == Decoder::heif)
        return decode_heif(data, at_least);
    return decode_with_qt(data, at_least, false);
}

QImage turn_upright(QImage image, std::optional<int> orientation)
{
    if (!orientation || image.isNull())
        return image;
    switch (*orientation) {
    case 3:
        return std::move(image).mirrored(true, true);
    case 6:
    case 8: {
        const bool clockwise = *orientation == 6;
        if (QImage turned = turn_quarter(image, clockwise); !turned.isNull())
            return turned;
        // Qt's turn drops the colour space, which the picture keeps.
        QImage by_qt = image.transformed(QTransform().rotate(clockwise ? 90 : 270));
        by_qt.setColorSpace(image.colorSpace());
        return by_qt;
    }
    default:
        return image;
    }
}

QImage flatten_onto_white(QImage image)
{
    if (!image.hasAlphaChannel())
        return image;
    const QSize size = image.size();
    image = std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throw out_of_memory(size);
    // Over white, a premultiplied colour c with alpha a becomes c + (255 - a).
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            const int rest = 255 - qAlpha(p);
            line[x] = qRgb(qRed(p) + rest, qGreen(p) + rest, qBlue(p) + rest);
        }
    }
    image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

QImage halve(const QImage& image)
{
    const QSize half(image.width() / 2, image.height() / 2);
    if (half.isEmpty())
        throw Failure(QStringLiteral("画像を半分に縮小すると幅か高さが 0 になるため、%1 バイト以下にできません"
                                     "（%2×%3 画素）。")
                          .arg(copy_size_limit)
                          .arg(image.width())
                          .arg(image.height()));
    const QImage::Format format = image.format();
    if (format == QImage::Format_RGB888 || format == QImage::Format_Grayscale8)
        return halve_by_boxes(image, half);
    QImage out = image.scaled(half, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Qt's smooth scaling works in 32 bits a pixel; grey and 24-bit pictures
    // go back to their own format so that the copy keeps its kind.
    if (!out.isNull() && out.format() != format &&
        (format == QImage::Format_Grayscale8 || format == QImage::Format_RGB888))
        out = std::move(out).convertToFormat(format);
    if (out.isNull())
        throw out_of_memory(half);
    return out;
}

QByteArray encode_with_qt(const QImage& image, const QByteArray& qt_format)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, qt_format);
    if (!writer.write(image))
        throw Failure(writer.errorString());
    return out;
}

QByteArray encode_image(const QImage& image, CopyFormat format)
{
    switch (format) {
    case CopyFormat::jpeg:
        return encode_jpeg(image);
    case CopyFormat::gif:
        return encode_gif(image);
    case CopyFormat::png:
        return encode_with_qt(image, "png");
    case CopyFormat::tiff:
        return encode_with_qt(image, "tiff");
    case CopyFormat::bmp:
        // Qt's bitmap writer stores 24 bits a pixel at most: no alpha.
        return encode_with_qt(flatten_onto_white(image), "bmp");
    }
    return {};
}
