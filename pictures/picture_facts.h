#pragma once

#include <QString>
#include <optional>

#include "pictures/image_prep.h"
#include "pictures/picture_formats.h"
#include "pictures/picture_resolution.h"

// A picture as a document holds it: the prepared copy (process_image) in a
// format the document's package takes, and the facts of that copy which size
// the picture on the page. A run and the page preview both learn these facts
// here, from the copy itself, so that halving, turning and the resolution the
// copy states are decided once.

// The facts of a prepared copy.
struct PictureFacts {
    long long width = 0;                  // pixels
    long long height = 0;                 // pixels
    std::optional<Resolution> resolution; // as the copy states it; none: 96 dpi
};

// A prepared copy as the package takes it.
struct PackagedCopy {
    QString path;        // a file in the temporary folder, the caller's to remove
    long long bytes = 0; // the file's size
    CopyFormat format = CopyFormat::png;
    PictureFacts facts;
};

// Makes the copy of `source` (process_image, with `exif` when the caller has
// read it already) and, where documents do not show the copy's content as it
// is, turns it into a PNG. Throws Failure as process_image does, and with the
// reader's text when the copy cannot be read back; nothing is left behind then.
PackagedCopy make_packaged_copy(const QString& source, const ExifInfo* exif = nullptr);

// The facts of the copy a run makes of `source`: the copy is made, read and
// removed again. Throws as make_packaged_copy.
PictureFacts read_picture_facts(const QString& source);
