/*
 * Checks the conversion between SYSTEMTIME fields and a count of milliseconds from year 0, in a
 * calendar where every fourth year is a leap year, century years included. Two slow walks over
 * years and months serve as the reference for OurMktime and OurLocaltime, and std::chrono gives a
 * second, independent one for the years where both calendars agree. Further tests cover fields and
 * counts outside the usual ranges, old second counts, BCD bytes, month lengths and interval
 * boundaries.
 */
#include "kernel/base/PhTimeFunc.h"

#include "kernel/testsupport/LocalTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <random>

namespace {

using phtest::LocalFields;

// The calendar as a plain walk from year 0: the slow form the closed one must agree with.
constexpr int kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The month counts from 0, so 1 is February, the one month that depends on the year.
int MonthLength(int64_t year, int month0) {
    return month0 == 1 && year % 4 == 0 ? 29 : kMonthLength[month0];
}

// Adds up the days of the full years, then of the full months, then of the month itself. 1 March
// of year 0 gives 31 + 29 + 0 = 60 days. The month loop indexes the length table, so callers keep
// the month within 1 to 12.
int64_t SlowMktime(const SYSTEMTIME& f) {
    int64_t days = 0;
    for (int64_t y = 0; y < f.wYear; ++y) days += y % 4 == 0 ? 366 : 365;
    for (int m = 1; m < f.wMonth; ++m) days += MonthLength(f.wYear, m - 1);
    days += (f.wDay == 0 ? 1 : f.wDay) - 1;
    return (((days * 24 + f.wHour) * 60 + f.wMinute) * 60 + f.wSecond) * 1000 + f.wMilliseconds;
}

// Peels off the units from the smallest up, each remainder being a field and each quotient the
// input of the next step. It needs t of 0 or more, because a negative remainder would not fit the
// unsigned fields.
SYSTEMTIME SlowLocaltime(int64_t t) {
    SYSTEMTIME f{};
    f.wMilliseconds = static_cast<uint16_t>(t % 1000);
    t /= 1000;
    f.wSecond = static_cast<uint16_t>(t % 60);
    t /= 60;
    f.wMinute = static_cast<uint16_t>(t % 60);
    t /= 60;
    f.wHour = static_cast<uint16_t>(t % 24);
    int64_t days = t / 24;
    // Day 0 is a Friday, number 5 with Sunday as 0. Day 2 gives (2 + 5) % 7 = 0, a Sunday.
    f.wDayOfWeek = static_cast<uint16_t>((days % 7 + 5) % 7);
    // The loop tests and subtracts the length of the same year and only then moves on. Day 366 is
    // not below 366, so it becomes day 0 of year 1.
    int64_t year = 0;
    while (days >= (year % 4 == 0 ? 366 : 365)) days -= year++ % 4 == 0 ? 366 : 365;
    // Months work the same way: day 59 of a leap year loses 31 for January, and the remaining 28
    // is below 29, which makes it 29 February.
    int month = 0;
    while (days >= MonthLength(year, month)) days -= MonthLength(year, month++);
    f.wYear = static_cast<uint16_t>(year);
    f.wMonth = static_cast<uint16_t>(month + 1);
    f.wDay = static_cast<uint16_t>(days + 1);
    return f;
}

// These checks do not stop the test, so one bad instant reports all its wrong fields, each with
// the count t. Callers in loops look at HasFailure afterwards.
void ExpectSameFields(const SYSTEMTIME& a, const SYSTEMTIME& b, int64_t t) {
    EXPECT_EQ(a.wYear, b.wYear) << t;
    EXPECT_EQ(a.wMonth, b.wMonth) << t;
    EXPECT_EQ(a.wDay, b.wDay) << t;
    EXPECT_EQ(a.wDayOfWeek, b.wDayOfWeek) << t;
    EXPECT_EQ(a.wHour, b.wHour) << t;
    EXPECT_EQ(a.wMinute, b.wMinute) << t;
    EXPECT_EQ(a.wSecond, b.wSecond) << t;
    EXPECT_EQ(a.wMilliseconds, b.wMilliseconds) << t;
}

} // namespace

TEST(OurMktime, YearZeroIsALeapYear) {
    EXPECT_EQ(OurMktime(LocalFields(0, 1, 1)), 0);
    // One leap year: 366 days of 86,400,000 milliseconds.
    EXPECT_EQ(OurMktime(LocalFields(1, 1, 1)), 31622400000);
    EXPECT_EQ(OurMktime(LocalFields(0, 3, 1)), 60 * PH_DAY);
    EXPECT_EQ(OurMktime(LocalFields(5, 1, 1)), (5 * 365 + 2) * PH_DAY); // years 0 and 4 are leap
}

TEST(OurMktime, WeekdaysOfKnownDates) {
    const struct {
        int year, month, day, weekday;
    } cases[] = {
        {0, 1, 1, 5},     // day 0 is a Friday
        {2000, 1, 1, 6},  // Saturday
        {2005, 9, 18, 0}, // Sunday
        {2004, 3, 1, 1},  // Monday
        {2004, 2, 29, 0}, // Sunday
        {1951, 1, 1, 1},  // Monday
        {2049, 12, 31, 5} // Friday
    };
    for (const auto& c : cases) {
        SYSTEMTIME f;
        // Hour 13 puts the instant past noon, so a weekday that rounded to the nearest day would
        // be wrong.
        OurLocaltime(f, OurMktime(LocalFields(c.year, c.month, c.day, 13)));
        EXPECT_EQ(f.wDayOfWeek, c.weekday) << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST(OurMktime, AgreesWithTheGregorianCalendarFrom1901To2099) {
    using namespace std::chrono;
    // The chrono day count starts at 1970, so this shifts it to the count from year 0. Days before
    // 1970 are negative and subtract.
    const int64_t epoch = OurMktime(LocalFields(1970, 1, 1));
    // 1900 and 2100 are leap years here but not in the Gregorian calendar, so the range stays
    // between them.
    for (sys_days d = sys_days{year{1901} / January / 1}; d < sys_days{year{2100} / 1 / 1};
         d += days{1}) {
        const year_month_day ymd{d};
        const int64_t t = epoch + int64_t{d.time_since_epoch().count()} * PH_DAY;
        SYSTEMTIME f;
        OurLocaltime(f, t);
        ASSERT_EQ(f.wYear, static_cast<int>(ymd.year()));
        ASSERT_EQ(f.wMonth, static_cast<unsigned>(ymd.month()));
        ASSERT_EQ(f.wDay, static_cast<unsigned>(ymd.day()));
        ASSERT_EQ(f.wDayOfWeek, weekday{d}.c_encoding());
        ASSERT_EQ(OurMktime(f), t);
    }
}

TEST(OurMktime, ClosedFormMatchesTheYearWalk) {
    // Every month start and end of years 0 to 2200, then random instants up to year 6000.
    for (int year = 0; year <= 2200; ++year) {
        for (int month = 1; month <= 12; ++month) {
            const int last = MonthLength(year, month - 1);
            for (const SYSTEMTIME& f :
                 {LocalFields(year, month, 1), LocalFields(year, month, last, 23, 59, 59, 999)}) {
                const int64_t t = OurMktime(f);
                ASSERT_EQ(t, SlowMktime(f));
                SYSTEMTIME back;
                OurLocaltime(back, t);
                ExpectSameFields(back, SlowLocaltime(t), t);
                // ExpectSameFields only records failures; leaving at the first bad instant avoids
                // a flood of messages from the rest of the loop.
                if (HasFailure()) return;
            }
        }
    }
    // The fixed seed makes the generator repeat its sequence, so a failure can be met again.
    std::mt19937_64 random(20040301);
    std::uniform_int_distribution<int64_t> instant(0, OurMktime(LocalFields(6000, 1, 1)));
    for (int i = 0; i < 3000; ++i) {
        const int64_t t = instant(random);
        SYSTEMTIME f;
        OurLocaltime(f, t);
        ExpectSameFields(f, SlowLocaltime(t), t);
        ASSERT_EQ(OurMktime(f), t);
        if (HasFailure()) return;
    }
}

TEST(OurMktime, UncheckedFieldsNeitherOverrunNorLoop) {
    // month 0 counts as January, a month above 12 carries into later years
    EXPECT_EQ(OurMktime(LocalFields(2004, 0, 10)), OurMktime(LocalFields(2004, 1, 10)));
    // Month 13 is one past December. Month 26 below is 25 months after January, two years and one
    // month, hence February 2006.
    EXPECT_EQ(OurMktime(LocalFields(2004, 13, 10)), OurMktime(LocalFields(2005, 1, 10)));
    EXPECT_EQ(OurMktime(LocalFields(2004, 26, 1)), OurMktime(LocalFields(2006, 2, 1)));
    // month 65535 is March of year 65535 + 5461 (a leap year); day 65535 is 65534 days on
    const int64_t days = 365LL * 70996 + (70996 + 3) / 4 + 60 + 65534;
    EXPECT_EQ(OurMktime(LocalFields(65535, 65535, 65535, 65535, 65535, 65535, 65535)),
              (((days * 24 + 65535) * 60 + 65535) * 60 + 65535) * 1000 + 65535);
    // a day of 0 counts as 1; hours, minutes and seconds past their ranges add on
    EXPECT_EQ(OurMktime(LocalFields(2004, 3, 0)), OurMktime(LocalFields(2004, 3, 1)));
    EXPECT_EQ(OurMktime(LocalFields(2004, 2, 29, 24)), OurMktime(LocalFields(2004, 3, 1)));
    EXPECT_EQ(OurMktime(LocalFields(2004, 3, 1, 10, 60, 60)),
              OurMktime(LocalFields(2004, 3, 1, 11, 1)));
}

TEST(OurLocaltime, AnyValueGivesFieldsInRange) {
    // Both ends of the 64-bit range are included, where moving the count by an offset could
    // overflow.
    for (const int64_t t : {int64_t{-1}, -PH_DAY, std::numeric_limits<int64_t>::min(),
                            std::numeric_limits<int64_t>::max(), int64_t{0}}) {
        SYSTEMTIME f;
        OurLocaltime(f, t);
        EXPECT_GE(f.wMonth, 1) << t;
        EXPECT_LE(f.wMonth, 12) << t;
        EXPECT_GE(f.wDay, 1) << t;
        EXPECT_LE(f.wDay, 31) << t;
        // The fields are unsigned, so a negative remainder would appear as a huge value and fail
        // the upper bound. Only month and day need a lower bound as well.
        EXPECT_LE(f.wDayOfWeek, 6) << t;
        EXPECT_LE(f.wHour, 23) << t;
        EXPECT_LE(f.wMinute, 59) << t;
        EXPECT_LE(f.wSecond, 59) << t;
        EXPECT_LE(f.wMilliseconds, 999) << t;
    }
    // One millisecond before year 0: the last moment of year -1 (kept as 65535), a Thursday.
    SYSTEMTIME f;
    OurLocaltime(f, -1);
    ExpectSameFields(f, SYSTEMTIME{65535, 12, 4, 31, 23, 59, 59, 999}, -1);
}

TEST(OldTime, UpgradeAndDegrade) {
    SYSTEMTIME f;
    // Old time 0 is midnight of 3 January 1900: UpgradeTime adds the offset in seconds, then
    // multiplies by 1000.
    OurLocaltime(f, UpgradeTime(0));
    // 1900 is a leap year here, so this is a Tuesday, not the Gregorian Wednesday
    ExpectSameFields(f, SYSTEMTIME{1900, 1, 2, 3, 0, 0, 0, 0}, 0);
    EXPECT_EQ(UpgradeTime(0xFFFFFFFFu), (int64_t{0xFFFFFFFF} + PH_OLDTIME_OFFSET) * 1000);
    // The values on both sides of 0x80000000 show that the old seconds are unsigned throughout the
    // round trip.
    for (const uint32_t seconds : {0u, 1u, 86400u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu})
        EXPECT_EQ(DegradeTime(UpgradeTime(seconds)), seconds);
    // milliseconds are dropped
    EXPECT_EQ(DegradeTime(UpgradeTime(5) + 999), 5u);
}

TEST(Bcd, PackAndUnpack) {
    uint8_t bytes[100];
    for (int i = 0; i < 100; ++i) bytes[i] = static_cast<uint8_t>(i);
    // The conversion works in place, on all values that fit two decimal digits: 59 becomes 0x59,
    // and unpacking the same buffer must restore 59.
    BufToBcd(bytes, 100);
    EXPECT_EQ(bytes[59], 0x59);
    EXPECT_EQ(bytes[7], 0x07);
    EXPECT_EQ(bytes[99], 0x99);
    BcdToBuf(bytes, 100);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(bytes[i], i);

    uint8_t one[2] = {0x23, 0x42};
    BcdToBuf(one, 1);
    EXPECT_EQ(one[0], 23);
    EXPECT_EQ(one[1], 0x42); // past the count: untouched
    // A count of zero or less changes nothing, so the 23 from before survives both calls.
    BcdToBuf(one, 0);
    BufToBcd(one, -3);
    EXPECT_EQ(one[0], 23);
}

// DaysInMonth counts months from 0 and returns 0 outside 0 to 11. PrR returns 1 for a leap year,
// which includes 2100 here, and 0 otherwise.
TEST(Calendar, MonthLengthsHaveNoCenturyRule) {
    EXPECT_EQ(DaysInMonth(2004, 1), 29);
    EXPECT_EQ(DaysInMonth(2005, 1), 28);
    EXPECT_EQ(DaysInMonth(1900, 1), 29);
    EXPECT_EQ(DaysInMonth(2005, 0), 31);
    EXPECT_EQ(DaysInMonth(2005, 11), 31);
    EXPECT_EQ(DaysInMonth(2005, 12), 0);
    EXPECT_EQ(DaysInMonth(2005, -1), 0);
    EXPECT_EQ(PrR(0), 1);
    EXPECT_EQ(PrR(2100), 1);
    EXPECT_EQ(PrR(2005), 0);
}

TEST(IsThisTime, BoundariesOfEachInterval) {
    // A time is a boundary only when it falls exactly on a multiple of the interval within its
    // day: 10:45 fits 15 minutes but 10:40 does not, and half a second too many fails even for
    // PH_SECOND. The last row shows that 120000, which is not a listed interval, gives 0 even at
    // midnight.
    const struct {
        SYSTEMTIME at;
        int64_t interval;
        int expected;
    } cases[] = {
        {LocalFields(2004, 3, 1, 10, 44, 59, 500), PH_SECOND, 0},
        {LocalFields(2004, 3, 1, 10, 44, 59), PH_SECOND, 1},
        {LocalFields(2004, 3, 1, 10, 44, 59), PH_MINUTE, 0},
        {LocalFields(2004, 3, 1, 10, 44), PH_MINUTE, 1},
        {LocalFields(2004, 3, 1, 10, 40), PH_10MINUTES, 1},
        {LocalFields(2004, 3, 1, 10, 44), PH_10MINUTES, 0},
        {LocalFields(2004, 3, 1, 10, 45), PH_15MINUTES, 1},
        {LocalFields(2004, 3, 1, 10, 40), PH_15MINUTES, 0},
        {LocalFields(2004, 3, 1, 10, 40), PH_HOUR, 0},
        {LocalFields(2004, 3, 1, 10), PH_HOUR, 1},
        {LocalFields(2004, 3, 1, 12), PH_6HOURS, 1},
        {LocalFields(2004, 3, 1, 10), PH_6HOURS, 0},
        {LocalFields(2004, 3, 1, 10), PH_DAY, 0},
        {LocalFields(2004, 3, 1), PH_DAY, 1},
        {LocalFields(2004, 3, 1), PH_WEEK,
         0}, // Monday 00:00: longer intervals are never boundaries
        {LocalFields(2004, 3, 1), PH_MONTH, 0},
        {LocalFields(2004, 1, 1), PH_YEAR, 0},
        {LocalFields(2004, 3, 1), 120000, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsThisTime(OurMktime(c.at), c.interval), c.expected)
            << c.at.wHour << ":" << c.at.wMinute << " interval " << c.interval;
}
