#include "base/errors.h"
#include "sheet/time_format.h"

#include <gtest/gtest.h>

namespace {

const QDateTime the_time(QDate(2024, 3, 5), QTime(9, 7, 4));

} // namespace

TEST(FormatTime, ExpandsConversionsAndKeepsOtherText)
{
    struct Case {
        const char16_t* format;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"%Y.%m.%d %H:%M", u"2024.03.05 09:07"},
        {u"%Y年%m月%d日 %H時%M分", u"2024年03月05日 09時07分"},
        {u"100%%", u"100%"},
        {u"%%Y", u"%Y"},
        {u"%S秒 %y %e %j %F %T", u"04秒 24  5 065 2024-03-05 09:07:04"},
        {u"%u %w", u"2 2"},
        {u"%C %D %R %r %h %g %G %V%n%t.", u"20 03/05/24 09:07 09:07:04 AM Mar 24 2024 10\n\t."},
        {u"%Ey %OH", u"24 09"},
        {u"写真一覧", u"写真一覧"},
        {u"", u""},
        {u"😀%Y", u"😀2024"},
    };
    for (const Case& c : cases) {
        const QString format = QString::fromUtf16(c.format);
        SCOPED_TRACE(format.toStdString());
        EXPECT_EQ(format_time(format, the_time), QString::fromUtf16(c.expected));
    }
}

TEST(FormatTime, RejectsUnknownConversions)
{
    struct Case {
        const char16_t* format;
        const char16_t* message;
    };
    const Case cases[] = {
        {u"%Q", u"書式 \"%Q\" は使えません。"},   {u"写真%", u"書式 \"%\" は使えません。"},
        {u"%E", u"書式 \"%E\" は使えません。"},   {u"%Ed", u"書式 \"%Ed\" は使えません。"},
        {u"%Oq", u"書式 \"%Oq\" は使えません。"}, {u"%写", u"書式 \"%写\" は使えません。"},
        {u"%😀", u"書式 \"%😀\" は使えません。"},   {u"%Y %K", u"書式 \"%K\" は使えません。"},
    };
    for (const Case& c : cases) {
        const QString format = QString::fromUtf16(c.format);
        SCOPED_TRACE(format.toStdString());
        try {
            format_time(format, the_time);
            ADD_FAILURE() << "accepted";
        } catch (const Failure& f) {
            EXPECT_EQ(f.text(), QString::fromUtf16(c.message));
        }
    }
}
