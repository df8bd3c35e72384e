#include "notes/entries_json.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <cmath>

#include "base/errors.h"

namespace {

// How many folders `folder` (absolute, cleaned) lies below its root.
qsizetype depth_below_root(const QString& folder)
{
    return folder.split(u'/', Qt::SkipEmptyParts).size() - (folder.startsWith(QStringLiteral("//")) ? 1 : 0) -
           (folder.size() >= 2 && folder[1] == u':' ? 1 : 0);
}

QString stored_path(const QString& path, const QString& base_folder)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (base_folder.isEmpty())
        return absolute;
    const QString relative = QDir(base_folder).relativeFilePath(absolute);
    if (QDir::isAbsolutePath(relative))
        return absolute; // another drive
    qsizetype ups = 0;
    for (const QString& part : relative.split(u'/')) {
        if (part != QStringLiteral(".."))
            break;
        ++ups;
    }
    // A way that climbs to the root is no shorter than the path itself, and
    // breaks when only the file is moved.
    if (ups >= depth_below_root(QDir::cleanPath(base_folder)))
        return absolute;
    return relative;
}

QString opened_path(const QString& stored, const QString& base_folder)
{
    if (QDir::isAbsolutePath(stored) || base_folder.isEmpty())
        return QDir::cleanPath(stored);
    return QDir::cleanPath(QDir(base_folder).absoluteFilePath(stored));
}

[[noreturn]] void damaged(const JsonKind& kind, const QString& path, const QString& detail = QString())
{
    QString text =
        QStringLiteral("%1「%2」は壊れているため開けません。").arg(kind.what, QDir::toNativeSeparators(path));
    if (!detail.isEmpty())
        text += u'\n' + detail;
    throw ZumorekaError(text);
}

} // namespace

QByteArray entries_json(const JsonKind& kind, const std::vector<NoteEntry>& entries, const QString& base_folder,
                        const QJsonObject& extra)
{
    QJsonArray list;
    for (const NoteEntry& entry : entries)
        list.append(QJsonObject{{QStringLiteral("path"), stored_path(entry.path, base_folder)},
                                {QStringLiteral("note"), entry.note}});
    QJsonObject object = extra;
    object.insert(QStringLiteral("format"), kind.format);
    object.insert(QStringLiteral("version"), ENTRIES_JSON_VERSION);
    object.insert(QStringLiteral("entries"), list);
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

std::vector<NoteEntry> read_entries_json(const JsonKind& kind, const QByteArray& bytes, const QString& base_folder,
                                         const QString& path, QJsonObject* object)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        damaged(kind, path, error.errorString());
    if (!document.isObject())
        damaged(kind, path);
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("format")) != QJsonValue(kind.format))
        throw ZumorekaError(
            QStringLiteral("「%1」はズモレカの%2ではありません。").arg(QDir::toNativeSeparators(path), kind.what));
    const QJsonValue version = root.value(QStringLiteral("version"));
    const double number = version.toDouble(-1);
    if (!version.isDouble() || number < 1 || number != std::floor(number))
        damaged(kind, path);
    if (number > ENTRIES_JSON_VERSION)
        throw ZumorekaError(QStringLiteral("%1「%2」はこのズモレカより新しい版（%3）で保存されたため開けません。"
                                           "ズモレカを新しくしてください。")
                                .arg(kind.what, QDir::toNativeSeparators(path), QString::number(number, 'f', 0)));
    const QJsonValue list = root.value(QStringLiteral("entries"));
    if (!list.isArray())
        damaged(kind, path);
    std::vector<NoteEntry> entries;
    for (const QJsonValue& item : list.toArray()) {
        const QJsonValue stored = item.toObject().value(QStringLiteral("path"));
        const QJsonValue note = item.toObject().value(QStringLiteral("note"));
        if (!item.isObject() || !stored.isString() || stored.toString().isEmpty() ||
            !(note.isString() || note.isUndefined()))
            damaged(kind, path);
        entries.push_back({opened_path(stored.toString(), base_folder), note_text(note.toString())});
    }
    if (object)
        *object = root;
    return entries;
}
