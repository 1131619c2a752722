#pragma once
// The system's time value and its conversions. A time value is a signed 64-bit count of
// milliseconds of local wall-clock time since 00:00:00.000 of 1 January of year 0, in a calendar
// whose every fourth year (year 0 included) is a leap year; there is no century rule, no time
// zone and no daylight saving. Day 0 is a Friday. From 1901 to 2099 the calendar is the Gregorian.

#include <cstdint>

// Calendar fields in the platform's layout: eight 16-bit fields in this order.
struct SYSTEMTIME {
    uint16_t wYear;      // full year, counted from 0
    uint16_t wMonth;     // 1-12
    uint16_t wDayOfWeek; // 0 = Sunday ... 6 = Saturday
    uint16_t wDay;       // 1-31
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
};

// Interval kinds in milliseconds. The month and year kinds mark calendar units, not lengths.
inline constexpr int64_t PH_SECOND = 1000;
inline constexpr int64_t PH_MINUTE = 60000;
inline constexpr int64_t PH_10MINUTES = 600000;
inline constexpr int64_t PH_15MINUTES = 900000;
inline constexpr int64_t PH_HOUR = 3600000;
inline constexpr int64_t PH_6HOURS = 21600000;
inline constexpr int64_t PH_DAY = 86400000;
inline constexpr int64_t PH_WEEK = 604800000;
inline constexpr int64_t PH_MONTH = 2592000000;
inline constexpr int64_t PH_YEAR = 31536000000;

// Old time of the previous file generation: seconds from 3 January 1900 00:00 of this calendar.
inline constexpr int64_t PH_OLDTIME_OFFSET = 59959612800;

// 1 when the year is a leap year of this calendar (divisible by 4).
int PrR(int year);
// Days of a month counted from 0 (0 = January); 0 for a month outside 0-11.
int DaysInMonth(int year, int month);

// Calendar fields to a time value. The weekday is ignored and nothing is checked: a day of 0 counts
// as 1, a month of 0 as January, a month above 12 carries into later years, and hours, minutes,
// seconds and milliseconds beyond their ranges add on.
int64_t OurMktime(const SYSTEMTIME& fields);
// 1 January of year 10000: stored times lie before it, from year 0 on (recorders write 1950 to
// 2049).
int64_t PhCalendarEnd();
// A time value to calendar fields, weekday included. Constant time for every value; a time before
// year 0 counts back in the same calendar, and the year keeps its low 16 bits.
void OurLocaltime(SYSTEMTIME& fields, int64_t time);

// Old 32-bit seconds to a time value and back (the low 32 bits of the seconds).
int64_t UpgradeTime(uint32_t seconds);
uint32_t DegradeTime(int64_t time);

// Bytes 0..99 to packed BCD (tens in the high nibble) in place, and back; n <= 0 does nothing.
void BufToBcd(uint8_t* buffer, int n);
void BcdToBuf(uint8_t* buffer, int n);

// 1 when the time lies on a boundary of the interval (1 s up to 1 day; 0 for longer ones).
int IsThisTime(int64_t time, int64_t interval);
