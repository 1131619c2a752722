// CPhPresentation::Upgrade: filling a new presentation from a previous-generation CGraph or
// CSignal. Old indexes (panel value indexes, shown panels) are checked against the new lists and
// bad entries dropped, so that a damaged old record cannot index out of range.

#include "kernel/model/legacy/PhPresentationUpgrade.h"

#include "framework/core/ObArray.h"
#include "framework/core/String.h"
#include "kernel/model/legacy/GrPanel.h"
#include "kernel/model/legacy/GrScale.h"
#include "kernel/model/legacy/GrVal.h"
#include "kernel/model/legacy/Graph.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/PhPresentation.h"
#include "kernel/model/PhScale.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/model/PhTimeGraph.h"
#include "kernel/model/PhTlgSignal.h"
#include "kernel/look/PhValClass.h"
#include "kernel/model/PhValue.h"
#include "kernel/model/legacy/SigVal.h"
#include "kernel/model/legacy/Signal.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Marks a panel that still waits for its number; real numbers start at 0.
constexpr int kNumberUnset = -1;
constexpr DWORD kFromGraph = 0x400; // presentation flag of a converted graph
constexpr DWORD kDisplayTelegram = 6;
constexpr DWORD kDisplayWaveform = 5;
constexpr const char* kDigitalName = "Digitaly";

template <size_t N> void SetText(char (&dest)[N], const char* text) {
    std::memset(dest, 0, N);
    std::memcpy(dest, text, strnlen(text, N - 1)); // cut to the field, always terminated
}

// Each old entry yields one new scale, even if its Upgrade recognises nothing, so the scale
// indexes stored in the values still point at the same entries. The presentation takes over each
// released scale.
void AddScales(CPhPresentation& pres, const CObArray* list, bool bipolar) {
    if (!list) return;
    for (CObject* old : *list) {
        auto scale = std::make_unique<CPhScale>();
        scale->Upgrade(old);
        if (bipolar) scale->m_dwFlags |= PH_VAL_BIPOLAR;
        pres.AddScale(scale.release());
    }
}

// As with the scales, no entry is skipped, so the old shown-panel indexes keep their meaning.
void AddOldPanels(CPhPresentation& pres, const CObArray* list) {
    if (!list) return;
    for (CObject* old : *list) {
        auto panel = std::make_unique<CPhPanel>();
        panel->Upgrade(old);
        pres.AddPanel(panel.release());
    }
}

// Keeps only the value indexes that name a value of the list.
void DropBadIndexes(CPhPanel& panel, int valueCount) {
    // Compacts in place: the write position never passes the read position, so no unread index is
    // overwritten. With 3 values, the indexes 0, 7, 2 become 0, 2 with a count of 2, and the
    // unused slots are zeroed.
    const int n = std::clamp(panel.m_nValues, 0, CPhPanel::kMaxValues);
    int kept = 0;
    for (int k = 0; k < n; ++k) {
        const int index = panel.m_nValIdx[k];
        if (index >= 0 && index < valueCount) panel.m_nValIdx[kept++] = index;
    }
    for (int k = kept; k < CPhPanel::kMaxValues; ++k) panel.m_nValIdx[k] = 0;
    panel.m_nValues = kept;
}

// Runs of at most four values of exactly the same class, in list order.
void BuildPanels(CPhPresentation& pres) {
    std::unique_ptr<CPhPanel> current;
    for (int i = 0; i < pres.GetValueCount(); ++i) {
        const CPhValue* value = pres.GetValue(i);
        // Only neighbours are joined: classes A, A, A, A, A, B give the panels {0-3}, {4}, {5},
        // while A, B, A gives three panels. Releasing the full panel leaves the pointer null,
        // which makes the next test open a new one.
        if (current && (current->m_nValues >= CPhPanel::kMaxValues ||
                        std::strcmp(current->m_szClass, value->m_szClass) != 0)) {
            pres.AddPanel(current.release());
        }
        if (!current) {
            current = std::make_unique<CPhPanel>();
            SetText(current->m_szClass, value->m_szClass);
        }
        current->m_nValIdx[current->m_nValues++] = i;
    }
    // The last run is still open when the loop ends; with no values there is none and no panel is
    // added.
    if (current) pres.AddPanel(current.release());
}

// The first panel of each class gets number 0, the next of that class 1, …; an empty class 0.
void SetPanelClassesAndNumbers(CPhPresentation& pres) {
    // Two passes are needed: numbering compares a panel with the later ones, so every class must
    // be settled and every number reset first.
    const int panels = pres.GetPanelCount();
    for (int p = 0; p < panels; ++p) {
        CPhPanel* panel = pres.GetPanel(p);
        DropBadIndexes(*panel, pres.GetValueCount());
        if (panel->m_nValues > 0) {
            const char* first = pres.GetValue(panel->m_nValIdx[0])->m_szClass;
            bool same = true;
            for (int k = 1; k < panel->m_nValues; ++k) {
                same =
                    same && std::strcmp(pres.GetValue(panel->m_nValIdx[k])->m_szClass, first) == 0;
            }
            // Values of different classes leave the panel with an empty class; a panel without
            // values keeps the class it had.
            SetText(panel->m_szClass, same ? first : "");
        }
        panel->m_nNumber = kNumberUnset;
    }
    for (int p = 0; p < panels; ++p) {
        CPhPanel* panel = pres.GetPanel(p);
        // An earlier panel of the same class has already numbered this one. Classes A, B, A,
        // empty, A are numbered 0, 0, 1, 0, 2.
        if (panel->m_nNumber != kNumberUnset) continue;
        panel->m_nNumber = 0;
        if (panel->m_szClass[0] == '\0') continue;
        int next = 1;
        for (int q = p + 1; q < panels; ++q) {
            CPhPanel* later = pres.GetPanel(q);
            if (later->m_nNumber == kNumberUnset &&
                std::strcmp(later->m_szClass, panel->m_szClass) == 0) {
                later->m_nNumber = next++;
            }
        }
    }
}

// Fills in added names, colours and, for signals, panel names. It indexes the value list without a
// check and uses the panel numbers, so SetPanelClassesAndNumbers must have run before it.
void FinishUpgrade(CPhPresentation& pres, bool fromSignal) {
    for (int p = 0; p < pres.GetPanelCount(); ++p) {
        const CPhPanel* panel = pres.GetPanel(p);
        for (int k = 0; k < panel->m_nValues; ++k) {
            CPhValue* value = pres.GetValue(panel->m_nValIdx[k]);
            if (!(value->m_dwFlags & PH_VAL_CHANGES)) continue;
            if (value->m_nAddScale < 0 || value->m_nAddScale >= pres.GetScaleCount()) continue;
            CString name;
            // The name is the added scale's name plus the value's place in its panel, counted from
            // 1: the third value on a scale named "S" gets "S3". A value in several panels keeps
            // the name from the last one.
            name.Format("%s%d", pres.GetScale(value->m_nAddScale)->m_szName, k + 1);
            SetText(value->m_szAddName, name);
        }
    }
    // The class lookups below all lie between this call and EndEnumValClasses, and the entries
    // they return are not used after it.
    BeginEnumValClasses();
    for (int p = 0; p < pres.GetPanelCount(); ++p) {
        CPhPanel* panel = pres.GetPanel(p);
        if (fromSignal) {
            const VALCLASSID* cls = EnumValueClassId(panel->m_szClass);
            SetText(panel->m_szName, cls ? cls->localName : kDigitalName);
        }
        for (int k = 0; k < panel->m_nValues; ++k) {
            CPhValue* value = pres.GetValue(panel->m_nValIdx[k]);
            if (const VALCLASSID* cls = EnumValueClassId(value->m_szClass)) {
                // Each panel of a class starts four colours further on, so a class split over
                // panels does not restart at the same colour until the palette wraps. The third
                // value (k = 2) of panel number 1 asks for slot 6 before the modulo.
                const int slot = (k + 4 * panel->m_nNumber) % PH_VALCLASS_COLORS;
                value->m_crColor = cls->colors[slot];
            }
        }
    }
    for (int s = 0; s < pres.GetScaleCount(); ++s) {
        CPhScale* scale = pres.GetScale(s);
        if (const VALCLASSID* cls = EnumValueClassId(scale->m_szClass)) {
            scale->m_crColor = cls->scaleColor;
        }
    }
    EndEnumValClasses();
}

} // namespace

// A null object or one of another class changes nothing. Both branches add values, then scales and
// panels, because panel indexes are checked against the finished value list. Shown panels come
// after all panels exist, and FinishUpgrade comes last because it relies on checked indexes and
// final panel numbers.
void CPhPresentation::Upgrade(CObject* old, DWORD headerSize) {
    if (!old) return;
    if (old->IsKindOf(RUNTIME_CLASS(CGraph))) {
        const auto& graph = static_cast<const CGraph&>(*old);
        // Converted graph values begin at position 1.
        // (A stored count of 0xFFFFFFFF would wrap the axis to 0 positions.)
        const DWORD oldCount = std::min<DWORD>(graph.m_dwCount, 0xFFFFFFFEu);
        // An old count of 24 gives 25 positions, 0 to 24, with the samples at 1 to 24.
        m_dwCount = oldCount + 1;
        m_dwFirst = 0;
        m_dwLast = oldCount;
        m_dwFlags |= kFromGraph;
        for (int i = 0; i < graph.GetValueCount(); ++i) {
            auto value = std::make_unique<CPhValue>();
            value->Upgrade(graph.GetValue(i), headerSize);
            AddValue(value.release());
        }
        AddScales(*this, graph.m_pScales, false);
        AddOldPanels(*this, graph.m_pPanels);
        SetPanelClassesAndNumbers(*this);
        const int shown = std::clamp<int>(graph.m_nShownPanels, 0, kMaxShownPanels);
        m_nShownPanels = 0;
        for (int i = 0; i < shown; ++i) {
            const int index = graph.m_nShownIdx[i];
            // The count doubles as the write position, so a dropped entry leaves no gap: with two
            // panels, the stored indexes 0, 9, 1 become 0, 1.
            if (index >= 0 && index < GetPanelCount()) m_nShownIdx[m_nShownPanels++] = index;
        }
        FinishUpgrade(*this, false);
        return;
    }
    if (!old->IsKindOf(RUNTIME_CLASS(CSignal))) return;
    const auto& signal = static_cast<const CSignal&>(*old);
    const bool telegram = signal.m_wKind == CSignal::kTelegram;
    m_dwCount = signal.m_dwCount;
    m_dwFirst = signal.m_dwFirst;
    m_dwLast = signal.m_dwLast;
    // The end is limited first, because the start is then limited to it. With 100 positions, a
    // stored range of 150 to 200 becomes 99 to 99; with no positions both become 0.
    if (m_dwCount > 0 && m_dwLast >= m_dwCount) m_dwLast = m_dwCount - 1;
    if (m_dwCount == 0) m_dwLast = 0;
    if (m_dwFirst > m_dwLast) m_dwFirst = m_dwLast; // keeps first <= last
    // Judged on the corrected range: interval zoom is set only when the visible part leaves out
    // positions at either end.
    if (m_dwFirst > 0 || (m_dwCount > 0 && m_dwLast < m_dwCount - 1))
        m_dwZoomMode = PH_ZOOM_INTERVAL;

    for (int i = 0; i < signal.GetValueCount(); ++i) {
        CSigVal* oldValue = signal.GetValue(i);
        auto value = std::make_unique<CPhValue>();
        value->Upgrade(oldValue, headerSize);
        // Has to follow value->Upgrade, which assigns the flags anew and would wipe this bit.
        if (!telegram && !(value->m_dwFlags & PH_VAL_BITS)) value->m_dwFlags |= PH_VAL_BIPOLAR;
        // The header is converted only when both the new and the old value have room for one;
        // value->Upgrade has to allocate the new block first.
        if (value->m_pBlock && value->GetHeaderSize() > 0 && !oldValue->m_block.empty() &&
            oldValue->m_wHeaderSize > 0) {
            UpgradeStruct(value->m_pBlock, oldValue->Header());
        }
        AddValue(value.release());
    }
    AddScales(*this, signal.m_pScales, !telegram);
    // A telegram gets a single panel showing value 0, and any old panel list is ignored. If the
    // signal has no values, SetPanelClassesAndNumbers drops that index again.
    if (telegram) {
        m_dwDispFlags = kDisplayTelegram;
        auto panel = std::make_unique<CPhPanel>();
        panel->m_nValues = 1;
        panel->m_nValIdx[0] = 0;
        AddPanel(panel.release());
    } else {
        // Old panels are used when the record has a list, even an empty one; only a null list
        // leads to panels built from the value classes.
        m_dwDispFlags = kDisplayWaveform;
        if (signal.m_pPanels)
            AddOldPanels(*this, signal.m_pPanels);
        else
            BuildPanels(*this);
    }
    SetPanelClassesAndNumbers(*this);
    m_nShownPanels = std::min(GetPanelCount(), kMaxShownPanels);
    for (int i = 0; i < m_nShownPanels; ++i) m_nShownIdx[i] = i;
    FinishUpgrade(*this, true);
}

namespace fw {

void UpgradeTimeGraphAxis(CPhTimeGraph& graph, const CObject* old) {
    if (!old || !old->IsKindOf(RUNTIME_CLASS(CGraph))) return;
    const auto& oldGraph = static_cast<const CGraph&>(*old);
    graph.m_nStart = UpgradeTime(oldGraph.m_dwStart);
    // Widened before multiplying, since in 32 bits a step above 4,294,967 s would wrap. 3600 s
    // becomes 3,600,000 ms.
    graph.m_nStep = int64_t{oldGraph.m_dwStep} * 1000;
}

void UpgradeTlgSignalPeriod(CPhTlgSignal& signal, const CObject* old) {
    if (!old || !old->IsKindOf(RUNTIME_CLASS(CSignal))) return;
    const auto& oldSignal = static_cast<const CSignal&>(*old);
    // The division truncates: 20000 us gives 20 ms and 2500 us gives 2 ms, while 500 us would give
    // 0 and is raised to 1.
    signal.m_nSamplePeriod = std::max<int64_t>(1, oldSignal.m_dwPeriod / 1000);
}

} // namespace fw
