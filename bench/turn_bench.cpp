// A quarter turn of a photo-sized picture: Qt's QImage::transformed beside
// turn_upright, for the pixel formats that decoding gives (24-bit RGB from
// TurboJPEG, 32-bit from Qt's readers, 8-bit grey), at 3 and 12 megapixels.
//
//   cmake --build build --target turn_bench
//   build/bin/turn_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//   ZUMOREKA_SYSTEM_ALLOCATOR=1 build/bin/turn_bench   # without keeping freed memory (see platform/memory.h)
#include "pictures/image_codec.h"
#include "platform/memory.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QTransform>

namespace {

QSize size_of(int megapixels)
{
    return megapixels == 3 ? QSize(2048, 1536) : QSize(4000, 3000);
}

QImage picture(int megapixels, QImage::Format format)
{
    QImage image(size_of(megapixels), format);
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (qsizetype i = 0; i < image.bytesPerLine(); ++i)
            line[i] = uchar(i * 7 + y * 13);
    }
    return image;
}

const QImage::Format formats[] = {QImage::Format_RGB888, QImage::Format_RGB32, QImage::Format_Grayscale8};

void set_label(benchmark::State& state, const QImage& image)
{
    state.SetLabel(std::to_string(image.width()) + "x" + std::to_string(image.height()) + ", " +
                   std::to_string(image.depth()) + " bit");
    state.SetBytesProcessed(state.iterations() * image.sizeInBytes());
}

// state.range(0): megapixels; state.range(1): index into `formats`.
void qt_transformed(benchmark::State& state)
{
    const QImage image = picture(int(state.range(0)), formats[state.range(1)]);
    for (auto _ : state) {
        QImage turned = image.transformed(QTransform().rotate(90));
        benchmark::DoNotOptimize(turned.constBits());
    }
    set_label(state, image);
}

void turned_upright(benchmark::State& state)
{
    const QImage image = picture(int(state.range(0)), formats[state.range(1)]);
    for (auto _ : state) {
        QImage turned = turn_upright(image, 6);
        benchmark::DoNotOptimize(turned.constBits());
    }
    set_label(state, image);
}

void arguments(benchmark::internal::Benchmark* b)
{
    for (const int megapixels : {3, 12})
        for (int format = 0; format < 3; ++format)
            b->Args({megapixels, format});
    b->ArgNames({"MP", "format"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(qt_transformed)->Apply(arguments);
BENCHMARK(turned_upright)->Apply(arguments);

int main(int argc, char** argv)
{
    // As both programs run: freed pictures' memory is kept for the next.
    // ZUMOREKA_SYSTEM_ALLOCATOR=1 measures the C library's own behaviour.
    if (qEnvironmentVariableIntValue("ZUMOREKA_SYSTEM_ALLOCATOR") != 1)
        platform::keep_freed_picture_memory();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
