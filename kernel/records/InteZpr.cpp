#include "kernel/records/InteZpr.h"

#include "kernel/base/PhHelpers.h"
#include "kernel/base/PhMessages.h"
#include "kernel/base/PhTime.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/model/PhTimeGraph.h"
#include "kernel/model/PhValue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// Single-precision constants of the energy: one hour in milliseconds and one thousand.
constexpr float kPerHourMs = 2.7777778e-7f;
constexpr float kPerThousand = 0.001f;
constexpr int kMaxFieldChars = 15;

// "@d.m.yyyy, hh:mm:ss  -  d.m.yyyy, hh:mm:ss" (CPhTime::ToStr forms 1 and 0 of both times), in
// one pass: a year with a missing value every 1,000 minutes lists thousands of these.
CString StretchText(int64_t begin, int64_t end) {
    SYSTEMTIME b;
    SYSTEMTIME e;
    OurLocaltime(b, begin);
    OurLocaltime(e, end);
    CString text;
    text.Format("@%d.%d.%d, %02d:%02d:%02d  -  %d.%d.%d, %02d:%02d:%02d", b.wDay, b.wMonth, b.wYear,
                b.wHour, b.wMinute, b.wSecond, e.wDay, e.wMonth, e.wYear, e.wHour, e.wMinute,
                e.wSecond);
    return text;
}

CString FieldText(const char* field, size_t size) {
    return CString(field, static_cast<int>(strnlen(field, size)));
}

// Reads a date and a time field into a working time; false when either does not parse.
bool ReadDateTime(const CString& date, const CString& time, int64_t& value) {
    CPhTime t(value);
    if (!t.FromStr(date.Left(kMaxFieldChars), 0)) return false;
    if (!t.FromStr(time.Left(kMaxFieldChars), 1)) return false;
    value = t.m_time;
    return true;
}

// How a value gives its samples (CPhValue::Get at a whole position).
enum class SampleForm { Plain, Absolute, PowerFactor };

template <SampleForm form> double SampleOf(float v) {
    if constexpr (form == SampleForm::Absolute) return std::fabs(v);
    if constexpr (form == SampleForm::PowerFactor) return v > 1.0f ? -1.0 : v;
    return v;
}

inline bool IsMarker(float v) {
    return std::fabs(v) >= PH_NOVALUE_LIMIT;
}

// Adds s[i], s[i + 1], ... to the sum in order up to the first marker or n; gives where it
// stopped. A function of its own, so that the sum stays in a register (the caller's loop calls
// out and would keep it in memory).
template <SampleForm form>
[[gnu::noinline]] int64_t SumRun(const float* s, int64_t i, int64_t n, double& sum) {
    double acc = sum;
    for (; i < n; ++i) {
        const float v = s[i];
        if (IsMarker(v)) break;
        acc += SampleOf<form>(v);
    }
    sum = acc;
    return i;
}

// Adds samples [0, n) of `s`, standing at positions from p0, to the sum in order, collecting the
// stretches of markers.
template <SampleForm form>
void SumStored(const float* s, int64_t n, int64_t p0, double& sum, bool& inGapRef,
               int64_t& gapBeginRef, std::vector<kex::PowerSum::Gap>& gaps) {
    double acc = sum;
    bool inGap = inGapRef;
    int64_t gapBegin = gapBeginRef;
    int64_t i = 0;
    while (i < n) {
        if (inGap) {
            while (i < n && IsMarker(s[i])) ++i;
            if (i == n) break;
            gaps.push_back({gapBegin, p0 + i});
            inGap = false;
        }
        i = SumRun<form>(s, i, n, acc);
        if (i < n) {
            inGap = true;
            gapBegin = p0 + i;
            ++i;
        }
    }
    sum = acc;
    inGapRef = inGap;
    gapBeginRef = gapBegin;
}

} // namespace

namespace kex {

InteSpan InteSpanOfCursors(bool cursorShown, DWORD cursor, bool memShown, DWORD memCursor,
                           DWORD first, DWORD last) {
    InteSpan span{cursorShown ? cursor : first, memShown ? memCursor : last};
    if (span.b == span.e) span.e = span.b + 1;
    if (span.b > span.e) std::swap(span.b, span.e);
    return span;
}

InteZprFields InteZprShowFields(const InteZprTimes& times) {
    const CPhTime from(times.from);
    const CPhTime to(times.to);
    return {from.ToStr(1), from.ToStr(0), to.ToStr(1), to.ToStr(0)};
}

bool InteZprReadFields(const InteZprFields& fields, InteZprTimes& times) {
    int64_t from = times.from;
    const bool fromOk = ReadDateTime(fields[0], fields[1], from) && from >= times.earliest;
    if (fromOk) times.from = from;
    int64_t to = times.to;
    const bool toOk =
        ReadDateTime(fields[2], fields[3], to) && to <= times.latest && to > times.from;
    if (toOk) times.to = to;
    return fromOk && toOk;
}

PowerSum SumPowerSamples(const CPhValue& value, int64_t b, int64_t end, int64_t openEnd) {
    PowerSum result;
    if (b >= end) return result;
    bool inGap = false;
    int64_t gapBegin = 0;
    const int64_t first = value.m_dwFirstPos;
    const int64_t stored = value.m_pValues ? value.GetSampleCount() : 0;
    // Before the first sample and after the last one the value has none.
    const int64_t lo = std::clamp(first, b, end);
    const int64_t hi = std::clamp(first + stored, lo, end);
    if (b < lo) {
        inGap = true;
        gapBegin = b;
    }
    const float* s = value.m_pValues ? value.m_pValues + (lo - first) : nullptr;
    const int64_t n = hi - lo;
    if (n > 0) {
        if (value.m_dwFlags & PH_VAL_POWERFACTOR)
            SumStored<SampleForm::PowerFactor>(s, n, lo, result.sum, inGap, gapBegin, result.gaps);
        else if ((value.m_dwFlags & PH_VAL_BIPOLAR) || value.IsFromClass("Temp"))
            SumStored<SampleForm::Plain>(s, n, lo, result.sum, inGap, gapBegin, result.gaps);
        else
            SumStored<SampleForm::Absolute>(s, n, lo, result.sum, inGap, gapBegin, result.gaps);
    }
    if (hi < end && !inGap) {
        inGap = true;
        gapBegin = hi;
    }
    if (inGap) result.gaps.push_back({gapBegin, openEnd});
    return result;
}

double EnergyOfSum(double sum, int64_t step) {
    const float stepMs = static_cast<float>(step);
    return sum * static_cast<double>(stepMs) * static_cast<double>(kPerHourMs) *
           static_cast<double>(kPerThousand);
}

std::vector<CString> EnergyLines(const CPhTimeGraph& graph, const INTEZPRPARAM& param) {
    std::vector<CString> lines;
    const int64_t b = std::max<int64_t>(param.b, 0);
    const int64_t end = std::min<int64_t>(param.e, graph.m_dwCount);
    const auto timeOf = [&graph](int64_t position) {
        return static_cast<int64_t>(static_cast<uint64_t>(graph.m_nStart) +
                                    static_cast<uint64_t>(position) *
                                        static_cast<uint64_t>(graph.m_nStep));
    };
    for (int i = 0; i < graph.GetValueCount(); ++i) {
        const CPhValue* value = graph.GetValue(i);
        if (!value || !value->IsFromClass("Power")) continue;
        const PowerSum sum = SumPowerSamples(*value, b, end, param.e);
        const CString label = "A" + FieldText(value->m_szName, sizeof value->m_szName);
        const CString unit = "k" + FieldText(value->m_szUnit, sizeof value->m_szUnit) + "h";
        CString line;
        line.Format("%s@%.1f %s", label.c_str(), EnergyOfSum(sum.sum, graph.m_nStep), unit.c_str());
        lines.push_back(line);
        if (sum.gaps.empty()) continue;
        CString offLabel;
        offLabel.Format(LoadChars(IDS_TRADA_INTE_POWEROFF), label.c_str());
        bool firstGap = true;
        for (const PowerSum::Gap& gap : sum.gaps) {
            const CString text = StretchText(timeOf(gap.begin), timeOf(gap.end));
            lines.push_back(firstGap ? offLabel + text : text);
            firstGap = false;
        }
    }
    return lines;
}

} // namespace kex
