// Preparing a 12-megapixel HEIC beside its floor: libheif decoding the file once
// (as the preparation does: primary picture, 8-bit RGB, tiles on every core)
// and TurboJPEG encoding the picture once at the copy's quality. Goal: the
// preparation takes at most 1.3 times the floor, both measured in this run.
// The photos come from bench/make-heic-photos (heif-enc out of a large photo).
//
//   cmake -S . -B build -G Ninja -DZUMOREKA_BENCH=ON
//   cmake --build build --target modern_bench
//   bench/make-heic-photos build/bench-photos
//   build/bin/modern_bench build/bench-photos/photo_12mp.heic --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true   (one line)
#include "pictures/image_codec.h"
#include "pictures/image_prep.h"

#include <cstdio>
#include <memory>

#include <benchmark/benchmark.h>
#include <libheif/heif.h>
#include <turbojpeg.h>

#include <QFile>
#include <QThread>

namespace {

QString heic_path;

void prepare_heic(benchmark::State& state)
{
    for (auto _ : state) {
        const QString copy = process_image(heic_path);
        state.PauseTiming();
        QFile::remove(copy);
        state.ResumeTiming();
    }
}
BENCHMARK(prepare_heic)->Unit(benchmark::kMillisecond)->UseRealTime();

void libheif_decode_and_turbojpeg_encode(benchmark::State& state)
{
    QFile file(heic_path);
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("cannot read the HEIC");
        return;
    }
    const QByteArray data = file.readAll();
    for (auto _ : state) {
        heif_context* context = heif_context_alloc();
        heif_context_set_max_decoding_threads(context, QThread::idealThreadCount());
        heif_context_read_from_memory_without_copy(context, data.constData(), size_t(data.size()), nullptr);
        heif_image_handle* handle = nullptr;
        heif_context_get_primary_image_handle(context, &handle);
        heif_image* image = nullptr;
        if (heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr).code !=
            heif_error_Ok) {
            state.SkipWithError("libheif cannot decode the HEIC");
            return;
        }
        int stride = 0;
        const uint8_t* pixels = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
        tjhandle tj = tjInitCompress();
        unsigned char* jpeg = nullptr;
        unsigned long jpeg_size = 0;
        tjCompress2(tj, pixels, heif_image_get_primary_width(image), stride, heif_image_get_primary_height(image),
                    TJPF_RGB, &jpeg, &jpeg_size, TJSAMP_420, jpeg_quality, 0);
        benchmark::DoNotOptimize(jpeg_size);
        tjFree(jpeg);
        tjDestroy(tj);
        heif_image_release(image);
        heif_image_handle_release(handle);
        heif_context_free(context);
    }
}
BENCHMARK(libheif_decode_and_turbojpeg_encode)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: modern_bench PHOTO.heic [benchmark options]\n");
        return 2;
    }
    heic_path = QString::fromLocal8Bit(argv[1]);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
