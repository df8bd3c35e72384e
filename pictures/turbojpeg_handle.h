#pragma once

#include <memory>

#include <QByteArray>

#include <turbojpeg.h>

#include "base/errors.h"

// A TurboJPEG instance, destroyed with its owner.
struct TjDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjDeleter>;

// TurboJPEG's text of the last failure of `handle` (of creating one: null).
inline Failure tj_failure(void* handle)
{
    return Failure(QString::fromLocal8Bit(tjGetErrorStr2(handle)));
}

// A new decompressor (or compressor). Throws Failure with TurboJPEG's text.
inline TjHandle new_decompressor()
{
    TjHandle tj(tjInitDecompress());
    if (!tj)
        throw tj_failure(nullptr);
    return tj;
}

inline TjHandle new_compressor()
{
    TjHandle tj(tjInitCompress());
    if (!tj)
        throw tj_failure(nullptr);
    return tj;
}

// What a JPEG stream's header declares.
struct JpegHeader {
    int width = 0;
    int height = 0;
    int subsampling = 0; // a TJSAMP_ value
    int colorspace = 0;  // a TJCS_ value
};

// Reads the header of the JPEG stream `data` with the decompressor `tj` and
// checks the declared size against the limits (check_declared_size). Throws
// Failure: TurboJPEG's text for a header it cannot read, ours for a size.
JpegHeader read_jpeg_header(void* tj, const QByteArray& data);
