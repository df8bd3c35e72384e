#include "base/errors.h"
#include "sheet/title_template.h"

#include <gtest/gtest.h>

namespace {

const QDateTime march_5(QDate(2024, 3, 5), QTime(9, 7));

QString q(const char16_t* s)
{
    return QString::fromUtf16(s);
}

struct TitleCase {
    const char16_t* title;
    const char16_t* filename;
    long long image_index;
    long long char_limit;
    const char16_t* expected;
};

void expect_titles(std::initializer_list<TitleCase> cases)
{
    for (const TitleCase& c : cases) {
        SCOPED_TRACE(q(c.title).toStdString() + " | " + q(c.filename).toStdString());
        EXPECT_EQ(convert_title(q(c.title), q(c.filename), c.image_index, march_5, c.char_limit), q(c.expected));
    }
}

} // namespace

TEST(ConvertTitle, WorkedExamples)
{
    expect_titles({
        {u"(%N) %F", u"C:\\写真\\IMG_0001.JPG", 0, 0, u"(1) IMG_0001.JPG"},
        {u"%Y.%m.%d %H:%M", u"D:/a/b.png", 2, 0, u"2024.03.05 09_07.png"},
        {u"%Y年%m月%d日 %H時%M分", u"C:\\x\\a.jpeg", 0, 0, u"2024年03月05日 09時07分.jpeg"},
        {u"写真一覧(%N)", u"", 1, 0, u"写真一覧(2)"},
        {u"写真一覧-%Y.%m.%d", u"", 0, 0, u"写真一覧-2024.03.05"},
        {u"%n/%N", u"", 4, 0, u"4_5"},
        {u"%F", u"C:\\x\\IMG_0001.JPG", 0, 12, u"IMG[...].JPG"},
        {u"(%N) %F", u"C:\\x\\旅行の写真.jpg", 9, 14, u"(10) [...].jpg"},
        {u"%F", u"C:\\x\\100%.png", 0, 0, u"100%.png"},
        {u"%F", u"C:\\x\\a.b.c.tif", 0, 0, u"a.b.c.tif"},
        {u"", u"C:\\x\\a.jpg", 0, 30, u".jpg"},
    });
}

TEST(ConvertTitle, FurtherEdges)
{
    expect_titles({
        // Names without an extension, or whose last dot has only dots before it.
        {u"%F", u"/home/u/README", 0, 0, u"README"},
        {u"%F", u"C:\\x\\.png", 0, 0, u".png"},
        {u"[%F]", u"C:\\x\\..png", 0, 0, u"[..png]"},
        {u"%F", u"C:IMG.jpg", 0, 0, u"IMG.jpg"},
        {u"%F", u"", 0, 0, u""},
        // A stem with "%Y" or "%F" in it comes out literally.
        {u"%F", u"C:\\x\\%Y%F.jpg", 0, 0, u"%Y%F.jpg"},
        {u"%%%N", u"", 2, 0, u"%3"},
        // Runs of forbidden characters become one "_".
        {u"a\\/:*?\"<>|b", u"", 0, 0, u"a_b"},
        {u"a:b:c", u"", 0, 0, u"a_b_c"},
        // A limit from 1 to 9 leaves the ellipsis alone; 0 or below none.
        {u"%F", u"C:\\x\\photo.jpg", 0, 9, u"[...].jpg"},
        {u"%F", u"C:\\x\\photo.jpg", 0, 1, u"[...].jpg"},
        {u"%F", u"C:\\x\\averyveryverylongname.jpg", 0, -3, u"averyveryverylongname.jpg"},
        // The extension is never shortened or cleaned.
        {u"%F", u"C:\\x\\a.J:G", 0, 0, u"a.J:G"},
    });
}

TEST(ConvertTitle, FormatterRejectionReachesTheCaller)
{
    struct Case {
        const char16_t* title;
        const char16_t* filename;
        long long image_index;
        const char16_t* message;
    };
    const Case cases[] = {
        {u"%Q-%F", u"a.jpg", 0, u"書式 \"%Q\" は使えません。"},
        // "%%N" does not protect the letter: "%N" inside it becomes the number,
        // and "%" before a digit is no conversion.
        {u"%%N", u"", 2, u"書式 \"%3\" は使えません。"},
        // Nor does a stem's own "%N", although its "%" is doubled first.
        {u"%F", u"C:\\x\\a%Nb.jpg", 4, u"書式 \"%5\" は使えません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(q(c.title).toStdString());
        try {
            convert_title(q(c.title), q(c.filename), c.image_index, march_5);
            ADD_FAILURE() << "accepted";
        } catch (const Failure& f) {
            EXPECT_EQ(f.text(), q(c.message));
        }
    }
}

TEST(Truncate, WorkedExamples)
{
    struct Case {
        const char16_t* string;
        long long length;
        const char16_t* ellipsis;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"abc", 8, u"[...]", u"abc"},
        {u"abcd", 8, u"[...]", u"abc[...]"},
        {u"abcd", 9, u"[...]", u"abcd"},
        {u"写真一覧", 9, u"[...]", u"写真[...]"},
        {u"写真一覧", 10, u"[...]", u"写真一[...]"},
        {u"写真一覧", 11, u"[...]", u"写真一[...]"},
        {u"写真一覧", 12, u"[...]", u"写真一覧"},
        {u"x", 5, u"[...]", u"[...]"},
        {u"x", 6, u"[...]", u"x"},
        {u"xy", 6, u"[...]", u"x[...]"},
        {u"abcd", 6, u"...", u"abc..."},
        {u"", 3, u"...", u""},
        {u"abc", 0, u"...", u"..."},
        {u"abc", -4, u"...", u"..."},
        // A character outside the BMP is one character of width 2.
        {u"😀😀😀", 7, u"...", u"😀😀..."},
        {u"😀😀😀", 10, u"...", u"😀😀😀"},
        {u"ab", 6, u"…", u"ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(q(c.string).toStdString() + " / " + std::to_string(c.length));
        EXPECT_EQ(truncate(q(c.string), c.length, q(c.ellipsis)), q(c.expected));
    }
}

TEST(Truncate, DefaultEllipsisIsThreeDots)
{
    EXPECT_EQ(truncate(QStringLiteral("abcdef"), 5), QStringLiteral("ab..."));
}

TEST(CutToCell, CutsFourUnitsShortOfTheLimitWithAMark)
{
    const struct {
        const char16_t* text;
        long long char_limit;
        const char16_t* expected;
    } cases[] = {
        // No limit: the text stays whole.
        {u"abcdefghij", 0, u"abcdefghij"},
        {u"abcdefghij", -3, u"abcdefghij"},
        // Cut about four units short of the limit, the mark included (truncate).
        {u"abcdefghij", 20, u"abcdefghij"},
        {u"abcdefghij", 19, u"abcdefghij"},
        {u"abcdefghij", 18, u"abcdefghi[...]"},
        {u"abcdefghij", 13, u"abcd[...]"},
        // A character above 127 takes two units.
        {u"写真の説明", 9, u"[...]"},
        {u"写真の説明", 10, u"写[...]"},
        {u"写真の説明", 13, u"写真[...]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString() + " / " + std::to_string(c.char_limit));
        EXPECT_EQ(cut_to_cell(QString::fromUtf16(c.text), c.char_limit), QString::fromUtf16(c.expected));
    }
}
