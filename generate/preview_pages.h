#pragma once

#include <QString>
#include <QStringList>

#include "base/clock.h"
#include "generate/generate.h"
#include "sheet/setting_values.h"
#include "sheet/template_location.h"

class Cancellation;

// The preview's counterpart of generate_docx, for the command-line tool:
// plans the pages as a run would and writes them as page-1.png, page-2.png, …
// at 100 dpi into `folder` (made when missing), each file whole or not at
// all. Returns false after the missing-template box; throws Failure as a run
// does, and with the writer's text when a page cannot be written. `written`
// receives the paths of the pages. A request of `cancellation` (when given)
// stops the run before its next page: the pages it wrote are removed again
// and it throws Cancelled.
bool write_preview_pages(const QStringList& file_list, const SettingValues& values, const GenerationPlaces& places,
                         GenerationUi& ui, const QString& folder, QStringList& written,
                         const Clock& clock = Clock::system(), const Cancellation* cancellation = nullptr);
