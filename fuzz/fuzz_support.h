#pragma once

#include <cstddef>
#include <cstdint>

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
    static const char* const extensions[] = {".jpg",  ".png",  ".gif",  ".tif",  ".bmp", ".dib",
                                             ".jpeg", ".tiff", ".heic", ".webp", ".avif"};
    return QString::fromLatin1(extensions[choice % (sizeof extensions / sizeof *extensions)]);
}

// The source file of one input: its first byte picks the extension (after
// `stem`), the rest is the content. Empty for an empty input.
inline QString fuzz_source(const QString& stem, const uint8_t* data, size_t size)
{
    if (size < 1)
        return {};
    return fuzz_file(stem + picture_extension(data[0]),
                     QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
}
