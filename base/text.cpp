#include "base/text.h"

#include "base/errors.h"
#include "plain/whole_number.h"

#include <algorithm>
#include <string>

QString from_utf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

namespace {

// A path's native text: wide on Windows, bytes elsewhere.
[[maybe_unused]] QString from_native(const std::wstring& text)
{
    return QString::fromStdWString(text);
}

[[maybe_unused]] QString from_native(const std::string& text)
{
    return from_utf8(text);
}

} // namespace

QString from_path(const std::filesystem::path& path)
{
    return from_native(path.native());
}

QString trim_white(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // White space is all in the BMP, so UTF-16 units can be tested one by one.
    while (begin < end && plain::is_white_space(text.at(begin).unicode()))
        ++begin;
    while (end > begin && plain::is_white_space(text.at(end - 1).unicode()))
        --end;
    return text.mid(begin, end - begin);
}

bool is_blank(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return plain::is_white_space(c.unicode()); });
}

std::optional<long long> read_whole_number(const QString& text)
{
    return plain::read_whole_number(text.toStdString());
}

bool is_whole_number(const QString& text)
{
    return read_whole_number(text).has_value();
}

long long whole_number_or_fail(const QString& text, const QString& what)
{
    if (const auto value = read_whole_number(text))
        return *value;
    throw Failure(QStringLiteral("%1「%2」は整数として読めません。").arg(what, text));
}
