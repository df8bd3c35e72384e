/*
 * Checks the reading of whole numbers and the trimming of white space, with full-width digits and
 * the ideographic space among the inputs. One function gives the value or nothing, one judges the
 * form alone, and one throws a Failure that names the field.
 */
#include "core/errors.h"
#include "core/text.h"

#include <gtest/gtest.h>

#include <optional>

TEST(WholeNumber, ReadsTheForms)
{
    struct Case {
        const char16_t* text;
        std::optional<long long> value;
    };
    const Case cases[] = {
        {u"2", 2},
        {u"007", 7},
        {u"+5", 5},
        {u"-3", -3},
        {u"0", 0},
        {u"３", 3},
        {u"１２", 12},
        {u"-０１", -1},
        {u"  4\t", 4},
        {u"\u30008\u3000", 8},
        {u"9223372036854775807", 9223372036854775807LL},
        {u"-9223372036854775808", std::numeric_limits<long long>::min()},
        {u"9223372036854775808", std::nullopt},
        {u"", std::nullopt},
        {u"   ", std::nullopt},
        {u"+", std::nullopt},
        {u"-", std::nullopt},
        {u"1.5", std::nullopt},
        {u"1 2", std::nullopt},
        {u"max", std::nullopt},
        {u"(指定なし)", std::nullopt},
        {u"+-1", std::nullopt},
        {u"1_000", std::nullopt},
        {u"٣", std::nullopt}, // other scripts' digits are not read
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(read_whole_number(text), c.value);
    }
}

TEST(WholeNumber, FormOnlyAcceptsAnySize)
{
    EXPECT_TRUE(is_whole_number(QStringLiteral("123456789012345678901234567890")));
    // The form is right, but the value does not fit in long long.
    EXPECT_FALSE(read_whole_number(QStringLiteral("123456789012345678901234567890")));
    EXPECT_FALSE(is_whole_number(QStringLiteral("")));
}

TEST(WholeNumber, FailureNamesTheField)
{
    try {
        whole_number_or_fail(QStringLiteral("abc"), QStringLiteral("１ページの行数"));
        // Reached only when nothing was thrown.
        FAIL() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.text(), QStringLiteral("１ページの行数「abc」は整数として読めません。"));
    }
}

TEST(TrimWhite, RemovesUnicodeSpaceAtBothEnds)
{
    EXPECT_EQ(trim_white(QStringLiteral("\u3000 a b \n")), QStringLiteral("a b"));
    // QString compares a null and an empty string as equal, so either result passes.
    EXPECT_EQ(trim_white(QStringLiteral(" \u3000 ")), QString());
    EXPECT_EQ(trim_white(QStringLiteral("写真")), QStringLiteral("写真"));
}
