#pragma once

// The command line of zumoreka-cli: its options, read once into one value,
// and the --help text that describes them.

#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include <QString>
#include <QStringList>

namespace cli {

// More threads than this only add memory: each holds a decoded picture.
inline constexpr int MAX_JOBS = 256;
// The largest volume a run may be told to write, in MB (10^6 bytes).
inline constexpr int MAX_VOLUME_LIMIT_MB = 100000;
inline constexpr long long BYTES_PER_MB = 1000000;

// A run that the arguments ask for.
struct Options {
    bool defaults = false;                         // --defaults: start from the built-in settings
    std::vector<std::pair<QString, QString>> sets; // --set NAME=VALUE, in order
    std::vector<std::pair<QString, QString>> cover; // --cover NAME=VALUE, in order
    QString template_path;                         // --template; empty: the usual places
    QString output_dir;                            // --output-dir, as given; empty: the desktop
    QString preview_dir;                           // --preview-dir, as given; empty: a document
    int jobs = 0;                                  // --jobs; 0: as many as the machine runs at once
    std::optional<long long> volume_limit_bytes;   // --volume-limit-mb in bytes; empty: the run's own
    bool section_breaks = false;                   // --section-breaks: the ledger's sections start pages
    QString notes_csv;                             // --notes, as given; empty: no notes read
    bool notes_from_photos = false;                // --notes-from-photos: empty notes from the photos
    QString write_notes;                           // --write-notes, as given; empty: a document
    QStringList images;                            // the pictures and folders, in order

    bool operator==(const Options&) const = default;
};

// --help: the tool prints usage() and does nothing else.
struct Help {
    bool operator==(const Help&) const = default;
};

// --version: the tool prints its version line and does nothing else.
struct Version {
    bool operator==(const Version&) const = default;
};

// Arguments that the tool refuses: the text of the message (without the
// program's name and the pointer to --help).
struct UsageError {
    QString text;

    bool operator==(const UsageError&) const = default;
};

using Request = std::variant<Options, Help, Version, UsageError>;

// Reads the arguments after the program's name, once and from left to right.
// An argument that does not start with "--", and every argument after "--",
// is a picture. An option is named in full ("--jobs"); one that takes a value
// has it in the next argument or after "=" ("--jobs=4"), and when given twice
// the later value counts (--set adds each). --help (with or without a value)
// and --version end the reading where they stand, as does the first error.
// Numbers are whole numbers as the settings read them (base's
// read_whole_number), within the option's bounds. An empty value of an option
// that names a file or folder (--template, --output-dir, --preview-dir,
// --notes, --write-notes) is refused as a missing value is.
Request parse_arguments(const QStringList& arguments);

// The --help text: the options, the setting names of the catalogue with their
// labels, and the exit codes.
QString usage();

} // namespace cli
