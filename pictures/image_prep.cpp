#include "pictures/image_prep.h"

#include <exiv2/exiv2.hpp>
#include <exiv2/webpimage.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>
#include <mutex>

#include "base/errors.h"
#include "base/paths.h"
#include "pictures/exiv2_reading.h"
#include "pictures/heif_decode.h"
#include "pictures/image_codec.h"
#include "pictures/image_guards.h"
#include "pictures/jpeg_planes.h"
#include "pictures/picture_formats.h"

namespace {

// Qt's image plugins and QImage report damaged files and failed allocations
// through qWarning ("libpng error: ...", "QImage: out of memory"), which ends
// on the console; the failure that reaches the user carries the text already.
// Pictures are prepared on several threads at once, and the message handler
// is one for the process: it is swapped while any thread is quiet, and drops
// only the messages of the quiet threads.
class QuietQtMessages {
public:
    QuietQtMessages()
    {
        const std::lock_guard lock(mutex_);
        if (quiet_threads_++ == 0)
            previous_ = qInstallMessageHandler(&handle);
        ++quiet_here_;
    }
    ~QuietQtMessages()
    {
        --quiet_here_;
        const std::lock_guard lock(mutex_);
        if (--quiet_threads_ == 0)
            qInstallMessageHandler(previous_);
    }
    QuietQtMessages(const QuietQtMessages&) = delete;
    QuietQtMessages& operator=(const QuietQtMessages&) = delete;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (quiet_here_ > 0)
            return;
        QtMessageHandler previous = nullptr;
        {
            const std::lock_guard lock(mutex_);
            previous = previous_;
        }
        if (previous)
            previous(type, context, text);
        else
            std::fputs(qPrintable(qFormatLogMessage(type, context, text) + u'\n'), stderr);
    }

    static inline std::mutex mutex_;
    static inline int quiet_threads_ = 0;
    static inline QtMessageHandler previous_ = nullptr;
    static inline thread_local int quiet_here_ = 0;
};

long exif_number(const Exiv2::Exifdatum& datum)
{
#if EXIV2_TEST_VERSION(0, 28, 0)
    return static_cast<long>(datum.toInt64());
#else
    return datum.toLong();
#endif
}

ExifInfo exif_facts(const Exiv2::ExifData& exif)
{
    ExifInfo info;
    const auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (orientation != exif.end() && orientation->count() > 0)
        info.orientation = int(exif_number(*orientation));
    const auto taken = exif.findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"));
    if (taken != exif.end() && taken->count() > 0)
        info.date_time_original = QString::fromStdString(taken->toString()).trimmed();
    return info;
}

QByteArray encode_copy(const QImage& picture, std::optional<CopyFormat> format, const QString& lower_extension)
{
    if (format)
        return encode_image(picture, *format);
    // Not one of the image list's extensions: Qt's writers may still know it
    // by name, and otherwise say so in their own words.
    return encode_with_qt(picture, lower_extension.mid(1).toLatin1());
}

} // namespace

ExifInfo read_exif(const QByteArray& file_data)
{
    prepare_exiv2();
    const PictureFormat* format = format_of_content(file_data);
    if (!format)
        return {};
    try {
        if (format->decoder == Decoder::heif) {
            const std::optional<QByteArray> tiff = heif_exif(file_data);
            if (!tiff)
                return {};
            Exiv2::ExifData exif;
            Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte*>(tiff->constData()),
                                      uint32_t(tiff->size()));
            ExifInfo info = exif_facts(exif);
            // libheif has turned the picture by the container's own transforms
            // already; phones state the same turn again in EXIF.
            info.orientation.reset();
            return info;
        }
        const auto image = read_exiv2_metadata(file_data);
        if (!image.get())
            return {};
        return exif_facts(image->exifData());
    } catch (...) {
        // Any failure to read EXIF counts as no EXIF.
        return {};
    }
}

ExifInfo read_exif_file(const QString& path)
{
    // Sorting a list reads the EXIF of every entry: the file is mapped.
    ExifInfo info;
    with_picture_bytes(path, [&info](const QByteArray& data) { info = read_exif(data); });
    return info;
}

namespace {

// The copy of a JPEG photo that is to be a JPEG copy, made in JPEG's own
// planes (jpeg_planes.h); empty, with `data` kept, for streams that the
// planes do not hold. Once decoded, `data` is let go. `picture` gets the
// upright picture when the copy came out larger than the limit, for halving.
std::optional<QByteArray> jpeg_copy_from_planes(QByteArray& data, std::optional<int> orientation, QImage& picture)
{
    const std::optional<JpegPlanes> planes = decode_jpeg_planes(data, orientation);
    if (!planes)
        return std::nullopt;
    data = QByteArray();
    QByteArray encoded = encode_jpeg_planes(*planes);
    if (exceeds_copy_limit(encoded.size()))
        picture = image_of_planes(*planes);
    return encoded;
}

QString prepare_copy(const QString& filename, const ExifInfo* known_exif)
{
    const QuietQtMessages quiet;
    QByteArray data = read_source_file(filename);
    const PictureFormat& content = check_source_picture(data, filename);
    const ExifInfo exif = known_exif ? *known_exif : read_exif(data);
    const QString extension = file_extension(filename).toLower();

    // A JPEG whose copy is a JPEG (a file named as one) stays in luma and
    // chroma throughout, unless it has to be halved.
    QImage picture;
    std::optional<CopyFormat> format = copy_format_for(extension);
    std::optional<QByteArray> encoded;
    if (content.decoder == Decoder::turbojpeg && format == CopyFormat::jpeg)
        encoded = jpeg_copy_from_planes(data, exif.orientation, picture);
    if (!encoded) {
        picture = decode_image(data);
        data = QByteArray();
        format = copy_format_of(extension, picture);
        picture = turn_upright(std::move(picture), exif.orientation);
        if (format && !keeps_alpha(*format))
            picture = flatten_onto_white(std::move(picture));
        encoded = encode_copy(picture, format, extension);
    }
    data = QByteArray();
    // A format the document cannot show is copied as another one, named so.
    const QString copy_name_extension =
        format && format_for_extension(copy_extension(*format)) != format_for_extension(extension)
            ? copy_extension(*format)
            : extension;

    // Every pass halves the decoded pixels held here; decoding the copy just
    // written would lose quality again at every pass of a lossy format.
    while (exceeds_copy_limit(encoded->size())) {
        picture = halve(picture);
        *encoded = QByteArray();
        *encoded = encode_copy(picture, format, extension);
    }
    picture = QImage();
    return write_temporary_copy(*encoded, copy_name_extension);
}

} // namespace

QString process_image(const QString& filename)
{
    return prepare_copy(filename, nullptr);
}

QString process_image(const QString& filename, const ExifInfo& exif)
{
    return prepare_copy(filename, &exif);
}

QImage load_preview(const QString& path, QSize size)
{
    const QuietQtMessages quiet;
    QByteArray data = read_source_file(path);
    check_source_picture(data, path);
    const ExifInfo exif = read_exif(data);
    const bool quarter_turn = exif.orientation == 6 || exif.orientation == 8;
    QImage picture = decode_image(data, quarter_turn ? size.transposed() : size);
    data = QByteArray();
    picture = turn_upright(std::move(picture), exif.orientation);
    if (picture.size() == size)
        return picture;
    QImage preview = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (preview.isNull())
        throw Failure(QStringLiteral("プレビューを作れません（%1×%2 画素）。").arg(size.width()).arg(size.height()));
    return preview;
}

QString write_temporary_copy(const QByteArray& bytes, const QString& lower_extension)
{
    // QTemporaryFile creates the file exclusively, so the name is one that no
    // other file had, whoever else uses the folder.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/zumoreka-XXXXXX") + lower_extension);
    file.setAutoRemove(false);
    if (!file.open())
        throw Failure(file.errorString());
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString text = file.errorString();
        file.remove();
        throw Failure(text);
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        const QString text = file.errorString();
        file.remove();
        throw Failure(text);
    }
    return file.fileName();
}
