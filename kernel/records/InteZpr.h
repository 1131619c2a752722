#pragma once
// The energy calculation of a time record: the interval chosen from the record view's cursors
// and in the "Electric energy message" dialog, and the energy report's lines for the power
// values of the time graph. No window here: the report is written by CTimeTradaDoc.

#include "framework/core/String.h"
#include "framework/core/WinTypes.h"

#include <array>
#include <cstdint>
#include <vector>

class CPhTimeGraph;
class CPhValue;

// The parameter block of the energy report (report kind 256): positions b .. e - 1 of the time
// graph and the chosen times.
struct INTEZPRPARAM {
    int32_t b = 0;
    int32_t e = 0;
    int64_t from = 0;
    int64_t to = 0;
};

// The report's texts (label@value).
inline constexpr unsigned IDS_TRADA_OBJECT_NO = 23001;
inline constexpr unsigned IDS_TRADA_OBJECT_NAME = 23002;
inline constexpr unsigned IDS_TRADA_RECORD_NAME = 23004;
inline constexpr unsigned IDS_TRADA_INTE_INTERVAL = 23009;
inline constexpr unsigned IDS_TRADA_INTE_POWEROFF = 23010;

namespace kex {

// Positions of the interval: from the cursor when shown, else the first visible position; to the
// memory cursor when shown, else the last visible one; one step at least, in order.
struct InteSpan {
    DWORD b = 0;
    DWORD e = 0;
};
InteSpan InteSpanOfCursors(bool cursorShown, DWORD cursor, bool memShown, DWORD memCursor,
                           DWORD first, DWORD last);

// The dialog's times: the interval and the bounds it must keep (from not before `earliest`, to
// not after `latest` and after from).
struct InteZprTimes {
    int64_t from = 0;
    int64_t to = 0;
    int64_t earliest = 0;
    int64_t latest = 0;
};
// The four fields in order: from date, from time, to date, to time.
using InteZprFields = std::array<CString, 4>;
// Dates "d.m.yyyy", times "hh:mm:ss".
InteZprFields InteZprShowFields(const InteZprTimes& times);
// Reads the fields (at most 15 characters each): a "from" that parses and keeps its bound is
// taken even when "to" is refused. true when both were taken; false: the dialog beeps, shows
// the fields again from `times` and stays open.
bool InteZprReadFields(const InteZprFields& fields, InteZprTimes& times);

// The sum of a value's samples at positions b .. end - 1 as the value gives them (absolute unless
// bipolar), no-value markers and positions without a sample left out; the stretches without
// value as position ranges, one still open at `end` reaching to `openEnd`.
struct PowerSum {
    double sum = 0.0;
    struct Gap {
        int64_t begin;
        int64_t end;
    };
    std::vector<Gap> gaps;
};
PowerSum SumPowerSamples(const CPhValue& value, int64_t b, int64_t end, int64_t openEnd);

// The energy of a sum of power samples taken every `step` milliseconds, in thousands of the
// value's unit times hours.
double EnergyOfSum(double sum, int64_t step);

// The report's lines after its heading, for every value of class "Power" (or a subclass) in list
// order: "A<name>@<energy> k<unit>h", then when values were missing the stretches without value,
// the first after the label "Power-off A<name>:".
std::vector<CString> EnergyLines(const CPhTimeGraph& graph, const INTEZPRPARAM& param);

} // namespace kex
