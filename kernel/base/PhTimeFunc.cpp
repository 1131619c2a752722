/*
 * Converts between calendar fields and a millisecond count by plain day arithmetic, without
 * calling the platform's time functions. OurMktime adds the days before the year, before the month
 * and within the month, then scales the sum to milliseconds. OurLocaltime goes back: it splits off
 * the time of day, then finds the year inside a four-year cycle and the month in the same table.
 * IsThisTime works on the fields of that split.
 */
#include "kernel/base/PhTimeFunc.h"

namespace {

constexpr int kMonthDays[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};
// Days before each month, by leap year.
constexpr int kDaysBefore[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};
constexpr int64_t kCycleDays = 4 * 365 + 1; // four years, the first of them a leap year

// Rounds toward minus infinity, where C++ division rounds toward zero: -1 / 7 gives 0 with
// remainder -1, so the result becomes -1. Times before year 0 need this to fall into the preceding
// day and cycle.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if (a % b != 0 && (a < 0) != (b < 0)) --q;
    return q;
}

// Days from 1 January of year 0 to 1 January of `year` (year >= 0): one leap day for each of the
// years 0, 4, 8, ... before it.
int64_t DaysBeforeYear(int64_t year) {
    return 365 * year + (year + 3) / 4;
}

} // namespace

int PrR(int year) {
    return year % 4 == 0 ? 1 : 0;
}

int DaysInMonth(int year, int month) {
    if (month < 0 || month > 11) return 0;
    return kMonthDays[PrR(year)][month];
}

int64_t OurMktime(const SYSTEMTIME& f) {
    int64_t year = f.wYear;
    int month = f.wMonth; // from 1; 0 counts as January
    if (month > 12) {
        // Month 14 carries 13 / 12 = 1 year and becomes 13 % 12 + 1 = 2. The leap-year test below
        // needs the year after this carry.
        year += (month - 1) / 12;
        month = (month - 1) % 12 + 1;
    } else if (month == 0) {
        month = 1;
    }
    const int day = f.wDay == 0 ? 1 : f.wDay;
    const int64_t days = DaysBeforeYear(year) + kDaysBefore[year % 4 == 0][month - 1] + (day - 1);
    return (((days * 24 + f.wHour) * 60 + f.wMinute) * 60 + f.wSecond) * 1000 + f.wMilliseconds;
}

int64_t PhCalendarEnd() {
    static const int64_t end = OurMktime(SYSTEMTIME{10000, 1, 0, 1, 0, 0, 0, 0});
    return end;
}

void OurLocaltime(SYSTEMTIME& f, int64_t time) {
    const int64_t days = FloorDiv(time, PH_DAY);
    int64_t rest = time % PH_DAY;
    if (rest < 0) rest += PH_DAY; // 0 .. one day - 1
    f.wMilliseconds = static_cast<uint16_t>(rest % 1000);
    rest /= 1000;
    f.wSecond = static_cast<uint16_t>(rest % 60);
    rest /= 60;
    f.wMinute = static_cast<uint16_t>(rest % 60);
    f.wHour = static_cast<uint16_t>(rest / 60);
    // Day 0 is a Friday.
    f.wDayOfWeek = static_cast<uint16_t>((days - FloorDiv(days, 7) * 7 + 5) % 7);

    const int64_t cycles = FloorDiv(days, kCycleDays);
    int64_t dayOfCycle = days - cycles * kCycleDays;
    int64_t yearOfCycle = 0;
    // The first year of a cycle has 366 days, the others 365. The last day, 1460, leaves 1094,
    // which gives year 1 + 1094 / 365 = 3 and day 364, 31 December.
    if (dayOfCycle >= 366) {
        dayOfCycle -= 366;
        yearOfCycle = 1 + dayOfCycle / 365;
        dayOfCycle %= 365;
    }
    const int leap = yearOfCycle == 0 ? 1 : 0;
    // The search ends at January at the latest, because its entry is 0 and the day is not
    // negative.
    int month = 11;
    while (kDaysBefore[leap][month] > dayOfCycle) --month;
    f.wYear = static_cast<uint16_t>(cycles * 4 + yearOfCycle);
    f.wMonth = static_cast<uint16_t>(month + 1);
    f.wDay = static_cast<uint16_t>(dayOfCycle - kDaysBefore[leap][month] + 1);
}

int64_t UpgradeTime(uint32_t seconds) {
    return (int64_t{seconds} + PH_OLDTIME_OFFSET) * 1000;
}

uint32_t DegradeTime(int64_t time) {
    return static_cast<uint32_t>(static_cast<uint64_t>(time / 1000 - PH_OLDTIME_OFFSET));
}

void BufToBcd(uint8_t* buffer, int n) {
    for (int i = 0; i < n; ++i)
        buffer[i] = static_cast<uint8_t>(((buffer[i] / 10) << 4) | (buffer[i] % 10));
}

void BcdToBuf(uint8_t* buffer, int n) {
    for (int i = 0; i < n; ++i)
        buffer[i] = static_cast<uint8_t>((buffer[i] >> 4) * 10 + (buffer[i] & 0x0F));
}

int IsThisTime(int64_t time, int64_t interval) {
    SYSTEMTIME f;
    OurLocaltime(f, time);
    // Each coarser interval is reached only after all finer fields proved zero.
    if (f.wMilliseconds != 0) return 0;
    if (interval == PH_SECOND) return 1;
    if (f.wSecond != 0) return 0;
    if (interval == PH_MINUTE) return 1;
    if (interval == PH_10MINUTES) return f.wMinute % 10 == 0 ? 1 : 0;
    if (interval == PH_15MINUTES) return f.wMinute % 15 == 0 ? 1 : 0;
    if (f.wMinute != 0) return 0;
    if (interval == PH_HOUR) return 1;
    if (interval == PH_6HOURS) return f.wHour % 6 == 0 ? 1 : 0;
    if (f.wHour != 0) return 0;
    return interval == PH_DAY ? 1 : 0;
}
