/*
 * Reads a signal of the earlier generations with the lists it owns, and at upgrade level 3 turns
 * its raw numbers into scaled ones. Serialize reads the fixed fields, gathers the lists in owning
 * locals, checks the position count against them and only then hands them to the members. Rescale
 * works through those members and calls the hooks, so it comes last.
 */
#include "kernel/model/legacy/Signal.h"

#include "framework/core/Archive.h"
#include "framework/core/Exceptions.h"
#include "framework/core/ObArray.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/base/PhUpgradeLevel.h"
#include "kernel/model/legacy/GrPanel.h"
#include "kernel/model/legacy/GrScale.h"
#include "kernel/model/legacy/Graph.h"
#include "kernel/model/legacy/SigVal.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_SERIAL(CSignal, CObject, 0)

CSignal::~CSignal() {
    const fw::OwnedObArrayDelete free;
    free(m_pValues);
    free(m_pScales);
    free(m_pPanels);
}

void CSignal::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        throw CArchiveException(CArchiveException::readOnly, "Signal: old signals are not stored");
    }
    fw::CheckLegacyLevel("Signal: an old signal");
    // The fields read below add up to this size: 20 bytes, then 6, then 8 of code make 34.
    ar.CheckBytesLeft(kRecordSize);
    ar >> m_wFlags >> m_wWordD >> m_dwCount >> m_wWordA >> m_dwWordB >> m_dwPeriod >> m_wKind;
    ar >> m_dwWordC >> m_nZoomDivisor;
    ar.Read(m_szCode, sizeof m_szCode);

    // The locals own the lists until release, so an exception from a later list or the count check
    // frees them and leaves the member pointers untouched.
    fw::OwnedObArray values = fw::ReadOwnedList(ar, RUNTIME_CLASS(CSigVal), "Signal: value list");
    fw::OwnedObArray scales = fw::ReadOwnedList(ar, RUNTIME_CLASS(CGrScale), "Signal: scale list");
    fw::OwnedObArray panels;
    if (m_wKind & kHasPanels)
        panels = fw::ReadOwnedList(ar, RUNTIME_CLASS(CGrPanel), "Signal: panel list");
    bool anySamples = false;
    DWORD longest = 0;
    for (int i = 0; values && i < values->GetSize(); ++i) {
        // Samples count only where the value's block holds them.
        const auto* value = static_cast<const CSigVal*>(values->GetAt(i));
        const DWORD n = value->m_block.size() >= value->GetSampleBlockSize() ? value->m_dwCount : 0;
        anySamples = anySamples || n > 0;
        longest = std::max(longest, n);
    }
    // With a longest value of 3 samples, a position count of 4 passes and 5 is refused.
    fw::CheckLegacyCount(m_dwCount, anySamples, longest, "Signal");
    m_pValues = values.release();
    m_pScales = scales.release();
    m_pPanels = panels.release();
    // Bit 15 only announces the panel list; left in, a stored 0x8002 would not compare equal to
    // kTelegram.
    m_wKind &= static_cast<WORD>(~kHasPanels);
    m_dwLast = m_dwCount;
    if (IsUpgrade() == 3) Rescale();
}

void CSignal::InitialSetup() {
    // A stored divisor of 0 (or below) would give no window: the whole signal is shown.
    const DWORD divisor = m_nZoomDivisor > 0 ? static_cast<DWORD>(m_nZoomDivisor) : 1;
    m_dwFirst = 0;
    m_dwLast = std::min(m_dwCount / divisor, m_dwCount);
}

void CSignal::UpgradeVals(CSigVal* /*value*/, CGrScale* /*scale*/) {}

void CSignal::UpgradeGraph() {}

int CSignal::GetValueCount() const {
    return m_pValues ? m_pValues->GetSize() : 0;
}
int CSignal::GetScaleCount() const {
    return m_pScales ? m_pScales->GetSize() : 0;
}
int CSignal::GetPanelCount() const {
    return m_pPanels ? m_pPanels->GetSize() : 0;
}

CSigVal* CSignal::GetValue(int index) const {
    return static_cast<CSigVal*>(m_pValues->GetAt(index));
}

CGrScale* CSignal::GetScale(int index) const {
    // Indexes come from the file, so -1 or one past the end must be expected; without a list the
    // count is 0 and the pointer is not touched.
    if (index < 0 || index >= GetScaleCount()) return nullptr;
    return static_cast<CGrScale*>(m_pScales->GetAt(index));
}

CObject* CSignal::GetPanelObject(int index) const {
    return m_pPanels->GetAt(index);
}

namespace {

float Rescaled(float v, const CGrScale& scale) {
    return fw::RescaleLegacySample(v, scale.m_fFactor, scale.m_fOffset, scale.m_nOrder);
}

void CopyUnit(char (&to)[CSigVal::kUnitSize], const char (&from)[CGrScale::kUnitSize]) {
    static_assert(CSigVal::kUnitSize == CGrScale::kUnitSize);
    std::memcpy(to, from, sizeof to);
    // A stored unit may fill all 8 bytes, so the last one gives way to the terminator.
    to[sizeof to - 1] = '\0';
}

} // namespace

// Earliest-generation samples and change values are raw numbers; the scales hold the conversion.
void CSignal::Rescale() {
    for (int i = 0; i < GetValueCount(); ++i) {
        CSigVal* value = GetValue(i);
        CGrScale* scale = GetScale(value->m_nScale);
        // Without a main scale the value stays raw as a whole: its change values and the hook are
        // skipped too.
        if (!scale) continue;
        if (value->m_block.size() >= value->GetSampleBlockSize()) {
            for (DWORD k = 0; k < value->m_dwCount; ++k) {
                const float v = value->GetSample(k);
                if (!ISPWOFF(v)) value->SetSample(k, Rescaled(v, *scale));
            }
        }
        CopyUnit(value->m_szUnit, scale->m_szUnit);
        const CGrScale* addScale = GetScale(value->m_nAddScale);
        // A change entry takes 8 bytes, a u32 position and an f32 value, so 3 changes need 24.
        if (value->m_wChanges > 0 && addScale &&
            value->m_changeBlock.size() >= size_t{value->m_wChanges} * 8) {
            for (DWORD k = 0; k < value->m_wChanges; ++k) {
                const float v = value->GetChangeValue(k);
                if (!ISPWOFF(v))
                    value->SetChange(k, value->GetChangePos(k), Rescaled(v, *addScale));
            }
            CopyUnit(value->m_szAddUnit, addScale->m_szUnit);
        }
        UpgradeVals(value, scale);
    }
    UpgradeGraph();
}
