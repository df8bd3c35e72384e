#include "sheet/time_format.h"

#include "base/errors.h"

#include <QDate>
#include <QStringView>
#include <array>
#include <ctime>
#include <cwchar>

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

QString format_one(const std::wstring& spec, const std::tm& tm)
{
    std::array<wchar_t, 256> buffer{};
    const std::size_t n = std::wcsftime(buffer.data(), buffer.size(), spec.c_str(), &tm);
    return QString::fromWCharArray(buffer.data(), static_cast<qsizetype>(n));
}

// One conversion, as the Universal C runtime and glibc write it in the C locale. The C runtime that
// mingw-w64 links (msvcrt.dll) knows only C89's conversions and stops the program on the others:
// those of C99 are spelt out here, and the E and O modifiers dropped as the Universal C runtime does.
QString format_spec(QStringView spec, const std::tm& tm)
{
#ifdef _WIN32
    if (spec.size() == 3)
        return format_spec(QString(u'%') + spec.at(2), tm);
    const auto padded = [](int value, int width, QChar fill) {
        return QStringLiteral("%1").arg(value, width, 10, fill);
    };
    const QDate date(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    int iso_year = 0;
    const int iso_week = date.weekNumber(&iso_year);
    // The conversions that are other conversions spelt together.
    static constexpr struct {
        char16_t name;
        const wchar_t* spelt;
    } COMPOUND[] = {{u'D', L"%m/%d/%y"},    {u'F', L"%Y-%m-%d"}, {u'h', L"%b"},
                    {u'r', L"%I:%M:%S %p"}, {u'R', L"%H:%M"},    {u'T', L"%H:%M:%S"}};
    for (const auto& compound : COMPOUND) {
        if (spec.at(1) == compound.name)
            return format_one(compound.spelt, tm);
    }
    switch (spec.at(1).unicode()) {
    case u'C':
        return padded((tm.tm_year + 1900) / 100, 2, u'0');
    case u'e':
        return padded(tm.tm_mday, 2, u' ');
    case u'g':
        return padded(iso_year % 100, 2, u'0');
    case u'G':
        return QString::number(iso_year);
    case u'n':
        return QStringLiteral("\n");
    case u't':
        return QStringLiteral("\t");
    case u'u':
        return QString::number(date.dayOfWeek());
    case u'V':
        return padded(iso_week, 2, u'0');
    default:
        break;
    }
#endif
    return format_one(spec.toString().toStdWString(), tm);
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
