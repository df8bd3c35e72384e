#pragma once

#include <QByteArray>
#include <memory>
#include <optional>

#include "docx/document.h"
#include "generate/generate.h"
#include "sheet/template_location.h"

// The run's template as the package layer opens it: for the run and its
// preview inside this module only (it names docx::Document, which the modules
// above do not link).

// The template of a run at `places` (planned_template), read and opened.
struct RunTemplate {
    QByteArray package;
    std::unique_ptr<docx::Document> document;
};

// The template a run opens; nothing, after the missing-template box through
// `ui`, when it cannot be read or opened. The document and its preview alike
// open theirs here.
std::optional<RunTemplate> open_run_template(const GenerationPlaces& places, GenerationUi& ui);
