// The prepared copy of any file: the first byte picks the source's extension,
// the rest is its content.
#include <QFile>

#include "base/errors.h"
#include "fuzz/fuzz_support.h"
#include "pictures/image_prep.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString source = fuzz_source(QStringLiteral("source"), data, size);
    if (source.isEmpty())
        return 0;
    try {
        QFile::remove(process_image(source));
    } catch (const Failure&) {
    }
    QFile::remove(source);
    return 0;
}
