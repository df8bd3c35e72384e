// Any list file, opened as the user opens one (open_list_file). A list that
// opens, written as save_list_file writes it (in memory: the atomic save's
// flush to disk would leave a few runs a second) and read again, gives back
// the same entries.
#include "base/errors.h"
#include "fuzz/fuzz_support.h"
#include "notes/entries_json.h"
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
    const JsonKind kind{QStringLiteral("zumoreka-list"), QStringLiteral("リストファイル")};
    const QString folder = fuzz_folder().path();
    if (read_entries_json(kind, entries_json(kind, entries, folder), folder, path) != entries)
        __builtin_trap();
    return 0;
}
