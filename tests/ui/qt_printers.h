#pragma once

#include <ostream>

#include <QImage>
#include <QString>
#include <QStringList>

#include "tests/support/package_helpers.h" // PrintTo(QString)

// Readable failure messages for Qt values.
inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '{';
    for (qsizetype i = 0; i < list.size(); ++i)
        *out << (i ? ", \"" : "\"") << list[i].toStdString() << '"';
    *out << '}';
}

inline void PrintTo(const QImage& image, std::ostream* out)
{
    *out << "QImage " << image.width() << "x" << image.height() << (image.isNull() ? " (null)" : "");
}
