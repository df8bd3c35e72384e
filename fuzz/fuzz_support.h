#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A folder of the temporary folder for one fuzzing process, removed at exit.
inline const QTemporaryDir& fuzz_folder()
{
    static const QTemporaryDir folder;
    return folder;
}

// Writes `bytes` to `name` in the fuzzing folder and returns its path.
inline QString fuzz_file(const QString& name, const QByteArray& bytes)
{
    const QString path = fuzz_folder().filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}

// One of the image list's extensions, chosen by a byte of the input.
inline QString picture_extension(unsigned char choice)
{
    static const char* const extensions[] = {".jpg", ".png", ".gif", ".tif", ".bmp", ".dib", ".jpeg", ".tiff"};
    return QString::fromLatin1(extensions[choice % (sizeof extensions / sizeof *extensions)]);
}
