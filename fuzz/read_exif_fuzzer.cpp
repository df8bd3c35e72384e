// EXIF of any bytes: never throws.
#include "pictures/image_prep.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ExifInfo info = read_exif(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    (void)info;
    return 0;
}
