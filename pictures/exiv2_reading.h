#pragma once

#include <exiv2/exiv2.hpp>

#include <QByteArray>
#include <QString>
#include <functional>

// Exiv2 on picture files held in memory, for the files of pictures/ that read
// metadata. Internal to pictures/: this header names Exiv2's own types.

// Sets Exiv2 up once for the process: quiet (it reports the oddities of real
// files on stderr, which are not ours to show) and its XMP parser ready for
// threads that read at the same time. Cheap after the first call.
void prepare_exiv2();

// Exiv2's reader of the picture in `file_data` with its metadata read, for the
// formats of the table that Exiv2 reads itself (JPEG, PNG, TIFF, WebP, GIF,
// BMP); null for any other content, HEIF and AVIF included (their metadata
// comes through libheif). `file_data` must outlive the reader. Throws
// Exiv2's errors.
Exiv2::Image::AutoPtr read_exiv2_metadata(const QByteArray& file_data);

// Calls `read` with the whole content of the picture file at `path`, mapped
// rather than read where the system allows (the metadata is a small part of
// a large photo), and returns its result. A path that is no regular file,
// a file larger than max_source_bytes and one that cannot be read give false
// without calling `read`.
bool with_picture_bytes(const QString& path, const std::function<void(const QByteArray&)>& read);
