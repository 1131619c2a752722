/*
 * Keeps a device context's drawing state in m_state and gives the drawing calls a base behaviour
 * that touches no pixels, for derived contexts to override. Selections and clip changes store
 * their result first and then call OnStateChanged, so an override reads the new values; colours,
 * modes and origins change without that call. ToDevice turns logical coordinates into device units
 * and ToLogical turns them back. SaveDC pushes a copy of the whole state, and RestoreDC brings one
 * back.
 */
#include "framework/core/DC.h"

#include <algorithm>
#include <cstdint>

namespace {
// Device coordinates are kept within +-2^29, so that sizes and sums of them stay in an int.
int Limited(int64_t v) {
    // The difference of two limited values is at most 2^30, and even a sum of three is at most 3 *
    // 2^29 = 1610612736, still below the largest int.
    constexpr int64_t kLimit = int64_t(1) << 29;
    return static_cast<int>(std::clamp(v, -kLimit, kLimit));
}
} // namespace

// Inside a constructor virtual calls reach CDC's own versions, so a derived class's OnStateChanged
// does not see these first selections.
CDC::CDC() {
    SelectStockObject(BLACK_PEN);
    SelectStockObject(WHITE_BRUSH);
    SelectStockObject(SYSTEM_FONT);
}

CDC::~CDC() = default;

// The description is copied at selection, so a pen changed afterwards must be selected again
// before logPen shows it. A null or uncreated pen leaves the selection as it was.
CPen* CDC::SelectObject(CPen* pPen) {
    if (!pPen || !pPen->IsCreated()) return nullptr;
    CPen* old = m_state.pen;
    m_state.pen = pPen;
    m_state.logPen = pPen->LogPen();
    OnStateChanged();
    return old;
}

CBrush* CDC::SelectObject(CBrush* pBrush) {
    if (!pBrush || !pBrush->IsCreated()) return nullptr;
    CBrush* old = m_state.brush;
    m_state.brush = pBrush;
    m_state.logBrush = pBrush->LogBrush();
    OnStateChanged();
    return old;
}

CFont* CDC::SelectObject(CFont* pFont) {
    if (!pFont || !pFont->IsCreated()) return nullptr;
    CFont* old = m_state.font;
    m_state.font = pFont;
    m_state.logFont = pFont->LogFont();
    OnStateChanged();
    return old;
}

// Leads to the typed overloads, which are virtual, so an override of one of them is reached from
// here too. The casts rely on GetKind telling the concrete class.
CGdiObject* CDC::SelectObject(CGdiObject* pObject) {
    if (!pObject) return nullptr;
    switch (pObject->GetKind()) {
    case CGdiObject::Kind::Pen:
        return SelectObject(static_cast<CPen*>(pObject));
    case CGdiObject::Kind::Brush:
        return SelectObject(static_cast<CBrush*>(pObject));
    case CGdiObject::Kind::Font:
        return SelectObject(static_cast<CFont*>(pObject));
    case CGdiObject::Kind::None:
        break;
    }
    return nullptr;
}

CGdiObject* CDC::SelectStockObject(int nIndex) {
    return SelectObject(fw::StockObject(nIndex));
}

COLORREF CDC::SetTextColor(COLORREF crColor) {
    const COLORREF old = m_state.textColor;
    // The top byte is dropped, so the stored colour has only its three channels: 0x02FFFFFF
    // becomes 0xFFFFFF.
    m_state.textColor = crColor & 0xFFFFFF;
    return old;
}

COLORREF CDC::SetBkColor(COLORREF crColor) {
    const COLORREF old = m_state.bkColor;
    m_state.bkColor = crColor & 0xFFFFFF;
    return old;
}

int CDC::SetBkMode(int nBkMode) {
    // Zero is no background mode, so it can report a refusal; the old mode then stays.
    if (nBkMode != TRANSPARENT && nBkMode != OPAQUE) return 0;
    const int old = m_state.bkMode;
    m_state.bkMode = nBkMode;
    return old;
}

UINT CDC::SetTextAlign(UINT nFlags) {
    const UINT old = m_state.textAlign;
    m_state.textAlign = nFlags;
    return old;
}

int CDC::SetROP2(int nDrawMode) {
    // The accepted operations are the whole range 1 to 16, including those without a named
    // constant here.
    if (nDrawMode < R2_BLACK || nDrawMode > R2_WHITE) return 0;
    const int old = m_state.rop2;
    m_state.rop2 = nDrawMode;
    return old;
}

int CDC::SetMapMode(int nMapMode) {
    // There is nothing to store: the one mode accepted is also the one always in force.
    return nMapMode == MM_TEXT ? MM_TEXT : 0;
}

CPoint CDC::SetViewportOrg(int x, int y) {
    const CPoint old = m_state.viewportOrg;
    m_state.viewportOrg = CPoint(x, y);
    return old;
}

CPoint CDC::OffsetViewportOrg(int dx, int dy) {
    // The sum is made in 64 bits and then limited, so a huge offset stops at the limit instead of
    // overflowing. Going through SetViewportOrg lets an override see the move.
    return SetViewportOrg(Limited(int64_t(m_state.viewportOrg.x) + dx),
                          Limited(int64_t(m_state.viewportOrg.y) + dy));
}

CPoint CDC::SetWindowOrg(int x, int y) {
    const CPoint old = m_state.windowOrg;
    m_state.windowOrg = CPoint(x, y);
    return old;
}

CPoint CDC::ToDevice(int x, int y) const {
    // With window origin 4 and viewport origin 100, logical 10 becomes 10 - 4 + 100 = 106.
    return CPoint(Limited(int64_t(x) - m_state.windowOrg.x + m_state.viewportOrg.x),
                  Limited(int64_t(y) - m_state.windowOrg.y + m_state.viewportOrg.y));
}

CRect CDC::ToDevice(const RECT& r) const {
    return CRect(ToDevice(r.left, r.top), ToDevice(r.right, r.bottom));
}

void CDC::LPtoDP(LPPOINT lpPoints, int nCount) const {
    // A null array, or a count of zero or less, changes nothing.
    for (int i = 0; lpPoints && i < nCount; ++i)
        lpPoints[i] = ToDevice(lpPoints[i].x, lpPoints[i].y);
}

void CDC::LPtoDP(LPRECT lpRect) const {
    if (lpRect) *lpRect = ToDevice(*lpRect);
}

CPoint CDC::ToLogical(int x, int y) const {
    // The inverse of ToDevice: 106 + 4 - 100 = 10. A coordinate that was cut at the limit does not
    // come back to its first value.
    return CPoint(Limited(int64_t(x) + m_state.windowOrg.x - m_state.viewportOrg.x),
                  Limited(int64_t(y) + m_state.windowOrg.y - m_state.viewportOrg.y));
}

void CDC::DPtoLP(LPPOINT lpPoints, int nCount) const {
    for (int i = 0; lpPoints && i < nCount; ++i)
        lpPoints[i] = ToLogical(lpPoints[i].x, lpPoints[i].y);
}

void CDC::DPtoLP(LPRECT lpRect) const {
    if (lpRect) {
        *lpRect =
            CRect(ToLogical(lpRect->left, lpRect->top), ToLogical(lpRect->right, lpRect->bottom));
    }
}

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2) {
    // The clip is converted with the origins of this moment, so moving an origin later does not
    // move the clip on the device.
    CRect r = ToDevice(RECT{x1, y1, x2, y2});
    // The corners may come in either order: (30, 5, 10, 20) becomes (10, 5, 30, 20), as the
    // intersection needs.
    r.NormalizeRect();
    if (m_state.hasClip) {
        CRect both;
        both.IntersectRect(&m_state.clip, &r);
        r = both;
    }
    // Set even when nothing is left of the clip: an empty clip hides everything, while hasClip
    // FALSE means no limit at all.
    m_state.hasClip = TRUE;
    m_state.clip = r.IsRectEmpty() ? CRect() : r;
    OnStateChanged();
    return m_state.clip.IsRectEmpty() ? NULLREGION : SIMPLEREGION;
}

int CDC::IntersectClipRect(LPCRECT lpRect) {
    if (!lpRect) return 0;
    return IntersectClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

int CDC::GetClipBox(LPRECT lpRect) const {
    if (!lpRect) return 0;
    const CSize size = DeviceSize();
    // The base device is 0 by 0, so without a clip the base class answers NULLREGION.
    CRect box = m_state.hasClip ? m_state.clip : CRect(0, 0, size.cx, size.cy);
    DPtoLP(&box);
    *lpRect = box;
    return box.IsRectEmpty() ? NULLREGION : SIMPLEREGION;
}

int CDC::SaveDC() {
    // The number returned is the new depth of the stack, counted from 1, so 0 is never a valid
    // save.
    m_saved.push_back(m_state);
    return static_cast<int>(m_saved.size());
}

BOOL CDC::RestoreDC(int nSavedDC) {
    const int count = static_cast<int>(m_saved.size());
    // With three saves, -1 gives 3 - 1 + 1 = 3, the latest, and -3 gives 1, the first. Zero, -4
    // and 4 fall outside 1 to 3 and are refused.
    const int target = nSavedDC < 0 ? count + nSavedDC + 1 : nSavedDC;
    if (target < 1 || target > count) return FALSE;
    m_state = m_saved[static_cast<size_t>(target - 1)];
    // The restored save goes too, with those made after it: restoring 2 of 3 leaves one.
    m_saved.resize(static_cast<size_t>(target - 1));
    OnStateChanged();
    return TRUE;
}

CPoint CDC::MoveTo(int x, int y) {
    const CPoint old = m_state.position;
    m_state.position = CPoint(x, y);
    return old;
}

BOOL CDC::LineTo(int x, int y) {
    m_state.position = CPoint(x, y);
    return TRUE;
}

BOOL CDC::Polyline(const POINT* lpPoints, int nCount) {
    // Nothing is drawn; the answer only tells whether the points could make a line.
    return lpPoints && nCount >= 2;
}
BOOL CDC::PolyDraw(const POINT* lpPoints, const BYTE* lpTypes, int nCount) {
    if (nCount > 0 && (!lpPoints || !lpTypes)) return FALSE;
    // All types are checked before the first move, so a wrong one at the end still leaves the
    // current position untouched.
    for (int i = 0; i < nCount; ++i) {
        if (lpTypes[i] != PT_MOVETO && lpTypes[i] != PT_LINETO) return FALSE;
    }
    for (int i = 0; i < nCount; ++i) {
        if (lpTypes[i] == PT_MOVETO)
            MoveTo(lpPoints[i].x, lpPoints[i].y);
        else
            LineTo(lpPoints[i].x, lpPoints[i].y);
    }
    return TRUE;
}

BOOL CDC::Polygon(const POINT* lpPoints, int nCount) {
    return lpPoints && nCount >= 2;
}
BOOL CDC::Rectangle(int, int, int, int) {
    return TRUE;
}
BOOL CDC::Rectangle(LPCRECT r) {
    return r && Rectangle(r->left, r->top, r->right, r->bottom);
}
BOOL CDC::Ellipse(int, int, int, int) {
    return TRUE;
}
BOOL CDC::Ellipse(LPCRECT r) {
    return r && Ellipse(r->left, r->top, r->right, r->bottom);
}
void CDC::FillRect(LPCRECT, CBrush*) {}

void CDC::FillSolidRect(LPCRECT, COLORREF clr) {
    // The colour is taken over whatever the rectangle is, a null one included.
    m_state.bkColor = clr & 0xFFFFFF;
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
    const CRect r(x, y, x + cx, y + cy);
    FillSolidRect(&r, clr);
}

void CDC::FrameRect(LPCRECT, CBrush*) {}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight) {
    if (!lpRect) return;
    const CRect r(lpRect);
    // Each FillSolidRect below changes the background colour, so it is kept here and put back at
    // the end.
    const COLORREF bk = m_state.bkColor;
    // The second colour owns the top right and bottom left corners. For a 10 by 5 frame at (0, 0)
    // the top covers columns 0 to 8, the left side rows 0 to 3, the right side column 9 in full
    // and the bottom row 4 in full.
    FillSolidRect(r.left, r.top, r.Width() - 1, 1, clrTopLeft);
    FillSolidRect(r.left, r.top, 1, r.Height() - 1, clrTopLeft);
    FillSolidRect(r.right - 1, r.top, 1, r.Height(), clrBottomRight);
    FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, clrBottomRight);
    m_state.bkColor = bk;
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight) {
    const CRect r(x, y, x + cx, y + cy);
    Draw3dRect(&r, clrTopLeft, clrBottomRight);
}

void CDC::InvertRect(LPCRECT) {}

BOOL CDC::TextOut(int, int, const char* lpszString, int nCount) {
    // Null text is accepted only with a count of zero.
    return lpszString != nullptr || nCount == 0;
}

BOOL CDC::ExtTextOut(int, int, UINT, LPCRECT, const char* lpszString, int nCount) {
    return lpszString != nullptr || nCount == 0;
}

int CDC::DrawText(const char*, int, LPRECT, UINT) {
    return 0;
}

CSize CDC::GetTextExtent(const char*, int) const {
    return CSize(0, 0);
}

// The base class reports all metrics as zero, so a caller that divides by a height or width must
// expect that.
BOOL CDC::GetTextMetrics(LPTEXTMETRIC lpMetrics) const {
    if (!lpMetrics) return FALSE;
    *lpMetrics = TEXTMETRIC{};
    return TRUE;
}

int CDC::GetDeviceCaps(int nIndex) const {
    switch (nIndex) {
    case HORZRES:
        return DeviceSize().cx;
    case VERTRES:
        return DeviceSize().cy;
    case TECHNOLOGY:
        return m_bPrinting ? DT_RASPRINTER : DT_RASDISPLAY;
    default:
        return 0;
    }
}

// "A&&B &C" becomes "A&B C". A mark at the very end has no character to stand before and is
// dropped, and null text gives an empty string.
CString CDC::StripPrefix(const char* text, int count) {
    CString out;
    for (int i = 0; text && i < count; ++i) {
        if (text[i] != '&') {
            out += text[i];
        } else if (i + 1 < count) {
            out += text[++i]; // "&x" is "x", "&&" is "&"
        }
    }
    return out;
}
