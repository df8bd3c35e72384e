#include "pictures/exiv2_reading.h"

#include <exiv2/webpimage.hpp>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <mutex>

#include "base/errors.h"
#include "pictures/image_guards.h"
#include "pictures/picture_formats.h"

void prepare_exiv2()
{
    static std::once_flag set_up;
    std::call_once(set_up, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
    });
}

Exiv2::Image::AutoPtr read_exiv2_metadata(const QByteArray& file_data)
{
    prepare_exiv2();
    // Only the table's formats reach Exiv2: its own probing hands other
    // content to readers such as its QuickTime parser, which loops for
    // minutes on some files of a few hundred bytes.
    const PictureFormat* format = format_of_content(file_data);
    if (!format || format->decoder == Decoder::heif)
        return Exiv2::Image::AutoPtr();
    // Exiv2 picks its reader by the content again, by its own rules: a
    // BigTIFF header, which it does not read, sends it on to its QuickTime
    // reader. Only its readers of our formats are used.
    const auto* bytes = reinterpret_cast<const Exiv2::byte*>(file_data.constData());
    const auto type = Exiv2::ImageFactory::getType(bytes, long(file_data.size()));
    const auto ours = {Exiv2::ImageType::jpeg, Exiv2::ImageType::png, Exiv2::ImageType::tiff,
                       Exiv2::ImageType::webp, Exiv2::ImageType::gif, Exiv2::ImageType::bmp};
    if (std::find(ours.begin(), ours.end(), type) == ours.end())
        return Exiv2::Image::AutoPtr();
    auto image = Exiv2::ImageFactory::open(bytes, long(file_data.size()));
    if (image.get())
        image->readMetadata();
    return image;
}

bool with_picture_bytes(const QString& path, const std::function<void(const QByteArray&)>& read)
{
    // The checks of a source file hold here too: a regular file, of a size
    // that may be read.
    QFile file(path);
    if (!QFileInfo(path).isFile() || file.size() > max_source_bytes || !file.open(QIODevice::ReadOnly))
        return false;
    if (uchar* mapped = file.map(0, file.size())) {
        read(QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(file.size())));
        return true;
    }
    QByteArray data;
    try {
        data = read_source_file(path);
    } catch (const Failure&) {
        return false;
    }
    read(data);
    return true;
}
