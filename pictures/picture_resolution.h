#pragma once

#include <QByteArray>
#include <optional>

// The resolution a picture file states, in dots per inch on each axis.
struct Resolution {
    double x = 0;
    double y = 0;
};

// Reads the resolution stated in a file's bytes: the JFIF density of a JPEG,
// the pHYs chunk of a PNG, the pixels per metre of a BMP, XResolution and
// YResolution of a TIFF's first image. Empty when the file states none (GIF,
// a JPEG whose density gives only the aspect ratio, a zero value) or cannot
// be read that far. Never throws.
std::optional<Resolution> stated_resolution(const QByteArray& data);
