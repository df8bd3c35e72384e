#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "base/clock.h"

// The fourteen setting texts of one run, exactly as the generate command hands them over.
struct SettingValues {
    QString muki;
    QString gyousuu;
    QString retsusuu;
    QString page_title;
    QString page_title_align;
    QString page_size;
    QString image_title;
    QString image_width;
    QString image_height;
    QString cell_height;
    QString font_name;
    QString font_size;
    QString output_name;
    QString datetime_type;
};

// What a run shows the user. Boxes are modal: each call returns when the user closed it.
class GenerationUi {
public:
    virtual ~GenerationUi() = default;
    virtual void show_error(const QString& title, const QString& text) = 0;
    virtual void show_info(const QString& title, const QString& text) = 0;
    // Called before picture `done` of `total` is prepared, and once with done == total.
    virtual void progress(int done, int total)
    {
        (void)done;
        (void)total;
    }
    // Called with the document's full path once it is saved, before the
    // success box; for a run saved in volumes, once per volume in their order,
    // after all of them are in place.
    virtual void saved(const QString& path) { (void)path; }
};

// Where a run looks for its template and writes its document.
struct GenerationPlaces {
    QString start_dir;      // the start directory; the template is looked for from here
    QString executable_dir; // the running executable's folder
    QString template_path;  // when not empty, used instead of the lookup
    QString output_dir;     // when not empty, used instead of the desktop folder
};

class Cancellation;

// The largest package a run writes as one document, in bytes. Word 2010 to
// 2019 refuse a document larger than 512 MB (2^29 bytes).
inline constexpr long long DEFAULT_VOLUME_LIMIT_BYTES = 500'000'000;

// How a run goes about its work; the defaults are the window's.
struct RunControl {
    // Threads preparing pictures (decoding, turning, encoding the copies)
    // while the run writes them into the document in list order: 0 for
    // QThread::idealThreadCount(); 1 prepares each picture on the calling
    // thread in its turn. The document is the same for every count.
    int jobs = 0;
    // When given (it outlives the run), a request makes the run throw
    // Cancelled before its next picture, within about one picture's time per
    // thread, with no document written and nothing left behind.
    const Cancellation* cancellation = nullptr;
    // A document whose package would grow beyond this many bytes is saved as
    // volumes instead: "NAME (1).docx", "NAME (2).docx", … each a whole
    // document on the template, split between pages, whose page and picture
    // numbers go on from the volume before, and each within the limit but
    // for a single page larger than it. A run that fits writes one document.
    long long volume_limit_bytes = DEFAULT_VOLUME_LIMIT_BYTES;
};

// The threads a run with `jobs` (RunControl::jobs) prepares pictures on.
int preparing_threads(int jobs);

// One generation run. Returns true after the document is saved and the success
// box closed; false after the missing-template box. Throws ZumorekaError (empty
// list, failed save) and passes every other Failure on. A failure during a
// picture's turn names that picture (picture_failure) unless its text is
// empty. Sets `current_filename` to each picture's path before that picture
// is prepared. "Now" (the time of generation) comes from `clock`. Runs on
// the calling thread, which receives every GenerationUi call; other threads
// prepare pictures ahead (`control`). A failure is that of the first picture
// in list order that failed, whichever thread met it first. A run saved in
// volumes (RunControl::volume_limit_bytes) puts them all in place at the end,
// or none: a failed or cancelled run leaves every earlier file of those names
// as it was.
bool generate_docx(const QStringList& file_list, const SettingValues& values, const GenerationPlaces& places,
                   GenerationUi& ui, QString& current_filename, const Clock& clock = Clock::system(),
                   const RunControl& control = {});

// The text of the box shown when the template cannot be opened.
QString template_missing_text();

// The text of a failure during the turn of the picture `file` at `index`
// (from 0) of the list: its file name and its place, then `text` unchanged,
// as "「IMG_0123.JPG」（12 枚目）: Corrupt JPEG data: …". An empty `text`
// stays empty, so that the generate command names the full path instead.
QString picture_failure(const QString& file, long long index, const QString& text);
