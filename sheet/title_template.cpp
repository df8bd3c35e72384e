#include "sheet/title_template.h"

#include "base/paths.h"
#include "sheet/time_format.h"

#include <QStringView>

namespace {

// Replaces each occurrence of `what` in one left-to-right pass; the inserted
// text is not searched again.
QString replace_once_over(const QString& text, QStringView what, const QString& with)
{
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(what, from);
        if (at < 0)
            break;
        out.append(QStringView(text).mid(from, at - from));
        out.append(with);
        from = at + what.size();
    }
    out.append(QStringView(text).mid(from));
    return out;
}

bool is_forbidden(QChar c)
{
    switch (c.unicode()) {
    case u'\\':
    case u'/':
    case u':':
    case u'*':
    case u'?':
    case u'"':
    case u'<':
    case u'>':
    case u'|':
        return true;
    default:
        return false;
    }
}

QString replace_forbidden(const QString& text)
{
    QString out;
    out.reserve(text.size());
    bool in_run = false;
    for (const QChar c : text) {
        if (is_forbidden(c)) {
            if (!in_run)
                out.append(u'_');
            in_run = true;
        } else {
            out.append(c);
            in_run = false;
        }
    }
    return out;
}

} // namespace

QString convert_title(const QString& title, const QString& filename, long long image_index, const QDateTime& the_time,
                      long long char_limit)
{
    QString stem = file_stem(filename);
    stem.replace(u'%', QStringLiteral("%%"));
    const QString extension = file_extension(filename);

    QString text = replace_once_over(title, u"%F", stem);
    text = replace_once_over(text, u"%N", QString::number(image_index + 1));
    text = replace_once_over(text, u"%n", QString::number(image_index));
    text = format_time(text, the_time);
    text = replace_forbidden(text);

    return cut_to_cell(text, char_limit) + extension;
}

QString cut_to_cell(const QString& text, long long char_limit)
{
    if (char_limit <= 0)
        return text;
    return truncate(text, char_limit - 4, QStringLiteral("[...]"));
}

QString truncate(const QString& string, long long length, const QString& ellipsis)
{
    const long long ellipsis_chars = ellipsis.toStdU32String().size();
    long long width = 0;
    qsizetype i = 0;
    while (i < string.size()) {
        if (width + ellipsis_chars >= length)
            return string.left(i) + ellipsis;
        // A surrogate pair is one character, and always a wide one.
        const bool pair = string.at(i).isHighSurrogate() && i + 1 < string.size() && string.at(i + 1).isLowSurrogate();
        width += half_width_units(pair ? 0x10000 : string.at(i).unicode());
        i += pair ? 2 : 1;
    }
    return string;
}
