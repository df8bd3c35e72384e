#include "pictures/heif_decode.h"

#include <memory>
#include <string_view>
#include <vector>

#include <libheif/heif.h>

#include <QThread>
#include <QtEndian>

#include "base/errors.h"
#include "pictures/declared_size.h"

namespace {

struct ContextDeleter {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
using Context = std::unique_ptr<heif_context, ContextDeleter>;
using Handle = std::unique_ptr<heif_image_handle, HandleDeleter>;

Failure heif_failure(const heif_error& error)
{
    // libheif ends some of its texts with a line break.
    return Failure(QString::fromUtf8(error.message).trimmed());
}

// A context over `data`, which must outlive it; only the boxes are parsed here.
Context open_context(const QByteArray& data)
{
    Context context(heif_context_alloc());
    if (!context)
        throw Failure(QStringLiteral("HEIF ファイルを読む準備ができません（メモリ不足）。"));
    const heif_error error =
        heif_context_read_from_memory_without_copy(context.get(), data.constData(), size_t(data.size()), nullptr);
    if (error.code != heif_error_Ok)
        throw heif_failure(error);
    return context;
}

Handle primary_handle(heif_context* context)
{
    heif_image_handle* handle = nullptr;
    const heif_error error = heif_context_get_primary_image_handle(context, &handle);
    if (error.code != heif_error_Ok)
        throw heif_failure(error);
    return Handle(handle);
}

QSize handle_size(const heif_image_handle* handle)
{
    return QSize(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
}

// The smallest thumbnail of `primary` whose both sides reach `at_least`.
Handle covering_thumbnail(const heif_image_handle* primary, QSize at_least)
{
    const int count = heif_image_handle_get_number_of_thumbnails(primary);
    if (count <= 0)
        return {};
    std::vector<heif_item_id> ids(static_cast<size_t>(count));
    heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), count);
    Handle best;
    for (const heif_item_id id : ids) {
        heif_image_handle* thumbnail = nullptr;
        if (heif_image_handle_get_thumbnail(primary, id, &thumbnail).code != heif_error_Ok)
            continue;
        Handle candidate(thumbnail);
        const QSize size = handle_size(thumbnail);
        // Either side may be the long one: the stored size can come before a quarter turn.
        const bool covers = (size.width() >= at_least.width() && size.height() >= at_least.height()) ||
                            (size.height() >= at_least.width() && size.width() >= at_least.height());
        if (!covers)
            continue;
        if (!best || qint64(size.width()) * size.height() <
                         qint64(handle_size(best.get()).width()) * handle_size(best.get()).height())
            best = std::move(candidate);
    }
    return best;
}

void release_image(void* image)
{
    heif_image_release(static_cast<heif_image*>(image));
}

QImage decode_handle(const heif_image_handle* handle)
{
    const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;
    std::unique_ptr<heif_decoding_options, void (*)(heif_decoding_options*)> options(heif_decoding_options_alloc(),
                                                                                     heif_decoding_options_free);
    if (!options)
        throw Failure(QStringLiteral("HEIF ファイルを読む準備ができません（メモリ不足）。"));
    options->convert_hdr_to_8bit = 1;
    heif_image* image = nullptr;
    const heif_error error =
        heif_decode_image(handle, &image, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get());
    if (error.code != heif_error_Ok)
        throw heif_failure(error);
    int stride = 0;
    const uint8_t* pixels = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    const int width = heif_image_get_primary_width(image);
    const int height = heif_image_get_primary_height(image);
    if (!pixels || width < 1 || height < 1 ||
        heif_image_get_bits_per_pixel_range(image, heif_channel_interleaved) != 8) {
        heif_image_release(image);
        throw Failure(QStringLiteral("HEIF ファイルの画素を取り出せません。"));
    }
    const QImage::Format format = !alpha ? QImage::Format_RGB888
                                  : heif_image_handle_is_premultiplied_alpha(handle)
                                      ? QImage::Format_RGBA8888_Premultiplied
                                      : QImage::Format_RGBA8888;
    // The pixels stay in libheif's buffer: a 200-megapixel picture is not copied.
    QImage picture(pixels, width, height, stride, format, release_image, image);
    if (picture.isNull()) {
        heif_image_release(image);
        throw Failure(QStringLiteral("HEIF ファイルの画素を取り出せません。"));
    }
    return picture;
}

// The TIFF header's offset within an EXIF item: the item starts with a
// big-endian count of bytes to skip, which writers set to 6 ("Exif\0\0"),
// to 0, or get wrong; the header itself tells.
std::optional<qsizetype> tiff_start(const QByteArray& item)
{
    auto is_tiff_at = [&item](qsizetype at) {
        return at >= 0 && at + 8 <= item.size() &&
               (item.mid(at, 4) == QByteArrayLiteral("II*\0") || item.mid(at, 4) == QByteArrayLiteral("MM\0*"));
    };
    if (item.size() >= 4) {
        const quint32 skip = qFromBigEndian<quint32>(item.constData());
        if (skip < quint32(item.size()) && is_tiff_at(4 + qsizetype(skip)))
            return 4 + qsizetype(skip);
    }
    for (const qsizetype at : {qsizetype(0), qsizetype(4), qsizetype(6), qsizetype(10)}) {
        if (is_tiff_at(at))
            return at;
    }
    return std::nullopt;
}

} // namespace

bool looks_like_heif(const QByteArray& data)
{
    // An "ftyp" box first, whose major or one of whose compatible brands is
    // a HEIF or AVIF brand; libheif's own check leaves plain "mif1" files out.
    if (data.size() < 16 || data.mid(4, 4) != "ftyp")
        return false;
    const qsizetype box_size = std::min<qsizetype>(qFromBigEndian<quint32>(data.constData()), data.size());
    static const QByteArrayList brands = {"heic", "heix", "heim", "heis", "hevc", "hevx",
                                          "mif1", "mif2", "msf1", "miaf", "avif", "avis"};
    for (qsizetype at = 8; at + 4 <= box_size; at += 4) {
        if (at == 12)
            continue; // the minor version
        if (brands.contains(data.mid(at, 4)))
            return true;
    }
    return false;
}

QImage decode_heif(const QByteArray& data, QSize at_least)
{
    const Context context = open_context(data);
    heif_context_set_max_decoding_threads(context.get(), std::max(1, QThread::idealThreadCount()));
    const Handle primary = primary_handle(context.get());
    const QSize declared = handle_size(primary.get());
    if (declared.width() < 1 || declared.height() < 1)
        throw Failure(QStringLiteral("HEIF ファイルに画像の大きさがありません。"));
    check_declared_size(declared, data.size(), false);
    if (at_least.isValid()) {
        if (const Handle thumbnail = covering_thumbnail(primary.get(), at_least))
            return decode_handle(thumbnail.get());
    }
    return decode_handle(primary.get());
}

std::optional<QByteArray> heif_exif(const QByteArray& data)
{
    try {
        const Context context = open_context(data);
        const Handle primary = primary_handle(context.get());
        heif_item_id id = 0;
        if (heif_image_handle_get_list_of_metadata_block_IDs(primary.get(), "Exif", &id, 1) < 1)
            return std::nullopt;
        const size_t size = heif_image_handle_get_metadata_size(primary.get(), id);
        if (size == 0 || size > size_t(data.size()))
            return std::nullopt;
        QByteArray item(qsizetype(size), Qt::Uninitialized);
        if (heif_image_handle_get_metadata(primary.get(), id, item.data()).code != heif_error_Ok)
            return std::nullopt;
        const std::optional<qsizetype> start = tiff_start(item);
        if (!start)
            return std::nullopt;
        return item.mid(*start);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<QByteArray> heif_xmp(const QByteArray& data)
{
    try {
        const Context context = open_context(data);
        const Handle primary = primary_handle(context.get());
        const int count = heif_image_handle_get_number_of_metadata_blocks(primary.get(), "mime");
        if (count <= 0)
            return std::nullopt;
        std::vector<heif_item_id> ids(static_cast<size_t>(count));
        heif_image_handle_get_list_of_metadata_block_IDs(primary.get(), "mime", ids.data(), count);
        for (const heif_item_id id : ids) {
            const char* type = heif_image_handle_get_metadata_content_type(primary.get(), id);
            if (!type || std::string_view(type) != "application/rdf+xml")
                continue;
            const size_t size = heif_image_handle_get_metadata_size(primary.get(), id);
            if (size == 0 || size > size_t(data.size()))
                continue;
            QByteArray item(qsizetype(size), Qt::Uninitialized);
            if (heif_image_handle_get_metadata(primary.get(), id, item.data()).code == heif_error_Ok)
                return item;
        }
        return std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}
