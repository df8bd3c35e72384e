#pragma once

#include <QByteArray>
#include <QString>

// Writes `bytes` as the whole content of the file at `path` through a
// temporary file beside it that replaces the file only when complete and
// flushed to disk (QSaveFile): a crash at any moment leaves either the old
// file or the new one, whole. Throws ZumorekaError with `message` (where "%1"
// stands for the path in the system's own form) followed on a new line by the
// file system's text; the old file is untouched then and no temporary file is
// left. Internal to notes/.
void save_file_atomically(const QString& path, const QByteArray& bytes, const QString& message);

// Reads the whole file at `path`, of at most `limit` bytes. Throws
// ZumorekaError: with `open_message` followed by the file system's text when
// it cannot be read, with `size_message` when it is larger ("%1" stands for
// the path in both). Internal to notes/.
QByteArray read_small_file(const QString& path, qint64 limit, const QString& open_message, const QString& size_message);
