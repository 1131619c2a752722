/*
 * Stores and copies the analysis window of a spectrum along with what the value graph already
 * handles.
 */
#include "kernel/analysis/FourierGraph.h"

#include "framework/core/Archive.h"

IMPLEMENT_SERIAL(CFourierGraph, CPhValueGraph, 0)

void CFourierGraph::Serialize(CArchive& ar) {
    CPhValueGraph::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_dwWindowStart << m_dwPeriodCount;
    } else {
        ar >> m_dwWindowStart >> m_dwPeriodCount;
    }
}

void CFourierGraph::Create(const CPhPresentation* source, int whole) {
    if (!source || source == this) return;
    CPhValueGraph::Create(source, whole);
    // A source of another kind has no window to give, so both fields keep what they held: 0 and 1
    // in a fresh object.
    if (!source->IsKindOf(RUNTIME_CLASS(CFourierGraph))) return;
    const auto* graph = static_cast<const CFourierGraph*>(source);
    m_dwWindowStart = graph->m_dwWindowStart;
    m_dwPeriodCount = graph->m_dwPeriodCount;
}

void CFourierGraph::OnAssignHeader(CPhPrintHeader*, int) {}
