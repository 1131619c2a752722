/*
 * Gives the table export the coordinate columns of time graphs, value graphs and event signals.
 * For each of them GetDbFieldNames lists names and types, and PutDbCoordFields writes one
 * position's coordinate into those columns. The pair must stay in step: the index in a Put call is
 * the place of that column in the list handed to Place.
 */
#include "kernel/model/PhTableColumns.h"

#include "kernel/base/DbFile.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/model/PhEventSignal.h"
#include "kernel/model/PhTimeGraph.h"
#include "kernel/model/PhValueGraph.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <utility>

namespace {

// Coordinate column names by mode 0 / 1 / 2.
constexpr const char* kDateNames[] = {"DATUM", "DATE", "DAT"};
constexpr const char* kTimeNames[] = {"CAS", "TIME", "CAS"};

const char* ByMode(const char* const (&names)[3], int mode) {
    // A mode outside 0 to 2 falls back to the first name and never reads past the array.
    return names[mode >= 0 && mode < 3 ? mode : PH_EXPORT_NAMES_CZ];
}

// Fills places from the first; returns how many fitted.
int Place(std::span<CString> names, std::span<CString> types,
          std::initializer_list<std::pair<const char*, const char*>> columns) {
    int n = 0;
    for (const auto& [name, type] : columns) {
        // The shorter span sets the limit: with a single place a time graph gives only its date
        // column and returns 1.
        if (static_cast<size_t>(n) >= names.size() || static_cast<size_t>(n) >= types.size()) break;
        names[static_cast<size_t>(n)] = name;
        types[static_cast<size_t>(n)] = type;
        ++n;
    }
    return n;
}

// "hh:mm:ss" of a time value.
void TimeOfDayText(int64_t time, char (&text)[9]) {
    SYSTEMTIME st{};
    OurLocaltime(st, time);
    const unsigned parts[] = {st.wHour, st.wMinute, st.wSecond};
    for (int i = 0; i < 3; ++i) {
        // Digits go to 0-1, 3-4 and 6-7 and colons to 2 and 5, so 7:05:09 becomes "07:05:09";
        // index 8 is left for the terminator.
        text[3 * i] = static_cast<char>('0' + parts[i] / 10 % 10);
        text[3 * i + 1] = static_cast<char>('0' + parts[i] % 10);
        if (i < 2) text[3 * i + 2] = ':';
    }
    text[8] = 0;
}

} // namespace

int CPhTimeGraph::GetDbFieldNames(std::span<CString> names, std::span<CString> types,
                                  int mode) const {
    return Place(names, types, {{ByMode(kDateNames, mode), "D"}, {ByMode(kTimeNames, mode), "A8"}});
}

void CPhTimeGraph::PutDbCoordFields(CDbFile* table, DWORD position) const {
    if (!table) return;
    const int64_t t = GetPosTime(position);
    char text[9];
    TimeOfDayText(t, text);
    // Both columns come from the same t, so date and time describe one moment.
    table->PutDate(0, t);
    table->PutText(1, text);
}

int CPhValueGraph::GetDbFieldNames(std::span<CString> names, std::span<CString> types,
                                   int /*mode*/) const {
    // strnlen stops at the array's size in case the name fills it without a terminator.
    const CString name(m_szCoordName,
                       static_cast<int>(strnlen(m_szCoordName, sizeof m_szCoordName)));
    return Place(names, types, {{name.c_str(), "N"}});
}

void CPhValueGraph::PutDbCoordFields(CDbFile* table, DWORD position) const {
    if (!table) return;
    const float x = m_fOrigin + static_cast<float>(position) * m_fStep;
    table->PutNumber(0, x);
}

int CPhEventSignal::GetDbFieldNames(std::span<CString> names, std::span<CString> types,
                                    int mode) const {
    return Place(names, types, {{ByMode(kTimeNames, mode), "N"}});
}

void CPhEventSignal::PutDbCoordFields(CDbFile* table, DWORD position) const {
    if (!table) return;
    // Microseconds in floating point (p x period can pass 32 bits); the pre-trigger is signed.
    const double us = static_cast<double>(position) * m_dwSamplePeriod -
                      static_cast<double>(static_cast<int32_t>(m_dwPreTrigger));
    // Narrowed to float only after the subtraction. Position 2 with period 500 and pre-trigger
    // 2000 gives (1000 - 2000) / 1000 = -1.
    table->PutNumber(0, static_cast<float>(us / 1000.0));
}
