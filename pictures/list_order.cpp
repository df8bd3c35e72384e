#include "pictures/list_order.h"

#include <algorithm>
#include <numeric>

#include "base/errors.h"
#include "base/paths.h"
#include "pictures/capture_time.h"
#include "pictures/folder_paths.h"

namespace {

std::vector<qsizetype> identity(qsizetype count)
{
    std::vector<qsizetype> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    return order;
}

// The folder part of `path`: everything before its final component.
QString folder_part(const QString& path)
{
    const QString name = file_name(path);
    return path.left(path.size() - name.size());
}

} // namespace

std::optional<QDateTime> sort_time(const QString& path, TimeSource time_source)
{
    if (!time_from_file(time_source))
        return std::nullopt;
    try {
        return picture_time(path, time_source, Clock::system());
    } catch (const Failure&) {
        return std::nullopt;
    }
}

std::vector<qsizetype> order_by_time(const QStringList& paths, TimeSource time_source)
{
    std::vector<std::optional<QDateTime>> times;
    times.reserve(size_t(paths.size()));
    for (const QString& path : paths)
        times.push_back(sort_time(path, time_source));
    std::vector<qsizetype> order = identity(paths.size());
    std::stable_sort(order.begin(), order.end(), [&times](qsizetype a, qsizetype b) {
        const std::optional<QDateTime>& x = times[size_t(a)];
        const std::optional<QDateTime>& y = times[size_t(b)];
        if (!y)
            return bool(x);
        return x && *x < *y;
    });
    return order;
}

std::vector<qsizetype> order_by_name(const QStringList& paths)
{
    struct Key {
        QCollatorSortKey name;
        QCollatorSortKey folder;
    };
    std::vector<Key> keys;
    keys.reserve(size_t(paths.size()));
    for (const QString& path : paths)
        keys.push_back({natural_sort_key(file_name(path)), natural_sort_key(folder_part(path))});
    std::vector<qsizetype> order = identity(paths.size());
    std::stable_sort(order.begin(), order.end(), [&keys](qsizetype a, qsizetype b) {
        const Key& x = keys[size_t(a)];
        const Key& y = keys[size_t(b)];
        if (const int by_name = x.name.compare(y.name); by_name != 0)
            return by_name < 0;
        return x.folder.compare(y.folder) < 0;
    });
    return order;
}
