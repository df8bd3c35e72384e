// The 48×48 preview of any file: the first byte picks the source's extension,
// the rest is its content.
#include <QFile>

#include "base/errors.h"
#include "fuzz/fuzz_support.h"
#include "pictures/image_prep.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString source = fuzz_source(QStringLiteral("preview"), data, size);
    if (source.isEmpty())
        return 0;
    try {
        const QImage preview = load_preview(source, QSize(48, 48));
        if (preview.size() != QSize(48, 48))
            __builtin_trap();
    } catch (const Failure&) {
    }
    QFile::remove(source);
    return 0;
}
