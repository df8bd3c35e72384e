#pragma once

#include <QString>
#include <initializer_list>

// Where a run looks for its template and writes its document.
struct GenerationPlaces {
    QString start_dir;      // the start directory; the template is looked for from here
    QString executable_dir; // the running executable's folder
    QString template_path;  // when not empty, used instead of the lookup
    QString output_dir;     // when not empty, used instead of the desktop folder
};

// The template the places lead to: the first existing of template.docx in the
// start folder, its parent and the executable's parent, else the installed
// data folder (<prefix>/share/zumoreka). The file need not exist.
QString template_location(const GenerationPlaces& places);

// The window's icon ZM.ico: the first existing of the start folder's, the
// start folder's data folder's, the executable folder's data folder's and the
// installed data folder's (<prefix>/share/zumoreka, beside the template).
// Empty when there is none.
QString icon_location(const GenerationPlaces& places);

// The first of `candidates` that is an existing regular file; empty when
// none is. Both lookups above go through here.
QString first_existing_file(std::initializer_list<QString> candidates);

// The text of the box shown when the template cannot be opened.
QString template_missing_text();

// The template a run with `places` opens: `template_path` when given, else
// the one template_location finds.
QString planned_template(const GenerationPlaces& places);
