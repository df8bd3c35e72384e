#pragma once

#include <QString>
#include <QStringList>

// The accepted extensions, lower case with their dot.
const QStringList& image_ext_list();

// True when the lower-cased extension of `path` (file_extension: the last "." of
// its final component and what follows; none for ".png" alone) is in
// image_ext_list().
bool is_accepted_image(const QString& path);
