/*
 * Reads a previous-generation graph from an archive: the fixed fields first, then three object
 * lists held by local owners until the position count has been checked. After that the members
 * take the lists over and the destructor frees them. At upgrade level 3 the samples are still raw,
 * so Rescale then converts them in place, using each value's scale index to find its scale, and
 * calls the plug-in hooks. The converters later read the lists through the accessors.
 */
#include "kernel/model/legacy/Graph.h"

#include "framework/core/Archive.h"
#include "framework/core/Exceptions.h"
#include "framework/core/ObArray.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/base/PhUpgradeLevel.h"
#include "kernel/model/legacy/GrPanel.h"
#include "kernel/model/legacy/GrScale.h"
#include "kernel/model/legacy/GrVal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

IMPLEMENT_SERIAL(CGraph, CObject, 0)

namespace fw {

void CheckLegacyLevel(const char* what) {
    if (!IsUpgrade()) {
        throw CArchiveException(CArchiveException::badClass,
                                std::string(what) + " outside a file of an older generation");
    }
}

// The sum is formed in 64 bits, so a longest value of 0xFFFFFFFF samples cannot wrap the limit to
// 0. With 100 samples, 101 positions pass and 102 throw.
void CheckLegacyCount(DWORD count, bool anySamples, DWORD longest, const char* what) {
    if (anySamples && uint64_t{count} > uint64_t{longest} + 1) {
        throw CArchiveException(CArchiveException::generic,
                                std::string(what) + ": more positions than the values' samples");
    }
}

// Example: raw 200, factor 0.5, offset -10, order 1 gives 100, then 90, then 90000; order -1 would
// divide by 1000 instead.
float RescaleLegacySample(float raw, float factor, float offset, int order) {
    const float scaled = raw * factor;
    const float shifted = scaled + offset;
    return shifted * static_cast<float>(std::pow(10.0, 3.0 * order));
}

} // namespace fw

CGraph::~CGraph() {
    const fw::OwnedObArrayDelete free;
    free(m_pValues);
    free(m_pScales);
    free(m_pPanels);
}

void CGraph::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        throw CArchiveException(CArchiveException::readOnly, "Graph: old graphs are not stored");
    }
    fw::CheckLegacyLevel("Graph: an old graph");
    ar.CheckBytesLeft(kRecordSize);
    ar >> m_wFlags >> m_dwCount >> m_dwStart >> m_dwStep;
    for (int i = 0; i < 6; ++i) {
        WORD skipped = 0;
        ar >> skipped;
    }
    ar >> m_wSpare >> m_nShownPanels;
    for (int16_t& index : m_nShownIdx) ar >> index;

    fw::OwnedObArray values = fw::ReadOwnedList(ar, RUNTIME_CLASS(CGrVal), "Graph: value list");
    fw::OwnedObArray scales = fw::ReadOwnedList(ar, RUNTIME_CLASS(CGrScale), "Graph: scale list");
    fw::OwnedObArray panels = fw::ReadOwnedList(ar, RUNTIME_CLASS(CGrPanel), "Graph: panel list");
    bool anySamples = false;
    DWORD longest = 0;
    for (int i = 0; values && i < values->GetSize(); ++i) {
        const auto* value = static_cast<const CGrVal*>(values->GetAt(i));
        // The smaller of the stated count and the array size is used, so a value cannot claim
        // samples it does not hold.
        const auto n =
            static_cast<DWORD>(std::min<uint64_t>(value->m_dwCount, value->m_values.size()));
        anySamples = anySamples || n > 0;
        longest = std::max(longest, n);
    }
    fw::CheckLegacyCount(m_dwCount, anySamples, longest, "Graph");
    // Ownership moves only after the last check that can refuse the record; a throw before this
    // point lets the local owners free the lists.
    m_pValues = values.release();
    m_pScales = scales.release();
    m_pPanels = panels.release();
    m_dwLast = m_dwCount;
    // Rescale works through the member lists, so it has to follow the hand-over above.
    if (IsUpgrade() == 3) Rescale();
}

void CGraph::UpgradeVals(CGrVal* /*value*/, CGrScale* /*scale*/) {}

void CGraph::UpgradeGraph() {}

int CGraph::GetValueCount() const {
    return m_pValues ? m_pValues->GetSize() : 0;
}
int CGraph::GetScaleCount() const {
    return m_pScales ? m_pScales->GetSize() : 0;
}
int CGraph::GetPanelCount() const {
    return m_pPanels ? m_pPanels->GetSize() : 0;
}

// Unlike GetScale, this has no check of its own: the list must exist and the index must be below
// GetValueCount().
CGrVal* CGraph::GetValue(int index) const {
    return static_cast<CGrVal*>(m_pValues->GetAt(index));
}

CGrScale* CGraph::GetScale(int index) const {
    if (index < 0 || index >= GetScaleCount()) return nullptr;
    return static_cast<CGrScale*>(m_pScales->GetAt(index));
}

CObject* CGraph::GetPanelObject(int index) const {
    return m_pPanels->GetAt(index);
}

// Earliest-generation samples are raw numbers; each value's scale holds the conversion.
void CGraph::Rescale() {
    for (int i = 0; i < GetValueCount(); ++i) {
        CGrVal* value = GetValue(i);
        CGrScale* scale = GetScale(value->m_nScale);
        // A value with no valid scale keeps its raw numbers and its unit.
        if (!scale) continue;
        const bool powerFactor = (scale->m_wFlags & CGrScale::kPowerFactor) != 0;
        if (powerFactor) value->m_dwFlags |= CGrVal::kPowerFactor;
        for (float& v : value->m_values) {
            if (ISPWOFF(v)) continue;
            v = fw::RescaleLegacySample(v, scale->m_fFactor, scale->m_fOffset, scale->m_nOrder);
            // Moves a scaled power factor from 0..2 to -1..1, the range given to its scale below;
            // 1.8 becomes 0.8.
            if (powerFactor) v -= 1.0f;
        }
        std::memcpy(value->m_szUnit, scale->m_szUnit, sizeof value->m_szUnit);
        value->m_szUnit[sizeof value->m_szUnit - 1] = '\0';
        UpgradeVals(value, scale);
    }
    // A separate pass over the scales, so one shared by several values or used by none is also
    // covered, and UpgradeVals still sees the ranges as they were read.
    for (int i = 0; i < GetScaleCount(); ++i) {
        CGrScale* scale = GetScale(i);
        if (!(scale->m_wFlags & CGrScale::kPowerFactor)) continue;
        scale->m_fRangeMin = scale->m_fDispMin = -1.0f;
        scale->m_fRangeMax = scale->m_fDispMax = 1.0f;
    }
    UpgradeGraph();
}
