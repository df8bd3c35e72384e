#pragma once

#include <ostream>

#include <QImage>
#include <QString>
#include <QStringList>

// Readable failure messages for Qt values.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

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
