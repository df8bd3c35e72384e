// Any CSV file of notes: its encoding told (decode_csv_bytes), its records
// read (parse_csv) and the notes sheet read from it (parse_notes_csv). Every
// record written back with csv_field must read back as the same cells, and
// every cell guarded against formulas must unguard to itself.
#include <QStringList>

#include "base/errors.h"
#include "notes/csv_format.h"
#include "notes/notes_csv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        (void)parse_notes_csv(bytes, QStringLiteral("fuzz.csv"));
    } catch (const ZumorekaError&) {
        // Not UTF-8 nor Japanese, no header, or an open quote: told to the user.
    }
    const std::optional<QString> text = decode_csv_bytes(bytes);
    if (!text)
        return 0;
    const std::optional<std::vector<CsvRecord>> records = parse_csv(*text);
    if (!records)
        return 0;
    QString written;
    for (const CsvRecord& record : *records) {
        QStringList fields;
        for (const QString& cell : record.cells) {
            fields << csv_field(cell);
            if (unguard_formula(guard_formula(cell)) != cell)
                __builtin_trap();
        }
        written += fields.join(u',') + QStringLiteral("\r\n");
    }
    const std::optional<std::vector<CsvRecord>> again = parse_csv(written);
    if (!again || again->size() != records->size())
        __builtin_trap();
    for (std::size_t i = 0; i < records->size(); ++i) {
        if ((*again)[i].cells != (*records)[i].cells)
            __builtin_trap();
    }
    return 0;
}
