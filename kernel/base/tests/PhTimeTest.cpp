/*
 * Checks CPhTime as parsed and printed text, as a time cut to an interval, as BCD bytes from a
 * recorder and as a reading of the clock. The tables hold an input time, the arguments of one
 * method and the expected results; m_time is compared as well, since FromStr, CutTime, FromBcd and
 * GetDateNow change the object while NextDate must not. Two things live outside the object: the
 * day names, which InitDayNames builds again after the resources change, and the clock set by
 * SetPhClock. Tests that change either one put it back.
 */
#include "kernel/base/PhTime.h"

#include "kernel/base/PhDayNames.h"
#include "kernel/testsupport/LocalTime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <cstring>
#include <string>

namespace {

using phtest::LocalTime;

// "d.m.yyyy hh:mm:ss.mmm", for readable failures.
std::string Text(int64_t t) {
    // Mode 1 prints the date and mode 0 the time, neither with milliseconds, so these come from
    // the split fields.
    const CPhTime time(t);
    SYSTEMTIME f;
    OurLocaltime(f, t);
    return std::string(time.ToStr(1)) + " " + std::string(time.ToStr(0)) + "." +
           std::to_string(f.wMilliseconds);
}

class ClockFixture : public testing::Test {
protected:
    // An empty function brings back the normal clock, also when a test stops at a failed
    // assertion.
    void TearDown() override { SetPhClock({}); }
};

} // namespace

TEST(CPhTimeText, FromStrDates) {
    // The 250 milliseconds tell the two outcomes apart: an accepted date keeps the time of day but
    // drops them, a refused text leaves the whole value as it was.
    const int64_t start = LocalTime(2003, 7, 14, 8, 30, 15, 250);
    // Short years are completed: 5 gives 2005, 99 gives 1999, and 150 gives 2050, which is 1900 +
    // 150. Days are checked against the month and year, so 29 February passes for 2004 only. At
    // least a day and a month are needed, and numbers too large for the field are refused.
    const struct {
        const char* text;
        int accepted;
        int64_t result;
    } cases[] = {
        {"29.2.2004", 1, LocalTime(2004, 2, 29, 8, 30, 15)},
        {"29.2.2005", 0, start},
        {"31.4", 0, start},
        {"1.13.2005", 0, start},
        {"0.1.2005", 0, start},
        {"5.6.", 1, LocalTime(2003, 6, 5, 8, 30, 15)}, // an empty year keeps the year
        {"1.2.5", 1, LocalTime(2005, 2, 1, 8, 30, 15)},
        {"1.2.99", 1, LocalTime(1999, 2, 1, 8, 30, 15)},
        {"1.2.150", 1, LocalTime(2050, 2, 1, 8, 30, 15)},
        {"1-2 1987", 1, LocalTime(1987, 2, 1, 8, 30, 15)},
        {"1.2.2005.7", 1, LocalTime(2005, 2, 1, 8, 30, 15)}, // a fourth field is not read
        {"1.2.2005.7.8", 0, start},
        {"1/2/2005", 0, start},
        {"1.2a", 0, start},
        {"15", 0, start},
        {"", 0, start},
        {"1.2.99999", 0, start},
        {"99999999999999999999.1", 0, start},
    };
    for (const auto& c : cases) {
        // A new object for each row, so that an accepted text cannot affect the rows after it.
        CPhTime time(start);
        EXPECT_EQ(time.FromStr(c.text, 0), c.accepted) << c.text;
        EXPECT_EQ(time.m_time, c.result) << c.text << " gave " << Text(time.m_time);
    }
}

TEST(CPhTimeText, FromStrTimes) {
    // Mode 1 replaces the time and keeps the date. Seconds that are not given become 0 instead of
    // staying at 15.
    const int64_t start = LocalTime(2003, 7, 14, 8, 30, 15, 250);
    // Both a colon and a dot separate the fields. An empty minute after the separator counts as 0,
    // so "7:" passes, while "7" without a separator is refused.
    const struct {
        const char* text;
        int accepted;
        int64_t result;
    } cases[] = {
        {"24:00", 0, start},
        {"7:5", 1, LocalTime(2003, 7, 14, 7, 5, 0)},
        {"7:05:60", 0, start},
        {"7:60", 0, start},
        {"7.05", 1, LocalTime(2003, 7, 14, 7, 5, 0)},
        {"23:59:59", 1, LocalTime(2003, 7, 14, 23, 59, 59)},
        {"7:", 1, LocalTime(2003, 7, 14, 7, 0, 0)},
        {"7", 0, start},
        {"7:05:x", 0, start},
    };
    for (const auto& c : cases) {
        CPhTime time(start);
        EXPECT_EQ(time.FromStr(c.text, 1), c.accepted) << c.text;
        EXPECT_EQ(time.m_time, c.result) << c.text << " gave " << Text(time.m_time);
    }
    // only the first 31 characters are read
    CPhTime time(start);
    // 27 zeros and "7:05" make exactly 31 characters, so the x is the 32nd and is not seen. The
    // leading zeros leave the hour at 7.
    const std::string longText = std::string(27, '0') + "7:05" + "x";
    EXPECT_EQ(time.FromStr(longText.c_str(), 1), 1);
    EXPECT_EQ(time.m_time, LocalTime(2003, 7, 14, 7, 5, 0));
}

TEST(CPhTimeText, ToStrModes) {
    // The 400 milliseconds do not appear in any of the texts below.
    const CPhTime time(LocalTime(2005, 9, 18, 7, 5, 3, 400));
    EXPECT_EQ(time.ToStr(0), "07:05:03");
    EXPECT_EQ(time.ToStr(1), "18.9.2005");
    EXPECT_EQ(time.ToStr(2), "Su");
    EXPECT_EQ(time.ToStr(3), "Sunday");
    EXPECT_EQ(time.ToStr(4), "07:05");
    EXPECT_EQ(time.ToStr(5), "18.9.");
    // A mode past the known ones gives an empty text.
    EXPECT_EQ(time.ToStr(6), "");
    CString name;
    // WeekDay gives both forms at once: the number as its result, with Monday as 1, and the short
    // name through the argument.
    EXPECT_EQ(CPhTime(LocalTime(2004, 3, 1)).WeekDay(name), 1);
    EXPECT_EQ(name, "Mo");
}

TEST(CPhTimeText, ToMinStrLabels) {
    // The label names the largest unit that begins at that moment: minutes within an hour, the
    // hour alone on the full hour, the weekday at midnight, the month on its first day and the
    // year on 1 January. So 1 March 2004 reads "Mar" although it is a Monday too. A single-digit
    // hour gets a leading space.
    const struct {
        int64_t at;
        const char* label;
    } cases[] = {
        {LocalTime(2004, 3, 1, 10, 15), "10:15"},
        {LocalTime(2004, 3, 1, 0, 5), "00:05"},
        {LocalTime(2004, 3, 1, 10), "10"},
        {LocalTime(2004, 3, 1, 7), " 7"},
        {LocalTime(2004, 3, 1), "Mar"},
        {LocalTime(2004, 1, 1), "2004"},
        {LocalTime(2004, 3, 2), "Tu"},
    };
    for (const auto& c : cases) EXPECT_EQ(CPhTime(c.at).ToMinStr(), c.label) << Text(c.at);
}

TEST(CPhTimeText, NamesFollowTheResourceChain) {
    EXPECT_EQ(GetMonName(0), "January");
    EXPECT_EQ(GetMonName(11), "December");
    // An index outside the list gives an empty name, on either side.
    EXPECT_EQ(GetMonName(12), "");
    EXPECT_EQ(GetDayName(-1), "");
    EXPECT_EQ(GetDayNameShort(6), "Sa");

    fw::ResourceModule& module = fw::RegisterResourceModule("PhTimeTestNames");
    // One string holds the seven names, separated by bars and starting with Sunday, so index 4 is
    // the fifth piece.
    module.AddString(IDS_PH_DAYNAMES_SHORT, "Ne|Po|Út|St|Čt|Pá|So");
    InitDayNames();
    EXPECT_EQ(GetDayNameShort(4), CString::FromUtf8("Čt"));
    EXPECT_EQ(GetDayName(4), "Thursday"); // a list the chain lacks stays built in
    fw::UnregisterResourceModule("PhTimeTestNames");
    // With the module gone the names are built once more, which also leaves the built-in ones for
    // the tests that follow.
    InitDayNames();
    EXPECT_EQ(GetDayNameShort(4), "Th");
}

TEST(CPhTimeCut, CutTimeTable) {
    // m_time ends at the start of the interval whichever flag is given; only the result differs.
    // For 15 March 10:20 and a month, m_time becomes 1 March and flag 0 returns 1 April. A time
    // already on a boundary is returned as it is in both directions, and an interval without a
    // rule, 120000, changes nothing.
    const struct {
        int64_t at;
        int64_t interval;
        int64_t stored;
        int64_t up; // result with the down flag 0
    } cases[] = {
        // Sunday 10:00 to a week: the Monday six days earlier
        {LocalTime(2004, 3, 7, 10), PH_WEEK, LocalTime(2004, 3, 1), LocalTime(2004, 3, 8)},
        {LocalTime(2004, 3, 1), PH_WEEK, LocalTime(2004, 3, 1), LocalTime(2004, 3, 1)},
        {LocalTime(2004, 3, 15, 10, 20), PH_MONTH, LocalTime(2004, 3, 1), LocalTime(2004, 4, 1)},
        {LocalTime(2004, 2, 15), PH_MONTH, LocalTime(2004, 2, 1), LocalTime(2004, 3, 1)},
        {LocalTime(2004, 3, 1), PH_MONTH, LocalTime(2004, 3, 1), LocalTime(2004, 3, 1)},
        {LocalTime(2004, 7, 4, 3), PH_YEAR, LocalTime(2004, 1, 1), LocalTime(2005, 1, 1)},
        {LocalTime(2004, 3, 1, 10, 44, 59, 500), PH_15MINUTES, LocalTime(2004, 3, 1, 10, 30),
         LocalTime(2004, 3, 1, 10, 45)},
        {LocalTime(2004, 3, 1, 10, 44, 59, 500), PH_10MINUTES, LocalTime(2004, 3, 1, 10, 40),
         LocalTime(2004, 3, 1, 10, 50)},
        {LocalTime(2004, 3, 1, 10, 44, 59, 500), PH_MINUTE, LocalTime(2004, 3, 1, 10, 44),
         LocalTime(2004, 3, 1, 10, 45)},
        {LocalTime(2004, 3, 1, 10, 44, 59, 500), PH_SECOND, LocalTime(2004, 3, 1, 10, 44, 59),
         LocalTime(2004, 3, 1, 10, 45)},
        {LocalTime(2004, 3, 1, 23, 10), PH_6HOURS, LocalTime(2004, 3, 1, 18),
         LocalTime(2004, 3, 2)},
        {LocalTime(2004, 3, 1, 23, 10), PH_HOUR, LocalTime(2004, 3, 1, 23), LocalTime(2004, 3, 2)},
        {LocalTime(2004, 12, 31, 23, 10), PH_DAY, LocalTime(2004, 12, 31), LocalTime(2005, 1, 1)},
        {LocalTime(2004, 3, 1, 10, 44, 59, 500), 120000, LocalTime(2004, 3, 1, 10, 44, 59, 500),
         LocalTime(2004, 3, 1, 10, 44, 59, 500)},
    };
    for (const auto& c : cases) {
        CPhTime down(c.at);
        EXPECT_EQ(down.CutTime(c.interval, 1), c.stored) << Text(c.at) << " / " << c.interval;
        EXPECT_EQ(down.m_time, c.stored);
        // The first object has been cut already and would count as lying on the boundary, so the
        // upward case starts from a new one.
        CPhTime up(c.at);
        EXPECT_EQ(up.CutTime(c.interval, 0), c.up) << Text(c.at) << " / " << c.interval;
        EXPECT_EQ(up.m_time, c.stored);
    }
}

TEST(CPhTimeCut, TimesAtTheEndsOfTheCounterDoNotOverflow) {
    // A time read from a damaged file may be anything: every weekday at either end.
    std::vector<int64_t> ends;
    // Forty steps of six hours cover almost ten days from each end, more than a full week.
    for (int64_t quarter = 0; quarter < 40; ++quarter) {
        ends.push_back(INT64_MIN + quarter * PH_6HOURS);
        ends.push_back(INT64_MAX - quarter * PH_6HOURS);
    }
    for (const int64_t at : ends) {
        for (const int64_t interval : {PH_DAY, PH_WEEK, PH_MONTH, PH_YEAR}) {
            for (const int down : {0, 1}) {
                CPhTime t(at);
                // The result is not compared, as the true boundary may lie outside the 64-bit
                // range; the call only has to come back.
                t.CutTime(interval, down);
            }
        }
        for (const int kind : {0, 1, 2, 3}) {
            // Starting from 0 makes a length that was not written fail the check below.
            int64_t length = 0;
            // Hour 22 brings in the evening rule, where the period begins on the day before its
            // date.
            CPhTime(at).NextDate(kind, &length, 22);
            EXPECT_GT(length, 0);
        }
    }
}

TEST(CPhTimeCut, NextIntervalOfCalendarUnits) {
    // The result is the length of the month the time lies in, not the time left until its end, so
    // each day of February 2004 gives 29 days.
    for (int day = 1; day <= 29; ++day)
        EXPECT_EQ(CPhTime(LocalTime(2004, 2, day, 12)).NextInterval(PH_MONTH), 29 * PH_DAY);
    EXPECT_EQ(CPhTime(LocalTime(2005, 2, 3)).NextInterval(PH_MONTH), 28 * PH_DAY);
    EXPECT_EQ(CPhTime(LocalTime(2004, 6, 3)).NextInterval(PH_YEAR), 366 * PH_DAY);
    EXPECT_EQ(CPhTime(LocalTime(2005, 6, 3)).NextInterval(PH_YEAR), 365 * PH_DAY);
    EXPECT_EQ(CPhTime(LocalTime(2005, 6, 3)).NextInterval(PH_WEEK), PH_WEEK);
}

TEST(CPhTimeCut, NextDateTable) {
    // 1 March 2004 is a Monday.
    const struct {
        // 0 is a day, 1 a week beginning on Monday, 2 a month and 3 a year.
        int kind;
        // The hour at which a day begins. With 6 a month starts on its first day at 06:00; with 20
        // it starts the evening before, so April begins on 31 March at 20:00.
        int hour;
        int64_t at;
        int64_t result;
        // The length of the period that begins at the result, not of the one that holds the input:
        // from 31 January 2004 the result is 1 February and the length 29 days.
        int64_t length;
    } cases[] = {
        // day-begin at 6
        {2, 6, LocalTime(2004, 3, 15, 10), LocalTime(2004, 4, 1, 6), 30 * PH_DAY},
        {1, 6, LocalTime(2004, 3, 7, 5), LocalTime(2004, 3, 8, 6), 7 * PH_DAY}, // Sunday 05:00
        {1, 6, LocalTime(2004, 3, 6, 7), LocalTime(2004, 3, 8, 6), 7 * PH_DAY}, // Saturday 07:00
        {0, 6, LocalTime(2004, 3, 1, 6, 30), LocalTime(2004, 3, 1, 6),
         PH_DAY}, // only hours compared
        {0, 6, LocalTime(2004, 3, 1, 6, 59, 30), LocalTime(2004, 3, 2, 6),
         PH_DAY}, // seconds round up
        {3, 6, LocalTime(2004, 12, 31, 7), LocalTime(2005, 1, 1, 6), 365 * PH_DAY},
        // day-begin at 0
        {0, 0, LocalTime(2004, 3, 1, 10), LocalTime(2004, 3, 2), PH_DAY},
        {0, 0, LocalTime(2004, 3, 1), LocalTime(2004, 3, 1), PH_DAY},
        {2, 0, LocalTime(2004, 1, 31, 10), LocalTime(2004, 2, 1), 29 * PH_DAY},
        {2, 0, LocalTime(2004, 12, 5), LocalTime(2005, 1, 1), 31 * PH_DAY},
        {3, 0, LocalTime(2005, 1, 1), LocalTime(2005, 1, 1), 365 * PH_DAY},
        {1, 0, LocalTime(2004, 3, 1), LocalTime(2004, 3, 1), 7 * PH_DAY},
        // day-begin at 20: the evening before the date the period belongs to
        {0, 20, LocalTime(2004, 3, 1, 10), LocalTime(2004, 3, 1, 20), PH_DAY},
        {0, 20, LocalTime(2004, 3, 1, 21), LocalTime(2004, 3, 2, 20), PH_DAY},
        {0, 20, LocalTime(2004, 3, 1, 20, 30), LocalTime(2004, 3, 1, 20), PH_DAY},
        {1, 20, LocalTime(2004, 3, 3, 10), LocalTime(2004, 3, 7, 20), 7 * PH_DAY},
        {2, 20, LocalTime(2004, 3, 15, 10), LocalTime(2004, 3, 31, 20), 30 * PH_DAY},
        {3, 20, LocalTime(2004, 6, 15), LocalTime(2004, 12, 31, 20), 365 * PH_DAY},
    };
    for (const auto& c : cases) {
        const CPhTime time(c.at);
        // NextDate does not return -1 as a length, so an unwritten output would be noticed.
        int64_t length = -1;
        // The result may lie slightly before the input. At 06:30 with day-begin 6 the hours are
        // equal, so 06:00 of the same day comes back, while 06:59:30 is rounded up to 07:00 and
        // gives the next day.
        const int64_t result = time.NextDate(c.kind, &length, c.hour);
        EXPECT_EQ(result, c.result) << "kind " << c.kind << " hour " << c.hour << " at "
                                    << Text(c.at) << " gave " << Text(result);
        EXPECT_EQ(length, c.length) << "kind " << c.kind << " at " << Text(c.at);
        EXPECT_EQ(time.m_time, c.at);
    }
}

TEST(CPhTimeCut, CuttingByPeriodsStepsWholePeriods) {
    // The reception's cut loop: T moves one hour past the last boundary, P = NextDate(T).
    const struct {
        int kind;
        int hour;
        int64_t first;
        int64_t step;
    } cases[] = {
        {0, 20, LocalTime(2004, 3, 1, 20), PH_DAY},
        {0, 6, LocalTime(2004, 3, 1, 6), PH_DAY},
        {1, 20, LocalTime(2004, 3, 7, 20), PH_WEEK},
        {1, 0, LocalTime(2004, 3, 8), PH_WEEK},
    };
    for (const auto& c : cases) {
        // Monday at 02:00 lies before the first daily boundary of either hour, so the first result
        // falls on the same day.
        CPhTime t(LocalTime(2004, 3, 1, 2));
        int64_t previous = 0;
        for (int i = 0; i < 10; ++i) {
            // The length may be left out by passing null.
            const int64_t boundary = t.NextDate(c.kind, nullptr, c.hour);
            // The first boundary has no earlier one to be measured from, so it is compared with a
            // fixed time and the later ones by their distance.
            if (i == 0)
                EXPECT_EQ(boundary, c.first) << "kind " << c.kind << " hour " << c.hour;
            else
                EXPECT_EQ(boundary - previous, c.step) << "kind " << c.kind << " hour " << c.hour;
            previous = boundary;
            // The full hour is needed: as only hours are compared, a time within the hour after
            // the boundary would give the same boundary again and the loop would stand still. From
            // 20:00 it moves to 21:00, which leads to 20:00 on the next day.
            t.m_time = boundary + PH_HOUR;
        }
    }
}

TEST(CPhTimeBcd, RecorderTimes) {
    // The order is year, month, day, hour, minute, second, with two decimal digits in each byte:
    // 0x18 is day 18.
    uint8_t bytes[6] = {0x05, 0x09, 0x18, 0x14, 0x30, 0x00};
    CPhTime time;
    // FromBcd unpacks within the caller's buffer, so the same bytes cannot be passed in a second
    // time as BCD.
    time.FromBcd(bytes);
    EXPECT_EQ(time.m_time, LocalTime(2005, 9, 18, 14, 30));
    const uint8_t plain[6] = {5, 9, 18, 14, 30, 0}; // the buffer keeps the plain values
    EXPECT_EQ(0, memcmp(bytes, plain, 6));

    uint8_t late[6] = {0x99, 0x12, 0x31, 0x23, 0x59, 0x59};
    time.FromBcd(late);
    EXPECT_EQ(time.m_time, LocalTime(1999, 12, 31, 23, 59, 59));
    // The two-digit year turns over at 50: 49 is taken as 2049, while 50 below is 1950.
    uint8_t edge[6] = {0x49, 0x01, 0x01, 0x00, 0x00, 0x00};
    time.FromBcd(edge);
    EXPECT_EQ(time.m_time, LocalTime(2049, 1, 1));
    uint8_t fifty[6] = {0x50, 0x01, 0x01, 0x00, 0x00, 0x00};
    time.FromBcd(fifty);
    EXPECT_EQ(time.m_time, LocalTime(1950, 1, 1));

    uint8_t out[6];
    // Packing keeps the last two digits of the year and cuts the 999 milliseconds off without
    // rounding the 9 seconds up.
    CPhTime(LocalTime(2004, 2, 29, 23, 5, 9, 999)).ToBcd(out);
    const uint8_t expected[6] = {0x04, 0x02, 0x29, 0x23, 0x05, 0x09};
    EXPECT_EQ(0, memcmp(out, expected, 6));

    // damaged recorder bytes give some time, never a crash
    uint8_t garbage[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    time.FromBcd(garbage);
    // Fields far outside their ranges add up to some later time, so only its sign is checked.
    EXPECT_GT(time.m_time, 0);
}

TEST_F(ClockFixture, GetDateNowReadsTheClock) {
    SetPhClock([] { return LocalTime(2004, 3, 1, 10, 20, 30, 456); });
    CPhTime time;
    // With 0 the milliseconds are cut off, with 1 they stay. The result is also stored in the
    // object.
    EXPECT_EQ(time.GetDateNow(0), LocalTime(2004, 3, 1, 10, 20, 30));
    EXPECT_EQ(time.m_time, LocalTime(2004, 3, 1, 10, 20, 30));
    EXPECT_EQ(time.GetDateNow(1), LocalTime(2004, 3, 1, 10, 20, 30, 456));

    SetPhClock({});
    const int64_t now = time.GetDateNow(1);
    // The real clock cannot be compared exactly, so wide limits only show that the count is in
    // milliseconds from year 0 and that the fixed time of 2004 is no longer used.
    EXPECT_GT(now, LocalTime(2020, 1, 1));
    EXPECT_LT(now, LocalTime(2100, 1, 1));
}
