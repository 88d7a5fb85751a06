/*
 * Checks the text a Variant gives for a date: day, month and year, plus the time unless it is
 * midnight.
 */
#include "platform/core/Variant.h"

#include <gtest/gtest.h>

namespace {

TEST(VariantDateTextTest, DatesReadDayMonthYearWithTheTimeWhenItIsNotMidnight) {
    // One second past midnight already brings the time back; year 812 is padded to 0812, while
    // 12345 keeps five digits.
    const struct {
        QDate date;
        QTime time;
        const char* text;
    } cases[] = {
        {QDate(2008, 3, 1), QTime(0, 0), "01-03-2008"},
        {QDate(2008, 3, 1), QTime(14, 30), "01-03-2008 14:30:00"},
        {QDate(1999, 12, 31), QTime(23, 59, 59), "31-12-1999 23:59:59"},
        {QDate(2024, 2, 29), QTime(0, 0, 1), "29-02-2024 00:00:01"},
        {QDate(812, 7, 4), QTime(0, 0), "04-07-0812"},
        {QDate(9999, 12, 31), QTime(0, 0), "31-12-9999"},
        {QDate(12345, 1, 2), QTime(0, 0), "02-01-12345"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Variant::date(c.date, c.time).toString(), QString::fromLatin1(c.text)) << c.text;
}

} // namespace
