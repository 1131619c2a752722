/*
 * Copies, formats, paints and archives an event that has an end moment besides the start kept by
 * its base class. Painting and text share one rule: a moment of 0 or before shows as "?", so an
 * end that was never set still gives a complete line.
 */
#include "kernel/model/PhPwoffEvent.h"

#include "framework/core/Archive.h"
#include "framework/core/DC.h"

IMPLEMENT_SERIAL(CPhPwoffEvent, CPhEvent, 0)

namespace {

constexpr const char* kTypeName = "PwOff";

} // namespace

void CPhPwoffEvent::Create(const CPhEvent* pOther) {
    CPhEvent::Create(pOther);
    // A null source or one of another class leaves m_end as it was; the cast below relies on this
    // check.
    if (pOther && pOther->IsKindOf(RUNTIME_CLASS(CPhPwoffEvent)))
        m_end = static_cast<const CPhPwoffEvent*>(pOther)->m_end;
}

void CPhPwoffEvent::GetTypeName(CString& name) const {
    name = kTypeName;
}

int CPhPwoffEvent::GetSize(CDC& dc, int) const {
    GraphicsFont font(dc);
    return dc.GetTextExtent("3", 1).cy;
}

int CPhPwoffEvent::Paint(CDC& dc, const CRect& rect, COLORREF textColor, COLORREF bkColor) const {
    GraphicsFont font(dc);
    // Columns are counted in widths of "C", so they follow the font: at 7 pixels the start stands
    // 112 and the end 252 pixels from the left edge.
    const int c = dc.GetTextExtent("C", 1).cx;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(textColor);
    CBrush background(bkColor);
    dc.FillRect(rect, &background);
    dc.TextOut(rect.left + c, rect.top, kTypeName);
    dc.TextOut(rect.left + 16 * c, rect.top, m_time > 0 ? DayDateTimeStr(m_time) : "?");
    dc.TextOut(rect.left + 36 * c, rect.top, m_end > 0 ? DayDateTimeStr(m_end) : "?");
    return rect.Height();
}

void CPhPwoffEvent::GetString(CString& text, int) const {
    text = m_time > 0 ? DateTimeStr(m_time) : CString("?");
    text += " - ";
    text += m_end > 0 ? DateTimeStr(m_end) : CString("?");
    text += "    ";
    text += kTypeName;
}

void CPhPwoffEvent::Serialize(CArchive& ar) {
    CPhEvent::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<long long>(m_end);
    } else {
        long long end = 0;
        ar >> end;
        m_end = end;
    }
}
