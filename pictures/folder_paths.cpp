#include "pictures/folder_paths.h"

#include <algorithm>
#include <vector>

#include <QCollator>
#include <QDir>
#include <QFileInfo>

namespace {

const QCollator& natural_collator()
{
    static const QCollator collator = [] {
        QCollator c{QLocale(QLocale::Japanese, QLocale::Japan)};
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

void append_folder(const QString& folder, const std::function<bool(const QString&)>& accepted, QStringList& out)
{
    const QDir dir(folder);
    QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(size_t(entries.size()));
    for (qsizetype i = 0; i < entries.size(); ++i)
        keys.emplace_back(natural_sort_key(entries[i].fileName()), i);
    std::sort(keys.begin(), keys.end(), [&entries](const auto& a, const auto& b) {
        const int order = a.first.compare(b.first);
        if (order != 0)
            return order < 0;
        return entries[a.second].fileName() < entries[b.second].fileName();
    });
    for (const auto& key : keys) {
        const QFileInfo& entry = entries[key.second];
        const QString path = QDir::toNativeSeparators(dir.filePath(entry.fileName()));
        if (entry.isDir()) {
            // A link to a folder may lead back up the tree.
            if (!entry.isSymLink())
                append_folder(path, accepted, out);
        } else if (accepted(path)) {
            out << path;
        }
    }
}

} // namespace

QCollatorSortKey natural_sort_key(const QString& name)
{
    return natural_collator().sortKey(name);
}

bool natural_less(const QString& a, const QString& b)
{
    const int order = natural_collator().compare(a, b);
    if (order != 0)
        return order < 0;
    return a < b;
}

bool is_folder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QStringList expand_paths(const QStringList& paths, const std::function<bool(const QString&)>& accepted)
{
    QStringList out;
    for (const QString& path : paths) {
        if (is_folder(path))
            append_folder(path, accepted, out);
        else
            out << path;
    }
    return out;
}
