/*
 * Converts a 64-bit time value to calendar fields and back in order to print, parse, cut and step
 * it. Most changes take one path: Fields splits m_time, single fields are altered, and OurMktime
 * packs them again. Steps by whole days are added to the value through Plus instead, and the
 * fields are then split anew. NextDate and NextInterval leave the value alone, while CutTime moves
 * it even when it returns a later boundary. The current time comes from one replaceable clock
 * shared by the whole program.
 */
#include "kernel/base/PhTime.h"

#include "framework/core/Archive.h"
#include "kernel/base/PhDayNames.h"
#include "kernel/base/PhUpgradeLevel.h"

#include <cstring>
#include <ctime>
#include <utility>

namespace {

// Being local to the function, the clock is built on first use, so initialisers of other static
// objects can use it too. While it is empty, GetPhClock asks the system.
std::function<int64_t()>& Clock() {
    static std::function<int64_t()> clock;
    return clock;
}

// The fields come from localtime_r and are packed as they are, so the value carries local
// wall-clock time, not UTC.
int64_t SystemLocalNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    SYSTEMTIME f{};
    f.wYear = static_cast<uint16_t>(local.tm_year + 1900);
    f.wMonth = static_cast<uint16_t>(local.tm_mon + 1);
    f.wDay = static_cast<uint16_t>(local.tm_mday);
    f.wHour = static_cast<uint16_t>(local.tm_hour);
    f.wMinute = static_cast<uint16_t>(local.tm_min);
    // A leap second shows as second 59.
    f.wSecond = static_cast<uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
    f.wMilliseconds = static_cast<uint16_t>(now.tv_nsec / 1000000);
    return OurMktime(f);
}

// t + d as the 64-bit counter wraps: a time read from a file may lie at either end of it.
int64_t Plus(int64_t t, int64_t d) {
    // Signed overflow is undefined in C++, so the sum is made unsigned, where it wraps.
    return static_cast<int64_t>(static_cast<uint64_t>(t) + static_cast<uint64_t>(d));
}

SYSTEMTIME Fields(int64_t time) {
    SYSTEMTIME f;
    OurLocaltime(f, time);
    return f;
}

void ClearDay(SYSTEMTIME& f) {
    f.wHour = f.wMinute = f.wSecond = f.wMilliseconds = 0;
}

} // namespace

IMPLEMENT_SERIAL(CPhTime, CObject, 0)

void CPhTime::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_time;
    } else if (IsUpgrade()) {
        // Old records hold 4 bytes; reading 8 here would shift everything that follows in the
        // archive.
        uint32_t seconds = 0;
        ar >> seconds;
        m_time = UpgradeTime(seconds);
    } else {
        ar >> m_time;
    }
}

void SetPhClock(std::function<int64_t()> clock) {
    Clock() = std::move(clock);
}

int64_t GetPhClock() {
    return Clock() ? Clock()() : SystemLocalNow();
}

int64_t CPhTime::GetDateNow(int keepMilliseconds) {
    m_time = GetPhClock();
    if (!keepMilliseconds) {
        SYSTEMTIME f = Fields(m_time);
        f.wMilliseconds = 0;
        m_time = OurMktime(f);
    }
    return m_time;
}

int CPhTime::FromStr(const char* text, int mode) {
    if (!text) return 0;
    constexpr int kMaxFields = 4;
    constexpr long kFieldCap = 100000; // larger numbers are out of every range anyway
    long field[kMaxFields] = {};
    bool given[kMaxFields] = {};
    // Each separator opens a new field, even directly after another one, so "5.3." has three
    // fields, the last not given.
    int count = 1;
    const size_t length = strnlen(text, 31);
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            long& v = field[count - 1];
            // The value stays below a million: 99999 can still grow to 999999, and the next digit
            // brings it back to 100000. So no run of digits can overflow a long.
            v = v >= kFieldCap ? kFieldCap : v * 10 + (c - '0');
            given[count - 1] = true;
        } else if (c == ' ' || c == '.' || c == ':' || c == '-') {
            if (++count > kMaxFields) return 0;
        } else {
            return 0;
        }
    }
    if (count < 2) return 0;

    // Starting from the present value keeps the time of day when a date is read, and the date when
    // a time is read.
    SYSTEMTIME f = Fields(m_time);
    if (mode == 0) {
        const long day = field[0];
        const long month = field[1];
        if (month < 1 || month > 12) return 0;
        long year = f.wYear;
        // `given` tells "5.3.", which keeps the present year, from "5.3.0", which means 2000.
        // Two-digit years split at 50 (24 is 2024, 99 is 1999), and 100 to 199 count from 1900
        // (124 is 2024).
        if (count >= 3 && given[2]) {
            year = field[2];
            if (year < 50)
                year += 2000;
            else if (year < 200)
                year += 1900;
            if (year > 0xFFFF) return 0;
        }
        // The year must be settled before this check, since February's length depends on it;
        // DaysInMonth counts months from 0.
        if (day < 1 || day > DaysInMonth(static_cast<int>(year), static_cast<int>(month - 1)))
            return 0;
        f.wYear = static_cast<uint16_t>(year);
        f.wMonth = static_cast<uint16_t>(month);
        f.wDay = static_cast<uint16_t>(day);
    } else {
        const long second = count >= 3 ? field[2] : 0;
        // Only upper limits are needed, because a "-" is a separator and no field can be negative.
        // An empty field counts as 0: "12:" is 12:00.
        if (field[0] > 23 || field[1] > 59 || second > 59) return 0;
        f.wHour = static_cast<uint16_t>(field[0]);
        f.wMinute = static_cast<uint16_t>(field[1]);
        f.wSecond = static_cast<uint16_t>(second);
    }
    f.wMilliseconds = 0;
    // The value is set last, after every possible refusal.
    m_time = OurMktime(f);
    return 1;
}

CString CPhTime::ToStr(int mode) const {
    const SYSTEMTIME f = Fields(m_time);
    CString text;
    switch (mode) {
    case 0:
        text.Format("%02d:%02d:%02d", f.wHour, f.wMinute, f.wSecond);
        break;
    case 1:
        text.Format("%d.%d.%d", f.wDay, f.wMonth, f.wYear);
        break;
    case 2:
        text = GetDayNameShort(f.wDayOfWeek);
        break;
    case 3:
        text = GetDayName(f.wDayOfWeek);
        break;
    case 4:
        text.Format("%02d:%02d", f.wHour, f.wMinute);
        break;
    case 5:
        text.Format("%d.%d.", f.wDay, f.wMonth);
        break;
    default:
        break;
    }
    return text;
}

CString CPhTime::ToMinStr() const {
    const SYSTEMTIME f = Fields(m_time);
    CString text;
    // Labels the mark by the largest unit that starts there: 14:30 gives "14:30", 14:00 gives
    // "14", midnight on 1 March the month, on 1 January the year, on other days the day name.
    // Seconds are not looked at.
    if (f.wMinute != 0)
        text.Format("%02d:%02d", f.wHour, f.wMinute);
    else if (f.wHour != 0)
        text.Format("%2d", f.wHour);
    else if (f.wDay == 1 && f.wMonth != 1)
        text = GetMonName(f.wMonth - 1).Left(3);
    else if (f.wDay == 1)
        text.Format("%d", f.wYear);
    else
        text = GetDayNameShort(f.wDayOfWeek);
    return text;
}

int CPhTime::WeekDay(CString& name) const {
    const SYSTEMTIME f = Fields(m_time);
    name = GetDayNameShort(f.wDayOfWeek);
    return f.wDayOfWeek;
}

// Clears all fields smaller than the interval. With PH_15MINUTES, 14:37:20 becomes 14:30 (37 - 37
// % 15); the result is 14:30 with `down` and 14:45 without. An interval not listed changes
// nothing.
int64_t CPhTime::CutTime(int64_t interval, int down) {
    const int64_t before = m_time;
    SYSTEMTIME f = Fields(m_time);
    switch (interval) {
    case PH_SECOND:
        f.wMilliseconds = 0;
        break;
    case PH_MINUTE:
    case PH_10MINUTES:
    case PH_15MINUTES:
        f.wSecond = f.wMilliseconds = 0;
        if (interval == PH_10MINUTES) f.wMinute -= f.wMinute % 10;
        if (interval == PH_15MINUTES) f.wMinute -= f.wMinute % 15;
        break;
    case PH_HOUR:
    case PH_6HOURS:
        f.wMinute = f.wSecond = f.wMilliseconds = 0;
        if (interval == PH_6HOURS) f.wHour -= f.wHour % 6;
        break;
    case PH_DAY:
        ClearDay(f);
        break;
    // Wednesday (3) goes back (3 + 6) % 7 = 2 days. The days come off before the clearing, and the
    // fields are split again, because the Monday may lie in another month or year.
    case PH_WEEK:
        // Weeks begin on Monday: Sunday goes back six days.
        f = Fields(Plus(m_time, -((f.wDayOfWeek + 6) % 7) * PH_DAY));
        ClearDay(f);
        break;
    case PH_MONTH:
        f.wDay = 1;
        ClearDay(f);
        break;
    case PH_YEAR:
        f.wMonth = f.wDay = 1;
        ClearDay(f);
        break;
    default:
        return m_time;
    }
    m_time = OurMktime(f);
    if (down || m_time == before) return m_time;
    // NextInterval must see the value already cut: 31 January is now 1 January, and its 31 days
    // lead to 1 February.
    return Plus(m_time, NextInterval(interval));
}

int64_t CPhTime::NextInterval(int64_t interval) const {
    if (interval != PH_MONTH && interval != PH_YEAR) return interval;
    const SYSTEMTIME f = Fields(m_time);
    if (interval == PH_MONTH) return DaysInMonth(f.wYear, f.wMonth - 1) * PH_DAY;
    return (PrR(f.wYear) ? 366 : 365) * PH_DAY;
}

int64_t CPhTime::NextDate(int kind, int64_t* length, int dayBeginHour) const {
    SYSTEMTIME f = Fields(m_time);
    // Seconds round up to the next whole minute; only the hour that gives is compared.
    int hour = f.wHour;
    // 06:59:30 counts as hour 7, so with a day-begin of 6 the search moves on to the next day.
    if (f.wSecond != 0 && f.wMinute == 59) ++hour;
    if (hour > dayBeginHour) f = Fields(Plus(m_time, PH_DAY));
    f.wHour = static_cast<uint16_t>(dayBeginHour);
    f.wMinute = f.wSecond = 0; // the milliseconds stay
    int64_t t = OurMktime(f);
    // An evening day-begin counts to the following date: the date's period starts on the evening
    // before it. The date is found one day on, and the boundary is that evening.
    const bool evening = dayBeginHour >= 18;
    // With day-begin 22, Sunday 10:00 gives Sunday 22:00, then Monday 22:00 here. The week test
    // finds a Monday and stays, and the step back below returns Sunday 22:00.
    if (evening) t = Plus(t, PH_DAY);

    int64_t periodLength = PH_DAY;
    f = Fields(t);
    switch (kind) {
    case 1:
        // Sunday (0) moves 8 % 7 = 1 day, Tuesday (2) moves 6, Saturday (6) moves 2.
        if (f.wDayOfWeek != 1) t = Plus(t, (8 - f.wDayOfWeek) % 7 * PH_DAY);
        periodLength = 7 * PH_DAY;
        break;
    case 2:
        if (f.wDay != 1) {
            if (++f.wMonth > 12) {
                f.wMonth = 1;
                ++f.wYear;
            }
            f.wDay = 1;
            t = OurMktime(f);
        }
        // Taken from the month just found and before the evening step back, so a boundary on the
        // evening of 31 January carries February's length.
        periodLength = DaysInMonth(f.wYear, f.wMonth - 1) * PH_DAY;
        break;
    case 3:
        if (f.wDay != 1 || f.wMonth != 1) {
            f.wMonth = f.wDay = 1;
            ++f.wYear;
            t = OurMktime(f);
        }
        // This is the length of the year that begins at the boundary: from May 2023 it is 366
        // days, for 2024.
        periodLength = (PrR(f.wYear) ? 366 : 365) * PH_DAY;
        break;
    default:
        break;
    }
    if (evening) t = Plus(t, -PH_DAY);
    if (length) *length = periodLength;
    return t;
}

void CPhTime::ToBcd(uint8_t* buffer) const {
    const SYSTEMTIME f = Fields(m_time);
    // The century is dropped, so only years 1950 to 2049 come back unchanged through FromBcd.
    buffer[0] = static_cast<uint8_t>(f.wYear % 100);
    buffer[1] = static_cast<uint8_t>(f.wMonth);
    buffer[2] = static_cast<uint8_t>(f.wDay);
    buffer[3] = static_cast<uint8_t>(f.wHour);
    buffer[4] = static_cast<uint8_t>(f.wMinute);
    buffer[5] = static_cast<uint8_t>(f.wSecond);
    BufToBcd(buffer, 6);
}

// The buffer holds plain numbers afterwards; passing it in a second time would decode it twice.
void CPhTime::FromBcd(uint8_t* buffer) {
    // bytes 0-5: year of century, month, day, hour, minute, second
    BcdToBuf(buffer, 6);
    SYSTEMTIME f{};
    f.wYear = static_cast<uint16_t>(buffer[0] + 1900 + (buffer[0] < 50 ? 100 : 0));
    f.wMonth = buffer[1];
    f.wDay = buffer[2];
    f.wHour = buffer[3];
    f.wMinute = buffer[4];
    f.wSecond = buffer[5];
    m_time = OurMktime(f);
}
