#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

#include "pictures/picture_formats.h"

// Checks that stand between a source file and the decoders: what may be read
// at all, which kinds of content are decoded, and whether the data that a
// picture's own structure declares is really in the file. Decoders trust
// sizes that the file states (libpng allocates a text chunk's declared length
// before reading it; Qt's BMP and GIF readers return a picture with black
// rows where the data ends), so these run first.
//
// Every check throws Failure with a Japanese sentence that names the picture
// by `path` exactly as the caller gives it (the path from the image list), and
// never writes to a console.

// A source file holds at most this many bytes (1 GiB); a larger one is
// refused before it is read.
inline constexpr qint64 max_source_bytes = qint64(1) << 30;

// Reads the source at `path` whole. Throws Failure: the operating system's
// text when the file cannot be opened or read; a sentence naming `path` when
// it is not a regular file (a folder, a device such as /dev/zero, a pipe) or
// holds more than `max_source_bytes`.
QByteArray read_source_file(const QString& path);

// Checks a source picture's bytes before decoding and returns the row of the
// picture format table (picture_formats.h) whose content they are, whatever
// the file's name.
// Throws Failure:
// - content that none of Qt's readers knows: Qt's own text ("Unsupported
//   image format"), as the decoder would;
// - content that a reader knows but that is none of the table's formats
//   (XPM, ICO...): a sentence naming `path`;
// - a PNG chunk longer than the bytes left in the file, a BMP whose pixel
//   data (plain or run-length coded) ends before the picture does, a GIF
//   whose first picture ends early (decoded through giflib, which reports
//   the short read): a sentence naming `path`;
// - a GIF whose canvas (its logical screen, which Qt's reader allocates
//   whole, whatever size it reports) declares more pixels than the file's
//   bytes can hold: the sentence of check_declared_size; one whose canvas is
//   larger than 2^20 pixels and over 16 times the bounds of all its frames
//   together: a sentence naming `path`;
// - a HEIF file one of whose grids or overlays states a canvas (which
//   libheif allocates, whatever size the picture's properties declare) that
//   is too large or more than the file's bytes can hold: the sentence of
//   check_declared_size.
// JPEG and TIFF data are left to TurboJPEG and libtiff, which report a cut
// stream themselves; the sizes of JPEG, PNG, TIFF, BMP, WebP and a HEIF's
// own pictures are checked as they are decoded, where the decoders report
// the canvas they allocate.
const PictureFormat& check_source_picture(const QByteArray& data, const QString& path);

// Sends libtiff's warnings and errors nowhere: its default handlers print to
// stderr, past Qt's message handler. The failure that reaches the user comes
// from Qt's reader. Idempotent.
void silence_tiff_messages();
