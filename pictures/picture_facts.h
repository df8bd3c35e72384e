#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <exception>
#include <map>
#include <mutex>
#include <optional>

#include "pictures/image_prep.h"
#include "pictures/picture_formats.h"
#include "pictures/picture_resolution.h"

class Cancellation;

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

// Facts kept per file between plans, for a list whose pictures are planned
// again and again (the page preview). A file is known by its path, size and
// modification time: a changed file is read again. A failure is kept like
// facts, and thrown again for the same file. Safe to use from several threads.
class PictureFactsCache {
public:
    // The facts of `path`, read (read_picture_facts) unless kept. Throws what
    // reading them threw.
    PictureFacts facts(const QString& path);

    // Reads the facts of every path of `paths` not kept yet, on at most
    // `threads` threads (the calling one among them), so that a plan of many
    // pictures waits for their slowest thread, not for their sum. Failures are
    // kept for facts(). When `cancellation` (if given) is requested, stops
    // before the next picture and throws Cancelled.
    void read_ahead(const QStringList& paths, int threads, const Cancellation* cancellation = nullptr);

private:
    struct Stamp {
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const Stamp&) const = default;
    };
    struct Kept {
        Stamp stamp;
        std::optional<PictureFacts> facts;
        std::exception_ptr failure;
    };

    static Stamp stamp_of(const QString& path);
    // The kept entry for `path` as it is now, or nothing.
    std::optional<Kept> kept(const QString& path, const Stamp& stamp);
    void keep(const QString& path, Kept entry);
    static Kept read(const QString& path, const Stamp& stamp);

    std::mutex mutex_;
    std::map<QString, Kept> kept_;
};
