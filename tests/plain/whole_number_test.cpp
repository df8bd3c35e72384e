#include "plain/whole_number.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

// The one reading of whole numbers: the input check, the layout and the
// settings store all read through it (core's QString entry point included).
// The form alone decides; a value beyond long long reads as the nearest end.
TEST(WholeNumber, ReadsTheForms)
{
    struct Case {
        const char* text;
        std::optional<long long> value;
    };
    constexpr long long max = std::numeric_limits<long long>::max();
    constexpr long long min = std::numeric_limits<long long>::min();
    const Case cases[] = {
        {"0", 0},
        {"4", 4},
        {"007", 7},
        {"+5", 5},
        {"-1", -1},
        {" 12\t\n", 12},
        {"\xE3\x80\x80"
         "3\xE3\x80\x80",
         3}, // U+3000 around
        {"\xC2\xA0"
         "6",
         6},                                // U+00A0
        {"\xEF\xBC\x93", 3},                // full-width ３
        {"-\xEF\xBC\x91\xEF\xBC\x90", -10}, // -１０
        {"-\xEF\xBC\x90\xEF\xBC\x91", -1},  // -０１
        {"9223372036854775807", max},
        {"9223372036854775808", max},
        {"99999999999999999999", max},
        {"99999999999999999999999", max},
        {"123456789012345678901234567890", max},
        {"-9223372036854775808", min},
        {"-99999999999999999999999", min},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"1.5", std::nullopt},
        {"1 2", std::nullopt},
        {"0x10", std::nullopt},
        {"four", std::nullopt},
        {"max", std::nullopt},
        {"(\xE6\x8C\x87\xE5\xAE\x9A\xE3\x81\xAA\xE3\x81\x97)", std::nullopt}, // (指定なし)
        {"1_000", std::nullopt},
        {"\xD9\xA3", std::nullopt}, // Arabic-Indic three
        {"\xFF"
         "1",
         std::nullopt},              // not UTF-8
        {"1\xE3\x80", std::nullopt}, // truncated sequence
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(plain::read_whole_number(c.text), c.value);
    }
}

TEST(WholeNumber, WhiteSpaceIsUnicodeWhiteSpace)
{
    for (const char32_t c : {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', U'\u0085', U'\u00A0', U'\u1680', U'\u2000',
                             U'\u200A', U'\u2028', U'\u2029', U'\u202F', U'\u205F', U'\u3000'})
        EXPECT_TRUE(plain::is_white_space(c)) << static_cast<unsigned>(c);
    for (const char32_t c : {U'a', U'0', U'\u200B', U'\uFEFF', U'\u3001', U'\u00AD'})
        EXPECT_FALSE(plain::is_white_space(c)) << static_cast<unsigned>(c);
}
