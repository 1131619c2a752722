// CPhPresentation's archive record (layout in PhPresentation.h) and the checks made on loading.

#include "framework/core/Archive.h"
#include "framework/core/ObArray.h"
#include "framework/core/WordArray.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/PhPresentation.h"
#include "kernel/model/PhScale.h"

#include <algorithm>
#include <string>
#include <unordered_set>

namespace {

[[noreturn]] void Refuse(CArchiveException::Cause cause, const std::string& what) {
    throw CArchiveException(cause, "Presentation: " + what);
}

void WriteText(CArchive& ar, const char (&field)[CPhPresentation::kCoordTextSize]) {
    ar.Write(field, sizeof field);
}

void ReadText(CArchive& ar, char (&field)[CPhPresentation::kCoordTextSize]) {
    ar.Read(field, sizeof field);
    field[sizeof field - 1] = '\0';
}

// An owned object: a new one of `cls`, or null; a back-reference would be owned twice.
template <class T> T* ReadOwned(CArchive& ar, const CRuntimeClass* cls, const char* what) {
    bool created = false;
    CObject* object = ar.ReadObject(cls, &created);
    if (object && !created) Refuse(CArchiveException::badIndex, std::string(what) + " shared");
    return static_cast<T*>(object);
}

void CheckElements(const CObArray* list, const CRuntimeClass* cls, const char* what,
                   std::unordered_set<const CObject*>& seen) {
    if (!list) return;
    for (const CObject* item : *list) {
        if (!item || !item->IsKindOf(cls)) {
            Refuse(CArchiveException::badClass, std::string(what) + " of a wrong class");
        }
        if (!seen.insert(item).second) {
            Refuse(CArchiveException::badIndex, std::string(what) + " held twice");
        }
    }
}

} // namespace

void CPhPresentation::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreRecord(ar);
    } else {
        LoadRecord(ar);
    }
}

void CPhPresentation::StoreRecord(CArchive& ar) const {
    ar << m_dwFlags;
    WriteText(ar, m_szCoordName);
    WriteText(ar, m_szCoordSymbol);
    WriteText(ar, m_szCoordUnit);
    ar << m_dwCount << m_dwFirst << m_dwLast << m_nShownPanels;
    for (int32_t index : m_nShownIdx) ar << index;
    ar << m_dwZoomMode;
    ar.WriteObject(m_pValues);
    ar.WriteObject(m_pScales);
    ar.WriteObject(m_pPanels);
    if (m_dwZoomMode == PH_ZOOM_MARKS) ar.WriteObject(m_pZoomMarks);
}

void CPhPresentation::LoadRecord(CArchive& ar) {
    FreeAll();
    ar.CheckBytesLeft(kRecordSize);
    ar >> m_dwFlags;
    ReadText(ar, m_szCoordName);
    ReadText(ar, m_szCoordSymbol);
    ReadText(ar, m_szCoordUnit);
    ar >> m_dwCount >> m_dwFirst >> m_dwLast >> m_nShownPanels;
    for (int32_t& index : m_nShownIdx) ar >> index;
    ar >> m_dwZoomMode;
    // Each list is taken over at once so that a failure later frees it with the presentation.
    m_pValues = ReadOwned<CObArray>(ar, RUNTIME_CLASS(CObArray), "value list");
    m_pScales = ReadOwned<CObArray>(ar, RUNTIME_CLASS(CObArray), "scale list");
    m_pPanels = ReadOwned<CObArray>(ar, RUNTIME_CLASS(CObArray), "panel list");
    if (m_dwZoomMode == PH_ZOOM_MARKS)
        m_pZoomMarks = ReadOwned<CDWordArray>(ar, RUNTIME_CLASS(CDWordArray), "zoom marks");
    CheckLoaded();
    NormaliseSpan();
}

// The views index the lists with the shown panel indexes and the panels' value indexes: those
// outside their lists, and elements that are missing, of another class or held twice, make the
// record unreadable. A value's scale index stays as stored (outside the list means no scale).
void CPhPresentation::CheckLoaded() const {
    std::unordered_set<const CObject*> seen{m_pValues, m_pScales, m_pPanels, m_pZoomMarks};
    seen.erase(nullptr);
    if (seen.size() != static_cast<size_t>((m_pValues != nullptr) + (m_pScales != nullptr) +
                                           (m_pPanels != nullptr) + (m_pZoomMarks != nullptr))) {
        Refuse(CArchiveException::badIndex, "one list stored in two places");
    }
    CheckElements(m_pValues, RUNTIME_CLASS(CPhValue), "value", seen);
    CheckElements(m_pScales, RUNTIME_CLASS(CPhScale), "scale", seen);
    CheckElements(m_pPanels, RUNTIME_CLASS(CPhPanel), "panel", seen);

    if (m_nShownPanels < 0 || m_nShownPanels > kMaxShownPanels) {
        Refuse(CArchiveException::generic, "shown panel count out of range");
    }
    for (int32_t index : GetShownPanels()) {
        if (index < 0 || index >= GetPanelCount()) {
            Refuse(CArchiveException::generic, "shown panel outside the panel list");
        }
    }
    for (int i = 0; i < GetPanelCount(); ++i) {
        if (!GetPanel(i)->AreIndexesWithin(GetValueCount())) {
            Refuse(CArchiveException::generic, "panel value outside the value list");
        }
    }
}

// Keeps first <= last <= count - 1 (last 0 without positions), which every caller relies on.
void CPhPresentation::NormaliseSpan() {
    const DWORD maxLast = m_dwCount ? m_dwCount - 1 : 0;
    m_dwLast = std::min(m_dwLast, maxLast);
    m_dwFirst = std::min(m_dwFirst, m_dwLast);
}
