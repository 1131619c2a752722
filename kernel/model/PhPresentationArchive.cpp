// CPhPresentation's archive record (layout in PhPresentation.h) and the checks made on loading.

#include "framework/core/Archive.h"
#include "framework/core/ObArray.h"
#include "framework/core/WordArray.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/PhPresentation.h"
#include "kernel/model/PhScale.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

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
    // The lists are owned: each must be made by this read, with elements of its own.
    fw::OwnedObArray values =
        fw::ReadOwnedList(ar, RUNTIME_CLASS(CPhValue), "Presentation: value list");
    fw::OwnedObArray scales =
        fw::ReadOwnedList(ar, RUNTIME_CLASS(CPhScale), "Presentation: scale list");
    fw::OwnedObArray panels =
        fw::ReadOwnedList(ar, RUNTIME_CLASS(CPhPanel), "Presentation: panel list");
    std::unique_ptr<CDWordArray> marks;
    if (m_dwZoomMode == PH_ZOOM_MARKS) {
        marks.reset(static_cast<CDWordArray*>(
            ar.ReadOwnedObject(RUNTIME_CLASS(CDWordArray), "Presentation: zoom marks")));
    }
    m_pValues = values.release();
    m_pScales = scales.release();
    m_pPanels = panels.release();
    m_pZoomMarks = marks.release();
    try {
        CheckLoaded();
    } catch (...) {
        FreeAll();
        throw;
    }
    NormaliseSpan();
}

// The views index the lists with the shown panel indexes and the panels' value indexes: those
// outside their lists make the record unreadable. A value's scale index stays as stored (outside
// the list means no scale). Every loop over the positions is bounded by the values' samples: a
// count beyond them by more than one (a histogram holds N - 1 classes on N positions) is refused,
// unless no value holds samples.
void CPhPresentation::CheckLoaded() const {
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
    bool samples = false;
    uint64_t end = 0;
    for (int i = 0; i < GetValueCount(); ++i) {
        const CPhValue* value = GetValue(i);
        if (const DWORD n = value->GetSampleCount()) {
            samples = true;
            end = std::max(end, uint64_t{value->m_dwFirstPos} + n);
        }
    }
    if (samples && m_dwCount > end + 1) {
        Refuse(CArchiveException::generic, "more positions than the values' samples");
    }
}

void CPhPresentation::NormaliseSpan() {
    const DWORD maxLast = m_dwCount ? m_dwCount - 1 : 0;
    m_dwLast = std::min(m_dwLast, maxLast);
    if (m_dwFirst > m_dwLast) {
        m_dwFirst = 0;
        m_dwLast = maxLast;
        m_dwZoomMode = PH_ZOOM_NONE;
    }
    if (m_dwZoomMode == PH_ZOOM_MARKS) {
        const std::span<const DWORD> marks = GetZoomMarks();
        bool pages = marks.size() >= 2 && marks[0] == 0;
        for (size_t i = 1; pages && i < marks.size(); ++i)
            pages = marks[i] > marks[i - 1] && marks[i] < m_dwCount;
        if (!pages) m_dwZoomMode = PH_ZOOM_INTERVAL;
    }
    if (m_dwZoomMode > PH_ZOOM_MARKS) m_dwZoomMode = PH_ZOOM_INTERVAL;
}
