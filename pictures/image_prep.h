#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

// EXIF facts of one image file; empty fields when the file has no EXIF, lacks
// the tag, or reading failed in any way.
struct ExifInfo {
    std::optional<int> orientation;            // tag 274
    std::optional<QString> date_time_original; // tag 36867, as stored ("2023:07:15 09:30:00")
};

// Reads EXIF from a file's bytes. Never throws. For HEIF and AVIF, whose
// container turns the picture upright itself, the orientation stays empty.
ExifInfo read_exif(const QByteArray& file_data);

// Reads EXIF from the file at `path`. Never throws; an unreadable file has no EXIF.
ExifInfo read_exif_file(const QString& path);

// Makes the prepared copy of the image at `filename`: the first frame or page,
// turned upright by its EXIF orientation (3, 6, 8), freshly encoded in the
// format that the lower-cased extension names (HEIC/HEIF/AVIF/WebP: JPEG, or
// PNG when the picture is transparent, named ".jpg"/".png"), halved until the file holds at
// most 1048576 bytes. Returns the copy's path: a new file in the temporary
// folder, owned by the caller, who deletes it. Throws Failure with the
// library's text when the source cannot be read or the copy cannot be made;
// nothing is left behind then.
QString process_image(const QString& filename);

// Writes `bytes` at once into a new file of the temporary folder (a name no
// other file had) ending in `lower_extension`, and returns its path; the
// caller owns the file. Throws Failure with the file system's text; the file
// is removed again then.
QString write_temporary_copy(const QByteArray& bytes, const QString& lower_extension);

// The same with the source's EXIF facts given: the caller has read them
// already (read_exif_file) and they are not read again.
QString process_image(const QString& filename, const ExifInfo& exif);

// The image at `path` for a small preview: upright by its EXIF orientation,
// decoded at a reduced size no smaller than `size` where the format allows,
// then scaled to exactly `size` (squeezed, not cropped). Throws Failure.
QImage load_preview(const QString& path, QSize size);
