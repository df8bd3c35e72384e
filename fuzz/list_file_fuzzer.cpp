// Any list file, opened as the user opens one (open_list_file). A list that
// opens, saved beside it and opened again, gives back the same entries.
#include "base/errors.h"
#include "fuzz/fuzz_support.h"
#include "notes/list_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz_file(QStringLiteral("photos.zmlist"),
                                   QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    std::vector<NoteEntry> entries;
    try {
        entries = open_list_file(path);
    } catch (const ZumorekaError&) {
        return 0; // damaged, another kind of file or a newer one: told to the user
    }
    const QString saved = fuzz_folder().filePath(QStringLiteral("saved.zmlist"));
    save_list_file(saved, entries);
    if (open_list_file(saved) != entries)
        __builtin_trap();
    return 0;
}
