#include "sheet/time_format.h"

#include "base/errors.h"
#include "platform/time_conversion.h"

#include <QDate>
#include <QStringView>
#include <ctime>

namespace {

constexpr QStringView plain_letters = u"aAbBcCdDeFgGhHIjmMnprRStTuUVwWxXyYzZ%";
constexpr QStringView e_letters = u"cCxXyY";
constexpr QStringView o_letters = u"deHImMSuUVwWy";

std::tm to_tm(const QDateTime& t)
{
    const QDate d = t.date();
    const QTime time = t.time();
    std::tm tm{};
    tm.tm_year = d.year() - 1900;
    tm.tm_mon = d.month() - 1;
    tm.tm_mday = d.day();
    tm.tm_hour = time.hour();
    tm.tm_min = time.minute();
    tm.tm_sec = time.second();
    tm.tm_wday = d.dayOfWeek() % 7;
    tm.tm_yday = d.dayOfYear() - 1;
    tm.tm_isdst = -1;
    // Let the C library fill in the zone fields that %z and %Z read; the
    // broken-down fields above stay what they are when it cannot.
    std::tm normalised = tm;
    if (std::mktime(&normalised) != static_cast<std::time_t>(-1) && normalised.tm_hour == tm.tm_hour &&
        normalised.tm_mday == tm.tm_mday)
        return normalised;
    return tm;
}

// One conversion, as the Universal C runtime and glibc write it in the C locale.
QString format_spec(QStringView spec, const std::tm& tm)
{
    return QString::fromStdWString(platform::format_time_conversion(spec.toString().toStdWString(), tm));
}

[[noreturn]] void reject(QStringView spec)
{
    throw Failure(QStringLiteral("書式 \"%1\" は使えません。").arg(spec));
}

} // namespace

QString format_time(const QString& format, const QDateTime& the_time)
{
    if (!format.contains(u'%'))
        return format;

    const std::tm tm = to_tm(the_time);
    QString out;
    out.reserve(format.size() + 16);
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        if (c != u'%') {
            out.append(c);
            ++i;
            continue;
        }
        if (i + 1 >= format.size())
            reject(QStringView(format).mid(i));
        qsizetype length = 2;
        const QChar letter = format.at(i + 1);
        if (letter == u'E' || letter == u'O') {
            if (i + 2 >= format.size())
                reject(QStringView(format).mid(i));
            const QStringView allowed = letter == u'E' ? e_letters : o_letters;
            if (!allowed.contains(format.at(i + 2)))
                reject(QStringView(format).mid(i, format.at(i + 2).isHighSurrogate() ? 4 : 3));
            length = 3;
        } else if (!plain_letters.contains(letter)) {
            reject(QStringView(format).mid(i, letter.isHighSurrogate() ? 3 : 2));
        }
        out.append(format_spec(QStringView(format).mid(i, length), tm));
        i += length;
    }
    return out;
}
