#pragma once

#include <QString>

// Windows and POSIX paths as the user gave them: "\" and "/" both separate,
// and a drive prefix such as "C:" is no part of a name. Nothing is looked up
// on disk.

// The last component of `path`: what follows the last "\" or "/" and any
// drive prefix.
QString file_name(const QString& path);

// The last component without its extension (file_extension).
QString file_stem(const QString& path);

// The extension of `path`'s last component: its last "." and what follows,
// in the file name's own letter case ("IMG.JPG" gives ".JPG"). Empty for a
// name without "." and for one whose last "." has only "." before it.
QString file_extension(const QString& path);
