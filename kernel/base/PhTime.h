#pragma once
// CPhTime: one time value (kernel/base/PhTimeFunc.h) with its texts, its recorder form and the
// cuts and steps at interval boundaries that time axes, aggregation and record cutting use.

#include "framework/core/Object.h"
#include "framework/core/String.h"
#include "kernel/base/PhTimeFunc.h"

#include <cstdint>
#include <functional>

// Schema 0; stored as the 8 bytes of the value, little-endian.
class CPhTime : public CObject {
    DECLARE_SERIAL(CPhTime)
public:
    CPhTime() = default;
    explicit CPhTime(int64_t time) : m_time(time) {}
    CPhTime(const CPhTime& other) : CObject(), m_time(other.m_time) {}
    CPhTime& operator=(const CPhTime& other) {
        m_time = other.m_time;
        return *this;
    }

    // Stores 8 bytes; loads 8 bytes, or, while the upgrade level is set, 4 bytes of old time.
    void Serialize(CArchive& ar) override;

    // Sets the value to the current local time (GetPhClock); milliseconds are cleared unless
    // `keepMilliseconds` is non-zero.
    int64_t GetDateNow(int keepMilliseconds);

    // Reads a date (mode 0: day.month[.year]) or a time (any other mode: hour:minute[:second])
    // into the value, keeping the fields not given and clearing the milliseconds. Separators are
    // blanks, ".", ":" and "-"; at most 31 characters and four fields are read. 1 accepted; 0
    // refused, the value unchanged.
    int FromStr(const char* text, int mode);
    // Mode 0 "hh:mm:ss", 1 "d.m.yyyy", 2 the short day name, 3 the day name, 4 "hh:mm", 5 "d.m.";
    // other modes give an empty text.
    CString ToStr(int mode) const;
    // The shortest label of a time-axis mark: "hh:mm", the hour, a month's first three letters,
    // the year or the short day name.
    CString ToMinStr() const;
    // The short day name in `name`; returns the weekday (0 = Sunday).
    int WeekDay(CString& name) const;

    // Moves the value to the start of the interval that holds it. Returns that start when `down`
    // is non-zero or the value was on a boundary, else the next boundary after the old value.
    int64_t CutTime(int64_t interval, int down);
    // The length of the interval that begins at the value (calendar months and years by the
    // value's month and year).
    int64_t NextInterval(int64_t interval) const;
    // The next boundary of the period of `kind` (0 day, 1 week from Monday, 2 month, 3 year) at
    // the day-begin hour, with the period's length in *length. A day-begin hour of 18 or more
    // starts the period on the evening before the date it belongs to. The value does not change.
    int64_t NextDate(int kind, int64_t* length, int dayBeginHour) const;

    // The recorder's six packed-BCD bytes: year of century, month, day, hour, minute, second.
    void ToBcd(uint8_t* buffer) const;
    // Sets the value from six packed-BCD bytes, which are converted to plain values in place; years
    // below 50 are 20xx, others 19xx.
    void FromBcd(uint8_t* buffer);

    operator int64_t() const { return m_time; }

    int64_t m_time = 0;
};

// The clock GetDateNow reads: local wall-clock time as a time value. Tests set their own; an empty
// function restores the system's clock.
void SetPhClock(std::function<int64_t()> clock);
int64_t GetPhClock();
