/*
 * Turns positions into instants by start + p x step and builds on that relation the storing,
 * copying, appending, position text and zooming of a time record. Painting only passes start, step
 * and the visible span on to PhTimeGraphPaint.h. The manual zoom gives a dialog the record's
 * bounds and turns the chosen times back into positions, while paging by day, week or month
 * computes its marks here. Two function-local slots, shared by all graphs, hold the installed
 * dialog and its replacement. Range checks are made in __int128, so the checked sums cannot
 * overflow themselves.
 */
#include "kernel/model/PhTimeGraph.h"

#include "kernel/model/legacy/PhPresentationUpgrade.h"

#include "kernel/look/PhPrintHeader.h"

#include "framework/core/Archive.h"
#include "kernel/base/PhTime.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/model/PhTimeGraphPaint.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

IMPLEMENT_SERIAL(CPhTimeGraph, CPhPresentation, 0)

namespace ph {

namespace {

// Built on first use, so a call made while other static objects are still being constructed finds
// a ready slot.
TimeZoomDialog& InstalledZoomDialog() {
    static TimeZoomDialog dialog;
    return dialog;
}

TimeZoomDialog& ZoomDialog() {
    static TimeZoomDialog dialog;
    return dialog;
}

constexpr int kFieldChars = 30;

// Value flags and sizes two appended values must share.
constexpr DWORD kLayoutFlags = PH_VAL_BITS | PH_VAL_CHANGES | PH_VAL_SECOND;

// A null value or one without a block matches nothing, so AddOther refuses the whole append before
// any value has grown.
bool SameLayout(const CPhValue* a, const CPhValue* b) {
    return a && b && a->HasBlock() && b->HasBlock() &&
           (a->m_dwFlags & kLayoutFlags) == (b->m_dwFlags & kLayoutFlags) &&
           a->GetHeaderSize() == b->GetHeaderSize();
}

} // namespace

void InstallTimeZoomDialog(TimeZoomDialog dialog) {
    InstalledZoomDialog() = std::move(dialog);
}

void SetTimeZoomDialog(TimeZoomDialog dialog) {
    ZoomDialog() = std::move(dialog);
}

TimeZoomFieldTexts TimeZoomShowFields(const TimeZoomTimes& times) {
    const CPhTime from(times.from);
    const CPhTime to(times.to);
    return {from.ToStr(1), from.ToStr(0), to.ToStr(1), to.ToStr(0)};
}

bool TimeZoomReadFields(TimeZoomFieldTexts& fields, TimeZoomTimes& times) {
    // Taken before any field is read, so a rejected field returns to the time the dialog was
    // opened with or last accepted, not to a half-read one.
    const TimeZoomFieldTexts held = TimeZoomShowFields(times);
    // One working time serves both ends: the end fields overwrite the date and time of day that
    // the start fields left in it.
    CPhTime work(0);
    bool valid = true;
    // Dates replace the date of the working time, times its time of day.
    auto read = [&](int i, int mode) {
        // The mode numbers run opposite to ToStr: here 0 reads a date and 1 a time of day, while
        // ToStr(1) gives the date and ToStr(0) the time.
        const CString text = fields[static_cast<size_t>(i)].Left(kFieldChars);
        if (work.FromStr(text, mode)) return true;
        fields[static_cast<size_t>(i)] = held[static_cast<size_t>(i)];
        valid = false;
        return false;
    };
    const bool startDate = read(0, 0);
    const bool startTime = read(1, 1);
    if (startDate && startTime) times.from = work.m_time;
    // The result is not tested here because a bad end date must not keep the end time from being
    // read; `valid` remembers the failure.
    read(2, 0);
    if (!read(3, 1) || !valid) return false;
    times.to = work.m_time;
    times.from = std::max(times.from, times.earliest);
    times.to = std::min(times.to, times.latest);
    return true;
}

} // namespace ph

CPhTimeGraph::CPhTimeGraph() {
    // The literal is split because a hex escape takes every hex digit that follows, and "a" is
    // one.
    SetCoordText(m_szCoordName, "\xC8"
                                "as");
    SetCoordText(m_szCoordSymbol, "t");
}

void CPhTimeGraph::Serialize(CArchive& ar) {
    CPhPresentation::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_nStart << m_nStep;
        return;
    }
    ar >> m_nStart >> m_nStep;
    // The axis must lie within the calendar, years 0 to 9999 (recorders write 1950 to 2049).
    const __int128 last = __int128{m_nStart} + __int128{m_nStep} * (m_dwCount ? m_dwCount - 1 : 0);
    for (const __int128 t : {__int128{m_nStart}, last}) {
        if (t < 0 || t >= PhCalendarEnd()) {
            throw CArchiveException(CArchiveException::generic,
                                    "Time graph: the time axis lies outside years 0 to 9999");
        }
    }
}

void CPhTimeGraph::Create(const CPhPresentation* source, int whole) {
    if (!source || source == this) return;
    CPhPresentation::Create(source, whole);
    if (!source->IsKindOf(RUNTIME_CLASS(CPhTimeGraph))) return;
    const auto* graph = static_cast<const CPhTimeGraph*>(source);
    m_nStep = graph->m_nStep;
    // Position 0 of a visible-part copy is the source's first visible position: start 1000, step
    // 500 and first 4 give a new start of 3000.
    m_nStart = whole ? graph->m_nStart : graph->GetPosTime(graph->m_dwFirst);
}

int CPhTimeGraph::AddOther(CPhPresentation* other) {
    if (!other || other == this || !other->IsKindOf(RUNTIME_CLASS(CPhTimeGraph))) return 0;
    const auto* graph = static_cast<const CPhTimeGraph*>(other);
    // The step test comes before the division by m_nStep below, so neither zero nor a negative
    // step reaches it.
    if (m_nStep <= 0 || graph->m_nStep != m_nStep || graph->GetValueCount() != GetValueCount()) {
        return 0;
    }
    for (int i = 0; i < GetValueCount(); ++i) {
        if (!ph::SameLayout(GetValue(i), graph->GetValue(i))) return 0;
    }
    // A later start leaves a gap of whole steps; an earlier one appends straight behind the end.
    const __int128 end = __int128{m_nStart} + __int128{m_dwCount} * m_nStep;
    const __int128 gap = graph->m_nStart > end ? graph->m_nStart - end : 0;
    // The remainder is dropped. With start 0, step 1000 and 10 positions the end is 10000; a graph
    // starting at 12500 leaves 2 empty positions, and its first sample becomes position 12, at
    // 12000.
    const __int128 gapPositions = gap / m_nStep;
    const __int128 count = __int128{m_dwCount} + graph->m_dwCount + gapPositions;
    // Positions are DWORDs, so a larger total is refused while nothing has been changed yet.
    if (count > 0xFFFFFFFF) return 0;

    // Each value keeps its old samples at the start of its grown block, so a failure midway is
    // undone by setting the counts of the values already grown back.
    struct Counts {
        DWORD samples;
        DWORD changes;
    };
    std::vector<Counts> before;
    for (int i = 0; i < GetValueCount(); ++i) {
        CPhValue* value = GetValue(i);
        before.push_back({value->m_dwCount, value->m_dwAddCount});
        if (!value->InflateAndCopy(graph->GetValue(i), static_cast<DWORD>(gapPositions))) {
            for (int k = 0; k < i; ++k) {
                GetValue(k)->m_dwCount = before[static_cast<size_t>(k)].samples;
                GetValue(k)->m_dwAddCount = before[static_cast<size_t>(k)].changes;
            }
            return 0;
        }
    }
    m_dwCount = static_cast<DWORD>(count);
    // The visible span now reaches the new end; m_dwFirst stays where it was.
    m_dwLast = m_dwCount ? m_dwCount - 1 : 0;
    return 1;
}

int CPhTimeGraph::GetCoordSize(CDC* dc) {
    if (!dc) return 0;
    return ph::TimeCoordSize(*dc, ph::GetTimeAxisGdi(*dc).font0);
}

void CPhTimeGraph::PaintCoord(CDC* dc, const RECT* strip) {
    if (!dc || !strip) return;
    ph::PaintTimeAxis(*dc, *strip, {m_nStart, m_nStep, m_dwFirst, m_dwLast},
                      ph::GetTimeAxisGdi(*dc));
}

void CPhTimeGraph::PaintCoordRaster(CDC* dc, const RECT* plot) {
    if (!dc || !plot) return;
    ph::PaintTimeGrid(*dc, *plot, {m_nStart, m_nStep, m_dwFirst, m_dwLast},
                      ph::GetTimeAxisGdi(*dc));
}

void CPhTimeGraph::GetCoordStr(CString& text, const PHCURPOS& position) const {
    const double offset =
        (static_cast<double>(position.dwPos) + position.fPart) * static_cast<double>(m_nStep);
    // Whole milliseconds toward zero; beyond 64 bits only nonsense records go.
    const double ms = std::clamp(std::trunc(offset), -9.2e18, 9.2e18);
    const CPhTime t(static_cast<int64_t>(static_cast<uint64_t>(m_nStart) +
                                         static_cast<uint64_t>(static_cast<int64_t>(ms))));
    text.Format("%s %s, %s", static_cast<const char*>(t.ToStr(3)),
                static_cast<const char*>(t.ToStr(1)), static_cast<const char*>(t.ToStr(0)));
}

void CPhTimeGraph::GetMaxCoordStr(CString& text) const {
    // A fixed sample in the shape GetCoordStr produces (day name, date, time), so it does not
    // depend on the record.
    text = "Pondeli 22.12.2000 , 22:22:22";
}

int CPhTimeGraph::GetZoomInterval(DWORD* first, DWORD* last) {
    if (!first || !last || m_nStep <= 0 || m_dwCount == 0) return 0;
    ph::TimeZoomTimes times;
    // The whole record is both the first choice and the bounds, so a dialog confirmed without
    // changes selects the whole axis and the result is 0.
    times.from = times.earliest = m_nStart;
    times.to = times.latest = GetPosTime(m_dwCount - 1);
    const ph::TimeZoomDialog& dialog =
        ph::ZoomDialog() ? ph::ZoomDialog() : ph::InstalledZoomDialog();
    if (!dialog || !dialog(times)) return 0;
    // Both ends held within the record, so that neither becomes a position outside it.
    const auto toPos = [&](int64_t t) {
        // The division rounds down to the position at or before the time: with start 0 and step
        // 1000, 2500 becomes position 2.
        return static_cast<DWORD>((std::clamp(t, times.earliest, times.latest) - m_nStart) /
                                  m_nStep);
    };
    *first = toPos(times.from);
    *last = toPos(times.to);
    return (*first != 0 || *last < m_dwCount - 1) ? 1 : 0;
}

namespace {

// C++ division truncates toward zero, which would put times before year 0 in the wrong day. Here
// -5 / 7 gives -1, not 0.
int64_t FloorDiv(__int128 a, int64_t b) {
    __int128 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return static_cast<int64_t>(q);
}

// Whether day number `day` (0 = 1 January of year 0, a Friday) begins a page of the kind.
bool IsPageDay(int kind, int hour, int64_t day) {
    if (kind == ph::kZoomDay) return true;
    if (kind == ph::kZoomWeek) {
        // Day 0 gives 5, Friday; day 2 gives (2 + 5) % 7 = 0, Sunday; day 3 gives Monday.
        const int64_t weekday = (day - FloorDiv(day, 7) * 7 + 5) % 7; // 0 = Sunday
        // A page that begins after noon counts toward the next day, so a week page at 22 begins on
        // Sunday evening, one at 6 on Monday.
        return weekday == (hour <= 12 ? 1 : 0);
    }
    // Months follow the same rule: up to hour 12 the page begins on the first day, later hours on
    // the last day of the month before.
    SYSTEMTIME f{};
    OurLocaltime(f, day * PH_DAY);
    return hour <= 12 ? f.wDay == 1 : f.wDay == DaysInMonth(f.wYear, f.wMonth - 1);
}

// The positions 2 .. count - 1 whose time falls in the first second of the hour on a page day,
// ascending, within the calendar (years 0 to 9999), which bounds the work whatever the count.
// It follows the smaller of the positions and the days they span: each day's positions in that
// second are computed from the start and the step.
void AddTimeZoomMarks(std::vector<DWORD>& marks, int64_t start, int64_t step, DWORD count, int kind,
                      int hour) {
    const int64_t hourStart = int64_t{hour} * PH_HOUR;
    auto time = [&](__int128 p) { return __int128{start} + __int128{step} * p; };
    // The first position at or after a time.
    auto firstAt = [&](__int128 t) {
        const __int128 offset = t - start;
        // Rounds up: step 1000 and an offset of 2500 give position 3. Times at or before the start
        // give position 0.
        return offset <= 0 ? __int128{0} : (offset + step - 1) / step;
    };
    // Position 0 is already in the list from SetTimeZoom, and position 1 is never a mark.
    const __int128 pFirst = std::max<__int128>(2, firstAt(0));
    const __int128 pLast = std::min<__int128>(count - 1, firstAt(PhCalendarEnd()) - 1);
    if (pFirst > pLast) return;
    const int64_t firstDay = FloorDiv(time(pFirst), PH_DAY);
    const int64_t lastDay = FloorDiv(time(pLast), PH_DAY);
    // Widely spaced samples, such as one every two days, span more days than positions, so each
    // position is tested. For dense records the days are walked instead: 86400 samples a second
    // apart touch two days at most.
    if (lastDay - firstDay >= pLast - pFirst) {
        for (__int128 p = pFirst; p <= pLast; ++p) {
            const int64_t day = FloorDiv(time(p), PH_DAY);
            const __int128 tod = time(p) - __int128{day} * PH_DAY;
            if (tod >= hourStart && tod < hourStart + PH_SECOND && IsPageDay(kind, hour, day))
                marks.push_back(static_cast<DWORD>(p));
        }
        return;
    }
    const int64_t every = kind == ph::kZoomWeek ? 7 : 1;
    // Finds the first page day; for weeks the loop below can then jump 7 days at a time without
    // testing again, while day and month pages test each day.
    int64_t day = firstDay;
    while (day <= lastDay && !IsPageDay(kind, hour, day)) ++day;
    for (; day <= lastDay; day += every) {
        if (every == 1 && !IsPageDay(kind, hour, day)) continue;
        const __int128 from = __int128{day} * PH_DAY + hourStart;
        // A step below a second can put several positions into the marked second, 4 of them at
        // step 250; a longer step may pass over it, and that day gets no mark.
        for (__int128 p = std::max(firstAt(from), pFirst); p <= pLast && time(p) < from + PH_SECOND;
             ++p)
            marks.push_back(static_cast<DWORD>(p));
    }
}

} // namespace

void CPhTimeGraph::SetTimeZoom(int kind, int hour) {
    std::vector<DWORD> marks{0};
    // Must fit in 64 bits because AddTimeZoomMarks narrows its day numbers to int64_t. If a
    // condition fails, the list with only mark 0 is still set.
    const __int128 end = __int128{m_nStart} + __int128{m_dwCount} * m_nStep;
    const bool fits = end <= INT64_MAX && end >= INT64_MIN;
    if (fits && m_nStep > 0 && m_dwCount > 2 && kind >= ph::kZoomDay && kind <= ph::kZoomMonth &&
        hour >= 0 && hour < 24) {
        AddTimeZoomMarks(marks, m_nStart, m_nStep, m_dwCount, kind, hour);
    }
    SetZoomMarks(marks);
}

int CPhTimeGraph::CanTimeZoom(int kind) const {
    // An unknown kind is measured as a day. The comparison is strict, so a record of exactly one
    // page gives 0, as does a step of 0 or less.
    const int64_t page = kind == ph::kZoomWeek    ? PH_WEEK
                         : kind == ph::kZoomMonth ? PH_MONTH
                                                  : PH_DAY;
    return __int128{m_dwCount} * m_nStep > page ? 1 : 0;
}

void CPhTimeGraph::OnAssignHeader(CPhPrintHeader* header, int /*kind*/) {
    if (header) GetVisibleTimes(&header->m_timeFrom, &header->m_timeTo);
}

void CPhTimeGraph::GetVisibleTimes(int64_t* from, int64_t* to) const {
    if (from) *from = GetPosTime(m_dwFirst);
    if (to) *to = GetPosTime(m_dwLast);
}

void CPhTimeGraph::Upgrade(CObject* old, DWORD param) {
    // The base conversion runs first, so the axis is then set on a presentation already filled
    // from the same old object.
    CPhPresentation::Upgrade(old, param);
    fw::UpgradeTimeGraphAxis(*this, old);
}
