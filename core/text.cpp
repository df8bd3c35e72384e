#include "core/text.h"

#include "core/errors.h"

#include <limits>

namespace {

bool is_white(char32_t c)
{
    return QChar::isSpace(c);
}

// The value of an ASCII or full-width decimal digit, or -1.
int digit_value(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'\uFF10' && u <= u'\uFF19')
        return u - u'\uFF10';
    return -1;
}

} // namespace

QString trim_white(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // White space is all in the BMP, so UTF-16 units can be tested one by one.
    while (begin < end && is_white(text.at(begin).unicode()))
        ++begin;
    while (end > begin && is_white(text.at(end - 1).unicode()))
        --end;
    return text.mid(begin, end - begin);
}

bool is_whole_number(const QString& text)
{
    const QString t = trim_white(text);
    qsizetype i = 0;
    if (i < t.size() && (t.at(i) == u'+' || t.at(i) == u'-'))
        ++i;
    if (i == t.size())
        return false;
    for (; i < t.size(); ++i) {
        if (digit_value(t.at(i)) < 0)
            return false;
    }
    return true;
}

std::optional<long long> read_whole_number(const QString& text)
{
    if (!is_whole_number(text))
        return std::nullopt;
    const QString t = trim_white(text);
    qsizetype i = 0;
    bool negative = false;
    if (t.at(0) == u'+' || t.at(0) == u'-') {
        negative = t.at(0) == u'-';
        i = 1;
    }
    // Accumulate as a negative number so that the minimum value fits too.
    long long value = 0;
    constexpr long long min = std::numeric_limits<long long>::min();
    for (; i < t.size(); ++i) {
        const int d = digit_value(t.at(i));
        if (value < (min + d) / 10)
            return std::nullopt;
        value = value * 10 - d;
    }
    if (!negative) {
        if (value == min)
            return std::nullopt;
        value = -value;
    }
    return value;
}

long long whole_number_or_fail(const QString& text, const QString& what)
{
    if (const auto value = read_whole_number(text))
        return *value;
    throw Failure(QStringLiteral("%1「%2」は整数として読めません。").arg(what, text));
}
