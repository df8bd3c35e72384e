#include "app/cli_options.h"

#include "base/text.h"
#include "settings/catalogue.h"

namespace cli {

namespace {

// `value` as a whole number from 1 to `max`; empty for any other text.
std::optional<int> count_from_one(const QString& value, int max)
{
    const std::optional<long long> count = read_whole_number(value);
    if (!count || *count < 1 || *count > max)
        return std::nullopt;
    return static_cast<int>(*count);
}

// The usage error of an `option` given `value` where it takes 1 to `max`.
QString not_a_count(QStringView option, int max, const QString& value)
{
    return QStringLiteral("%1 には 1 から %2 までの整数を指定してください（「%3」）。")
        .arg(option, QString::number(max), value);
}

// Takes the `value` of the option `name` into `options`; the text of a usage
// error when the value is refused.
using TakeValue = std::optional<QString> (*)(Options& options, QStringView name, const QString& value);

struct ValueOption {
    QStringView name;
    TakeValue take;
    // The value is a file or folder: an empty one names nothing and is refused as a missing one.
    bool names_file = false;
};

// The options that take a value.
const ValueOption VALUE_OPTIONS[] = {
    {u"--set",
     [](Options& options, QStringView, const QString& value) -> std::optional<QString> {
         const qsizetype equals = value.indexOf(u'=');
         if (equals <= 0)
             return QStringLiteral("--set には NAME=VALUE の形で指定してください（「%1」）。").arg(value);
         options.sets.emplace_back(value.left(equals), value.mid(equals + 1));
         return std::nullopt;
     }},
    {u"--cover",
     [](Options& options, QStringView, const QString& value) -> std::optional<QString> {
         const qsizetype equals = value.indexOf(u'=');
         if (equals <= 0 || value.left(equals).trimmed().isEmpty())
             return QStringLiteral("--cover には NAME=VALUE の形で指定してください（「%1」）。").arg(value);
         options.cover.emplace_back(value.left(equals).trimmed(), value.mid(equals + 1));
         return std::nullopt;
     }},
    {u"--template",
     [](Options& options, QStringView, const QString& value) -> std::optional<QString> {
         options.template_path = value;
         return std::nullopt;
     },
     true},
    {u"--output-dir",
     [](Options& options, QStringView, const QString& value) -> std::optional<QString> {
         options.output_dir = value;
         return std::nullopt;
     },
     true},
    {u"--preview-dir",
     [](Options& options, QStringView, const QString& value) -> std::optional<QString> {
         options.preview_dir = value;
         return std::nullopt;
     },
     true},
    {u"--notes",
     [](Options& options, QStringView, const QString& value) -> std::optional<QString> {
         options.notes_csv = value;
         return std::nullopt;
     },
     true},
    {u"--write-notes",
     [](Options& options, QStringView, const QString& value) -> std::optional<QString> {
         options.write_notes = value;
         return std::nullopt;
     },
     true},
    {u"--jobs",
     [](Options& options, QStringView name, const QString& value) -> std::optional<QString> {
         const std::optional<int> jobs = count_from_one(value, MAX_JOBS);
         if (!jobs)
             return not_a_count(name, MAX_JOBS, value);
         options.jobs = *jobs;
         return std::nullopt;
     }},
    {u"--volume-limit-mb",
     [](Options& options, QStringView name, const QString& value) -> std::optional<QString> {
         const std::optional<int> megabytes = count_from_one(value, MAX_VOLUME_LIMIT_MB);
         if (!megabytes)
             return not_a_count(name, MAX_VOLUME_LIMIT_MB, value);
         options.volume_limit_bytes = *megabytes * BYTES_PER_MB;
         return std::nullopt;
     }},
};

const ValueOption* value_option(QStringView name)
{
    for (const ValueOption& option : VALUE_OPTIONS) {
        if (option.name == name)
            return &option;
    }
    return nullptr;
}

} // namespace

Request parse_arguments(const QStringList& arguments)
{
    Options options;
    bool only_images = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (only_images || !argument.startsWith(u"--")) {
            options.images << argument;
            continue;
        }
        if (argument == u"--") {
            only_images = true;
            continue;
        }
        if (argument == u"--version")
            return Version{};
        QString name = argument;
        std::optional<QString> value;
        if (const qsizetype equals = argument.indexOf(u'='); equals > 0) {
            name = argument.left(equals);
            value = argument.mid(equals + 1);
        }
        if (name == u"--help")
            return Help{};
        if (name == u"--defaults" || name == u"--section-breaks" || name == u"--notes-from-photos") {
            if (value)
                return UsageError{QStringLiteral("%1 に値は付けられません。").arg(name)};
            (name == u"--defaults"         ? options.defaults
             : name == u"--section-breaks" ? options.section_breaks
                                           : options.notes_from_photos) = true;
            continue;
        }
        const ValueOption* option = value_option(name);
        if (!option)
            return UsageError{QStringLiteral("不明なオプションです: %1").arg(name)};
        if (!value) {
            if (i + 1 >= arguments.size())
                return UsageError{QStringLiteral("%1 には値が必要です。").arg(name)};
            value = arguments[++i];
        }
        if (option->names_file && value->isEmpty())
            return UsageError{QStringLiteral("%1 には値が必要です。").arg(name)};
        if (std::optional<QString> refused = option->take(options, option->name, *value))
            return UsageError{*refused};
    }
    return options;
}

QString usage()
{
    QString names;
    for (const settings::SettingInfo& info : settings::CATALOGUE)
        names += QStringLiteral("  %1  %2\n").arg(from_utf8(info.base_name), -17).arg(from_utf8(info.label));
    return QStringLiteral(
               "使い方: zumoreka-cli [--defaults] [--set NAME=VALUE]... [--cover NAME=VALUE]... [--template PATH] "
               "[--output-dir DIR] [--jobs N] IMAGE...\n"
               "\n"
               "IMAGE を順に並べた写真一覧（.docx）を1つ作ります。ウィンドウの「docx生成」と同じ処理です。\n"
               "IMAGE にフォルダーを指定すると、その中とサブフォルダーの画像ファイルを名前順に並べます。\n"
               "写真のメモ（--notes、--notes-from-photos）は各画像の下、画像タイトルの次の行から（台帳では画像の右のメモの欄に）書きます。\n"
               "\n"
               "  --defaults         保存された設定ではなく、初期設定から始める\n"
               "  --set NAME=VALUE   設定 NAME（下記）に VALUE を使う。繰り返し指定できる\n"
               "  --template PATH    ひな形の文書（既定: 開始フォルダー、その親、プログラムのフォルダーの親の\n"
               "                     template.docx、なければプログラムのフォルダーの親の\n"
               "                     share/zumoreka/template.docx）\n"
               "  --output-dir DIR   文書の保存先。なければ作る（既定: デスクトップ）\n"
               "  --jobs N           画像を N 個のスレッドで並行して準備する（既定: CPU のスレッド数）。\n"
               "                     1 なら1枚ずつ順に。文書はスレッドの数によらず同じ\n"
               "  --volume-limit-mb N  文書の大きさの上限を N MB（N×1000000 バイト、1〜%3）にする\n"
               "                     （既定: 500）。上限を超える文書は「名前 (1).docx」「名前 (2).docx」…\n"
               "                     の巻にページの区切りで分けて保存し、標準出力に各巻のフルパスを出す\n"
               "  --preview-dir DIR  文書の代わりに、ページのプレビューを DIR に page-1.png, page-2.png, …\n"
               "                     （100 dpi）として書き出す（標準出力に各ファイルのフルパス）\n"
               "  --notes FILE.csv   写真ごとのメモを CSV（見出し「ファイル名,パス,撮影日時,メモ」）から読み、\n"
               "                     文書の各画像の下（台帳ではメモの欄）に書く。パスかファイル名で一覧に合わない行は\n"
               "                     標準エラーに知らせて飛ばす\n"
               "  --notes-from-photos  メモが空の写真に、写真自身の説明（XMP・EXIF・IPTC）をメモとして使う\n"
               "                     （--notes の後に）\n"
               "  --write-notes FILE.csv  文書を作らず、一覧の写真とメモ（--notes・--notes-from-photos\n"
               "                     の後）を Excel で開ける CSV に書き出す（標準出力にそのフルパス）\n"
               "  --cover NAME=VALUE  ひな形の本文にある {{NAME}} を VALUE で埋め、本文を表紙として1ページ目に\n"
               "                     残す（写真は次のページから）。繰り返し指定できる。指定のない項目は保存された\n"
               "                     値（--defaults では空）を使う。{{…}} のないひな形の本文は使わない\n"
               "  --section-breaks   台帳（--set layout=台帳）でフォルダーごとに改ページする（既定: しない）。\n"
               "                     台帳は複数のフォルダーの写真をフォルダーの名前の行で区切る\n"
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

} // namespace cli
