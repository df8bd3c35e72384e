// The 48×48 preview of any file: the first byte picks the source's extension,
// the rest is its content.
#include <QFile>

#include "core/errors.h"
#include "core/image_prep.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QString source = fuzz_file(QStringLiteral("preview") + picture_extension(data[0]),
                                     QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    try {
        const QImage preview = load_preview(source, QSize(48, 48));
        if (preview.size() != QSize(48, 48))
            __builtin_trap();
    } catch (const Failure&) {
    }
    QFile::remove(source);
    return 0;
}
