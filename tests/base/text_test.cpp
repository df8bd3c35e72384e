#include "base/errors.h"
#include "base/text.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

// The forms and their values are tabled in settings/whole_number_test.cpp;
// here the QString entry point that core and the commands use.
TEST(WholeNumber, QStringTextReadsAsItsUtf8)
{
    EXPECT_EQ(read_whole_number(QStringLiteral("\u3000-１２\t")), -12);
    EXPECT_EQ(read_whole_number(QStringLiteral("99999999999999999999")), std::numeric_limits<long long>::max());
    EXPECT_EQ(read_whole_number(QStringLiteral("-99999999999999999999")), std::numeric_limits<long long>::min());
    EXPECT_TRUE(is_whole_number(QStringLiteral("99999999999999999999")));
    EXPECT_FALSE(is_whole_number(QString()));
    EXPECT_FALSE(read_whole_number(QString(QChar(0xD800)) + u'1')) << "a lone surrogate is no digit";
}

TEST(WholeNumber, FailureNamesTheField)
{
    try {
        whole_number_or_fail(QStringLiteral("abc"), QStringLiteral("１ページの行数"));
        FAIL() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.text(), QStringLiteral("１ページの行数「abc」は整数として読めません。"));
    }
}

TEST(TrimWhite, RemovesUnicodeSpaceAtBothEnds)
{
    EXPECT_EQ(trim_white(QStringLiteral("\u3000 a b \n")), QStringLiteral("a b"));
    EXPECT_EQ(trim_white(QStringLiteral(" \u3000 ")), QString());
    EXPECT_EQ(trim_white(QStringLiteral("写真")), QStringLiteral("写真"));
}

TEST(IsBlank, OnlyWhiteSpaceIsBlank)
{
    const struct {
        QString text;
        bool blank;
    } cases[] = {
        {QString(), true},
        {QStringLiteral(" "), true},
        {QStringLiteral("   "), true},
        {QStringLiteral("\u3000"), true},
        {QStringLiteral("\t\n\r\v\f"), true},
        {QStringLiteral("\u00A0\u2028\u3000 "), true},
        {QStringLiteral("a"), false},
        {QStringLiteral(" 写真 "), false},
        {QStringLiteral("\u3000\n.\n"), false},
        {QStringLiteral("\u200B"), false}, // zero width space is no white space
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_blank(c.text), c.blank) << c.text.toStdString();
        EXPECT_EQ(is_blank(c.text), trim_white(c.text).isEmpty()) << c.text.toStdString();
    }
}

// Notes were once tested with QString::trimmed; the white space is the same.
TEST(IsBlank, SameWhiteSpaceAsQChar)
{
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        const QChar one(static_cast<char16_t>(c));
        EXPECT_EQ(is_blank(QStringView(&one, 1)), one.isSpace()) << std::hex << static_cast<unsigned>(c);
    }
}
