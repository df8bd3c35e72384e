#include "pictures/capture_time.h"

#include <gtest/gtest.h>

TEST(ReadIsoDateTime, ReadsTheFormsOfALocalDateAndTime)
{
    const QDate day(2023, 7, 15);
    const struct {
        const char* text;
        std::optional<QDateTime> time;
    } cases[] = {
        {"2023-07-15", QDateTime(day, QTime(0, 0))},
        {"2023-07-15 09:30:00", QDateTime(day, QTime(9, 30))},
        {"2023-07-15T09", QDateTime(day, QTime(9, 0))},
        {"2023-07-15_09:30", QDateTime(day, QTime(9, 30))},
        {"2023-07-15 09:30:07.123", QDateTime(day, QTime(9, 30, 7, 123))},
        {"2023-07-15 09:30:07.123456", QDateTime(day, QTime(9, 30, 7, 123))},
        {"2023-07-15 09:30:07Z", QDateTime(day, QTime(9, 30, 7))},
        {"2023-07-15 09:30:07+09:00", QDateTime(day, QTime(9, 30, 7))},
        {"2023-07-15 09-05:00", QDateTime(day, QTime(9, 0))},
        {"2023-07-15 09:30:07+09:00:30.000000", QDateTime(day, QTime(9, 30, 7))},
        // Not the form, or no such day or time.
        {"", std::nullopt},
        {"2023-07-15 ", std::nullopt},
        {"2023-07-15\n09:30", std::nullopt},
        {"2023-07-15 9:30", std::nullopt},
        {"2023-07-15 09:30:", std::nullopt},
        {"2023-07-15 09:30:07.12", std::nullopt},
        {"2023-07-15 09:30:07.1234", std::nullopt},
        {"2023-07-15 09:30:07+0900", std::nullopt},
        {"2023-07-15 09:30:07 ", std::nullopt},
        {"2023-7-15", std::nullopt},
        {"2023-02-30", std::nullopt},
        {"2023-07-15 24:00", std::nullopt},
        {"２０２３-07-15", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read_iso_date_time(QString::fromUtf8(c.text)), c.time);
    }
}
