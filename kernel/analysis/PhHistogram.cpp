/*
 * Cuts chosen values of a presentation into classes of equal width and builds a graph of how often
 * each class occurs. One pass over the visible positions finds the sample range, which together
 * with the first value's scale fixes the origin and number of classes. A second pass counts the
 * samples in HistoClasses, and a downward sum turns the counts into the "NH" and "ND" percentages.
 * The input checks come before the graph is touched; after that, only a failed sample allocation
 * ends the build early.
 */
#include "kernel/analysis/PhHistogram.h"

#include "framework/core/MessageService.h"
#include "framework/core/ObArray.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/base/PhMessages.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/PhScale.h"
#include "kernel/model/PhSignalAxes.h"
#include "kernel/model/PhValue.h"
#include "kernel/model/PhValueGraph.h"
#include "kernel/model/PhValueRecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

const fw::StringResource kHistogramStrings[] = {
    {IDS_PH_HISTO_PANEL, "Rate of occurence"},
    {IDS_PH_HISTO_BADWIDTH,
     "Rate of occurence|The graph step must be a number above 0 that gives at most 100000 "
     "classes over the range of the scale"},
};

constexpr DWORD kHistoValueFlags = PH_VAL_SHOWN | PH_VAL_STEPS;
constexpr COLORREF kNhColour = 255;   // red
constexpr COLORREF kNdColour = 65280; // green

template <size_t N> void CopyText(char (&field)[N], const char* text) {
    ph::SetField(field, N, text ? text : "");
}

// Lowest and highest sample (as Get gives them, markers skipped) over positions first .. end - 1.
using SampleRange = CPhValue::Reader::Range;

// Calls f for each stored sample in first .. end - 1 that is not a no-value marker, one value
// after the other, so several values feed one common tally.
template <class F>
void ForSamples(const std::vector<const CPhValue*>& values, DWORD first, DWORD end, F f) {
    for (const CPhValue* value : values) {
        CPhValue::Reader(*value).ForStored(first, end, [&](float v) {
            if (!ISPWOFF(v)) f(v);
        });
    }
}

// Each value's range, combined: that keeps the first of equal samples as one walk over all
// samples would.
SampleRange RangeOf(const std::vector<const CPhValue*>& values, DWORD first, DWORD end) {
    SampleRange range;
    for (const CPhValue* value : values) {
        const SampleRange r = CPhValue::Reader(*value).RangeOf(first, end);
        range.lowest = std::min(range.lowest, r.lowest);
        range.highest = std::max(range.highest, r.highest);
        range.any = range.any || r.any;
    }
    return range;
}

CPhValue* NewHistoValue(const char* name, COLORREF colour, DWORD classes) {
    // The unique_ptr frees the value when AllocMem fails; on success the caller gets a bare
    // pointer and hands it to the graph.
    auto value = std::make_unique<CPhValue>();
    value->m_dwFlags = kHistoValueFlags;
    CopyText(value->m_szName, name);
    CopyText(value->m_szUnit, "%");
    value->m_crColor = colour;
    value->m_nScale = 0;
    if (!value->AllocMem(classes, 0, 0, 128, 16)) return nullptr;
    return value.release();
}

} // namespace

std::span<const fw::StringResource> PhHistogramStrings() {
    return kHistogramStrings;
}

namespace ph {

// m_stride is n + 1 because class n, above the last boundary, has a counter too. It has to stay
// declared before m_lanes and m_counts, whose sizes are computed from it.
HistoClasses::HistoClasses(float x0, float step, uint32_t n)
    : m_x0(x0), m_perStep(static_cast<float>(1.0 / static_cast<double>(step))), m_n(n),
      m_classes(static_cast<float>(n)), m_bounds(n),
      m_guarded(size_t{n} + 2, std::numeric_limits<float>::quiet_NaN()), m_stride(size_t{n} + 1),
      m_lanes(kLanes * m_stride, 0), m_counts(m_stride, 0) {
    // The same float accumulation as walking the boundaries one class at a time.
    float b = x0;
    for (uint32_t k = 0; k < n; ++k) {
        m_bounds[k] = b;
        m_guarded[k + 1] = b;
        b += step;
    }
}

// Adds up the lanes anew on each call and writes the result to the one mutable buffer, so a
// reference from an earlier call sees the new totals.
const std::vector<uint64_t>& HistoClasses::Counts() const {
    for (size_t k = 0; k < m_stride; ++k) {
        uint64_t sum = 0;
        for (size_t lane = 0; lane < kLanes; ++lane) sum += m_lanes[lane * m_stride + k];
        m_counts[k] = sum;
    }
    return m_counts;
}

int CreateAsHisto(CPhValueGraph& graph, const CPhPresentation& source, int count,
                  const int* indexes, float width, int cut) {
    std::vector<const CPhValue*> values;
    // A null index list leaves `values` empty and ends in 0 below. Invalid indexes are skipped,
    // and an index given twice has its samples counted twice.
    for (int i = 0; indexes && i < count; ++i) {
        if (const CPhValue* v = source.GetValue(indexes[i])) values.push_back(v);
    }
    if (values.empty()) return 0;
    const CPhScale* scale = source.GetValueScale(values.front());
    if (!scale) return 0;

    const DWORD first = source.m_dwFirst;
    const DWORD end = std::min(source.m_dwLast, source.m_dwCount);
    SampleRange range = RangeOf(values, first, end);
    // Without a spread there would be no width to divide: samples that are all 5 give the range 5
    // .. 7, and no samples at all give 0 .. 2.
    if (!(range.highest > range.lowest)) {
        if (!range.any) range.lowest = 0.0f;
        range.highest = range.lowest + 2.0f;
    }
    // The classes cover the scale's range, widened where samples lie outside it, so no sample is
    // below x0.
    const float x0 = std::min(scale->m_fRangeMin, range.lowest);
    const float top = std::max(scale->m_fRangeMax, range.highest);
    const int weight = scale->GetOrder();
    // `width` is in the prefixed unit and the samples are not: with a coefficient of 3, a width of
    // 0.5 becomes a step of 500.
    const float step = width * static_cast<float>(std::pow(10.0, GetWeightCoef(weight)));
    const double classes = (std::isfinite(width) && width > 0.0f && step > 0.0f)
                               ? static_cast<double>((top - x0) / step) + 1.1
                               : -1.0;
    // Written as a negated >= so that a NaN is refused as well as the -1 of a bad width.
    if (!(classes >= 0.0) || classes > PH_HISTO_MAX_CLASSES) {
        PropsMsg(IDS_PH_HISTO_BADWIDTH, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    // The 1.1 adds the closing boundary and a margin for rounding: 0 .. 100 in steps of 10 gives
    // 11.1, hence the 11 boundaries 0, 10, .. 100 and 10 stored classes. At least two boundaries
    // are kept so that one class is stored.
    const auto n = std::max<uint32_t>(2, static_cast<uint32_t>(classes));

    // Texts and axis, as the first value's scale reads.
    graph.AllocEmpty();
    graph.m_dwFlags |= scale->m_dwFlags | PH_VGRAPH_PRECISE;
    CopyText(graph.m_szCoordName, scale->m_szName);
    CopyText(graph.m_szCoordSymbol,
             values.size() == 1 ? values.front()->m_szName : scale->m_szName);
    const CString unit = GetWeightStr(weight) + CString(scale->m_szUnit);
    CopyText(graph.m_szCoordUnit, unit);
    graph.m_fOrigin = x0;
    graph.m_fStep = step;
    graph.m_nWeight = weight;
    // The axis has n positions, one for each boundary, while the two values hold only n - 1
    // samples.
    graph.m_dwCount = n;

    auto* share = new CPhScale;
    graph.AddScale(share);
    CString scaleName;
    scaleName.Format("N(%s) ", graph.m_szCoordSymbol);
    share->InitNames("", scaleName, "%");
    share->m_dwFlags = PH_SCALE_SHOWN;
    share->m_fRangeMin = share->m_fDispMin = 0.0f;
    share->m_fRangeMax = share->m_fDispMax = 100.0f;

    auto* panel = new CPhPanel;
    CopyText(panel->m_szName, LoadChars(IDS_PH_HISTO_PANEL));
    panel->m_dwFlags = PH_PANEL_VISIBLE;
    panel->m_nValues = 2;
    panel->m_nValIdx[0] = 0;
    panel->m_nValIdx[1] = 1;
    graph.AddPanel(panel);

    CPhValue* nh = NewHistoValue("NH", kNhColour, n - 1);
    if (nh) graph.AddValue(nh);
    CPhValue* nd = nh ? NewHistoValue("ND", kNdColour, n - 1) : nullptr;
    // At this point the graph already has its axis, scale and panel, unlike after the refusals
    // above, which leave it untouched.
    if (!nd) return 0;
    graph.AddValue(nd);

    HistoClasses histo(x0, step, n);
    histo.AddAll([&](auto add) { ForSamples(values, first, end, add); });
    const std::vector<uint64_t>& counts = histo.Counts();
    uint64_t total = 0;
    for (uint64_t c : counts) total += c;
    // ND[k]: samples of class k or above; NH of the top class gets what lies beyond it.
    const DWORD stored = n - 1;
    uint64_t above = 0;
    // Runs from the class above the last boundary down to 0. With n = 3 and counts 2, 3, 4, 1,
    // `above` grows 1, 5, 8, 10: ND is 100 and 80 per cent, NH is 20 and 80, the top class taking
    // 3 + 4 + 1.
    for (uint32_t k = n + 1; k-- > 0;) {
        above += counts[k];
        if (k >= stored) continue;
        const uint64_t own = k + 1 == stored ? above : counts[k];
        nh->m_pValues[k] =
            total ? static_cast<float>(own) / static_cast<float>(total) * 100.0f : 0.0f;
        nd->m_pValues[k] =
            total ? static_cast<float>(above) / static_cast<float>(total) * 100.0f : 0.0f;
    }

    if (cut) {
        const float low = std::max(0.0f, (range.lowest - x0) / step);
        // The 0.01 makes up for float rounding before the cast cuts off the fraction: 2.995
        // becomes 3, not 2.
        const auto from = static_cast<DWORD>(static_cast<double>(low) + 0.01);
        const double high = static_cast<double>((range.highest - x0) / step) + 1.01;
        // The quotient is capped at 1e9 before the cast, since converting a double too large for a
        // DWORD is undefined.
        const DWORD to = std::min<DWORD>(n - 1, static_cast<DWORD>(std::min(high, 1e9)));
        graph.m_dwFirst = std::min(from, to);
        graph.m_dwLast = to;
        graph.m_dwZoomMode = PH_ZOOM_INTERVAL;
    } else {
        // m_dwLast is exclusive, as in the source's span above, so n - 1 shows the stored classes
        // in full.
        graph.m_dwLast = n - 1;
    }
    graph.m_nShownPanels = 1;
    graph.m_nShownIdx[0] = 0;
    return 1;
}

} // namespace ph

int CPhValueGraph::CreateAsHisto(const CPhPresentation& source, int count, const int* indexes,
                                 float width, int cut) {
    return ph::CreateAsHisto(*this, source, count, indexes, width, cut);
}
