#include "base/paths.h"

#include <QStringView>
#include <algorithm>

namespace {

// The last component of a Windows or POSIX path, after any drive prefix.
QStringView last_component(QStringView path)
{
    if (path.size() >= 2 && path.at(1) == u':' && path.at(0).isLetter())
        path = path.mid(2);
    const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return path.mid(cut + 1);
}

struct NameParts {
    QString stem;
    QString extension;
};

NameParts split_name(QStringView name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return {name.toString(), {}};
    // A last dot with nothing but dots before it starts no extension (".", "..", "..x").
    bool only_dots_before = true;
    for (qsizetype i = 0; i < dot; ++i) {
        if (name.at(i) != u'.') {
            only_dots_before = false;
            break;
        }
    }
    if (only_dots_before)
        return {name.toString(), {}};
    return {name.left(dot).toString(), name.mid(dot).toString()};
}

} // namespace

QString file_name(const QString& path)
{
    return last_component(path).toString();
}

QString file_stem(const QString& path)
{
    return split_name(last_component(path)).stem;
}

QString file_extension(const QString& path)
{
    return split_name(last_component(path)).extension;
}
