// Time of process_image per photo beside its floor, TurboJPEG decoding the
// photo once and encoding it once at the copy's quality, and the peak memory
// of one preparation (measured in a fresh process, image_prep_peak).
//
//   cmake -S . -B build -G Ninja -DZUMOREKA_BENCH=ON
//   cmake --build build --target image_prep_bench
//   build/bin/image_prep_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "base/errors.h"
#include "pictures/image_codec.h"
#include "pictures/image_prep.h"
#include "pictures/picture_memory.h"
#include "platform/memory.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

struct Photo {
    QString path;
    std::string name;
    QByteArray bytes;
    int width = 0, height = 0;
};

std::vector<Photo> load_photos()
{
    std::vector<Photo> photos;
    const QDir dir(QStringLiteral(BENCH_PHOTOS));
    for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name)) {
        Photo photo{info.filePath(), info.fileName().toStdString(), {}, 0, 0};
        QFile file(photo.path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        photo.bytes = file.readAll();
        tjhandle tj = tjInitDecompress();
        int subsampling = 0, colorspace = 0;
        tjDecompressHeader3(tj, reinterpret_cast<const unsigned char*>(photo.bytes.constData()),
                            static_cast<unsigned long>(photo.bytes.size()), &photo.width, &photo.height, &subsampling,
                            &colorspace);
        tjDestroy(tj);
        photos.push_back(photo);
    }
    return photos;
}

void prepare(benchmark::State& state, const Photo* photo)
{
    for (auto _ : state) {
        const QString copy = process_image(photo->path);
        state.PauseTiming();
        QFile::remove(copy);
        state.ResumeTiming();
    }
}

// Decoding once and encoding once, from and to memory: what no preparation
// of a JPEG can beat.
void decode_encode_once(benchmark::State& state, const Photo* photo)
{
    tjhandle decoder = tjInitDecompress();
    tjhandle encoder = tjInitCompress();
    std::vector<unsigned char> pixels(size_t(photo->width) * photo->height * 3);
    const auto* jpeg = reinterpret_cast<const unsigned char*>(photo->bytes.constData());
    for (auto _ : state) {
        if (tjDecompress2(decoder, jpeg, static_cast<unsigned long>(photo->bytes.size()), pixels.data(), photo->width,
                          0, photo->height, TJPF_RGB, 0) != 0) {
            state.SkipWithError(tjGetErrorStr2(decoder));
            break;
        }
        unsigned char* out = nullptr;
        unsigned long out_size = 0;
        const int rc = tjCompress2(encoder, pixels.data(), photo->width, 0, photo->height, TJPF_RGB, &out, &out_size,
                                   TJSAMP_420, jpeg_quality, 0);
        benchmark::DoNotOptimize(out);
        tjFree(out);
        if (rc != 0) {
            state.SkipWithError(tjGetErrorStr2(encoder));
            break;
        }
    }
    tjDestroy(encoder);
    tjDestroy(decoder);
}

// Keeps the console output and remembers each benchmark's milliseconds per
// iteration: the median when repetitions are asked for, else the one run.
class Collector : public benchmark::ConsoleReporter {
public:
    Collector() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                median[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration)
                single[name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double ms(const std::string& name) { return median.count(name) ? median[name] : single[name]; }

private:
    std::map<std::string, double> median, single;
};

} // namespace

int main(int argc, char** argv)
{
    // As a run prepares pictures: the allocator set up as the programs set
    // it, and the memory of one picture kept for the next.
    platform::keep_freed_picture_memory();
    const KeepPictureMemory keep_memory;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const std::vector<Photo> photos = load_photos();
    if (photos.empty()) {
        std::fprintf(stderr, "no photos in %s\n", BENCH_PHOTOS);
        return 1;
    }
    try {
        QFile::remove(process_image(photos.front().path)); // plugins and libraries loaded once
    } catch (const Failure& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    for (const Photo& photo : photos) {
        benchmark::RegisterBenchmark(("prepare/" + photo.name).c_str(), prepare, &photo)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("floor/" + photo.name).c_str(), decode_encode_once, &photo)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    std::printf("\n%-24s %10s %10s %7s   %9s %9s %9s %9s %9s\n", "photo", "prepare", "floor", "ratio", "decoded",
                "before", "peak", "increase", "limit");
    std::printf("%-24s %10s %10s %7s   %9s %9s %9s %9s %9s\n", "", "ms", "ms", "(<1.3)", "MB (RGB)", "MB", "MB", "MB",
                "MB");
    const QString peak_tool = QCoreApplication::applicationDirPath() + QStringLiteral("/image_prep_peak");
    for (const Photo& photo : photos) {
        const double prepare_ms = collector.ms("prepare/" + photo.name);
        const double floor_ms = collector.ms("floor/" + photo.name);
        QProcess peak;
        peak.start(peak_tool, {photo.path});
        peak.waitForFinished(-1);
        const QList<QByteArray> kb = peak.readAllStandardOutput().simplified().split(' ');
        const double before = kb.size() == 2 ? kb[0].toDouble() / 1024 : -1;
        const double peak_mb = kb.size() == 2 ? kb[1].toDouble() / 1024 : -1;
        const double decoded = double(photo.width) * photo.height * 3 / (1024 * 1024);
        std::printf("%-24s %10.1f %10.1f %7.2f   %9.1f %9.1f %9.1f %9.1f %9.1f\n", photo.name.c_str(), prepare_ms,
                    floor_ms, floor_ms > 0 ? prepare_ms / floor_ms : 0, decoded, before, peak_mb, peak_mb - before,
                    2 * decoded + 32);
    }
    benchmark::Shutdown();
    return 0;
}
