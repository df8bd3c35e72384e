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
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "base/cancellation.h"
#include "base/text.h"
#include "commands/generate_command.h"
#include "generate/generate.h"
#include "pictures/folder_paths.h"
#include "pictures/picture_formats.h"
#include "platform/console.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/regex_jit.h"
#include "platform/settings_store.h"
#include "settings/catalogue.h"
#include "settings/persistence.h"
#include "sheet/page_preview.h"
#include "zumoreka_version.h"

namespace {

constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED_RUN = 1;
constexpr int EXIT_FAILED_CHECK = 2;
constexpr int EXIT_USAGE = 64;
// More threads than this only add memory: each holds a decoded picture.
constexpr int MAX_JOBS = 256;
// The largest volume a run may be told to write, in MB (10^6 bytes).
constexpr int MAX_VOLUME_LIMIT_MB = 100000;
constexpr long long BYTES_PER_MB = 1000000;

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

QString usage()
{
    QString names;
    for (const settings::SettingInfo& info : settings::CATALOGUE)
        names += QStringLiteral("  %1  %2\n").arg(from_utf8(info.base_name), -17).arg(from_utf8(info.label));
    return QStringLiteral(
               "使い方: zumoreka-cli [--defaults] [--set NAME=VALUE]... [--template PATH] [--output-dir DIR] "
               "[--jobs N] IMAGE...\n"
               "\n"
               "IMAGE を順に並べた写真一覧（.docx）を1つ作ります。ウィンドウの「docx生成」と同じ処理です。\n"
               "IMAGE にフォルダーを指定すると、その中とサブフォルダーの画像ファイルを名前順に並べます。\n"
               "\n"
               "  --defaults         保存された設定ではなく、初期設定から始める\n"
               "  --set NAME=VALUE   設定 NAME（下記）に VALUE を使う。繰り返し指定できる\n"
               "  --template PATH    ひな形の文書（既定: 開始フォルダー、その親、プログラムのフォルダーの親の\n"
               "                     template.docx、なければプログラムのフォルダーの親の\n"
               "                     share/zumoreka/template.docx）\n"
               "  --output-dir DIR   文書の保存先（既定: デスクトップ）\n"
               "  --jobs N           画像を N 個のスレッドで並行して準備する（既定: CPU のスレッド数）。\n"
               "                     1 なら1枚ずつ順に。文書はスレッドの数によらず同じ\n"
               "  --volume-limit-mb N  文書の大きさの上限を N MB（N×1000000 バイト、1〜%3）にする\n"
               "                     （既定: 500）。上限を超える文書は「名前 (1).docx」「名前 (2).docx」…\n"
               "                     の巻にページの区切りで分けて保存し、標準出力に各巻のフルパスを出す\n"
               "  --preview-dir DIR  文書の代わりに、ページのプレビューを DIR に page-1.png, page-2.png, …\n"
               "                     （100 dpi）として書き出す（標準出力に各ファイルのフルパス）\n"
               "  --help             この説明\n"
               "  --version          バージョンを表示する\n"
               "\n"
               "設定は保存されたもの（なければ初期設定）から始まり、このツールは設定を保存しません。\n"
               "%1 は「指定なし」です。数値の設定はウィンドウと同じく検査されます。\n"
               "\n"
               "NAME:\n"
               "%2"
               "\n"
               "終了コード: 0 成功（標準出力に文書のフルパス）、2 設定の検査に失敗、1 生成に失敗\n"
               "（ひな形がない、画像を読めない、保存できない）、64 使い方の誤り。メッセージは標準エラー\n"
               "に出し、標準エラーが端末のときは画像ごとに進み具合を表示します。\n"
               "SIGINT・SIGTERM を受けると次の画像の前で中止し、文書を書かず一時ファイルも残さずに\n"
               "130・143 で終了します。\n"
               "--preview-dir では次のページの前で中止し、このとき書いたページを消します。\n")
        .arg(from_utf8(settings::NOSPEC), names, QString::number(MAX_VOLUME_LIMIT_MB));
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

struct Options {
    bool defaults = false;
    std::vector<std::pair<QString, QString>> sets;
    QString template_path;
    QString output_dir;
    QString preview_dir;
    int jobs = 0; // 0: as many as the machine runs at once
    long long volume_limit_bytes = DEFAULT_VOLUME_LIMIT_BYTES;
    QStringList images;
};

// `value` as a whole number from 1 to `max`; empty for any other text.
std::optional<int> count_from_one(const QString& value, int max)
{
    bool number = false;
    const int count = value.toInt(&number);
    if (!number || count < 1 || count > max)
        return std::nullopt;
    return count;
}

// The usage error of an `option` given `value` where it takes 1 to `max`.
QString not_a_count(const QString& option, int max, const QString& value)
{
    return QStringLiteral("%1 には 1 から %2 までの整数を指定してください（「%3」）。")
        .arg(option, QString::number(max), value);
}

// Parses the arguments after the program's name; a usage error is returned as its text.
std::variant<Options, QString> parse(const QStringList& arguments, bool& help)
{
    Options options;
    bool only_images = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (only_images || !argument.startsWith(QStringLiteral("--")) || argument == u"-") {
            options.images << argument;
            continue;
        }
        if (argument == u"--") {
            only_images = true;
            continue;
        }
        QString name = argument;
        std::optional<QString> value;
        if (const qsizetype equals = argument.indexOf(u'='); equals > 0) {
            name = argument.left(equals);
            value = argument.mid(equals + 1);
        }
        if (name == u"--help") {
            help = true;
            return options;
        }
        if (name == u"--defaults") {
            if (value)
                return QStringLiteral("--defaults に値は付けられません。");
            options.defaults = true;
            continue;
        }
        if (name != u"--set" && name != u"--template" && name != u"--output-dir" && name != u"--preview-dir" &&
            name != u"--jobs" && name != u"--volume-limit-mb")
            return QStringLiteral("不明なオプションです: %1").arg(name);
        if (!value) {
            if (i + 1 >= arguments.size())
                return QStringLiteral("%1 には値が必要です。").arg(name);
            value = arguments[++i];
        }
        if (name == u"--jobs") {
            const std::optional<int> jobs = count_from_one(*value, MAX_JOBS);
            if (!jobs)
                return not_a_count(name, MAX_JOBS, *value);
            options.jobs = *jobs;
        } else if (name == u"--volume-limit-mb") {
            const std::optional<int> megabytes = count_from_one(*value, MAX_VOLUME_LIMIT_MB);
            if (!megabytes)
                return not_a_count(name, MAX_VOLUME_LIMIT_MB, *value);
            options.volume_limit_bytes = *megabytes * BYTES_PER_MB;
        } else if (name == u"--template") {
            options.template_path = *value;
        } else if (name == u"--output-dir") {
            options.output_dir = *value;
        } else if (name == u"--preview-dir") {
            options.preview_dir = *value;
        } else {
            const qsizetype equals = value->indexOf(u'=');
            if (equals <= 0)
                return QStringLiteral("--set には NAME=VALUE の形で指定してください（「%1」）。").arg(*value);
            options.sets.emplace_back(value->left(equals), value->mid(equals + 1));
        }
    }
    return options;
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
    // --version among the options (before any "--") answers alone, like --help.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs(version_text("zumoreka-cli").c_str(), stdout);
            return EXIT_OK;
        }
    }
    // Pages are drawn with fonts, which need the GUI side of Qt; without a display.
    bool preview = false;
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strncmp(argv[i], "--preview-dir", 13) == 0)
            preview = true;
    }
    // Qt wants a private runtime folder and makes one under the temporary
    // folder when the system names none; this one is gone when the tool ends.
    std::optional<QTemporaryDir> runtime_dir;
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
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    platform::use_utf8_console();
    const QStringList arguments = QCoreApplication::arguments();

    bool help = false;
    const std::variant<Options, QString> parsed = parse(arguments.mid(1), help);
    if (help) {
        out() << usage();
        out().flush();
        return EXIT_OK;
    }
    if (const QString* error = std::get_if<QString>(&parsed))
        return usage_error(*error);
    const Options& options = std::get<Options>(parsed);

    settings::Settings current;
    if (options.defaults) {
        current = settings::builtin_settings();
    } else {
        const std::unique_ptr<platform::SettingsStore> store = platform::default_settings_store();
        current = settings::startup_settings(*store).settings;
    }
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
    // The window's generate command without the window: no combo boxes to
    // tidy and no save of the settings afterwards.
    ConsoleUi console(platform::stderr_is_terminal(), images);
    RunControl control;
    control.jobs = options.jobs;
    control.volume_limit_bytes = options.volume_limit_bytes;
    control.cancellation = &interrupted;
    std::signal(SIGINT, request_cancel);
    std::signal(SIGTERM, request_cancel);
    QStringList pages;
    GenerateFunction generate = default_generate(control);
    if (!options.preview_dir.isEmpty()) {
        const QString folder = QDir(options.preview_dir).absolutePath();
        generate = [folder, &pages](const QStringList& file_list, const SettingValues& values,
                                    const GenerationPlaces& run_places, GenerationUi& ui, QString& current_filename) {
            (void)current_filename;
            return write_preview_pages(file_list, values, run_places, ui, folder, pages, Clock::system(), &interrupted);
        };
    }
    GenerateCommand command(current, console, places, generate);
    switch (command.check_and_run(images)) {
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
    if (!options.preview_dir.isEmpty()) {
        for (const QString& page : pages)
            out() << QDir::toNativeSeparators(page) << "\n";
    } else {
        for (const QString& path : console.saved_paths())
            out() << QDir::toNativeSeparators(path) << "\n";
    }
    out().flush();
    return EXIT_OK;
}
