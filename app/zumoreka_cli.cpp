// zumoreka-cli: one photo sheet from the command line, on the window
// program's core: the same settings, input check, template and generation.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <variant>

#include "app/cli_options.h"
#include "app/qt_arguments.h"
#include "base/cancellation.h"
#include "base/errors.h"
#include "base/text.h"
#include "commands/generate_command.h"
#include "generate/generate.h"
#include "generate/preview_pages.h"
#include "notes/notes_csv.h"
#include "notes/photo_note.h"
#include "pictures/folder_paths.h"
#include "pictures/picture_formats.h"
#include "platform/console.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/regex_jit.h"
#include "platform/settings_store.h"
#include "settings/catalogue.h"
#include "settings/cover_store.h"
#include "settings/persistence.h"
#include "sheet/page_plan.h"
#include "sheet/page_preview.h"
#include "zumoreka_version.h"

namespace {

constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED_RUN = 1;
constexpr int EXIT_FAILED_CHECK = 2;
constexpr int EXIT_USAGE = 64;

// SIGINT and SIGTERM cancel the run: the handler only sets the flag, which
// the run sees before its next picture; the tool then exits 128 + the signal.
Cancellation interrupted;
volatile std::sig_atomic_t interrupting_signal = 0;

extern "C" void request_cancel(int signal_number)
{
    interrupting_signal = signal_number;
    interrupted.request();
}

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

int usage_error(const QString& text)
{
    err() << "zumoreka-cli: " << text << "\n"
          << "詳しくは 'zumoreka-cli --help' を参照してください。\n";
    err().flush();
    return EXIT_USAGE;
}

// Messages as lines on standard error; the saved path is kept for standard output.
class ConsoleUi final : public GenerationUi {
public:
    // `images` is the run's list, whose entry `done` is the picture each progress call announces.
    ConsoleUi(bool show_progress, const QStringList& images) : show_progress_(show_progress), images_(images) {}

    void show_error(const QString& title, const QString& text) override
    {
        (void)title;
        err() << text << "\n";
        err().flush();
    }
    void show_info(const QString& title, const QString& text) override
    {
        (void)title;
        err() << text << "\n";
        err().flush();
    }
    void progress(int done, int total) override
    {
        if (!show_progress_ || done >= total)
            return;
        err() << "[" << (done + 1) << "/" << total << "] " << images_.value(done) << "\n";
        err().flush();
    }
    void saved(const QString& path) override { saved_paths_ << path; }

    // The document's path, or those of its volumes in order.
    const QStringList& saved_paths() const { return saved_paths_; }

private:
    bool show_progress_;
    const QStringList& images_;
    QStringList saved_paths_;
};

// The notes of `images` as the options ask: a sheet's rows first (--notes),
// whose rows that matched no photo are named on standard error while the run
// goes on, then the photos' own descriptions where a note is still empty
// (--notes-from-photos). Throws ZumorekaError when the sheet cannot be read.
std::vector<NoteEntry> notes_of(const cli::Options& options, const QStringList& images)
{
    std::vector<NoteEntry> entries;
    entries.reserve(std::size_t(images.size()));
    for (const QString& image : images)
        entries.push_back({image, QString()});
    if (!options.notes_csv.isEmpty()) {
        const std::vector<NotesCsvRecord> records = read_notes_csv(QFileInfo(options.notes_csv).absoluteFilePath());
        const NotesMatch match = match_notes(entries, records);
        apply_notes(entries, match);
        const QString message = notes_match_message(match);
        if (!message.isEmpty()) {
            err() << message << "\n";
            err().flush();
        }
    }
    if (options.notes_from_photos)
        fill_empty_notes(entries);
    return entries;
}

std::optional<std::size_t> catalogue_index(const QString& base_name)
{
    for (std::size_t i = 0; i < settings::SETTING_COUNT; ++i) {
        if (base_name == from_utf8(settings::CATALOGUE[i].base_name))
            return i;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[])
{
    platform::keep_freed_picture_memory();
    platform::turn_off_regex_jit();
    // The arguments as the system passed them (from the wide command line on
    // Windows), read once here. Qt is given none of them: each is the tool's.
    QStringList arguments;
    for (const std::filesystem::path& argument : platform::program_arguments(argc, argv))
        arguments << from_path(argument);
    const cli::Request request = cli::parse_arguments(arguments.mid(1));
    if (std::holds_alternative<cli::Version>(request)) {
        std::fputs(version_text("zumoreka-cli").c_str(), stdout);
        return EXIT_OK;
    }
    platform::use_utf8_console();
    if (std::holds_alternative<cli::Help>(request)) {
        out() << cli::usage();
        out().flush();
        return EXIT_OK;
    }
    if (const cli::UsageError* error = std::get_if<cli::UsageError>(&request))
        return usage_error(error->text);
    const cli::Options& options = std::get<cli::Options>(request);

    // Pages are drawn with fonts, which need the GUI side of Qt; without a display.
    const bool preview = !options.preview_dir.isEmpty();
    // Qt wants a private runtime folder and makes one under the temporary
    // folder when the system names none; this one is gone when the tool ends.
    std::optional<QTemporaryDir> runtime_dir;
    QtArguments qt_arguments(argc, argv);
    std::unique_ptr<QCoreApplication> application;
    if (preview) {
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            runtime_dir.emplace();
            if (runtime_dir->isValid())
                qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_dir->path()));
        }
#ifndef _WIN32
        // No display is needed: pages are drawn on images. Windows always has
        // its own platform, which is the one deployed beside the tool.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
        // Qt's own notes (a missing runtime folder, ...) are no message of this tool.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        application = std::make_unique<QGuiApplication>(qt_arguments.argc(), qt_arguments.argv());
    } else {
        application = std::make_unique<QCoreApplication>(qt_arguments.argc(), qt_arguments.argv());
    }

    settings::Settings current;
    CoverValues cover;
    if (options.defaults) {
        current = settings::builtin_settings();
    } else {
        const std::unique_ptr<platform::SettingsStore> store = platform::default_settings_store();
        current = settings::startup_settings(*store).settings;
        cover.items = cover_items_of(settings::load_cover_entries(*store));
    }
    std::vector<CoverItem> given;
    for (const auto& [name, value] : options.cover) {
        given.push_back({name, value});
        cover.given << name;
    }
    cover.items = cover_items_over(std::move(cover.items), given);
    for (const auto& [name, value] : options.sets) {
        const std::optional<std::size_t> index = catalogue_index(name);
        if (!index)
            return usage_error(QStringLiteral("不明な設定名です: %1").arg(name));
        current[*index].value = value.toStdString();
    }

    GenerationPlaces places;
    places.start_dir = QFileInfo(QDir::current().filePath(arguments.value(0))).path();
    places.executable_dir = from_path(platform::executable_dir());
    places.template_path = options.template_path;
    // Made absolute, so that the printed path and the messages name the full path.
    if (!options.output_dir.isEmpty())
        places.output_dir = QDir(options.output_dir).absolutePath();

    // A folder stands for the accepted pictures inside it, as in the window.
    const QStringList images = expand_paths(options.images, is_accepted_image);
    PhotoList photos(images);
    const bool export_notes = !options.write_notes.isEmpty();
    if (export_notes || !options.notes_csv.isEmpty() || options.notes_from_photos) {
        try {
            if (export_notes)
                check_picture_list(images);
            const std::vector<NoteEntry> entries = notes_of(options, images);
            if (export_notes) {
                const QString csv = QFileInfo(options.write_notes).absoluteFilePath();
                write_notes_csv(csv, notes_csv_rows(entries));
                out() << QDir::toNativeSeparators(csv) << "\n";
                out().flush();
                return EXIT_OK;
            }
            for (const NoteEntry& entry : entries)
                photos.notes << entry.note;
        } catch (const ZumorekaError& error) {
            err() << error.msg() << "\n";
            err().flush();
            return EXIT_FAILED_RUN;
        }
    }
    // The window's generate command without the window: no combo boxes to
    // tidy and no save of the settings afterwards.
    ConsoleUi console(platform::stderr_is_terminal(), images);
    RunControl control;
    control.jobs = options.jobs;
    if (options.volume_limit_bytes)
        control.volume_limit_bytes = *options.volume_limit_bytes;
    control.ledger.section_breaks = options.section_breaks;
    control.cover = std::move(cover);
    control.cancellation = &interrupted;
    std::signal(SIGINT, request_cancel);
    std::signal(SIGTERM, request_cancel);
    QStringList pages;
    GenerateFunction generate = default_generate(control);
    if (preview) {
        const QString folder = QDir(options.preview_dir).absolutePath();
        generate = [folder, control, &pages](const PhotoList& file_list, const SettingValues& values,
                                             const GenerationPlaces& run_places, GenerationUi& ui,
                                             QString& current_filename) {
            (void)current_filename;
            return write_preview_pages(file_list, values, run_places, ui, folder, pages, Clock::system(), control);
        };
    }
    GenerateCommand command(current, console, places, generate);
    switch (command.check_and_run(photos)) {
    case GenerateCommand::Outcome::not_checked:
        return EXIT_FAILED_CHECK;
    case GenerateCommand::Outcome::template_missing:
    case GenerateCommand::Outcome::failed:
        return EXIT_FAILED_RUN;
    case GenerateCommand::Outcome::cancelled:
        return 128 + int(interrupting_signal);
    case GenerateCommand::Outcome::document_saved:
        break;
    }
    if (preview) {
        for (const QString& page : pages)
            out() << QDir::toNativeSeparators(page) << "\n";
    } else {
        for (const QString& path : console.saved_paths())
            out() << QDir::toNativeSeparators(path) << "\n";
    }
    out().flush();
    return EXIT_OK;
}
