// The notes of a list of 1000 photos: their own descriptions read (what
// "写真の説明をメモに取り込む" does), the CSV sheet written and read back and
// matched, the list file and the recovery copy saved (atomically, flushed to
// disk) and read. The photos are 1000 copies of the camera samples in a
// temporary folder (warm in the page cache after the first pass).
//
//   cmake -S . -B build -DZUMOREKA_BENCH=ON && cmake --build build --target notes_bench
//   build/bin/notes_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "notes/list_file.h"
#include "notes/notes_csv.h"
#include "notes/photo_note.h"
#include "notes/recovery.h"
#include "pictures/photo_description.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int PHOTOS = 1000;

// The copies, made once for the whole run.
class Photos {
public:
    Photos()
    {
        const QDir source(QStringLiteral(BENCH_CAMERA_PHOTOS));
        const QStringList names = source.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
        for (int i = 0; i < PHOTOS && !names.isEmpty(); ++i) {
            const QString name = names[i % names.size()];
            const QString copy = dir_.filePath(QStringLiteral("%1 %2").arg(i, 4, 10, QChar(u'0')).arg(name));
            if (QFile::copy(source.filePath(name), copy))
                entries_.push_back({copy, QString()});
        }
    }

    const std::vector<NoteEntry>& entries() const { return entries_; }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    std::vector<NoteEntry> entries_;
};

const Photos& photos()
{
    static const Photos copies;
    return copies;
}

// The entries with notes of a few lines each, as a user would write them.
std::vector<NoteEntry> noted_entries()
{
    std::vector<NoteEntry> entries = photos().entries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i].note = QStringLiteral("%1 枚目：港の朝、晴れ。\n足場の点検、異常なし。").arg(i + 1);
    return entries;
}

void photo_descriptions(benchmark::State& state)
{
    const std::vector<NoteEntry>& entries = photos().entries();
    for (auto _ : state) {
        int described = 0;
        for (const NoteEntry& entry : entries)
            described += photo_description(entry.path).isEmpty() ? 0 : 1;
        benchmark::DoNotOptimize(described);
    }
    state.SetItemsProcessed(state.iterations() * qint64(entries.size()));
    state.SetLabel(std::to_string(entries.size()) + " photos");
}

void notes_csv_written_and_read(benchmark::State& state)
{
    const std::vector<NoteEntry> entries = noted_entries();
    std::vector<NotesCsvRow> rows;
    for (const NoteEntry& entry : entries)
        rows.push_back({entry.path, QDateTime(QDate(2023, 7, 15), QTime(9, 30)), entry.note});
    const QString csv = photos().file(QStringLiteral("notes.csv"));
    for (auto _ : state) {
        write_notes_csv(csv, rows);
        std::vector<NoteEntry> read_back = entries;
        import_notes(csv, read_back, QDir::currentPath());
        benchmark::DoNotOptimize(read_back);
    }
    state.SetItemsProcessed(state.iterations() * qint64(entries.size()));
}

void notes_csv_rows_with_capture_times(benchmark::State& state)
{
    const std::vector<NoteEntry>& entries = photos().entries();
    for (auto _ : state)
        benchmark::DoNotOptimize(notes_csv_rows(entries));
    state.SetItemsProcessed(state.iterations() * qint64(entries.size()));
}

void list_file_saved_and_opened(benchmark::State& state)
{
    const std::vector<NoteEntry> entries = noted_entries();
    const QString list = photos().file(QStringLiteral("list.zmlist"));
    for (auto _ : state) {
        save_list_file(list, entries);
        benchmark::DoNotOptimize(open_list_file(list));
    }
    state.SetItemsProcessed(state.iterations() * qint64(entries.size()));
}

void recovery_saved(benchmark::State& state)
{
    const RecoveryCopy copy{noted_entries(), photos().file(QStringLiteral("list.zmlist"))};
    const QString file = photos().file(QStringLiteral("recovery/recovery.json"));
    for (auto _ : state)
        save_recovery(copy, file);
    state.SetItemsProcessed(state.iterations() * qint64(copy.entries.size()));
}

} // namespace

BENCHMARK(photo_descriptions)->Unit(benchmark::kMillisecond);
BENCHMARK(notes_csv_rows_with_capture_times)->Unit(benchmark::kMillisecond);
BENCHMARK(notes_csv_written_and_read)->Unit(benchmark::kMillisecond);
BENCHMARK(list_file_saved_and_opened)->Unit(benchmark::kMillisecond);
BENCHMARK(recovery_saved)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
