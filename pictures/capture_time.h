#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "base/clock.h"
#include "pictures/image_prep.h"

// Reads "2023-07-15 09:30:00" and the other forms of an ISO 8601 local date
// and time: a date alone, any one character but a line break between date
// and time, minutes and seconds optional, fractions of 3 or 6 digits (to the
// millisecond), an offset (ignored: the time is taken as written). ASCII
// digits only. Empty for any other text and for a date or time that does not
// exist.
std::optional<QDateTime> read_iso_date_time(const QString& text);

// Where the times of a picture's titles come from.
enum class TimeSource {
    taken,     // the EXIF time the photo was taken, else the file's creation
    created,   // the file's creation
    modified,  // the file's last modification
    generated, // the run's own time ("now")
};

// True for the time sources that are the picture file's own, false for the
// run's time.
bool time_from_file(TimeSource source);

// The local date and time, without zone, that the titles of the picture at
// `source` show, by `time_source`: the EXIF time taken, the file's creation
// or modification, or "now" from `clock`. Throws Failure when the file's
// time cannot be read.
QDateTime picture_time(const QString& source, TimeSource time_source, const Clock& clock);
// The same; `exif` receives the source's EXIF facts where they were read for
// the time, so that preparing the picture need not read them again.
QDateTime picture_time(const QString& source, TimeSource time_source, const Clock& clock,
                       std::optional<ExifInfo>& exif);
