#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <optional>
#include <span>

// The picture formats the program takes, in one table: which extensions name
// each, how its bytes are recognised and decoded, and which format its
// prepared copy gets. The image list's extension rule, the file dialog's
// pattern list and the choice of the copy's encoder all read this table, so a
// new format is one more row.

// The format a prepared copy is written in.
enum class CopyFormat { jpeg, png, gif, tiff, bmp };

// What decodes a format's bytes: TurboJPEG, Qt's image readers, or libheif
// (decode_heif).
enum class Decoder { turbojpeg, qt, heif };

// The check of a source file's structure before it is decoded, for the
// formats whose decoders trust what the file declares (check_source_picture).
// JPEG and TIFF data are left to TurboJPEG and libtiff, which report a cut
// stream.
enum class SourceCheck { unchecked, png_structure, bmp_structure, gif_structure, heif_structure };

struct PictureFormat {
    QStringView name; // as users know it
    // Lower case, with the dot, in the order the file dialog lists them;
    // unused places stay empty.
    std::array<QStringView, 4> extensions;
    // True when a file's first bytes are this format's (its signature).
    bool (*holds)(const QByteArray& head);
    Decoder decoder;
    // The name of Qt's reader for this content ("png", ...), which decodes it
    // whatever plugin might guess otherwise.
    const char* qt_reader;
    // The copy of a picture without alpha, and of one with alpha. A copy
    // format that keeps no alpha gets the picture composited onto white.
    CopyFormat copy;
    CopyFormat copy_with_alpha;
    // True when a file's first bytes are this format in a form that Word and
    // LibreOffice show as they are (the copy format `copy` then); null for the
    // formats they do not show.
    bool (*shown_by_documents)(const QByteArray& head);
    SourceCheck source_check;
};

// Every row, in the order of the file dialog's pattern list.
std::span<const PictureFormat> picture_formats();

// The row that names `lower_extension` (".jpg", ".dib", ...); null when none
// does. The extension is compared exactly: lower-case it first.
const PictureFormat* format_for_extension(QStringView lower_extension);

// The row whose signature starts `data`; null when none matches (Qt may still
// read such bytes as another format).
const PictureFormat* format_of_content(const QByteArray& data);

// Every accepted extension, lower case with its dot, in table order.
QStringList accepted_extensions();

// The file dialog's pattern list: "*.jpg;*.jpeg;...;*.dib".
QString dialog_patterns();

// False for the formats whose copies keep no alpha (JPEG, BMP here): a
// picture copied in one of them stands on white. A GIF copy keeps one
// transparent colour (encode_image).
bool keeps_alpha(CopyFormat format);

// The copy format of a picture file whose lower-cased extension is
// `lower_extension` (".heic", ...), by whether the picture has alpha; none for
// an extension outside the table.
std::optional<CopyFormat> copy_format_for(const QString& lower_extension, bool has_alpha = false);

// True when some pixel of `picture` is not fully opaque: the pixels decide,
// not whether the picture has an alpha channel.
bool has_transparency(const QImage& picture);

// copy_format_for with the picture's pixels telling whether it has alpha.
std::optional<CopyFormat> copy_format_of(const QString& lower_extension, const QImage& picture);

// The extension a copy in `format` is written with: ".jpg", ".png", ...
QString copy_extension(CopyFormat format);

// The name of `format` in the document's package, which names its media part
// and its content type: "jpeg", "png", "gif", "tiff", "bmp".
QString package_format(CopyFormat format);

// The copy format of a file whose first bytes are `head`, when documents show
// that content as it is; none otherwise (the copy is then converted).
std::optional<CopyFormat> document_format(const QByteArray& head);

// True when the lower-cased extension of `path` (file_extension: the last "."
// of its final component and what follows; none for ".png" alone) names a
// row of the table.
bool is_accepted_image(const QString& path);
