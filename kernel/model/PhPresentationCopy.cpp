// CPhPresentation::Create: an independent copy of a presentation, whole or of its visible part
// (positions first .. last - 1, renumbered from 0).

#include "framework/core/ObArray.h"
#include "framework/core/WordArray.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/PhPresentation.h"
#include "kernel/model/PhScale.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A new list with a copy of each element made by `copy`; null for a missing list.
template <class T, class Copy> CObArray* CopyList(const CObArray* source, Copy copy) {
    if (!source) return nullptr;
    auto* list = new CObArray;
    list->SetSize(source->GetSize());
    for (int i = 0; i < source->GetSize(); ++i) {
        const auto* item = static_cast<const T*>(source->GetAt(i));
        if (!item) continue;
        auto* made = new T;
        list->SetAt(i, made);
        copy(made, item);
    }
    return list;
}

} // namespace

void CPhPresentation::Create(const CPhPresentation* source, int whole) {
    if (!source || source == this) return;
    FreeAll();
    m_dwFlags = source->m_dwFlags;
    m_dwDispFlags = source->m_dwDispFlags;
    std::memcpy(m_szCoordName, source->m_szCoordName, sizeof m_szCoordName);
    std::memcpy(m_szCoordSymbol, source->m_szCoordSymbol, sizeof m_szCoordSymbol);
    std::memcpy(m_szCoordUnit, source->m_szCoordUnit, sizeof m_szCoordUnit);
    m_nShownPanels = source->m_nShownPanels;
    std::copy(std::begin(source->m_nShownIdx), std::end(source->m_nShownIdx), m_nShownIdx);
    m_dwZoomMode = source->m_dwZoomMode;

    const DWORD first = source->m_dwFirst;
    const DWORD last = std::max(source->m_dwLast, first);
    const DWORD count = whole ? 0 : last - first;
    // Start and count 0 would ask a value for its whole block: an empty visible part starts at 1.
    const DWORD start = whole ? 0 : (count == 0 ? std::max<DWORD>(first, 1) : first);
    m_pValues = CopyList<CPhValue>(source->m_pValues, [&](CPhValue* made, const CPhValue* item) {
        made->Create(item, start, count, 1);
    });
    m_pScales = CopyList<CPhScale>(
        source->m_pScales, [](CPhScale* made, const CPhScale* item) { made->Create(item); });
    m_pPanels = CopyList<CPhPanel>(
        source->m_pPanels, [](CPhPanel* made, const CPhPanel* item) { made->Create(item); });

    const std::span<const DWORD> marks = source->GetZoomMarks();
    if (whole) {
        m_dwCount = source->m_dwCount;
        m_dwFirst = source->m_dwFirst;
        m_dwLast = source->m_dwLast;
        if (source->m_pZoomMarks) SetZoomMarks(marks);
        return;
    }
    m_dwCount = last - first;
    m_dwFirst = 0;
    m_dwLast = m_dwCount ? m_dwCount - 1 : 0;
    if (source->m_pZoomMarks) {
        std::vector<DWORD> kept{0};
        for (DWORD m : marks) {
            if (m > first && m < last) kept.push_back(m - first);
        }
        SetZoomMarks(kept);
    }
}
