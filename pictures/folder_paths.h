#pragma once

#include <QCollatorSortKey>
#include <QString>
#include <QStringList>
#include <functional>

// Natural order of names: case aside, digit runs compare by their value, so
// "IMG_2" comes before "IMG_10". Names that compare equal so are ordered by
// their code units, so that the order is total.
bool natural_less(const QString& a, const QString& b);

// The key of `name` in that order, before the tie-break by code units: for
// sorting many names, each keyed once.
QCollatorSortKey natural_sort_key(const QString& name);

// `paths` with every folder among them replaced by the files inside it and its
// subfolders that `accepted` takes, in natural order of their names level by
// level (a subfolder's files stand where the subfolder's name sorts). Other
// paths stay as given, in their place. Hidden files and folders and folder
// links are passed over; an unreadable folder adds nothing. Paths inside a
// folder are the folder's path as given joined with native separators.
QStringList expand_paths(const QStringList& paths, const std::function<bool(const QString&)>& accepted);

// True when `path` names an existing folder.
bool is_folder(const QString& path);
