#pragma once

#include <memory>

#include <turbojpeg.h>

#include "core/errors.h"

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
