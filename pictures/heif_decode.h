#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <optional>

// HEIF and AVIF pictures (HEIC, HEIF, AVIF) through libheif, on memory buffers
// only. Failures throw Failure with libheif's own text (or a Japanese sentence
// where the check is ours); nothing is written to a console.

// True when `data` starts like a HEIF or AVIF file: an ISO base media "ftyp"
// box with a HEIF or AVIF brand.
bool looks_like_heif(const QByteArray& data);

// Decodes the primary picture of the HEIF/AVIF file held in `data`, with the
// container's own transforms applied (rotation, mirror, clean aperture): the
// picture as the phone shows it. The declared size is checked against the
// pixel limit before anything is decoded. Pictures above 8 bits come out at 8
// bits. The result is Format_RGB888, or Format_RGBA8888 (premultiplied when
// the file says so) for a picture with an alpha plane; it may share memory with
// libheif's buffer, released when the last copy of the QImage goes.
// With a valid `at_least`, the smallest thumbnail stored in the file that
// covers `at_least` in both directions is decoded instead, when there is one.
// Grid tiles are decoded on up to QThread::idealThreadCount() threads.
QImage decode_heif(const QByteArray& data, QSize at_least = QSize());

// The TIFF structure (from its "II"/"MM" header on) of the primary picture's
// EXIF item; empty when the file has none or it cannot be read. Never throws.
std::optional<QByteArray> heif_exif(const QByteArray& data);

// The XMP packet of the primary picture (its "mime" item of content type
// "application/rdf+xml"); empty when the file has none or it cannot be read.
// Never throws.
std::optional<QByteArray> heif_xmp(const QByteArray& data);
