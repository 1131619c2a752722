/*
 * Holds what all events share: copying and archiving of flags, type and time, the two date texts,
 * and a guard that keeps the shared font selected for one measure or paint. The name, size, paint
 * and text operations are neutral defaults for derived classes to override.
 */
#include "kernel/model/PhEvent.h"

#include "kernel/look/PhFonts.h"

#include "framework/core/Archive.h"
#include "framework/core/DC.h"
#include "kernel/base/PhTime.h"

IMPLEMENT_SERIAL(CPhEvent, CObject, 0)

namespace {

// Graphics font 0 of the shared fonts for the context being painted; outside a font scope
// (CPhFontsScope) items are measured and painted in the context's own font.
CFont* SharedGraphicsFont() {
    return GetPhFont(PH_FONT_GRAPH);
}

} // namespace

CPhEvent::GraphicsFont::GraphicsFont(CDC& dc) : m_dc(dc) {
    if (CFont* font = SharedGraphicsFont()) {
        m_pOld = m_dc.SelectObject(font);
        m_selected = true;
    }
}

CPhEvent::GraphicsFont::~GraphicsFont() {
    // Restores only what the constructor replaced; without a shared font the context was never
    // touched.
    if (m_selected && m_pOld) m_dc.SelectObject(m_pOld);
}

void CPhEvent::Create(const CPhEvent* pOther) {
    if (!pOther) return;
    m_dwFlags = pOther->m_dwFlags;
    m_nType = pOther->m_nType;
    m_time = pOther->m_time;
}

void CPhEvent::GetTypeName(CString& name) const {
    name.Empty();
}

int CPhEvent::GetSize(CDC&, int) const {
    return 1;
}

int CPhEvent::Paint(CDC&, const CRect&, COLORREF, COLORREF) const {
    return 0;
}

void CPhEvent::GetString(CString& text, int) const {
    text.Empty();
}

void CPhEvent::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_dwFlags << m_nType << static_cast<long long>(m_time);
    } else {
        // The archive carries the time as long long, which need not be the same type as int64_t,
        // hence the local variable.
        long long time = 0;
        ar >> m_dwFlags >> m_nType >> time;
        m_time = time;
    }
}

CString CPhEvent::DateTimeStr(int64_t time) {
    const CPhTime t(time);
    return t.ToStr(1) + ", " + t.ToStr(0);
}

CString CPhEvent::DayDateTimeStr(int64_t time) {
    // Part 2 is the day name, 1 the date and 0 the time of day.
    const CPhTime t(time);
    return t.ToStr(2) + "," + t.ToStr(1) + "," + t.ToStr(0);
}
