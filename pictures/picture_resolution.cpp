#include "pictures/picture_resolution.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr double CM_PER_INCH = 2.54;
constexpr double METRES_PER_INCH = 0.0254;

// Bounds-checked reads; `ok` turns false at the first read past the end.
class Reader {
public:
    explicit Reader(const QByteArray& data) : data_(data) {}

    bool has(qsizetype offset, qsizetype length) const
    {
        return offset >= 0 && length >= 0 && offset <= data_.size() - length;
    }
    uint32_t byte(qsizetype offset) const { return has(offset, 1) ? uint8_t(data_[offset]) : fail(); }
    uint32_t be16(qsizetype offset) const { return byte(offset) << 8 | byte(offset + 1); }
    uint32_t le16(qsizetype offset) const { return byte(offset + 1) << 8 | byte(offset); }
    uint32_t be32(qsizetype offset) const { return be16(offset) << 16 | be16(offset + 2); }
    uint32_t le32(qsizetype offset) const { return le16(offset + 2) << 16 | le16(offset); }
    bool starts_with(qsizetype offset, const char* text, qsizetype length) const
    {
        return has(offset, length) && std::memcmp(data_.constData() + offset, text, size_t(length)) == 0;
    }
    bool ok() const { return ok_; }

private:
    uint32_t fail() const
    {
        ok_ = false;
        return 0;
    }
    const QByteArray& data_;
    mutable bool ok_ = true;
};

std::optional<Resolution> positive(double x, double y)
{
    if (x > 0 && y > 0)
        return Resolution{x, y};
    return std::nullopt;
}

std::optional<Resolution> jpeg_resolution(const Reader& r)
{
    qsizetype pos = 2;
    while (r.has(pos, 4) && r.byte(pos) == 0xFF) {
        const uint32_t marker = r.byte(pos + 1);
        if (marker == 0xFF) {
            ++pos; // fill byte
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) // the image data begins, or the file ends
            break;
        const qsizetype length = r.be16(pos + 2);
        if (marker == 0xE0 && length >= 14 && r.starts_with(pos + 4, "JFIF\0", 5)) {
            const uint32_t units = r.byte(pos + 11);
            const double x = r.be16(pos + 12);
            const double y = r.be16(pos + 14);
            if (!r.ok())
                return std::nullopt;
            if (units == 1)
                return positive(x, y);
            if (units == 2)
                return positive(x * CM_PER_INCH, y * CM_PER_INCH);
            return std::nullopt; // units 0: an aspect ratio only
        }
        pos += 2 + length;
    }
    return std::nullopt;
}

std::optional<Resolution> png_resolution(const Reader& r)
{
    qsizetype pos = 8;
    while (r.has(pos, 8)) {
        const qsizetype length = r.be32(pos);
        if (r.starts_with(pos + 4, "IDAT", 4) || r.starts_with(pos + 4, "IEND", 4))
            break;
        if (r.starts_with(pos + 4, "pHYs", 4) && length == 9) {
            const double x = r.be32(pos + 8);
            const double y = r.be32(pos + 12);
            const uint32_t unit = r.byte(pos + 16);
            if (!r.ok() || unit != 1) // 0: an aspect ratio only
                return std::nullopt;
            return positive(x * METRES_PER_INCH, y * METRES_PER_INCH);
        }
        pos += 12 + length;
    }
    return std::nullopt;
}

std::optional<Resolution> bmp_resolution(const Reader& r)
{
    if (r.le32(14) < 40)
        return std::nullopt; // an old header without resolution
    const double x = int32_t(r.le32(38));
    const double y = int32_t(r.le32(42));
    if (!r.ok())
        return std::nullopt;
    return positive(x * METRES_PER_INCH, y * METRES_PER_INCH);
}

std::optional<Resolution> tiff_resolution(const Reader& r, bool little)
{
    const auto u16 = [&](qsizetype offset) { return little ? r.le16(offset) : r.be16(offset); };
    const auto u32 = [&](qsizetype offset) { return little ? r.le32(offset) : r.be32(offset); };
    const qsizetype ifd = u32(4);
    const uint32_t entries = u16(ifd);
    double x = 0;
    double y = 0;
    uint32_t unit = 2; // inches unless stated otherwise
    for (uint32_t i = 0; i < entries && r.ok(); ++i) {
        const qsizetype entry = ifd + 2 + qsizetype(i) * 12;
        const uint32_t tag = u16(entry);
        const uint32_t type = u16(entry + 2);
        if ((tag == 282 || tag == 283) && type == 5) { // RATIONAL
            const qsizetype value = u32(entry + 8);
            const double denominator = u32(value + 4);
            const double number = denominator == 0 ? 0 : u32(value) / denominator;
            (tag == 282 ? x : y) = number;
        } else if (tag == 296 && type == 3) { // SHORT
            unit = u16(entry + 8);
        }
    }
    if (!r.ok() || unit == 1)
        return std::nullopt;
    if (unit == 3)
        return positive(x * CM_PER_INCH, y * CM_PER_INCH);
    return positive(x, y);
}

} // namespace

std::optional<Resolution> stated_resolution(const QByteArray& data)
{
    const Reader r(data);
    if (r.starts_with(0, "\xFF\xD8", 2))
        return jpeg_resolution(r);
    if (r.starts_with(0, "\x89PNG\r\n\x1A\n", 8))
        return png_resolution(r);
    if (r.starts_with(0, "BM", 2))
        return bmp_resolution(r);
    if (r.starts_with(0, "II*\0", 4))
        return tiff_resolution(r, true);
    if (r.starts_with(0, "MM\0*", 4))
        return tiff_resolution(r, false);
    return std::nullopt;
}
