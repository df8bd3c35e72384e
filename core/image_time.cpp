#include "core/image_time.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <optional>

#include "core/errors.h"
#include "core/image_prep.h"

namespace {

// Reads "2023-07-15 09:30:00" and the other forms of an ISO 8601 local date
// and time: a date alone, any one character between date and time, minutes
// and seconds optional, fractions of 3 or 6 digits, an offset (ignored: the
// time is taken as written).
std::optional<QDateTime> read_iso_date_time(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})(?:.(\d{2})(?::(\d{2})(?::(\d{2})(?:\.(\d{3}|\d{6}))?)?)?)"
                       R"((?:Z|[+-]\d{2}:\d{2}(?::\d{2}(?:\.\d{6})?)?)?)?$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto number = [&match](int group) {
        return match.captured(group).isEmpty() ? 0 : match.captured(group).toInt();
    };
    const QDate date(number(1), number(2), number(3));
    const QString fraction = match.captured(7);
    const int milliseconds = fraction.isEmpty() ? 0 : fraction.left(3).toInt();
    const QTime time(number(4), number(5), number(6), milliseconds);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

// The EXIF date "2023:07:15 09:30:00" with its first two ":" turned into "-".
std::optional<QDateTime> exif_date_time(const QString& path)
{
    const ExifInfo exif = read_exif_file(path);
    if (!exif.date_time_original)
        return std::nullopt;
    QString text = *exif.date_time_original;
    while (text.endsWith(QChar(0)))
        text.chop(1);
    for (int turned = 0, i = 0; turned < 2 && i < text.size(); ++i) {
        if (text[i] == u':') {
            text[i] = u'-';
            ++turned;
        }
    }
    return read_iso_date_time(text);
}

QFileInfo existing_file(const QString& path)
{
    QFileInfo info(path);
    if (!info.exists())
        throw Failure(QStringLiteral("ファイル「%1」の日時を読めません。ファイルが見つかりません。").arg(path));
    return info;
}

// The creation time where the file system records one; otherwise the time of
// the last change of the file's metadata, and failing that its modification.
QDateTime creation_time(const QString& path)
{
    const QFileInfo info = existing_file(path);
    for (const QDateTime& time : {info.birthTime(), info.metadataChangeTime(), info.lastModified()}) {
        if (time.isValid())
            return time;
    }
    throw Failure(QStringLiteral("ファイル「%1」の作成日時を読めません。").arg(path));
}

QDateTime modification_time(const QString& path)
{
    const QDateTime time = existing_file(path).lastModified();
    if (!time.isValid())
        throw Failure(QStringLiteral("ファイル「%1」の更新日時を読めません。").arg(path));
    return time;
}

} // namespace

QDateTime get_image_time(const QString& source, const QString& datetime_type, const Clock& clock)
{
    if (datetime_type == u"撮影日時") {
        if (const std::optional<QDateTime> taken = exif_date_time(source))
            return *taken;
        return creation_time(source);
    }
    if (datetime_type == u"画像作成日時")
        return creation_time(source);
    if (datetime_type == u"画像更新日時")
        return modification_time(source);
    return clock.current_date_time();
}

