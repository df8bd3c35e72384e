// Any recovery copy, read as the window reads it at start (read_recovery). A
// copy that reads, saved and read again, gives back the same copy.
#include "base/errors.h"
#include "fuzz/fuzz_support.h"
#include "notes/recovery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz_file(QStringLiteral("recovery.json"),
                                   QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    std::optional<RecoveryCopy> copy;
    try {
        copy = read_recovery(path);
    } catch (const ZumorekaError&) {
        return 0; // damaged, another kind of file or a newer one: told to the user
    }
    if (!copy)
        __builtin_trap(); // the file is there
    const QString saved = fuzz_folder().filePath(QStringLiteral("saved.json"));
    save_recovery(*copy, saved);
    if (read_recovery(saved) != copy)
        __builtin_trap();
    return 0;
}
