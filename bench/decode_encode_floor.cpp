// The floor of preparing a list of JPEG photos: each file read into memory
// first, then, on one thread, decoded once by TurboJPEG to 24-bit RGB and
// encoded once at the copy's quality with 4:2:0 chroma, one after another.
// No preparation of these photos can do less work. Prints the wall and the
// processor seconds of the decoding and encoding alone; exits 1 when any
// file fails to decode or encode.
//
//   build/bin/decode_encode_floor photo1.jpg photo2.jpg ...
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <turbojpeg.h>

#include "pictures/image_codec.h"

namespace {

double cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::vector<unsigned char>> files;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
    }
    tjhandle decoder = tjInitDecompress();
    tjhandle encoder = tjInitCompress();
    if (!decoder || !encoder) {
        std::fprintf(stderr, "%s\n", tjGetErrorStr2(nullptr));
        return 1;
    }
    std::vector<unsigned char> pixels;
    unsigned long long encoded_bytes = 0;
    const auto wall_start = std::chrono::steady_clock::now();
    const double cpu_start = cpu_seconds();
    for (size_t i = 0; i < files.size(); ++i) {
        const std::vector<unsigned char>& jpeg = files[i];
        int width = 0, height = 0, subsampling = 0, colorspace = 0;
        if (tjDecompressHeader3(decoder, jpeg.data(), static_cast<unsigned long>(jpeg.size()), &width, &height,
                                &subsampling, &colorspace) != 0 ||
            width < 1 || height < 1) {
            std::fprintf(stderr, "%s: %s\n", argv[i + 1], tjGetErrorStr2(decoder));
            return 1;
        }
        // One buffer for all, grown to the largest photo: no fresh pages to
        // fault in per photo, the least that decoding can cost.
        if (pixels.size() < size_t(width) * size_t(height) * 3)
            pixels.resize(size_t(width) * size_t(height) * 3);
        if (tjDecompress2(decoder, jpeg.data(), static_cast<unsigned long>(jpeg.size()), pixels.data(), width, 0,
                          height, TJPF_RGB, 0) != 0) {
            std::fprintf(stderr, "%s: %s\n", argv[i + 1], tjGetErrorStr2(decoder));
            return 1;
        }
        unsigned char* out = nullptr;
        unsigned long out_size = 0;
        const int rc = tjCompress2(encoder, pixels.data(), width, 0, height, TJPF_RGB, &out, &out_size, TJSAMP_420,
                                   jpeg_quality, 0);
        tjFree(out);
        if (rc != 0) {
            std::fprintf(stderr, "%s: %s\n", argv[i + 1], tjGetErrorStr2(encoder));
            return 1;
        }
        encoded_bytes += out_size;
    }
    const double cpu = cpu_seconds() - cpu_start;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    tjDestroy(encoder);
    tjDestroy(decoder);
    std::printf("%.3f %.3f %llu\n", wall, cpu, encoded_bytes);
    return 0;
}
