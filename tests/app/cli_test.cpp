#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <ostream>
#include <signal.h>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli_options.h"
#include "app/qt_arguments.h"
#include "notes/notes_csv.h"
#include "tests/support/office_templates.h"
#include "tests/support/package_helpers.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_photos.h"
#include "zumoreka_version.h"

using namespace test_support;

// Readable failures for the parsed command line.
namespace cli {

void PrintTo(const Options& options, std::ostream* out)
{
    *out << "Options{defaults=" << options.defaults << " sets={";
    for (const auto& [name, value] : options.sets)
        *out << '"' << name.toStdString() << "\"=\"" << value.toStdString() << "\" ";
    *out << "} template=\"" << options.template_path.toStdString() << "\" output_dir=\""
         << options.output_dir.toStdString() << "\" preview_dir=\"" << options.preview_dir.toStdString()
         << "\" jobs=" << options.jobs << " volume_limit_bytes="
         << (options.volume_limit_bytes ? std::to_string(*options.volume_limit_bytes) : std::string("none"))
         << " notes=\"" << options.notes_csv.toStdString() << "\" notes_from_photos=" << options.notes_from_photos
         << " write_notes=\"" << options.write_notes.toStdString() << "\" images={";
    for (const QString& image : options.images)
        *out << '"' << image.toStdString() << "\" ";
    *out << "}}";
}

void PrintTo(const Help&, std::ostream* out)
{
    *out << "Help";
}

void PrintTo(const Version&, std::ostream* out)
{
    *out << "Version";
}

void PrintTo(const UsageError& error, std::ostream* out)
{
    *out << "UsageError{" << error.text.toStdString() << "}";
}

} // namespace cli

namespace {

const QString CLI = QStringLiteral(BINARY_DIR "/bin/zumoreka-cli");

struct Result {
    int status = -1;
    QString out;
    QString err;
};

// Runs the tool with its own settings folder, temporary folder and no profile.
class Cli : public ::testing::Test {
protected:
    Result run(const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
        for (const QString& variable : TempFolderOverride::variables())
            environment.insert(variable, QDir::toNativeSeparators(temp_.path()));
        environment.insert(QStringLiteral("HOME"), out_.path());
        environment.remove(QStringLiteral("USERPROFILE"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(out_.path());
        process.start(CLI, arguments);
        Result result;
        if (!process.waitForFinished(120000)) {
            ADD_FAILURE() << "zumoreka-cli did not finish";
            return result;
        }
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        // Windows' C runtime ends the lines it writes with CR LF.
        result.out =
            QString::fromUtf8(process.readAllStandardOutput()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        result.err =
            QString::fromUtf8(process.readAllStandardError()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        EXPECT_TRUE(QDir(temp_.path()).isEmpty()) << files_below(temp_.path()).join(u' ').toStdString();
        return result;
    }

    QStringList output_args() const { return {QStringLiteral("--output-dir"), out_.path()}; }

    QTemporaryDir config_;
    QTemporaryDir temp_;
    QTemporaryDir out_;
};

// The same fixture for the cases of the slow run (cmake/Testing.cmake).
using CliSlow = Cli;

} // namespace

TEST_F(Cli, HelpExplainsOptionsNamesAndExitStatus)
{
    const Result result = run({QStringLiteral("--help")});
    EXPECT_EQ(result.status, 0);
    const QStringList lines = result.out.split(u'\n');
    EXPECT_TRUE(lines.startsWith(
        QStringLiteral("使い方: zumoreka-cli [--defaults] [--set NAME=VALUE]... [--cover NAME=VALUE]... "
                       "[--template PATH] [--output-dir DIR] [--jobs N] IMAGE...")));
    for (const char* option : {"--defaults", "--set NAME=VALUE", "--cover NAME=VALUE", "--template PATH",
                               "--output-dir DIR", "--jobs N", "--volume-limit-mb N", "--notes FILE.csv",
                               "--notes-from-photos", "--write-notes FILE.csv", "--section-breaks", "--help"}) {
        const QString start = QStringLiteral("  ") + QString::fromUtf8(option) + u' ';
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(start); }), 1)
            << option;
    }
    // Every setting name, in catalogue order, with its combo box's label.
    const QStringList names{
        QStringLiteral("  muki               用紙の向き:"),
        QStringLiteral("  gyousuu            １ページの行数:"),
        QStringLiteral("  retsusuu           １ページの列数:"),
        QStringLiteral("  page_title         ページ見出し:"),
        QStringLiteral("  page_title_align   ページ見出し揃え:"),
        QStringLiteral("  page_size          ページサイズ:"),
        QStringLiteral("  image_title        画像タイトル:"),
        QStringLiteral("  image_width        画像の幅(mm):"),
        QStringLiteral("  image_height       画像の高さ(mm):"),
        QStringLiteral("  cell_height        セルの高さ(mm):"),
        QStringLiteral("  font_name          フォント名:"),
        QStringLiteral("  font_size          フォントサイズ(mm):"),
        QStringLiteral("  output_name        出力ファイル名:"),
        QStringLiteral("  datetime_type      日時の種類:"),
        QStringLiteral("  layout             レイアウト:"),
    };
    const qsizetype at = lines.indexOf(QStringLiteral("NAME:"));
    ASSERT_GE(at, 0);
    EXPECT_EQ(lines.mid(at + 1, names.size()), names);
    EXPECT_TRUE(lines.contains(
        QStringLiteral("終了コード: 0 成功（標準出力に文書のフルパス）、2 設定の検査に失敗、1 生成に失敗")));
    EXPECT_TRUE(lines.contains(QStringLiteral("（ひな形がない、画像を読めない、保存できない）、64 使い方の誤り。"
                                              "メッセージは標準エラー")));
    EXPECT_TRUE(lines.contains(QStringLiteral("130・143 で終了します。")));
    EXPECT_TRUE(
        lines.contains(QStringLiteral("--preview-dir では次のページの前で中止し、このとき書いたページを消します。")));
    EXPECT_TRUE(result.err.isEmpty());
}

TEST_F(Cli, UsageErrors)
{
    const struct {
        QStringList arguments;
        const char* message;
    } cases[] = {
        {{"--bogus", camera("Canon_40D.jpg")}, "不明なオプションです: --bogus"},
        {{"--set", "rows=3", camera("Canon_40D.jpg")}, "不明な設定名です: rows"},
        {{"--set", "gyousuu", camera("Canon_40D.jpg")},
         "--set には NAME=VALUE の形で指定してください（「gyousuu」）。"},
        {{"--set", "=3", camera("Canon_40D.jpg")}, "--set には NAME=VALUE の形で指定してください（「=3」）。"},
        {{"--cover", "工事名", camera("Canon_40D.jpg")},
         "--cover には NAME=VALUE の形で指定してください（「工事名」）。"},
        {{"--cover= =a", camera("Canon_40D.jpg")}, "--cover には NAME=VALUE の形で指定してください（「 =a」）。"},
        {{camera("Canon_40D.jpg"), "--template"}, "--template には値が必要です。"},
        {{"--defaults=yes"}, "--defaults に値は付けられません。"},
        {{"--section-breaks=1"}, "--section-breaks に値は付けられません。"},
        {{"--jobs", "0", camera("Canon_40D.jpg")}, "--jobs には 1 から 256 までの整数を指定してください（「0」）。"},
        {{"--jobs=two", camera("Canon_40D.jpg")}, "--jobs には 1 から 256 までの整数を指定してください（「two」）。"},
        {{"--jobs=257", camera("Canon_40D.jpg")}, "--jobs には 1 から 256 までの整数を指定してください（「257」）。"},
        {{camera("Canon_40D.jpg"), "--jobs"}, "--jobs には値が必要です。"},
        {{"--volume-limit-mb", "0", camera("Canon_40D.jpg")},
         "--volume-limit-mb には 1 から 100000 までの整数を指定してください（「0」）。"},
        {{"--volume-limit-mb=100001", camera("Canon_40D.jpg")},
         "--volume-limit-mb には 1 から 100000 までの整数を指定してください（「100001」）。"},
        {{"--volume-limit-mb=1.5", camera("Canon_40D.jpg")},
         "--volume-limit-mb には 1 から 100000 までの整数を指定してください（「1.5」）。"},
        {{camera("Canon_40D.jpg"), "--volume-limit-mb"}, "--volume-limit-mb には値が必要です。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Result result = run(c.arguments);
        EXPECT_EQ(result.status, 64);
        EXPECT_EQ(result.err, QStringLiteral("zumoreka-cli: ") + QString::fromUtf8(c.message) +
                                  QStringLiteral("\n詳しくは 'zumoreka-cli --help' を参照してください。\n"));
        EXPECT_TRUE(result.out.isEmpty());
    }
}

// The command line as the tool reads it, without running the tool.
TEST(CliArguments, ReadIntoOneRequest)
{
    using cli::Help;
    using cli::Options;
    using cli::Version;
    // The options of no arguments, as `change` sets them.
    const auto parsed = [](void (*change)(Options&)) {
        Options options;
        change(options);
        return cli::Request(options);
    };
    const struct {
        QStringList arguments;
        cli::Request expected;
    } cases[] = {
        {{}, Options()},
        // Anything that does not start with "--" is a picture, "-" and "-x" too.
        {{"a.jpg", "-", "-x", "フォルダー"}, parsed([](Options& o) {
             o.images = {"a.jpg", "-", "-x", "フォルダー"};
         })},
        // Every option, its value in the next argument or after "=".
        {{"--defaults", "--set", "gyousuu=3", "--set=retsusuu=1", "--template", "t.docx", "--output-dir=out",
          "--preview-dir", "pages", "--jobs", "4", "--volume-limit-mb=2", "--section-breaks", "a.jpg", "b"},
         parsed([](Options& o) {
             o.defaults = true;
             o.section_breaks = true;
             o.sets = {{"gyousuu", "3"}, {"retsusuu", "1"}};
             o.template_path = "t.docx";
             o.output_dir = "out";
             o.preview_dir = "pages";
             o.jobs = 4;
             o.volume_limit_bytes = 2000000;
             o.images = {"a.jpg", "b"};
         })},
        // The notes: a sheet to read, the photos' own descriptions, a sheet to write.
        {{"--notes", "メモ.csv", "--notes-from-photos", "--write-notes=out.csv", "a.jpg"}, parsed([](Options& o) {
             o.notes_csv = "メモ.csv";
             o.notes_from_photos = true;
             o.write_notes = "out.csv";
             o.images = {"a.jpg"};
         })},
        {{"--write-notes", "a.csv", "--notes=b.csv", "--write-notes", "c.csv"}, parsed([](Options& o) {
             o.notes_csv = "b.csv";
             o.write_notes = "c.csv";
         })},
        // --cover likewise, in order, the name without the spaces around it.
        {{"--cover", " 工事名 =a=b", "--cover=場所=", "--cover=工事名=c"}, parsed([](Options& o) {
             o.cover = {{"工事名", "a=b"}, {"場所", ""}, {"工事名", "c"}};
         })},
        // --set splits at its first "="; the value may hold more or be empty.
        {{"--set", "page_title=a=b", "--set=output_name="}, parsed([](Options& o) {
             o.sets = {{"page_title", "a=b"}, {"output_name", ""}};
         })},
        // The next argument is the value whatever it looks like (an empty file name is refused below).
        {{"--template", "--version", "--preview-dir", "-"}, parsed([](Options& o) {
             o.template_path = "--version";
             o.preview_dir = "-";
         })},
        // Given twice, the later value counts.
        {{"--jobs", "2", "--jobs=3", "--output-dir", "x", "--output-dir", "y"}, parsed([](Options& o) {
             o.output_dir = "y";
             o.jobs = 3;
         })},
        // Numbers as the settings read them: the bounds, white space, a sign, full-width digits.
        {{"--jobs", "1"}, parsed([](Options& o) { o.jobs = 1; })},
        {{"--jobs", "256"}, parsed([](Options& o) { o.jobs = 256; })},
        {{"--jobs", " +07 "}, parsed([](Options& o) { o.jobs = 7; })},
        {{"--jobs", "１２"}, parsed([](Options& o) { o.jobs = 12; })},
        {{"--volume-limit-mb", "1"}, parsed([](Options& o) { o.volume_limit_bytes = 1000000; })},
        {{"--volume-limit-mb", "100000"}, parsed([](Options& o) { o.volume_limit_bytes = 100000LL * 1000000; })},
        // After "--" every argument is a picture.
        {{"--defaults", "--", "--jobs", "--", "--help", "--version"}, parsed([](Options& o) {
             o.defaults = true;
             o.images = {"--jobs", "--", "--help", "--version"};
         })},
        // --help and --version answer where they stand, whatever follows.
        {{"--help"}, Help()},
        {{"--help=x"}, Help()},
        {{"a.jpg", "--jobs", "2", "--help", "--bogus"}, Help()},
        {{"--version"}, Version()},
        {{"--jobs=2", "--version", "--jobs=0"}, Version()},
        {{"--version", "--help"}, Version()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        EXPECT_EQ(cli::parse_arguments(c.arguments), c.expected);
    }
}

// Options are named in full, values are there and numbers are in bounds; the
// first refusal is the one reported.
// Both programs give Qt their name alone, whatever follows it: Qt would take
// "-title b.jpg" as the window's title, "-platform x" as its platform.
TEST(QtArgumentsTest, QtIsGivenTheProgramsNameAlone)
{
    const struct {
        std::vector<const char*> arguments;
    } cases[] = {
        {{"zumoreka", "-title", "b.jpg", "c.jpg"}},
        {{"zumoreka-cli", "-platform", "minimal", "--preview-dir", "pages", "a.jpg"}},
        {{"zumoreka"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.size());
        std::vector<std::string> strings(c.arguments.begin(), c.arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : strings)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        QtArguments qt(int(strings.size()), argv.data());
        EXPECT_EQ(qt.argc(), 1);
        EXPECT_EQ(qt.argv()[0], argv[0]);
        EXPECT_EQ(qt.argv()[1], nullptr);
    }
    char* none[] = {nullptr};
    QtArguments qt(0, none);
    EXPECT_EQ(qt.argc(), 0);
    EXPECT_EQ(qt.argv()[0], nullptr);
}

TEST(CliArguments, RefusedArgumentsGiveTheUsageMessage)
{
    const QString jobs = QStringLiteral("--jobs には 1 から 256 までの整数を指定してください（「%1」）。");
    const QString limit =
        QStringLiteral("--volume-limit-mb には 1 から 100000 までの整数を指定してください（「%1」）。");
    const struct {
        QStringList arguments;
        QString message;
    } cases[] = {
        // No abbreviations, no longer names, no other case.
        {{"--preview-directory", "pages", "a.jpg"}, "不明なオプションです: --preview-directory"},
        {{"--preview-directory=pages", "a.jpg"}, "不明なオプションです: --preview-directory"},
        {{"--preview", "pages"}, "不明なオプションです: --preview"},
        {{"--jobsx=2"}, "不明なオプションです: --jobsx"},
        {{"--Jobs", "2"}, "不明なオプションです: --Jobs"},
        {{"---jobs", "2"}, "不明なオプションです: ---jobs"},
        {{"--defaultsx"}, "不明なオプションです: --defaultsx"},
        {{"--=x"}, "不明なオプションです: --"},
        {{"--version=1"}, "不明なオプションです: --version"},
        {{"--bogus", "--help"}, "不明なオプションです: --bogus"},
        {{"--bogus", "--version"}, "不明なオプションです: --bogus"},
        // Options without their value.
        {{"--defaults="}, "--defaults に値は付けられません。"},
        {{"--notes-from-photos=yes", "a.jpg"}, "--notes-from-photos に値は付けられません。"},
        {{"a.jpg", "--notes"}, "--notes には値が必要です。"},
        {{"a.jpg", "--write-notes"}, "--write-notes には値が必要です。"},
        {{"--set"}, "--set には値が必要です。"},
        {{"a.jpg", "--output-dir"}, "--output-dir には値が必要です。"},
        {{"a.jpg", "--preview-dir"}, "--preview-dir には値が必要です。"},
        // An empty file or folder names nothing, in either form.
        {{"--notes", "", "a.jpg"}, "--notes には値が必要です。"},
        {{"--notes=", "a.jpg"}, "--notes には値が必要です。"},
        {{"--write-notes", "", "a.jpg"}, "--write-notes には値が必要です。"},
        {{"--write-notes=", "a.jpg"}, "--write-notes には値が必要です。"},
        {{"--template", "", "a.jpg"}, "--template には値が必要です。"},
        {{"--output-dir=", "a.jpg"}, "--output-dir には値が必要です。"},
        {{"--preview-dir", "", "a.jpg"}, "--preview-dir には値が必要です。"},
        {{"--set", "=x"}, "--set には NAME=VALUE の形で指定してください（「=x」）。"},
        {{"--set="}, "--set には NAME=VALUE の形で指定してください（「」）。"},
        // Numbers that are not whole numbers or out of bounds.
        {{"--jobs="}, jobs.arg("")},
        {{"--jobs", "0"}, jobs.arg("0")},
        {{"--jobs", "-1"}, jobs.arg("-1")},
        {{"--jobs", "257"}, jobs.arg("257")},
        {{"--jobs", "２５７"}, jobs.arg("２５７")},
        {{"--jobs", "99999999999999999999999"}, jobs.arg("99999999999999999999999")},
        {{"--jobs", "2.0"}, jobs.arg("2.0")},
        {{"--jobs", "0x10"}, jobs.arg("0x10")},
        {{"--jobs", "1e2"}, jobs.arg("1e2")},
        {{"--jobs", "4 threads"}, jobs.arg("4 threads")},
        {{"--volume-limit-mb", "0"}, limit.arg("0")},
        {{"--volume-limit-mb", "100001"}, limit.arg("100001")},
        {{"--volume-limit-mb", "-500"}, limit.arg("-500")},
        {{"--volume-limit-mb", "9223372036854775808"}, limit.arg("9223372036854775808")},
        {{"--volume-limit-mb", "500MB"}, limit.arg("500MB")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        EXPECT_EQ(cli::parse_arguments(c.arguments), cli::Request(cli::UsageError{c.message}));
    }
}

// What the tool prints and returns when the arguments end it before a run.
TEST_F(Cli, AnswersAndRefusalsBeforeARun)
{
    const QString pages = out_.filePath(QStringLiteral("pages"));
    const QString usage_hint = QStringLiteral("\n詳しくは 'zumoreka-cli --help' を参照してください。\n");
    const QString none = out_.filePath(QStringLiteral("none.docx"));
    const struct {
        QStringList arguments;
        int status;
        QString out;
        QString err;
    } cases[] = {
        {{"--help"}, 0, cli::usage(), ""},
        {{camera("Canon_40D.jpg"), "--help", "--bogus"}, 0, cli::usage(), ""},
        {{"--version"}, 0, QString::fromStdString(version_text("zumoreka-cli")), ""},
        {{"--jobs=2", "--version", "--jobs=0"}, 0, QString::fromStdString(version_text("zumoreka-cli")), ""},
        {{"--preview-directory", pages, camera("Canon_40D.jpg")},
         64,
         "",
         "zumoreka-cli: 不明なオプションです: --preview-directory" + usage_hint},
        {{"--preview-dirx=" + pages, camera("Canon_40D.jpg")},
         64,
         "",
         "zumoreka-cli: 不明なオプションです: --preview-dirx" + usage_hint},
        {{"--bogus", "--version"}, 64, "", "zumoreka-cli: 不明なオプションです: --bogus" + usage_hint},
        {{"--jobs", "1.5", "--preview-dir", pages, camera("Canon_40D.jpg")},
         64,
         "",
         "zumoreka-cli: --jobs には 1 から 256 までの整数を指定してください（「1.5」）。" + usage_hint},
        {{"--preview-dir"}, 64, "", "zumoreka-cli: --preview-dir には値が必要です。" + usage_hint},
        // An empty sheet to write is no run that makes a document on the desktop (HOME is out_).
        {{"--defaults", "--write-notes", "", camera("Canon_40D.jpg")},
         64,
         "",
         "zumoreka-cli: --write-notes には値が必要です。" + usage_hint},
        {{"--defaults", "--notes=", camera("Canon_40D.jpg")},
         64,
         "",
         "zumoreka-cli: --notes には値が必要です。" + usage_hint},
        // After "--", "--help" is a picture's name: the run starts and stops at the missing template.
        {{"--defaults", "--template", none, "--", "--help"},
         1,
         "",
         "生成に必要なファイル「template.docx」が見つかりません。\n「" + QDir::toNativeSeparators(none) + "」\n"},
        // A full-width number is a number, as in the settings.
        {{"--defaults", "--jobs", "２", "--template", none, camera("Canon_40D.jpg")},
         1,
         "",
         "生成に必要なファイル「template.docx」が見つかりません。\n「" + QDir::toNativeSeparators(none) + "」\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Result result = run(c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(files_below(out_.path()), QStringList());
    }
}

TEST_F(Cli, InputCheckOfTheGenerateCommand)
{
    const struct {
        QStringList sets;
        const char* message; // empty: the check passes
    } cases[] = {
        {{"gyousuu=abc"}, "「行数」の欄が間違っています。"},
        {{"retsusuu="}, "「列数」の欄が間違っています。"},
        {{"image_width=MAX"}, "「画像の幅」の欄が間違っています。"},
        {{"image_height=1.5"}, "「画像の高さ」の欄が間違っています。"},
        {{"cell_height=max mm"}, "「セルの高さ」の欄が間違っています。"},
        {{"font_size=max"}, "「フォントサイズ」の欄が間違っています。"},
        {{"font_size=x", "gyousuu=max"}, "「行数」の欄が間違っています。"},
        {{"gyousuu=３", "retsusuu=007", "image_width= max ", "cell_height=(指定なし)", "font_size=-4"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sets.join(u' ').toStdString());
        QStringList arguments{QStringLiteral("--defaults"), QStringLiteral("--template"),
                              out_.filePath(QStringLiteral("none.docx"))};
        for (const QString& set : c.sets)
            arguments << QStringLiteral("--set") << set;
        const Result result = run(arguments << camera("Canon_40D.jpg"));
        if (*c.message != 0) {
            EXPECT_EQ(result.status, 2);
            EXPECT_EQ(result.err, QString::fromUtf8(c.message) + u'\n');
        } else {
            // Past the check, the run stops at the missing template.
            EXPECT_EQ(result.status, 1);
            EXPECT_TRUE(
                result.err.startsWith(QStringLiteral("生成に必要なファイル「template.docx」が見つかりません。\n")))
                << result.err.toStdString();
        }
        EXPECT_TRUE(result.out.isEmpty());
    }
}

TEST_F(Cli, WritesTheDocumentAndPrintsItsPath)
{
    const Result result =
        run(QStringList{QStringLiteral("--defaults"), QStringLiteral("--set"), QStringLiteral("page_title=(指定なし)"),
                        QStringLiteral("--set=gyousuu=1"), QStringLiteral("--set=retsusuu=1")} +
            output_args() + QStringList{camera("Canon_40D.jpg"), camera("nikon-e950.jpg")});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    const QString path = out_.filePath(QStringLiteral("写真一覧-2001.04.06.docx"));
    EXPECT_EQ(result.out, QDir::toNativeSeparators(path) + u'\n');
    EXPECT_EQ(result.err,
              QStringLiteral("フォルダー「%1」にファイル「写真一覧-2001.04.06.docx」の保存に成功しました。\n")
                  .arg(QDir::toNativeSeparators(out_.path())));
    const auto [status, output] = validate_docx(path);
    EXPECT_EQ(status, 0) << output.toStdString();
    const pugi::xml_document main = parse_xml(find_entry(read_zip(path), QStringLiteral("word/document.xml"))->content);
    // No headings, one picture a page: table, break, table.
    EXPECT_EQ(main.select_nodes("/w:document/w:body/*").size(), 4u);
    EXPECT_EQ(main.select_nodes("/w:document/w:body/w:tbl").size(), 2u);
}

TEST_F(Cli, ADocumentBeyondTheVolumeLimitPrintsEveryVolume)
{
    // Copies of 688 kB, 297 kB and 688 kB, a picture a page: no two pages
    // fit in 1 MB with the template.
    const QString large = QStringLiteral(TESTDATA_DIR "/photos/large/");
    const Result result =
        run(QStringList{QStringLiteral("--defaults"), QStringLiteral("--set=gyousuu=1"),
                        QStringLiteral("--set=retsusuu=1"), QStringLiteral("--volume-limit-mb"), QStringLiteral("1")} +
            output_args() +
            QStringList{large + QStringLiteral("jolla.jpg"), large + QStringLiteral("canon_hdr_NO.jpg"),
                        large + QStringLiteral("jolla.jpg")});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    QStringList paths;
    QString lines;
    for (int k = 1; k <= 3; ++k) {
        paths << out_.filePath(QStringLiteral("写真一覧-2014.09.21 (%1).docx").arg(k));
        lines += QDir::toNativeSeparators(paths.back()) + u'\n';
    }
    EXPECT_EQ(result.out, lines);
    EXPECT_EQ(
        result.err,
        QStringLiteral("フォルダー「%1」にファイル「写真一覧-2014.09.21 (1).docx 〜 (3).docx」の保存に成功しました。\n")
            .arg(QDir::toNativeSeparators(out_.path())));
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k + 1);
        const auto [status, output] = validate_docx(paths[k]);
        EXPECT_EQ(status, 0) << output.toStdString();
        EXPECT_LT(QFileInfo(paths[k]).size(), 1000000);
        const pugi::xml_document main =
            parse_xml(find_entry(read_zip(paths[k]), QStringLiteral("word/document.xml"))->content);
        EXPECT_EQ(main.select_nodes("//pic:pic").size(), 1U);
        EXPECT_EQ(std::string(main.select_node("/w:document/w:body/w:p[1]").node().child("w:r").child_value("w:t")),
                  "写真一覧(" + std::to_string(k + 1) + ")");
    }
}

// --set layout= picks the layout through the settings' own names: "一覧" is
// the grid of every run before, to the byte; "台帳" the ledger, its sections
// on pages of their own with --section-breaks.
TEST_F(Cli, TheLayoutSettingPicksTheGridOrTheLedger)
{
    const QStringList photos{camera("Canon_40D.jpg"), camera("nikon-e950.jpg"),
                             QStringLiteral(TESTDATA_DIR "/photos/orientation/Landscape_0.jpg")};
    const auto main_part = [&](const QStringList& options) -> std::optional<QByteArray> {
        const Result result = run(QStringList{QStringLiteral("--defaults")} + options + output_args() + photos);
        EXPECT_EQ(result.status, 0) << result.err.toStdString();
        const QString path = result.out.trimmed();
        if (result.status != 0)
            return std::nullopt;
        QByteArray main = find_entry(read_zip(path), QStringLiteral("word/document.xml"))->content;
        EXPECT_TRUE(QFile::remove(path));
        return main;
    };
    const std::optional<QByteArray> before = main_part({});
    const std::optional<QByteArray> grid = main_part({QStringLiteral("--set"), QStringLiteral("layout=一覧")});
    ASSERT_TRUE(before && grid);
    EXPECT_TRUE(*grid == *before);
    EXPECT_EQ(before->count("<w:gridSpan"), 0);

    const struct {
        QStringList options;
        int tables; // one a page
    } ledgers[] = {
        {{QStringLiteral("--set=layout=台帳")}, 2},
        {{QStringLiteral("--set=layout=台帳"), QStringLiteral("--section-breaks")}, 2},
        {{QStringLiteral("--set=layout=台帳"), QStringLiteral("--set=gyousuu=3")}, 1},
        {{QStringLiteral("--set=layout=台帳"), QStringLiteral("--set=gyousuu=3"), QStringLiteral("--section-breaks")},
         2},
    };
    for (const auto& ledger : ledgers) {
        SCOPED_TRACE(ledger.options.join(u' ').toStdString());
        const std::optional<QByteArray> main = main_part(ledger.options);
        ASSERT_TRUE(main);
        const pugi::xml_document xml = parse_xml(*main);
        EXPECT_EQ(xml.select_nodes("//w:tbl").size(), std::size_t(ledger.tables));
        EXPECT_EQ(xml.select_nodes("//w:tbl/w:tblGrid[count(w:gridCol) = 2]").size(), std::size_t(ledger.tables));
        // The two folders open a section each: "camera", then "orientation".
        const pugi::xpath_node_set sections = xml.select_nodes("//w:tc[w:tcPr/w:gridSpan/@w:val = '2']");
        ASSERT_EQ(sections.size(), 2u);
        EXPECT_STREQ(sections[0].node().select_node(".//w:t").node().text().get(), "camera");
        EXPECT_STREQ(sections[1].node().select_node(".//w:t").node().text().get(), "orientation");
    }
}

TEST_F(Cli, TheNumberOfJobsChangesNothingInTheDocument)
{
    const QStringList photos{camera("Canon_40D.jpg"), camera("nikon-e950.jpg"), camera("DSCN0010.jpg"),
                             camera("kodak-dc210.jpg"), camera("Nikon_D70.jpg")};
    std::optional<QByteArray> first;
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        const Result result =
            run(QStringList{QStringLiteral("--defaults"), QStringLiteral("--jobs"), QString::fromLatin1(jobs)} +
                output_args() + photos);
        ASSERT_EQ(result.status, 0) << result.err.toStdString();
        const QString path = result.out.trimmed();
        const QByteArray main = find_entry(read_zip(path), QStringLiteral("word/document.xml"))->content;
        EXPECT_EQ(main.count("<pic:pic"), 5);
        if (first)
            EXPECT_TRUE(main == *first);
        else
            first = main;
        ASSERT_TRUE(QFile::remove(path));
    }
}

// Windows sends no such signals to another process (Ctrl+C reaches a console
// program through its console), so this runs where kill() exists.
#ifndef _WIN32
TEST_F(Cli, SigintAndSigtermCancelTheRunAndLeaveNothing)
{
    const QString large = QStringLiteral(TESTDATA_DIR "/photos/large/");
    QStringList photos;
    for (int i = 0; i < 60; ++i)
        photos << large + QStringLiteral("jolla.jpg") << large + QStringLiteral("canon_hdr_NO.jpg");
    for (const auto& [signal_number, status] : {std::pair{SIGINT, 130}, {SIGTERM, 143}}) {
        SCOPED_TRACE(signal_number);
        // A document of the same name from before stays as it was.
        const QString earlier = out_.filePath(QStringLiteral("一覧.docx"));
        {
            QFile file(earlier);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("earlier");
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
        environment.insert(QStringLiteral("TMPDIR"), temp_.path());
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(CLI, QStringList{QStringLiteral("--defaults"), QStringLiteral("--set=output_name=一覧")} +
                               output_args() + photos);
        ASSERT_TRUE(process.waitForStarted());
        // The first prepared copy shows that the run is under way.
        while (QDir(temp_.path()).isEmpty() && process.state() == QProcess::Running)
            process.waitForFinished(10);
        ASSERT_EQ(process.state(), QProcess::Running) << "the run ended before it could be interrupted";
        ::kill(static_cast<pid_t>(process.processId()), signal_number);
        ASSERT_TRUE(process.waitForFinished(120000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), status);
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
        EXPECT_TRUE(process.readAllStandardError().isEmpty());
        EXPECT_TRUE(QDir(temp_.path()).isEmpty()) << files_below(temp_.path()).join(u' ').toStdString();
        EXPECT_EQ(QDir(out_.path()).entryList(QDir::Files), QStringList{QStringLiteral("一覧.docx")});
        QFile file(earlier);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("earlier"));
    }
}

TEST_F(CliSlow, SigintStopsAPreviewBeforeItsNextPageAndRemovesItsPages)
{
    const QString large = QStringLiteral(TESTDATA_DIR "/photos/large/");
    QStringList photos;
    for (int i = 0; i < 300; ++i)
        photos << large + QStringLiteral("jolla.jpg") << large + QStringLiteral("canon_hdr_NO.jpg");
    const QString pages = out_.filePath(QStringLiteral("pages"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
    environment.insert(QStringLiteral("TMPDIR"), temp_.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(CLI, QStringList{QStringLiteral("--defaults"), QStringLiteral("--preview-dir"), pages} + photos);
    ASSERT_TRUE(process.waitForStarted());
    // The first page shows that the run is under way.
    while (!QFileInfo::exists(pages + QStringLiteral("/page-1.png")) && process.state() == QProcess::Running)
        process.waitForFinished(10);
    ASSERT_EQ(process.state(), QProcess::Running) << "the run ended before it could be interrupted";
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 130);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(QDir(pages).entryList(QDir::Files).isEmpty()) << files_below(pages).join(u' ').toStdString();
}
#endif

// The output folder is made when missing, as the preview's is, and the
// success text names it; a folder that cannot be made is named instead.
TEST_F(Cli, TheOutputFolderIsMadeAndNamed)
{
    {
        QFile file(out_.filePath(QStringLiteral("file")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const struct {
        const char* name;
        QString folder;
        int status;
    } cases[] = {
        {"existing", out_.path(), 0},
        {"missing with its parent", out_.filePath(QStringLiteral("new/sub")), 0},
        {"below a file", out_.filePath(QStringLiteral("file/sub")), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result result =
            run({QStringLiteral("--defaults"), QStringLiteral("--output-dir"), c.folder, camera("Canon_40D.jpg")});
        EXPECT_EQ(result.status, c.status) << result.err.toStdString();
        const QString folder = QDir::toNativeSeparators(c.folder);
        if (c.status == 0) {
            const QString name = QStringLiteral("写真一覧-2008.05.30.docx");
            EXPECT_EQ(result.out, QDir::toNativeSeparators(QDir(c.folder).filePath(name)) + u'\n');
            EXPECT_EQ(result.err,
                      QStringLiteral("フォルダー「%1」にファイル「%2」の保存に成功しました。\n").arg(folder, name));
            EXPECT_TRUE(QFileInfo(QDir(c.folder).filePath(name)).isFile());
        } else {
            EXPECT_TRUE(result.out.isEmpty());
            EXPECT_EQ(result.err, QStringLiteral("フォルダー「%1」を作れません。\n").arg(folder));
        }
    }
}

TEST_F(Cli, PrintsTheFullPathForARelativeOutputFolder)
{
    ASSERT_TRUE(QDir(out_.path()).mkdir(QStringLiteral("docs")));
    const Result result = run({QStringLiteral("--defaults"), QStringLiteral("--output-dir"), QStringLiteral("docs"),
                               camera("Canon_40D.jpg")});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(result.out,
              QDir::toNativeSeparators(out_.filePath(QStringLiteral("docs/写真一覧-2008.05.30.docx"))) + u'\n');
}

TEST_F(Cli, StartsFromTheSavedSettingsAndNeverSavesThem)
{
#ifdef _WIN32
    GTEST_SKIP() << "on Windows the saved settings are the registry key, which settings_test covers";
#endif
    QDir(config_.path()).mkpath(QStringLiteral("Velmoria"));
    const QString store = config_.filePath(QStringLiteral("Velmoria/Zumoreka.json"));
    const QByteArray saved =
        R"({"output_name_value": "saved-%Y", "output_name_count": "1", "output_name_0": "saved-%Y"})";
    QFile file(store);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(saved);
    file.close();

    Result result = run(output_args() << camera("Canon_40D.jpg"));
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, QDir::toNativeSeparators(out_.filePath(QStringLiteral("saved-2008.docx"))) + u'\n');

    result = run(QStringList{QStringLiteral("--defaults")} + output_args() << camera("Canon_40D.jpg"));
    EXPECT_EQ(result.out, QDir::toNativeSeparators(out_.filePath(QStringLiteral("写真一覧-2008.05.30.docx"))) + u'\n');

    result = run(QStringList{QStringLiteral("--set"), QStringLiteral("output_name=given")} + output_args()
                 << camera("Canon_40D.jpg"));
    EXPECT_EQ(result.out, QDir::toNativeSeparators(out_.filePath(QStringLiteral("given.docx"))) + u'\n');

    EXPECT_EQ(read_file(store), saved);
    EXPECT_EQ(files_below(config_.path()), QStringList{QStringLiteral("Velmoria/Zumoreka.json")});
}

TEST_F(Cli, ACoverTakesTheGivenValuesOverTheSavedOnesAndNamesWhatStaysEmpty)
{
    auto parts = template_parts();
    for (auto& [name, content] : parts) {
        if (name == QStringLiteral("word/document.xml"))
            content.replace("<w:p/>", "<w:p><w:r><w:t>{{工事名}}／{{場所}}／{{日付}}</w:t></w:r></w:p>");
    }
    const QString cover_template = out_.filePath(QStringLiteral("表紙.docx"));
    QFile template_file(cover_template);
    ASSERT_TRUE(template_file.open(QIODevice::WriteOnly));
    template_file.write(make_zip(parts));
    template_file.close();
#ifndef _WIN32
    // Remembered by the window: used unless --defaults, a given value goes over it.
    QDir(config_.path()).mkpath(QStringLiteral("Velmoria"));
    QFile store(config_.filePath(QStringLiteral("Velmoria/Zumoreka.json")));
    ASSERT_TRUE(store.open(QIODevice::WriteOnly));
    store.write(R"({"cover_count": "2", "cover_0_name": "場所", "cover_0_value": "八王子",)"
                R"( "cover_1_name": "工事名", "cover_1_value": "保存された名前"})");
    store.close();
#endif
    const QStringList common = QStringList{QStringLiteral("--template"), cover_template} + output_args();
    const QStringList given{QStringLiteral("--cover"), QStringLiteral("工事名=体育館"),
                            QStringLiteral("--cover=番号=7")};
    const auto paragraph_text = [](const Result& result) {
        const auto main = find_entry(read_zip(result.out.trimmed()), QStringLiteral("word/document.xml"));
        std::string text;
        const pugi::xml_document xml = parse_xml(main->content);
        for (const pugi::xpath_node& t : xml.select_nodes("/w:document/w:body/w:p[1]//w:t"))
            text += t.node().text().get();
        return QString::fromStdString(text);
    };

#ifndef _WIN32
    Result saved_run = run(common + given << camera("Canon_40D.jpg"));
    ASSERT_EQ(saved_run.status, 0) << saved_run.err.toStdString();
    EXPECT_EQ(paragraph_text(saved_run), QStringLiteral("体育館／八王子／"));
    EXPECT_TRUE(saved_run.err.endsWith(QStringLiteral("表紙の次の項目は空のままにしました。\n"
                                                      "・値のない項目（1 件）: 日付\n"
                                                      "ひな形の表紙にない項目の値は使いませんでした（1 件）: 番号\n")))
        << saved_run.err.toStdString();
    ASSERT_TRUE(QFile::remove(saved_run.out.trimmed()));
#endif

    const Result result = run(QStringList{QStringLiteral("--defaults")} + common + given << camera("Canon_40D.jpg"));
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(paragraph_text(result), QStringLiteral("体育館／／"));
    EXPECT_TRUE(result.err.contains(QStringLiteral("・値のない項目（2 件）: 場所、日付\n")))
        << result.err.toStdString();
}

TEST_F(Cli, FailedRunsExitWithOne)
{
    // A picture that cannot be read: the run's own message, nothing on standard output.
    const QString missing = out_.filePath(QStringLiteral("gone.jpg"));
    Result result = run(QStringList{QStringLiteral("--defaults"), QStringLiteral("--set"),
                                    QStringLiteral("datetime_type=docx生成日時")} +
                            output_args()
                        << camera("Canon_40D.jpg") << missing);
    EXPECT_EQ(result.status, 1);
    // The picture by name and place, then the system's own text for a missing file.
    QFile gone(missing);
    EXPECT_FALSE(gone.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.err, QStringLiteral("「gone.jpg」（2 枚目）: ") + gone.errorString() + u'\n');
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_EQ(files_below(out_.path()), QStringList());

    // No pictures at all.
    result = run(QStringList{QStringLiteral("--defaults")} + output_args());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, QStringLiteral("画像ファイルリストが空です。\n"));

    // The document cannot be saved where a folder is in the way.
    QDir(out_.path()).mkpath(QStringLiteral("x.docx"));
    result = run(QStringList{QStringLiteral("--defaults"), QStringLiteral("--set"), QStringLiteral("output_name=x")} +
                     output_args()
                 << camera("Canon_40D.jpg"));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, QStringLiteral("ファイル「") + out_.filePath(QStringLiteral("x.docx")) +
                              QStringLiteral("」はロックされていたため、保存に失敗しました。\n"));
}

// The pages instead of a document: one PNG a page at 100 dpi, nothing else written, settings untouched.
TEST_F(Cli, PreviewDirWritesOnePictureOfEachPage)
{
    QTemporaryDir work;
    QStringList pictures;
    for (int k = 0; k < 5; ++k) {
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::red);
        pictures << work.filePath(QStringLiteral("p%1.png").arg(k));
        ASSERT_TRUE(image.save(pictures.back()));
    }
    const QString folder = out_.filePath(QStringLiteral("pages"));
    Result result = run(QStringList{QStringLiteral("--defaults"), QStringLiteral("--preview-dir"), folder} + pictures);
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();
    const QStringList pages{QDir(folder).filePath(QStringLiteral("page-1.png")),
                            QDir(folder).filePath(QStringLiteral("page-2.png"))};
    // The paths as the system writes them (backslashes on Windows).
    EXPECT_EQ(result.out, QDir::toNativeSeparators(pages.join(u'\n')) + u'\n');
    EXPECT_EQ(files_below(out_.path()),
              (QStringList{QStringLiteral("pages/page-1.png"), QStringLiteral("pages/page-2.png")}));
    EXPECT_EQ(files_below(config_.path()), QStringList());
    // A4 of the template at 100 dpi.
    const QImage first(pages[0]);
    EXPECT_EQ(first.size(), QSize(827, 1169));

    // One picture of 50 mm × 30 mm on a page without heading or caption: the
    // table spans the text width between 20 mm margins, its one row is as tall
    // as the page leaves (297 - 2 × 25 mm margins - 1.5 × the template's 3 mm
    // font, to the mm below: 242 mm), the picture centred in it.
    result = run(QStringList{QStringLiteral("--defaults"), QStringLiteral("--set=gyousuu=1"),
                             QStringLiteral("--set=retsusuu=1"), QStringLiteral("--set=page_title=(指定なし)"),
                             QStringLiteral("--set=image_title=(指定なし)"), QStringLiteral("--set=image_width=50"),
                             QStringLiteral("--set=image_height=30"), QStringLiteral("--set=font_size=(指定なし)"),
                             QStringLiteral("--preview-dir"), folder, pictures[0]});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    const QImage page(pages[0]);
    QRect red;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (page.pixelColor(x, y) == QColor(Qt::red))
                red |= QRect(x, y, 1, 1);
    const double px = 100 / 25.4;
    EXPECT_NEAR(red.width(), 50 * px, 1.5);
    EXPECT_NEAR(red.height(), 30 * px, 1.5);
    EXPECT_NEAR(red.x() + red.width() / 2.0, 105 * px, 1.5);
    EXPECT_NEAR(red.y() + red.height() / 2.0, (25 + 242 / 2.0) * px, 1.5);
}

// The preview checks and fails as a run does, and writes no page then.
TEST_F(Cli, PreviewDirChecksAndFailsAsARun)
{
    const QString folder = out_.filePath(QStringLiteral("pages"));
    Result result = run(QStringList{QStringLiteral("--defaults"), QStringLiteral("--set=gyousuu=abc"),
                                    QStringLiteral("--preview-dir"), folder, camera("Canon_40D.jpg")});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, QStringLiteral("「行数」の欄が間違っています。\n"));
    result = run(QStringList{QStringLiteral("--defaults"), QStringLiteral("--set=gyousuu=30"),
                             QStringLiteral("--set=font_size=(指定なし)"), QStringLiteral("--preview-dir"), folder,
                             camera("Canon_40D.jpg")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              QStringLiteral(
                  "「Canon_40D.jpg」（1 枚目）: 画像を収める枠が小さすぎます。行数・列数・余白を見直してください。\n"));
    result = run(QStringList{QStringLiteral("--defaults"), QStringLiteral("--template"),
                             out_.filePath(QStringLiteral("none.docx")), QStringLiteral("--preview-dir"), folder,
                             camera("Canon_40D.jpg")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, QStringLiteral("生成に必要なファイル「template.docx」が見つかりません。\n「%1」\n")
                              .arg(QDir::toNativeSeparators(out_.filePath(QStringLiteral("none.docx")))));
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_EQ(files_below(out_.path()), QStringList());
}

// The template given by --template is named on the line after its failure,
// and only after a failure of the template: Word's own template with the
// default settings makes its document.
TEST_F(Cli, ATemplateGivenByPathIsNamedAfterItsFailure)
{
    const QString folder = out_.filePath(QStringLiteral("templates"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        const QString path = folder + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    };
    const QByteArray word = test_support::word_japanese_template().package;
    const auto styles = find_entry(read_zip_bytes(word), QStringLiteral("word/styles.xml"));
    ASSERT_TRUE(styles);
    QByteArray sizeless = styles->content;
    sizeless.replace(R"(<w:sz w:val="21"/>)", "");
    const QString word_path = write(QStringLiteral("Word 日本語.dotx"), word);
    const QString sizeless_path = write(QStringLiteral("sizeless.dotx"),
                                        test_support::with_part(word, QStringLiteral("word/styles.xml"), sizeless));
    const QString damaged_path = write(QStringLiteral("damaged.docx"), word.left(word.size() / 2));
    const QString named = QStringLiteral("\n「%1」\n");
    const struct {
        const char* what;
        QString template_path;
        QStringList more;
        int status;
        QString err; // empty: the document is made
    } cases[] = {
        {"Word's template", word_path, {}, 0, {}},
        {"no size anywhere",
         sizeless_path,
         {},
         1,
         QStringLiteral("テンプレートの「Normal」スタイルに文字の大きさがありません。") +
             named.arg(QDir::toNativeSeparators(sizeless_path))},
        {"a damaged file",
         damaged_path,
         {},
         1,
         QStringLiteral("生成に必要なファイル「template.docx」が見つかりません。") +
             named.arg(QDir::toNativeSeparators(damaged_path))},
        {"a failure of the settings is no failure of the template",
         word_path,
         {"--set", "gyousuu=30"},
         1,
         QStringLiteral(
             "「Canon_40D.jpg」（1 枚目）: 画像を収める枠が小さすぎます。行数・列数・余白を見直してください。\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString output = out_.filePath(QStringLiteral("out"));
        const Result result = run(QStringList{QStringLiteral("--defaults"), QStringLiteral("--template"),
                                              c.template_path, QStringLiteral("--output-dir"), output} +
                                  c.more + QStringList{camera("Canon_40D.jpg")});
        EXPECT_EQ(result.status, c.status);
        const QString saved =
            QStringLiteral("フォルダー「%1」にファイル「写真一覧-2008.05.30.docx」の保存に成功しました。\n")
                .arg(QDir::toNativeSeparators(output));
        EXPECT_EQ(result.err, c.err.isEmpty() ? saved : c.err);
        EXPECT_EQ(QDir(output).entryList({QStringLiteral("*.docx")}).size(), c.err.isEmpty() ? 1 : 0);
        QDir(output).removeRecursively();
    }
}

TEST_F(Cli, AFolderGivesItsPicturesInNameOrderAndTodaysFormatsAreCopiedAsJpegOrPng)
{
    QTemporaryDir in;
    const QString modern = QStringLiteral(TESTDATA_DIR "/modern/");
    ASSERT_TRUE(QDir().mkpath(in.filePath(QStringLiteral("b"))));
    const std::pair<const char*, const char*> copies[] = {
        {"webp/flower_exif_prefixed.webp", "a_flower.webp"},
        {"avif/kimono_imir_irot.avif", "b/kimono.AVIF"},
        {"heic/rgba8_alpha_128.heif", "IMG_10.heif"},
        {"heic/mono10_128.heif", "IMG_2.HEIC"},
    };
    for (const auto& [from, to] : copies)
        ASSERT_TRUE(QFile::copy(modern + QLatin1String(from), in.filePath(QLatin1String(to))));
    QFile notes(in.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();

    const Result result = run(
        QStringList{QStringLiteral("--defaults"), QStringLiteral("--set"), QStringLiteral("page_title=(指定なし)")} +
        output_args() + QStringList{in.path()});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    const QString path = result.out.trimmed();
    const auto [status, output] = validate_docx(path);
    EXPECT_EQ(status, 0) << output.toStdString();
    const auto entries = read_zip(path);
    const pugi::xml_document main = parse_xml(find_entry(entries, QStringLiteral("word/document.xml"))->content);
    QStringList captions;
    for (const pugi::xpath_node& text : main.select_nodes("//w:tc/w:p/w:r/w:t"))
        captions << QString::fromUtf8(text.node().text().get());
    EXPECT_EQ(captions, QStringList({"(1) a_flower.webp", "(2) kimono.AVIF", "(3) IMG_2.HEIC", "(4) IMG_10.heif"}));
    QStringList media;
    for (const auto& entry : entries) {
        if (entry.name.startsWith(u"word/media/"))
            media << entry.name.section(u'.', -1);
    }
    media.sort();
    // The one with transparency is a PNG; the rest are JPEGs.
    EXPECT_EQ(media, QStringList({"jpeg", "jpeg", "jpeg", "png"}));
}

namespace {

// The rows of a notes sheet as "NAME: NOTE", in order.
QStringList sheet_rows(const QString& path)
{
    QStringList rows;
    for (const NotesCsvRecord& record : read_notes_csv(path))
        rows << record.name + QStringLiteral(": ") + record.note;
    return rows;
}

void write_bytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The lines of every cell's caption paragraph, its line breaks as "\n".
QStringList cell_texts(const QString& document)
{
    const pugi::xml_document main =
        parse_xml(find_entry(read_zip(document), QStringLiteral("word/document.xml"))->content);
    QStringList texts;
    for (const pugi::xpath_node& paragraph : main.select_nodes("//w:tc/w:p[2]/w:r")) {
        QString text;
        for (pugi::xml_node child : paragraph.node().children()) {
            if (std::string_view(child.name()) == "w:t")
                text += QString::fromUtf8(child.text().get());
            else if (std::string_view(child.name()) == "w:br")
                text += u'\n';
        }
        texts << text;
    }
    return texts;
}

} // namespace

// --notes reads a sheet, --notes-from-photos fills what is still empty from
// the photos' own descriptions, whatever their order on the command line;
// --write-notes writes the sheet instead of a document.
TEST_F(Cli, NotesFromASheetAndFromThePhotos)
{
    // no_exif.jpg describes itself ("Der Goalie bin ig"); Canon_40D.jpg does not.
    const QString described = camera("no_exif.jpg");
    const QString plain = camera("Canon_40D.jpg");
    const QString sheet = out_.filePath(QStringLiteral("in.csv"));
    const QString written = out_.filePath(QStringLiteral("out.csv"));
    const QByteArray header = "ファイル名,メモ\r\n";
    const struct {
        const char* name;
        QByteArray sheet; // empty: no --notes
        bool from_photos;
        bool photos_first; // --notes-from-photos before --notes
        QStringList rows;
    } cases[] = {
        {"descriptions only", "", true, false, {"no_exif.jpg: Der Goalie bin ig", "Canon_40D.jpg: "}},
        {"sheet only",
         header + "Canon_40D.jpg,\"港の朝\r\n二行目\"\r\n",
         false,
         false,
         {"no_exif.jpg: ", "Canon_40D.jpg: 港の朝\n二行目"}},
        {"the sheet first, descriptions fill the rest",
         header + "Canon_40D.jpg,港の朝\r\n",
         true,
         false,
         {"no_exif.jpg: Der Goalie bin ig", "Canon_40D.jpg: 港の朝"}},
        {"a sheet's note wins over the description",
         header + "no_exif.jpg,手書きのメモ\r\n",
         true,
         false,
         {"no_exif.jpg: 手書きのメモ", "Canon_40D.jpg: "}},
        {"in either order on the command line",
         header + "no_exif.jpg,手書きのメモ\r\n",
         true,
         true,
         {"no_exif.jpg: 手書きのメモ", "Canon_40D.jpg: "}},
        {"neither: empty notes", "", false, false, {"no_exif.jpg: ", "Canon_40D.jpg: "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(written);
        QStringList arguments{QStringLiteral("--defaults")};
        if (c.from_photos && c.photos_first)
            arguments << QStringLiteral("--notes-from-photos");
        if (!c.sheet.isEmpty()) {
            write_bytes(sheet, c.sheet);
            arguments << QStringLiteral("--notes") << sheet;
        }
        if (c.from_photos && !c.photos_first)
            arguments << QStringLiteral("--notes-from-photos");
        const Result result = run(arguments + QStringList{QStringLiteral("--write-notes"), written} + output_args() +
                                  QStringList{described, plain});
        EXPECT_EQ(result.status, 0) << result.err.toStdString();
        EXPECT_EQ(result.out, QDir::toNativeSeparators(written) + u'\n');
        EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();
        EXPECT_EQ(sheet_rows(written), c.rows);
        // An export: no document.
        EXPECT_EQ(QDir(out_.path()).entryList({QStringLiteral("*.docx")}, QDir::Files), QStringList());
        QFile::remove(sheet);
    }
}

// The notes go into the document under the captions; rows that match no
// photo are named on standard error and the run goes on.
TEST_F(Cli, NotesGoIntoTheDocument)
{
    const QString sheet = out_.filePath(QStringLiteral("in.csv"));
    write_bytes(sheet, "ファイル名,メモ\r\n"
                       "Canon_40D.jpg,\"港の朝\n\n三行目\"\r\n"
                       "gone.jpg,どこにもない\r\n");
    const Result result =
        run(QStringList{QStringLiteral("--defaults"), QStringLiteral("--notes"), sheet,
                        QStringLiteral("--notes-from-photos"), QStringLiteral("--set=image_title=%F")} +
            output_args() + QStringList{camera("Canon_40D.jpg"), camera("no_exif.jpg")});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    const QString document = result.out.trimmed();
    EXPECT_EQ(result.err, QStringLiteral("次のファイルのメモは取り込みませんでした。\n"
                                         "・一覧にないファイル（1 件）: gone.jpg\n"
                                         "フォルダー「%1」にファイル「%2」の保存に成功しました。\n")
                              .arg(QDir::toNativeSeparators(out_.path()), QFileInfo(document).fileName()));
    const auto [status, output] = validate_docx(document);
    EXPECT_EQ(status, 0) << output.toStdString();
    EXPECT_EQ(cell_texts(document), (QStringList{QStringLiteral("Canon_40D.jpg\n港の朝\n\n三行目"),
                                                 QStringLiteral("no_exif.jpg\nDer Goalie bin ig")}));
}

// A sheet that cannot be read or written ends the tool with the notes' own
// text before anything is written.
TEST_F(Cli, NotesThatCannotBeReadOrWrittenFail)
{
    QTemporaryDir in;
    const QString bad = in.filePath(QStringLiteral("bad.csv"));
    write_bytes(bad, "name,note\r\nCanon_40D.jpg,x\r\n");
    const QString missing = in.filePath(QStringLiteral("none.csv"));
    // A file stands where the sheet's folder would be made.
    write_bytes(in.filePath(QStringLiteral("blocker")), "x");
    const QString unwritable = in.filePath(QStringLiteral("blocker/out.csv"));
    QFile gone(missing);
    gone.open(QIODevice::ReadOnly);
    const struct {
        const char* name;
        QStringList arguments;
        QString err;
    } cases[] = {
        {"no header",
         {"--notes", bad},
         QStringLiteral("「%1」からメモを読み込めません。最初の行に「メモ」と、「ファイル名」か「パス」の見出しが要"
                        "ります。\n")
             .arg(QDir::toNativeSeparators(bad))},
        {"no header, before an export",
         {"--notes", bad, "--write-notes", out_.filePath(QStringLiteral("out.csv"))},
         QStringLiteral("「%1」からメモを読み込めません。最初の行に「メモ」と、「ファイル名」か「パス」の見出しが要"
                        "ります。\n")
             .arg(QDir::toNativeSeparators(bad))},
        {"no file",
         {"--notes", missing},
         QStringLiteral("メモのファイル「%1」を開けません。\n%2\n")
             .arg(QDir::toNativeSeparators(missing), gone.errorString())},
        {"no folder to write in",
         {"--notes-from-photos", "--write-notes", unwritable},
         QStringLiteral("フォルダー「%1」を作れません。\n")
             .arg(QDir::toNativeSeparators(in.filePath(QStringLiteral("blocker"))))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result result = run(QStringList{QStringLiteral("--defaults")} + c.arguments + output_args() +
                                  QStringList{camera("Canon_40D.jpg")});
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.out.isEmpty());
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(files_below(out_.path()), QStringList());
    }
}

// The sheet names the photos by their full paths and makes its folder; read
// back for the same photos given another way (full paths instead of paths
// from the working folder), it finds each of them, two of one name too.
TEST_F(Cli, AWrittenSheetFindsItsPhotosHoweverTheyAreGiven)
{
    QDir out(out_.path());
    ASSERT_TRUE(out.mkpath(QStringLiteral("a")));
    ASSERT_TRUE(out.mkpath(QStringLiteral("b")));
    ASSERT_TRUE(out.mkpath(QStringLiteral("in")));
    for (const QString& copy : {QStringLiteral("a/IMG.jpg"), QStringLiteral("b/IMG.jpg")})
        ASSERT_TRUE(QFile::copy(camera("Canon_40D.jpg"), out.filePath(copy)));
    const QStringList relative{QStringLiteral("a/IMG.jpg"), QStringLiteral("b/IMG.jpg")};
    const QStringList full{out.filePath(relative[0]), out.filePath(relative[1])};

    // Paths from the working folder (the sheet lies elsewhere) and a row of each kind that finds nothing.
    const QString edited = out.filePath(QStringLiteral("in/edited.csv"));
    write_bytes(edited, "ファイル名,パス,メモ\r\n"
                        ",a/IMG.jpg,Aのメモ\r\n"
                        ",b/IMG.jpg,Bのメモ\r\n"
                        "img.jpg,,どちらか\r\n"
                        ",,名前がない\r\n");
    const QString written = out.filePath(QStringLiteral("made/for/notes.csv"));
    Result result = run(QStringList{QStringLiteral("--defaults"), QStringLiteral("--notes"), edited,
                                    QStringLiteral("--write-notes"), written} +
                        relative);
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, QDir::toNativeSeparators(written) + u'\n');
    EXPECT_EQ(result.err, QStringLiteral("次のファイルのメモは取り込みませんでした。\n"
                                         "・ファイル名のない行（1 件）: 5 行目\n"
                                         "・一覧に同じ名前が複数あるファイル（1 件）: img.jpg\n"
                                         "同じ名前のファイルは「パス」の列で区別できます。\n"));
    std::vector<NotesCsvRecord> records = read_notes_csv(written);
    ASSERT_EQ(records.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(records[i].path, QDir::toNativeSeparators(full[int(i)]));
    EXPECT_EQ(sheet_rows(written),
              (QStringList{QStringLiteral("IMG.jpg: Aのメモ"), QStringLiteral("IMG.jpg: Bのメモ")}));

    // The same photos by their full paths, in the other order.
    const QString again = out.filePath(QStringLiteral("again.csv"));
    result = run(QStringList{QStringLiteral("--defaults"), QStringLiteral("--notes"), written,
                             QStringLiteral("--write-notes"), again, full[1], full[0]});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();
    EXPECT_EQ(sheet_rows(again), (QStringList{QStringLiteral("IMG.jpg: Bのメモ"), QStringLiteral("IMG.jpg: Aのメモ")}));
}
