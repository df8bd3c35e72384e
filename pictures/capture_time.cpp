#include "pictures/capture_time.h"

#include <QFileInfo>

#include "base/errors.h"

namespace {

// The EXIF date "2023:07:15 09:30:00" with its first two ":" turned into "-".
std::optional<QDateTime> exif_date_time(const ExifInfo& exif)
{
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

// Read by hand rather than with a regular expression: pictures are prepared
// on several threads, and PCRE's JIT on a thread that Qt did not start has
// crashed on Windows.
std::optional<QDateTime> read_iso_date_time(const QString& text)
{
    const QStringView s(text);
    qsizetype pos = 0;
    const auto number = [&](qsizetype count) -> std::optional<int> {
        if (pos + count > s.size())
            return std::nullopt;
        int value = 0;
        for (qsizetype k = 0; k < count; ++k) {
            const char16_t c = s[pos + k].unicode();
            if (c < u'0' || c > u'9')
                return std::nullopt;
            value = value * 10 + (c - u'0');
        }
        pos += count;
        return value;
    };
    const auto accept = [&](char16_t c) {
        if (pos < s.size() && s[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    };
    const std::optional<int> year = number(4);
    if (!year || !accept(u'-'))
        return std::nullopt;
    const std::optional<int> month = number(2);
    if (!month || !accept(u'-'))
        return std::nullopt;
    const std::optional<int> day = number(2);
    if (!day)
        return std::nullopt;
    int hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
    if (pos < s.size()) {
        if (s[pos] == u'\n')
            return std::nullopt;
        ++pos;
        const std::optional<int> h = number(2);
        if (!h)
            return std::nullopt;
        hours = *h;
        if (accept(u':')) {
            const std::optional<int> m = number(2);
            if (!m)
                return std::nullopt;
            minutes = *m;
            if (accept(u':')) {
                const std::optional<int> sec = number(2);
                if (!sec)
                    return std::nullopt;
                seconds = *sec;
                if (accept(u'.')) {
                    qsizetype run = 0;
                    while (pos + run < s.size() && s[pos + run] >= u'0' && s[pos + run] <= u'9')
                        ++run;
                    if (run != 3 && run != 6)
                        return std::nullopt;
                    milliseconds = *number(3);
                    pos += run - 3;
                }
            }
        }
        if (!accept(u'Z') && (accept(u'+') || accept(u'-'))) {
            if (!number(2) || !accept(u':') || !number(2))
                return std::nullopt;
            if (accept(u':')) {
                if (!number(2))
                    return std::nullopt;
                if (accept(u'.') && !number(6))
                    return std::nullopt;
            }
        }
    }
    if (pos != s.size())
        return std::nullopt;
    const QDate date(*year, *month, *day);
    const QTime time(hours, minutes, seconds, milliseconds);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

bool time_from_file(TimeSource source)
{
    return source != TimeSource::generated;
}

QDateTime picture_time(const QString& source, TimeSource time_source, const Clock& clock)
{
    std::optional<ExifInfo> exif;
    return picture_time(source, time_source, clock, exif);
}

QDateTime picture_time(const QString& source, TimeSource time_source, const Clock& clock, std::optional<ExifInfo>& exif)
{
    switch (time_source) {
    case TimeSource::taken:
        exif = read_exif_file(source);
        if (const std::optional<QDateTime> taken = exif_date_time(*exif))
            return *taken;
        return creation_time(source);
    case TimeSource::created:
        return creation_time(source);
    case TimeSource::modified:
        return modification_time(source);
    case TimeSource::generated:
        break;
    }
    return clock.current_date_time();
}
