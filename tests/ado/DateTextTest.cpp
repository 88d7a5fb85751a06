#include "platform/ado/DateText.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

// The quick read of stored dates must read what the general one reads, and
// leave to it what is not a valid date and time.
TEST(DateTextTest, CanonicalTextsReadAsTheGeneralReadingOrNotAtAll) {
    const struct {
        const char* text;
        bool quick; // read by readCanonical
    } cases[] = {
        {"2024-01-01 00:00:00", true},
        {"1999-12-31 23:59:59", true},
        {"2024-02-29 12:30:05", true},
        {"0812-07-04 01:02:03", true},
        {"9999-12-31 23:59:59", true},
        {"2023-02-29 00:00:00", false}, // no such day
        {"2024-13-01 00:00:00", false},
        {"2024-00-10 00:00:00", false},
        {"0000-01-01 00:00:00", false}, // no year 0
        {"2024-01-01 24:00:00", false},
        {"2024-01-01 23:60:00", false},
        {"2024-01-01 23:59:60", false},
        {"2024/01/01 00:00:00", false}, // another form: the general reading's
        {"2024-01-01", false},
        {"2024-01-01T00:00:00", false},
        {"2024-01-01 0a:00:00", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const QByteArray bytes(c.text);
        QDate day(1, 1, 1), generalDay;
        QTime time(1, 1), generalTime;
        const bool quick = ado::DateText::readCanonical(bytes, &day, &time);
        EXPECT_EQ(quick, c.quick) << c.text;
        if (!quick) {
            // Untouched when not read.
            EXPECT_EQ(day, QDate(1, 1, 1)) << c.text;
            EXPECT_EQ(time, QTime(1, 1)) << c.text;
            continue;
        }
        ASSERT_TRUE(
            ado::DateText::parseStored(QString::fromLatin1(bytes), &generalDay, &generalTime))
            << c.text;
        EXPECT_EQ(day, generalDay) << c.text;
        EXPECT_EQ(time, generalTime) << c.text;
    }
}

} // namespace
