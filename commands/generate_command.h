#pragma once

#include "generate/generate.h"
#include "settings/catalogue.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <optional>

// One generation run; generate_docx has this shape.
using GenerateFunction =
    std::function<bool(const PhotoList& file_list, const SettingValues& values, const GenerationPlaces& places,
                       GenerationUi& ui, QString& current_filename)>;

// generate_docx on the system clock, working as `control` says.
GenerateFunction default_generate(RunControl control = {});

struct PagesPlan;
class PictureFactsCache;

// The page preview's run: plans the pages that generate_docx would write
// (plan_run_pages on the system clock, the facts of the copies from `facts`)
// into `planned` instead of writing them. Both must outlive the function.
GenerateFunction plan_pages_run(std::optional<PagesPlan>& planned, PictureFactsCache& facts);

// True when `value`, without surrounding white space, is NOSPEC, equals
// `another_value` when one is given (exactly: "max" only in lower case) or
// reads as a whole number (is_whole_number). Otherwise shows the box "ERROR" /
// "「<field>」の欄が間違っています。" through `ui` and returns false.
bool try_int(GenerationUi& ui, const QString& value, const QString& field,
             std::optional<QStringView> another_value = std::nullopt);

// `text` without surrounding white space, or NOSPEC when nothing is left.
QString NOSPEC_if_empty(const QString& text);

// The input check, the run and its failure handling behind "docx生成", for
// every front end: the window drives it through SettingsCommands, the
// command-line tool directly. It never saves the settings: whether a run
// that returned is followed by a save is the front end's choice.
//
// Holds references to the settings and the user interface, which must
// outlive it, and the program's `current_filename` (empty at start, set by
// generation, never cleared).
class GenerateCommand {
public:
    enum class Outcome {
        not_checked,      // a numeric setting failed the check; its box was shown
        document_saved,   // the document is saved and the success box closed
        template_missing, // generation showed its own box and returned
        failed,           // the failure was shown in "ERROR: ズモレカ"
        cancelled,        // the user stopped the run: no document, no box
    };

    GenerateCommand(settings::Settings& settings, GenerationUi& ui, GenerationPlaces places,
                    GenerateFunction generate = default_generate());

    // Checks the six numeric current values in catalogue order with try_int;
    // stops at the first failure, whose box is the only one shown.
    bool check();

    // Runs generation with the current values, untrimmed, over `file_list`.
    // A failure is shown in "ERROR: ズモレカ" with its text; a failure
    // without text names `current_filename`, or says that something failed
    // when no picture has been reached since start. A cancelled run (the
    // generate function threw Cancelled) shows nothing.
    Outcome run(const PhotoList& file_list);

    // check, then run when the check passed.
    Outcome check_and_run(const PhotoList& file_list);

    const QString& current_filename() const { return current_filename_; }

private:
    settings::Settings& settings_;
    GenerationUi& ui_;
    GenerationPlaces places_;
    GenerateFunction generate_;
    QString current_filename_;
};
