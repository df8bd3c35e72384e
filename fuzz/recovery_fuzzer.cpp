// Any recovery copy, read as the window reads it at start (read_recovery). A
// copy that reads, written as save_recovery writes it (in memory: the atomic
// save's flush to disk would leave a few runs a second) and read again, keeps
// its entries' number, their notes and its list file; a relative path, which
// the program never writes, becomes absolute against the working folder on
// the first writing, so from then on the copy stays the same.
#include "base/errors.h"
#include "fuzz/fuzz_support.h"
#include "notes/entries_json.h"
#include "notes/recovery.h"

namespace {

const JsonKind RECOVERY_KIND{QStringLiteral("zumoreka-recovery"), QStringLiteral("復元用のファイル")};

RecoveryCopy written_and_read(const RecoveryCopy& copy, const QString& path)
{
    const QJsonObject extra{{QStringLiteral("list_file"), copy.list_file}};
    QJsonObject object;
    RecoveryCopy again;
    again.entries = read_entries_json(RECOVERY_KIND, entries_json(RECOVERY_KIND, copy.entries, QString(), extra),
                                      QString(), path, &object);
    again.list_file = object.value(QStringLiteral("list_file")).toString();
    return again;
}

} // namespace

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
    const RecoveryCopy once = written_and_read(*copy, path);
    if (once.list_file != copy->list_file || once.entries.size() != copy->entries.size())
        __builtin_trap();
    for (std::size_t i = 0; i < once.entries.size(); ++i) {
        if (once.entries[i].note != copy->entries[i].note)
            __builtin_trap();
    }
    if (written_and_read(once, path) != once)
        __builtin_trap();
    return 0;
}
