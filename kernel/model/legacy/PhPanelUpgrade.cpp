// CPhPanel::Upgrade: a previous-generation graph panel becomes a current panel.

#include "kernel/model/legacy/GrPanel.h"
#include "kernel/model/PhPanel.h"

#include <algorithm>
#include <cstring>

void CPhPanel::Upgrade(CObject* old) {
    if (!old || !old->IsKindOf(RUNTIME_CLASS(CGrPanel))) return;
    const auto& panel = *static_cast<const CGrPanel*>(old);
    if (panel.m_wFlags & CGrPanel::kVisible) m_dwFlags |= PH_PANEL_VISIBLE;
    // The count is copied as stored, even if negative or too large; only the index copy is bounded
    // here. CPhPresentation::Upgrade clamps the count afterwards, in DropBadIndexes.
    m_nValues = panel.m_nValues;
    const int n = std::clamp<int>(panel.m_nValues, 0, kMaxValues);
    for (int i = 0; i < n; ++i) m_nValIdx[i] = panel.m_nValIdx[i];
    std::memset(m_szName, 0, sizeof m_szName);
    std::memcpy(m_szName, panel.m_szName, strnlen(panel.m_szName, kNameSize - 1));
}
