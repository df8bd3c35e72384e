// Title templates and the readers of whole numbers on any text: the input is
// UTF-8, its first line the template, the rest the file name.
#include <string_view>

#include <QDateTime>

#include "base/errors.h"
#include "base/paths.h"
#include "base/text.h"
#include "plain/whole_number.h"
#include "sheet/title_template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    const qsizetype line_end = text.indexOf(u'\n');
    const QString title = line_end < 0 ? text : text.left(line_end);
    const QString filename = line_end < 0 ? QString() : text.mid(line_end + 1);
    const QDateTime time(QDate(2023, 7, 15), QTime(9, 30));
    const long long limit = size > 0 ? static_cast<long long>(data[0] % 40) : 0;
    try {
        (void)convert_title(title, filename, static_cast<long long>(size), time, limit);
    } catch (const Failure&) {
    }
    (void)truncate(text, limit);
    (void)file_name(text);
    (void)file_extension(text);

    const std::optional<long long> core_number = read_whole_number(text);
    // A number read has the form; the form alone may still not fit in 64 bits.
    if (core_number && !is_whole_number(text))
        __builtin_trap();
    try {
        (void)whole_number_or_fail(text, QStringLiteral("行数"));
    } catch (const Failure&) {
    }
    (void)plain::read_whole_number(bytes);
    return 0;
}
