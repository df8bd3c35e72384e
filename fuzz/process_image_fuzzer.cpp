// The prepared copy of any file: the first byte picks the source's extension,
// the rest is its content.
#include <QFile>

#include "core/errors.h"
#include "core/image_prep.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QString source = fuzz_file(QStringLiteral("source") + picture_extension(data[0]),
                                     QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    try {
        QFile::remove(process_image(source));
    } catch (const Failure&) {
    }
    QFile::remove(source);
    return 0;
}
