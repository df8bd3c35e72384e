// The page preview's two moments: the first preview of a page of 12 large
// photos (every picture decoded at reduced size), and the redraw after a
// setting changed, with the pictures kept. Goals: 500 ms and 100 ms.
//
//   cmake -S . -B build -G Ninja -DZUMOREKA_BENCH=ON
//   cmake --build build --target page_preview_bench
//   QT_QPA_PLATFORM=offscreen build/bin/page_preview_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "settings/persistence.h"
#include "ui/page_preview.h"

namespace {

// Twelve large JPEGs under paths of their own, so that none is decoded from the
// cache: the large photos of the test data, copied round.
QStringList twelve_large_photos(const QTemporaryDir& folder)
{
    const QFileInfoList large =
        QDir(QStringLiteral(BENCH_PHOTOS)).entryInfoList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    QStringList photos;
    for (int k = 0; k < 12; ++k) {
        const QString copy = folder.filePath(QStringLiteral("photo-%1.jpg").arg(k));
        QFile::copy(large.at(k % large.size()).filePath(), copy);
        photos << copy;
    }
    return photos;
}

GenerationPlaces places()
{
    GenerationPlaces p;
    p.template_path = QStringLiteral(TEMPLATE_DOCX);
    return p;
}

PagePreviewWindow::Inputs inputs(const QStringList& photos, const char* rows)
{
    PagePreviewWindow::Inputs in{settings::builtin_settings(), photos};
    in.settings.gyousuu.value = rows;
    in.settings.retsusuu.value = "4";
    return in;
}

void first_preview_of_twelve_large_photos(benchmark::State& state)
{
    QTemporaryDir folder;
    const QStringList photos = twelve_large_photos(folder);
    for (auto _ : state) {
        PagePreviewWindow window(places(), [&] { return inputs(photos, "3"); });
        window.resize(520, 680);
        window.update_now();
        if (window.page_count() != 1 || window.decoded_count() != 12)
            state.SkipWithError("the page did not come out");
    }
}
BENCHMARK(first_preview_of_twelve_large_photos)->Unit(benchmark::kMillisecond);

void redraw_after_a_setting_changed(benchmark::State& state)
{
    QTemporaryDir folder;
    const QStringList photos = twelve_large_photos(folder);
    bool three = true;
    PagePreviewWindow window(places(), [&] { return inputs(photos, three ? "3" : "4"); });
    window.resize(520, 680);
    window.update_now();
    for (auto _ : state) {
        three = !three;
        window.update_now();
    }
    if (window.decoded_count() != 12)
        state.SkipWithError("pictures were decoded again");
}
BENCHMARK(redraw_after_a_setting_changed)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
