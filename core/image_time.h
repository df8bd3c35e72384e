#pragma once

#include <QDateTime>
#include <QString>

#include "core/clock.h"

// The local date and time, without zone, that a picture's titles show under
// the time source `datetime_type` ("撮影日時": EXIF DateTimeOriginal, else the
// file's creation time; "画像作成日時"; "画像更新日時"; any other: now, from
// `clock`). Sorting the list by time uses it too.
// Throws Failure when the file's time cannot be read.
QDateTime get_image_time(const QString& source, const QString& datetime_type, const Clock& clock = Clock::system());
