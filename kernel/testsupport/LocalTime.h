#pragma once
// Times of the tests written as the local date and time of day they stand for.

#include "kernel/base/PhTimeFunc.h"

#include <cstdint>

namespace phtest {

// The calendar fields of a local date and time of day.
inline SYSTEMTIME LocalFields(int year, int month, int day, int hour = 0, int minute = 0,
                              int second = 0, int ms = 0) {
    SYSTEMTIME f{};
    f.wYear = static_cast<uint16_t>(year);
    f.wMonth = static_cast<uint16_t>(month);
    f.wDay = static_cast<uint16_t>(day);
    f.wHour = static_cast<uint16_t>(hour);
    f.wMinute = static_cast<uint16_t>(minute);
    f.wSecond = static_cast<uint16_t>(second);
    f.wMilliseconds = static_cast<uint16_t>(ms);
    return f;
}

inline int64_t LocalTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                         int ms = 0) {
    return OurMktime(LocalFields(year, month, day, hour, minute, second, ms));
}

} // namespace phtest
