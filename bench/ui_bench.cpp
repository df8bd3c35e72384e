// The window's two costly moments: the 48×48 preview of a large photo, and
// 200 photos added in one batch (inserts, count, and the one preview that the
// batch leaves to draw). Goals: under 40 ms and under 1 s.
//
//   cmake -S . -B build -G Ninja -DZUMOREKA_BENCH=ON
//   cmake --build build --target ui_bench
//   QT_QPA_PLATFORM=offscreen build/bin/ui_bench
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

#include "pictures/image_prep.h"
#include "platform/settings_store.h"
#include "settings/persistence.h"
#include "ui/dialogs.h"
#include "ui/zumoreka_application.h"

namespace {

// A 9.1-megapixel JPEG (4608×1976), and the camera photos beside the large ones.
const QString LARGE_PHOTO = QStringLiteral(BENCH_PHOTOS "/HMD_Nokia_8.3_5G.jpg");
const QString CAMERA = QStringLiteral(BENCH_PHOTOS "/../camera");
// The folder of the HEIC/HEIF, AVIF and WebP samples.
const QString MODERN = QStringLiteral(BENCH_PHOTOS "/../../modern/");

void preview_of_a_large_photo(benchmark::State& state)
{
    for (auto _ : state) {
        QImage preview = load_preview(LARGE_PHOTO, QSize(48, 48));
        benchmark::DoNotOptimize(preview);
    }
}
BENCHMARK(preview_of_a_large_photo)->Unit(benchmark::kMillisecond);

void two_hundred_photos_in_one_batch(benchmark::State& state)
{
    QStringList photos;
    for (const QFileInfo& info : QDir(CAMERA).entryInfoList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        photos.append(info.filePath());
    QStringList batch;
    while (batch.size() < 200)
        batch.append(photos.at(batch.size() % photos.size()));

    QTemporaryDir folder;
    auto store = platform::settings_store_at(folder.filePath(QStringLiteral("Velmoria")).toStdString(), "Zumoreka");
    settings::create_settings_key(*store);
    QWidget root;
    ZumorekaApplication window(root, *store, GenerationPlaces{}, {});
    root.show();
    QApplication::processEvents();

    for (auto _ : state) {
        window.dnd_notify(batch);
        window.list_panel().flush_preview();
        QApplication::processEvents();

        state.PauseTiming();
        window.image_list().selection().select(
            QItemSelection(window.image_list().model().index(0), window.image_list().model().index(199)),
            QItemSelectionModel::ClearAndSelect);
        window.commandDeleteItems();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(two_hundred_photos_in_one_batch)->Unit(benchmark::kMillisecond);

// A window over settings of its own, shown, with an empty list.
struct BenchWindow {
    BenchWindow()
        : store(platform::settings_store_at(folder.filePath(QStringLiteral("Velmoria")).toStdString(), "Zumoreka"))
    {
        settings::create_settings_key(*store);
        window = std::make_unique<ZumorekaApplication>(root, *store, GenerationPlaces{}, QStringList{});
        root.show();
        QApplication::processEvents();
    }
    QTemporaryDir folder;
    std::unique_ptr<platform::SettingsStore> store;
    QWidget root;
    std::unique_ptr<ZumorekaApplication> window;
};

// A folder of 5000 files in 10 subfolders, 4000 of them pictures by name (empty
// files: listing reads no picture), added through the window as a drop is.
// Goal: under 1 s with a warm cache.
void folder_of_five_thousand_files(benchmark::State& state)
{
    QTemporaryDir photos;
    for (int folder = 0; folder < 10; ++folder) {
        const QString dir = photos.filePath(QStringLiteral("day %1").arg(folder));
        QDir().mkpath(dir);
        for (int i = 0; i < 500; ++i) {
            QFile file(dir + QStringLiteral("/IMG_%1.%2").arg(i).arg(i % 5 == 4 ? "txt" : (i % 2 ? "JPG" : "heic")));
            file.open(QIODevice::WriteOnly);
        }
    }
    BenchWindow bench;
    for (auto _ : state) {
        bench.window->dnd_notify({photos.path()});
        QApplication::processEvents();

        state.PauseTiming();
        if (bench.window->image_list().count() != 4000)
            state.SkipWithError("not 4000 entries");
        bench.window->image_list().model().setStringList({});
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(folder_of_five_thousand_files)->Unit(benchmark::kMillisecond);

// 500 photos with EXIF (the camera photos and the modern samples in turn),
// sorted by capture time through the window's command, from reversed order.
// Goal: under 1 s with a warm cache.
void sort_five_hundred_photos_by_capture_time(benchmark::State& state)
{
    QStringList photos;
    for (const QFileInfo& info : QDir(CAMERA).entryInfoList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        photos.append(info.filePath());
    for (const char* kind : {"heic", "avif", "webp"})
        for (const QFileInfo& info : QDir(MODERN + QLatin1String(kind)).entryInfoList(QDir::Files, QDir::Name))
            photos.append(info.filePath());
    QStringList batch;
    while (batch.size() < 500)
        batch.append(photos.at(batch.size() % photos.size()));
    BenchWindow bench;
    bench.window->dnd_notify(batch);
    for (auto _ : state) {
        bench.window->list_panel().commandSortByTime();

        state.PauseTiming();
        bench.window->list_panel().commandReverse();
        state.ResumeTiming();
    }
}
BENCHMARK(sort_five_hundred_photos_by_capture_time)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Dialogs::answer_in_tests(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
