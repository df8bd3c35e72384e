#include "pictures/photo_description.h"

#include <QStringDecoder>
#include <QStringList>
#include <array>
#include <initializer_list>
#include <optional>
#include <string>

#include "base/text.h"
#include "pictures/exiv2_reading.h"
#include "pictures/heif_decode.h"
#include "pictures/picture_formats.h"
#include "pictures/text_encoding.h"

namespace {

// The texts that cameras and tools write into every photo's description on
// their own, in upper case with single spaces. Compared whole: a caption such
// as "Olympus digital camera club" is a description.
constexpr std::array CAMERA_PLACEHOLDERS = {
    u"OLYMPUS DIGITAL CAMERA",
    u"SONY DSC",
    u"DIGITAL CAMERA",
    u"KONICA MINOLTA DIGITAL CAMERA",
    u"MINOLTA DIGITAL CAMERA",
    u"SANYO DIGITAL CAMERA",
    u"SAMSUNG DIGITAL CAMERA",
    u"SAMSUNG CAMERA PICTURES",
    u"KODAK DIGITAL STILL CAMERA",
    u"LEICA DIGITAL CAMERA",
    u"EXIF_JPEG_PICTURE",
    u"DEFAULT",
    u"DCIM",
    u"CREATED WITH GIMP",
};

QString text_of_bytes(const std::string& bytes, TextMarker marker = TextMarker::none)
{
    return decode_metadata_text(QByteArrayView(bytes.data(), qsizetype(bytes.size())), marker);
}

QString usable(const QString& text)
{
    QString trimmed = trim_white(without_control_characters(text));
    if (trimmed.isEmpty() || is_camera_placeholder(trimmed))
        return {};
    return trimmed;
}

// A language alternative: "x-default" first, then the other languages in
// Exiv2's order. Writers that store a plain text instead are read as well.
QString lang_alt_text(const Exiv2::XmpData& xmp, const char* key)
{
    const auto datum = xmp.findKey(Exiv2::XmpKey(key));
    if (datum == xmp.end())
        return {};
    const auto* alternatives = dynamic_cast<const Exiv2::LangAltValue*>(&datum->value());
    if (!alternatives)
        return usable(text_of_bytes(datum->toString()));
    if (const auto it = alternatives->value_.find("x-default"); it != alternatives->value_.end()) {
        if (QString text = usable(text_of_bytes(it->second)); !text.isEmpty())
            return text;
    }
    for (const auto& [language, value] : alternatives->value_) {
        if (QString text = usable(text_of_bytes(value)); !text.isEmpty())
            return text;
    }
    return {};
}

QString exif_text(const Exiv2::ExifData& exif, const char* key)
{
    const auto datum = exif.findKey(Exiv2::ExifKey(key));
    if (datum == exif.end())
        return {};
    return usable(text_of_bytes(datum->toString()));
}

// Windows' XP tags: UTF-16LE in a run of bytes, ending in NULs.
QString xp_text(const Exiv2::ExifData& exif, const char* key)
{
    const auto datum = exif.findKey(Exiv2::ExifKey(key));
    if (datum == exif.end() || datum->size() < 2)
        return {};
    std::string bytes(datum->size(), '\0');
    datum->copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), Exiv2::littleEndian);
    const qsizetype whole_units = qsizetype(bytes.size() - bytes.size() % 2);
    QString text = QStringDecoder(QStringDecoder::Utf16LE)(QByteArrayView(bytes.data(), whole_units));
    if (const qsizetype nul = text.indexOf(QChar(u'\0')); nul >= 0)
        text.truncate(nul);
    return usable(text);
}

QString iptc_text(const Exiv2::IptcData& iptc, const char* key)
{
    const auto datum = iptc.findKey(Exiv2::IptcKey(key));
    if (datum == iptc.end())
        return {};
    // The envelope's coded character set names the encoding of every text
    // of the record; ESC % G is UTF-8, the only one that writers use today.
    const auto character_set = iptc.findKey(Exiv2::IptcKey("Iptc.Envelope.CharacterSet"));
    const bool utf8 = character_set != iptc.end() && character_set->toString() == "\x1b%G";
    return usable(text_of_bytes(datum->toString(), utf8 ? TextMarker::utf8 : TextMarker::none));
}

QString first_of(std::initializer_list<QString> texts)
{
    for (const QString& text : texts) {
        if (!text.isEmpty())
            return text;
    }
    return {};
}

QString description_of(const Exiv2::ExifData& exif, const Exiv2::IptcData& iptc, const Exiv2::XmpData& xmp)
{
    return first_of({
        lang_alt_text(xmp, "Xmp.dc.description"),
        exif_text(exif, "Exif.Image.ImageDescription"),
        xp_text(exif, "Exif.Image.XPComment"),
        lang_alt_text(xmp, "Xmp.dc.title"),
        xp_text(exif, "Exif.Image.XPTitle"),
        iptc_text(iptc, "Iptc.Application2.Caption"),
    });
}

// HEIF and AVIF: EXIF and XMP are items of their own, each read on its own so
// that a damaged one leaves the other.
QString heif_description(const QByteArray& file_data)
{
    Exiv2::ExifData exif;
    Exiv2::XmpData xmp;
    try {
        if (const std::optional<QByteArray> tiff = heif_exif(file_data))
            Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte*>(tiff->constData()),
                                      uint32_t(tiff->size()));
    } catch (...) {
        exif.clear();
    }
    try {
        if (const std::optional<QByteArray> packet = heif_xmp(file_data)) {
            if (Exiv2::XmpParser::decode(xmp, packet->toStdString()) != 0)
                xmp.clear();
        }
    } catch (...) {
        xmp.clear();
    }
    return description_of(exif, Exiv2::IptcData(), xmp);
}

} // namespace

bool is_camera_placeholder(const QString& text)
{
    const QString simple = trim_white(text).simplified();
    for (const char16_t* placeholder : CAMERA_PLACEHOLDERS) {
        if (simple.compare(QStringView(placeholder), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString photo_description_of(const QByteArray& file_data)
{
    prepare_exiv2();
    const PictureFormat* format = format_of_content(file_data);
    if (!format)
        return {};
    try {
        if (format->decoder == Decoder::heif)
            return heif_description(file_data);
        const auto image = read_exiv2_metadata(file_data);
        if (!image.get())
            return {};
        return description_of(image->exifData(), image->iptcData(), image->xmpData());
    } catch (...) {
        // A file whose metadata cannot be read describes nothing.
        return {};
    }
}

QString photo_description(const QString& path)
{
    QString description;
    with_picture_bytes(path, [&description](const QByteArray& data) { description = photo_description_of(data); });
    return description;
}
