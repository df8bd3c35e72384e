#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "base/clock.h"
#include "generate/generate.h"
#include "pictures/picture_facts.h"
#include "sheet/page_preview.h"
#include "sheet/setting_values.h"
#include "sheet/template_location.h"

// The pages a run with these inputs would write, planned on the run's own
// template (open_run_template) by plan_pages, with the facts of the copies
// the run would make of the pictures, taken from `facts` and read ahead on
// preparing_threads(control.jobs) threads. Returns nothing after the
// missing-template box; throws as plan_pages does, and Cancelled when
// control.cancellation is requested while the facts are read.
std::optional<PagesPlan> plan_run_pages(const PhotoList& file_list, const SettingValues& values,
                                        const GenerationPlaces& places, GenerationUi& ui, const Clock& clock,
                                        PictureFactsCache& facts, const RunControl& control = {});

// The preview's counterpart of generate_docx, for the command-line tool:
// plans the pages as a run would (plan_run_pages) and writes them as
// page-1.png, page-2.png, … at 100 dpi into `folder` (made when missing,
// make_folder), each file whole or not at all. Returns false after the
// missing-template box; throws Failure as a run does, and with the writer's
// text when a page cannot be written. `written` receives the paths of the
// pages. A request of control.cancellation (when given) stops the run while
// the pictures are read or before its next page: the pages it wrote are
// removed again and it throws Cancelled.
bool write_preview_pages(const PhotoList& file_list, const SettingValues& values, const GenerationPlaces& places,
                         GenerationUi& ui, const QString& folder, QStringList& written,
                         const Clock& clock = Clock::system(), const RunControl& control = {});
