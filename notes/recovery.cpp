#include "notes/recovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

#include "base/errors.h"
#include "base/text.h"
#include "notes/entries_json.h"
#include "notes/save_file.h"
#include "platform/recovery_location.h"

namespace {

constexpr qint64 MAX_RECOVERY_BYTES = qint64(64) << 20;

JsonKind recovery_kind()
{
    return {QStringLiteral("zumoreka-recovery"), QStringLiteral("復元用のファイル")};
}

} // namespace

QString recovery_file_path()
{
    const std::filesystem::path file = platform::recovery_file();
    if (file.empty())
        return {};
    return QDir::fromNativeSeparators(from_path(file));
}

void save_recovery(const RecoveryCopy& copy, const QString& path)
{
    if (path.isEmpty())
        throw ZumorekaError(QStringLiteral("復元用のファイルの置き場所が分かりません。"));
    const QString message = QStringLiteral("復元用のファイル「%1」を保存できません。");
    const QFileInfo file(path);
    if (!QDir().mkpath(file.absolutePath()))
        throw ZumorekaError(
            message.arg(QDir::toNativeSeparators(path)) + u'\n' +
            QStringLiteral("フォルダー「%1」を作れません。").arg(QDir::toNativeSeparators(file.absolutePath())));
    const QJsonObject extra{{QStringLiteral("list_file"), copy.list_file}};
    save_file_atomically(path, entries_json(recovery_kind(), copy.entries, QString(), extra), message);
}

std::optional<RecoveryCopy> read_recovery(const QString& path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const QByteArray bytes =
        read_small_file(path, MAX_RECOVERY_BYTES, QStringLiteral("復元用のファイル「%1」を開けません。"),
                        QStringLiteral("復元用のファイル「%1」は大きすぎます（64 MB まで）。"));
    QJsonObject object;
    RecoveryCopy copy;
    copy.entries = read_entries_json(recovery_kind(), bytes, QString(), path, &object);
    copy.list_file = object.value(QStringLiteral("list_file")).toString();
    return copy;
}

bool remove_recovery(const QString& path)
{
    QFile::remove(path);
    return !QFileInfo::exists(path);
}
