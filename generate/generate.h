#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "base/clock.h"
#include "sheet/cover.h"
#include "sheet/ledger_layout.h"
#include "sheet/photo_list.h"
#include "sheet/setting_values.h"
#include "sheet/template_location.h"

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
    // What the ledger layout takes beside the settings (a section a page).
    LedgerOptions ledger = {};
    // The values of the cover's placeholders, when the template has any: its
    // body is then kept as the first page of the document (of the first
    // volume), and the success box lists the placeholders left empty.
    CoverValues cover = {};
};

// The names of the cover's placeholders (CoverValues) in the template a run
// at `places` opens; nothing when it cannot be read or opened.
std::optional<QStringList> template_placeholders(const GenerationPlaces& places);
// Makes `folder` and its missing parents. Throws Failure naming the folder
// when it cannot be made.
void make_folder(const QString& folder);

// The success box's text for a run that saved `name` (the document's file
// name, or its volumes' as "NAME (1).docx 〜 (N).docx"): on the desktop, or
// in `places.output_dir` when given.
QString saved_text(const GenerationPlaces& places, const QString& name);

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
bool generate_docx(const PhotoList& file_list, const SettingValues& values, const GenerationPlaces& places,
                   GenerationUi& ui, QString& current_filename, const Clock& clock = Clock::system(),
                   const RunControl& control = {});
