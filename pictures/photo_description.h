#pragma once

#include <QByteArray>
#include <QString>

// A photo's own description of itself, from its metadata, for the notes that
// the user asks to fill from the photos.

// The description of the picture file at `path`: the first of its texts that
// is usable, in this order:
//   1. XMP dc:description   (a language alternative: "x-default" first, else
//                            the first other language that has text)
//   2. EXIF ImageDescription
//   3. EXIF XPComment       (Windows' own tags: UTF-16LE bytes)
//   4. XMP dc:title         (as dc:description)
//   5. EXIF XPTitle
//   6. IPTC Caption-Abstract
// A text is usable when, without the white space at its ends, it is neither
// empty nor one of the texts that cameras write on their own
// (is_camera_placeholder). Each text ends at its first NUL; EXIF and IPTC
// texts are read by decode_metadata_text (text_encoding.h): UTF-8 where they
// are valid UTF-8 or where IPTC's coded character set (1:90) says UTF-8, else
// Shift_JIS or EUC-JP where they read as Japanese, else Latin-1. The result
// has no control characters (a tab becomes a space) and no white space at its
// ends; its line breaks are as stored ("\n", "\r\n" or "\r").
//
// The file is read once into memory (mapped where the system allows). JPEG,
// PNG, TIFF, WebP, GIF and BMP are read by Exiv2; HEIC/HEIF and AVIF carry
// EXIF and XMP items, read through libheif. Never throws: a file that is
// missing, unreadable, of another format or damaged has no description ("").
QString photo_description(const QString& path);

// The same from a picture file's content.
QString photo_description_of(const QByteArray& file_data);

// True when `text` is one of the texts that cameras and tools write into a
// photo's description on their own ("OLYMPUS DIGITAL CAMERA", "SONY DSC",
// "Exif_JPEG_PICTURE", "default", ...), compared without letter case, with
// white space (U+3000 included) removed from both ends and runs of it inside
// taken as one space. Such a text says nothing about the picture.
bool is_camera_placeholder(const QString& text);
