/*
 * Writes calls as lines of text through Log and passes state changes, lines and text output on to
 * CDC, which keeps the state. Some drawing calls, such as Rectangle and DrawText, end with the log
 * line instead. The measuring methods work from Cell, which reads the font out of the kept state,
 * so a font has to be selected before it affects a measurement. Device capabilities come mainly
 * from the Device given to the constructor.
 */
#include "framework/core/RecordingDC.h"

#include "framework/core/Numbers.h"

#include <algorithm>

namespace {

std::string Color(COLORREF c) {
    return fw::FormatC("0x%06X", static_cast<unsigned>(c));
}

std::string Rect(const RECT& r) {
    return fw::FormatC("%d,%d,%d,%d", static_cast<int>(r.left), static_cast<int>(r.top),
                       static_cast<int>(r.right), static_cast<int>(r.bottom));
}

// Writes the pairs with a space between them. A null pointer or a count of 0 or less gives an
// empty text, so such a call is logged as "Polyline()".
std::string Points(const POINT* pts, int count) {
    std::string out;
    for (int i = 0; pts && i < count; ++i) {
        if (i) out += ' ';
        out += fw::FormatC("%d,%d", static_cast<int>(pts[i].x), static_cast<int>(pts[i].y));
    }
    return out;
}

// A null text or a count of 0 or less is logged as an empty pair of quotes. Otherwise the count is
// the length to convert to UTF-8, so it must not run past the text.
std::string Text(const char* text, int count) {
    if (!text || count <= 0) return "\"\"";
    std::string out = "\"";
    out += CString(text, count).ToUtf8();
    out += '"';
    return out;
}

std::string Brush(const LOGBRUSH& b) {
    return fw::FormatC("brush %u,%s,%d", b.lbStyle, Color(b.lbColor).c_str(),
                       static_cast<int>(b.lbHatch));
}

} // namespace

fw::RecordingDC::RecordingDC() : RecordingDC(Device{}) {}

fw::RecordingDC::RecordingDC(const Device& device) : m_device(device) {
    // The inherited flag is set along with m_device.printing, which GetDeviceCaps reads for the
    // physical page size.
    m_bPrinting = device.printing;
}

// A null pen, or one not yet created, has no values to print: it leaves no line but still goes to
// CDC, whose result is returned. The brush and font overloads do the same.
CPen* fw::RecordingDC::SelectObject(CPen* pPen) {
    if (pPen && pPen->IsCreated()) {
        const LOGPEN& p = pPen->LogPen();
        Log(FormatC("SelectObject(pen %u,%d,%s)", p.lopnStyle, static_cast<int>(p.lopnWidth.x),
                    Color(p.lopnColor).c_str()));
    }
    return CDC::SelectObject(pPen);
}

CBrush* fw::RecordingDC::SelectObject(CBrush* pBrush) {
    if (pBrush && pBrush->IsCreated()) Log("SelectObject(" + Brush(pBrush->LogBrush()) + ")");
    return CDC::SelectObject(pBrush);
}

CFont* fw::RecordingDC::SelectObject(CFont* pFont) {
    if (pFont && pFont->IsCreated()) {
        const LOGFONT& f = pFont->LogFont();
        const std::string face = CString(f.lfFaceName).ToUtf8();
        Log(FormatC("SelectObject(font %d,%d,%d,%s)", static_cast<int>(f.lfHeight),
                    static_cast<int>(f.lfWeight), static_cast<int>(f.lfEscapement), face.c_str()));
    }
    return CDC::SelectObject(pFont);
}

// The line is written first, then CDC changes the state and its result is handed on. The other
// state setters follow the same order.
COLORREF fw::RecordingDC::SetTextColor(COLORREF crColor) {
    Log("SetTextColor(" + Color(crColor) + ")");
    return CDC::SetTextColor(crColor);
}

COLORREF fw::RecordingDC::SetBkColor(COLORREF crColor) {
    Log("SetBkColor(" + Color(crColor) + ")");
    return CDC::SetBkColor(crColor);
}

int fw::RecordingDC::SetBkMode(int nBkMode) {
    Log(FormatC("SetBkMode(%d)", nBkMode));
    return CDC::SetBkMode(nBkMode);
}

UINT fw::RecordingDC::SetTextAlign(UINT nFlags) {
    Log(FormatC("SetTextAlign(%u)", nFlags));
    return CDC::SetTextAlign(nFlags);
}

int fw::RecordingDC::SetROP2(int nDrawMode) {
    Log(FormatC("SetROP2(%d)", nDrawMode));
    return CDC::SetROP2(nDrawMode);
}

int fw::RecordingDC::SetMapMode(int nMapMode) {
    Log(FormatC("SetMapMode(%d)", nMapMode));
    return CDC::SetMapMode(nMapMode);
}

CPoint fw::RecordingDC::SetViewportOrg(int x, int y) {
    Log(FormatC("SetViewportOrg(%d,%d)", x, y));
    return CDC::SetViewportOrg(x, y);
}

CPoint fw::RecordingDC::SetWindowOrg(int x, int y) {
    Log(FormatC("SetWindowOrg(%d,%d)", x, y));
    return CDC::SetWindowOrg(x, y);
}

int fw::RecordingDC::IntersectClipRect(int x1, int y1, int x2, int y2) {
    Log("IntersectClipRect(" + Rect(RECT{x1, y1, x2, y2}) + ")");
    return CDC::IntersectClipRect(x1, y1, x2, y2);
}

int fw::RecordingDC::SaveDC() {
    Log("SaveDC()");
    return CDC::SaveDC();
}

BOOL fw::RecordingDC::RestoreDC(int nSavedDC) {
    Log(FormatC("RestoreDC(%d)", nSavedDC));
    return CDC::RestoreDC(nSavedDC);
}

CPoint fw::RecordingDC::MoveTo(int x, int y) {
    Log(FormatC("MoveTo(%d,%d)", x, y));
    return CDC::MoveTo(x, y);
}

BOOL fw::RecordingDC::LineTo(int x, int y) {
    Log(FormatC("LineTo(%d,%d)", x, y));
    return CDC::LineTo(x, y);
}

BOOL fw::RecordingDC::Polyline(const POINT* lpPoints, int nCount) {
    Log("Polyline(" + Points(lpPoints, nCount) + ")");
    return CDC::Polyline(lpPoints, nCount);
}

BOOL fw::RecordingDC::Polygon(const POINT* lpPoints, int nCount) {
    Log("Polygon(" + Points(lpPoints, nCount) + ")");
    return CDC::Polygon(lpPoints, nCount);
}

// Ends with the log line: CDC is not called, and the answer is TRUE whatever the corners are.
BOOL fw::RecordingDC::Rectangle(int x1, int y1, int x2, int y2) {
    Log("Rectangle(" + Rect(RECT{x1, y1, x2, y2}) + ")");
    return TRUE;
}

BOOL fw::RecordingDC::Ellipse(int x1, int y1, int x2, int y2) {
    Log("Ellipse(" + Rect(RECT{x1, y1, x2, y2}) + ")");
    return TRUE;
}

// Without a rectangle or a created brush there is nothing to print, so no line is written. CDC is
// not called in either case.
void fw::RecordingDC::FillRect(LPCRECT lpRect, CBrush* pBrush) {
    if (!lpRect || !pBrush || !pBrush->IsCreated()) return;
    Log("FillRect(" + Rect(*lpRect) + " " + Brush(pBrush->LogBrush()) + ")");
}

// Unlike FillRect, this goes on to CDC after the log line.
void fw::RecordingDC::FillSolidRect(LPCRECT lpRect, COLORREF clr) {
    if (!lpRect) return;
    Log("FillSolidRect(" + Rect(*lpRect) + "," + Color(clr) + ")");
    CDC::FillSolidRect(lpRect, clr);
}

void fw::RecordingDC::FrameRect(LPCRECT lpRect, CBrush* pBrush) {
    if (!lpRect || !pBrush || !pBrush->IsCreated()) return;
    Log("FrameRect(" + Rect(*lpRect) + " " + Brush(pBrush->LogBrush()) + ")");
}

void fw::RecordingDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight) {
    if (!lpRect) return;
    Log("Draw3dRect(" + Rect(*lpRect) + "," + Color(clrTopLeft) + "," + Color(clrBottomRight) +
        ")");
}

void fw::RecordingDC::InvertRect(LPCRECT lpRect) {
    if (lpRect) Log("InvertRect(" + Rect(*lpRect) + ")");
}

BOOL fw::RecordingDC::TextOut(int x, int y, const char* lpszString, int nCount) {
    Log(FormatC("TextOut(%d,%d,", x, y) + Text(lpszString, nCount) + ")");
    return CDC::TextOut(x, y, lpszString, nCount);
}

BOOL fw::RecordingDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect,
                                 const char* lpszString, int nCount) {
    // A missing rectangle is logged as "-", which keeps it apart from an empty one, "0,0,0,0".
    const std::string rect = lpRect ? Rect(*lpRect) : std::string("-");
    Log(FormatC("ExtTextOut(%d,%d,%u,", x, y, nOptions) + rect + "," + Text(lpszString, nCount) +
        ")");
    return CDC::ExtTextOut(x, y, nOptions, lpRect, lpszString, nCount);
}

// Measures the text by the fixed cell rule and returns its height. Lines break only at '\n';
// nothing is wrapped to the width of the rectangle. A null rectangle, a negative count or a null
// text with a positive count returns 0 and leaves no line.
int fw::RecordingDC::DrawText(const char* lpszString, int nCount, LPRECT lpRect, UINT nFormat) {
    if (!lpRect || nCount < 0 || (!lpszString && nCount > 0)) return 0;
    const CString text = (nFormat & DT_NOPREFIX) ? CString(lpszString ? lpszString : "", nCount)
                                                 : StripPrefix(lpszString, nCount);
    int lines = 1, widest = 0, run = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char c = text.GetAt(i);
        // With DT_SINGLELINE a '\n' falls through to the other branch and counts as a character;
        // '\r' never counts. "ab\ncde" gives 2 lines and a widest run of 3, or one run of 6 with
        // DT_SINGLELINE.
        if (c == '\n' && !(nFormat & DT_SINGLELINE)) {
            ++lines;
            run = 0;
        } else if (c != '\r') {
            widest = std::max(widest, ++run);
        }
    }
    const int height = lines * Cell();
    // Measuring only: the rectangle is resized from its top left corner and nothing is logged. For
    // "ab\ncde" and a cell of 16 it becomes 3 * 8 = 24 wide and 32 high.
    if (nFormat & DT_CALCRECT) {
        lpRect->right = lpRect->left + widest * std::max(1, Cell() / 2);
        lpRect->bottom = lpRect->top + height;
        return height;
    }
    // The text is logged as the caller gave it, with any prefix characters still in it, although
    // the stripped text was measured.
    Log("DrawText(" + Text(lpszString, nCount) + "," + Rect(*lpRect) + FormatC(",0x%X)", nFormat));
    return height;
}

int fw::RecordingDC::Cell() const {
    // 64 bits wide, so that negating the lowest 32-bit height cannot overflow. The cap of 100000
    // keeps products such as Cell() * 4 within an int.
    const int64_t h = m_state.logFont.lfHeight;
    if (h == 0) return 16;
    return static_cast<int>(std::min<int64_t>(h < 0 ? -h : h, 100000));
}

CSize fw::RecordingDC::GetTextExtent(const char* lpszString, int nCount) const {
    // A null text or a count of 0 or less has width 0 but still the height of a full cell.
    const int n = lpszString && nCount > 0 ? nCount : 0;
    return CSize(n * std::max(1, Cell() / 2), Cell());
}

BOOL fw::RecordingDC::GetTextMetrics(LPTEXTMETRIC lpMetrics) const {
    if (!lpMetrics) return FALSE;
    TEXTMETRIC tm{};
    tm.tmHeight = Cell();
    tm.tmAscent = Cell() * 4 / 5;
    // Taken as the remainder, so that ascent and descent add up to the height despite the
    // rounding: a cell of 16 gives 64 / 5 = 12 and 4.
    tm.tmDescent = tm.tmHeight - tm.tmAscent;
    tm.tmAveCharWidth = std::max(1, Cell() / 2);
    tm.tmMaxCharWidth = tm.tmAveCharWidth;
    tm.tmWeight = m_state.logFont.lfWeight > 0 ? m_state.logFont.lfWeight : FW_NORMAL;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = m_device.logPixels;
    tm.tmCharSet = m_state.logFont.lfCharSet;
    *lpMetrics = tm;
    return TRUE;
}

int fw::RecordingDC::GetDeviceCaps(int nIndex) const {
    // Only the divisor for the sizes in millimetres falls back to 96, which avoids a division by
    // zero; LOGPIXELSX and LOGPIXELSY still return the value as set.
    const int mm10 = m_device.logPixels > 0 ? m_device.logPixels : 96;
    switch (nIndex) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return m_device.logPixels;
    case HORZSIZE:
        // Pixels * 25.4 / dots per inch, with both sides scaled by 10 to stay in integers: 800
        // pixels at 96 are 203200 / 960, about 212 mm.
        return MulDiv(m_device.size.cx, 254, mm10 * 10);
    case VERTSIZE:
        return MulDiv(m_device.size.cy, 254, mm10 * 10);
    case PHYSICALWIDTH:
        // A physical page exists only for a printing device; it is then as large as the drawing
        // area, with no margins.
        return m_device.printing ? m_device.size.cx : 0;
    case PHYSICALHEIGHT:
        return m_device.printing ? m_device.size.cy : 0;
    case NUMCOLORS:
        return m_device.numColors;
    case BITSPIXEL:
        return 24;
    case PLANES:
        return 1;
    default:
        return CDC::GetDeviceCaps(nIndex);
    }
}
