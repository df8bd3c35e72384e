#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "pictures/capture_time.h"

// Orders of the image list. Each returns a permutation: entry i of the result
// is the index in `paths` of the path that goes to place i. The orders are
// stable: equal keys keep their places relative to each other.

// The time a picture's captions show under `time_source`, where that time
// belongs to the picture (time_from_file); empty for a time that is the same
// for all (the run's own time) and for a file whose time cannot be read.
// Reads metadata only; never throws.
std::optional<QDateTime> sort_time(const QString& path, TimeSource time_source);

// Earliest first by sort_time; paths without one follow the others in
// their present order.
std::vector<qsizetype> order_by_time(const QStringList& paths, TimeSource time_source);

// Natural order (natural_less) of the file names, then of the folders.
std::vector<qsizetype> order_by_name(const QStringList& paths);
