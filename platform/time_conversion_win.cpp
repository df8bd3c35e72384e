#include "platform/time_conversion.h"

#include <array>
#include <cwchar>

namespace platform {

namespace {

std::wstring format_one(const std::wstring& spec, const std::tm& tm)
{
    std::array<wchar_t, 256> buffer{};
    const std::size_t n = std::wcsftime(buffer.data(), buffer.size(), spec.c_str(), &tm);
    return std::wstring(buffer.data(), n);
}

// `value` in decimal, at least `width` characters, `fill` before it (after the sign).
std::wstring padded(int value, std::size_t width, wchar_t fill)
{
    const bool negative = value < 0;
    std::wstring digits = std::to_wstring(negative ? -static_cast<long long>(value) : value);
    const std::size_t room = negative ? width - 1 : width;
    if (digits.size() < room)
        digits.insert(0, room - digits.size(), fill);
    return negative ? L"-" + digits : digits;
}

// The weekday (0 Sunday) of 31 December of `year`, in the Gregorian calendar.
int last_weekday(int year)
{
    return (year + year / 4 - year / 100 + year / 400) % 7;
}

// ISO 8601 years have 53 weeks when they start or, in a leap year, end on a Thursday.
int iso_weeks(int year)
{
    return last_weekday(year) == 4 || last_weekday(year - 1) == 3 ? 53 : 52;
}

struct IsoWeek {
    int year = 0;
    int week = 0;
};

// The ISO 8601 week of `tm` (weeks start on Monday; week 1 holds the year's first Thursday).
IsoWeek iso_week(const std::tm& tm)
{
    const int weekday = tm.tm_wday == 0 ? 7 : tm.tm_wday;
    IsoWeek at{tm.tm_year + 1900, (tm.tm_yday + 1 - weekday + 10) / 7};
    if (at.week < 1) {
        --at.year;
        at.week = iso_weeks(at.year);
    } else if (at.week > iso_weeks(at.year)) {
        ++at.year;
        at.week = 1;
    }
    return at;
}

} // namespace

std::wstring format_time_conversion(const std::wstring& spec, const std::tm& tm)
{
    if (spec.size() == 3)
        return format_time_conversion(std::wstring(L"%") + spec.at(2), tm);
    // The conversions that are other conversions spelt together.
    static constexpr struct {
        wchar_t name;
        const wchar_t* spelt;
    } COMPOUND[] = {{L'D', L"%m/%d/%y"},    {L'F', L"%Y-%m-%d"}, {L'h', L"%b"},
                    {L'r', L"%I:%M:%S %p"}, {L'R', L"%H:%M"},    {L'T', L"%H:%M:%S"}};
    for (const auto& compound : COMPOUND) {
        if (spec.at(1) == compound.name)
            return format_one(compound.spelt, tm);
    }
    switch (spec.at(1)) {
    case L'C':
        return padded((tm.tm_year + 1900) / 100, 2, L'0');
    case L'e':
        return padded(tm.tm_mday, 2, L' ');
    case L'g':
        return padded(iso_week(tm).year % 100, 2, L'0');
    case L'G':
        return std::to_wstring(iso_week(tm).year);
    case L'n':
        return L"\n";
    case L't':
        return L"\t";
    case L'u':
        return std::to_wstring(tm.tm_wday == 0 ? 7 : tm.tm_wday);
    case L'V':
        return padded(iso_week(tm).week, 2, L'0');
    default:
        return format_one(spec, tm);
    }
}

} // namespace platform
