#include "notes/save_file.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <algorithm>

#include "base/errors.h"

namespace {

[[noreturn]] void fail(const QString& message, const QString& path, const QString& system_text)
{
    QString text = message.arg(QDir::toNativeSeparators(path));
    if (!system_text.isEmpty())
        text += u'\n' + system_text;
    throw ZumorekaError(text);
}

} // namespace

void save_file_atomically(const QString& path, const QByteArray& bytes, const QString& message)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(message, path, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString text = file.errorString();
        file.cancelWriting();
        fail(message, path, text);
    }
    if (!file.commit())
        fail(message, path, file.errorString());
}

QByteArray read_small_file(const QString& path, qint64 limit, const QString& open_message, const QString& size_message)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(open_message, path, file.errorString());
    if (file.size() > limit)
        fail(size_message, path, QString());
    // What the file holds and one byte more, to tell a file that grew past
    // the limit meanwhile. One read of the limit would take a buffer of that
    // size (64 MiB) for every small file.
    QByteArray bytes;
    qint64 want = std::min(file.size(), limit) + 1;
    while (bytes.size() <= limit) {
        const QByteArray chunk = file.read(std::min(want, limit + 1 - bytes.size()));
        if (chunk.isEmpty())
            break;
        bytes += chunk;
        want = qint64(1) << 20;
    }
    if (file.error() != QFileDevice::NoError)
        fail(open_message, path, file.errorString());
    if (bytes.size() > limit)
        fail(size_message, path, QString());
    return bytes;
}
