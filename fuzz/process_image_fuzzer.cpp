// The prepared copy of any file: the first byte picks the source's extension,
// the rest is its content.
#include <QFile>

#include "core/errors.h"
#include "core/image_prep.h"
#include "fuzz/fuzz_support.h"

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
