#pragma once
// CDC: a device context. It keeps the drawing state (selected pen, brush and font, colours,
// background mode, text alignment, raster operation, current position, origins, clipping) and
// draws by the rules the system's painting relies on:
// - a rectangle (l, t, r, b) covers columns l .. r-1 and rows t .. b-1; Rectangle and Ellipse
//   keep their frame inside it, FillRect fills exactly it;
// - LineTo and Polyline leave out the last point;
// - text is anchored at the top-left of its cell unless SetTextAlign says otherwise, and turned
//   about that anchor by the font's escapement (tenths of a degree, counter-clockwise);
// - colours are COLORREF (0x00BBGGRR).
// Coordinates are logical units; the only mapping mode is MM_TEXT (one device pixel per unit)
// with window and viewport origins.
//
// The base class only keeps state and measures nothing (it draws nowhere); fw::PainterDC
// (framework/gui/PainterDC.h) draws through a QPainter (a widget's paint event, an image, a
// printer), fw::RecordingDC logs calls.

#include "framework/core/GdiObjects.h"
#include "framework/core/String.h"
#include "framework/core/WinTypes.h"

#include <vector>

// Background modes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// Text alignment (SetTextAlign): one horizontal and one vertical choice.
inline constexpr UINT TA_LEFT = 0;
inline constexpr UINT TA_RIGHT = 2;
inline constexpr UINT TA_CENTER = 6;
inline constexpr UINT TA_TOP = 0;
inline constexpr UINT TA_BOTTOM = 8;
inline constexpr UINT TA_BASELINE = 24;

// DrawText formats.
inline constexpr UINT DT_TOP = 0x0000;
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004; // with DT_SINGLELINE
inline constexpr UINT DT_BOTTOM = 0x0008;  // with DT_SINGLELINE
inline constexpr UINT DT_WORDBREAK = 0x0010;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_EXPANDTABS = 0x0040;
inline constexpr UINT DT_NOCLIP = 0x0100;
inline constexpr UINT DT_CALCRECT = 0x0400;
inline constexpr UINT DT_NOPREFIX = 0x0800;

// ExtTextOut options.
inline constexpr UINT ETO_OPAQUE = 0x0002;
inline constexpr UINT ETO_CLIPPED = 0x0004;

// Raster operations of SetROP2 (true inversion only on an image; elsewhere they draw as copy).
inline constexpr int R2_BLACK = 1;
inline constexpr int R2_NOT = 6;
inline constexpr int R2_XORPEN = 7;
inline constexpr int R2_NOTXORPEN = 10;
inline constexpr int R2_NOP = 11;
inline constexpr int R2_COPYPEN = 13;
inline constexpr int R2_WHITE = 16;

// Point types of PolyDraw (moves and lines only).
inline constexpr BYTE PT_LINETO = 0x02;
inline constexpr BYTE PT_MOVETO = 0x06;

// Mapping modes.
inline constexpr int MM_TEXT = 1;

// Clipping results (0 is an error).
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;

// GetDeviceCaps indexes and values.
inline constexpr int TECHNOLOGY = 2;
inline constexpr int HORZSIZE = 4; // millimetres
inline constexpr int VERTSIZE = 6; // millimetres
inline constexpr int HORZRES = 8;  // pixels (a printer: its printable area)
inline constexpr int VERTRES = 10; // pixels
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int NUMCOLORS = 24; // -1 for a device of more than 8 bits per pixel
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int PHYSICALWIDTH = 110; // a printer's whole page, pixels
inline constexpr int PHYSICALHEIGHT = 111;
inline constexpr int PHYSICALOFFSETX = 112; // left of the printable area on the page, pixels
inline constexpr int PHYSICALOFFSETY = 113;
inline constexpr int DT_RASDISPLAY = 1;
inline constexpr int DT_RASPRINTER = 2;

struct TEXTMETRIC {
    LONG tmHeight; // tmAscent + tmDescent
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading; // tmHeight less the em size
    LONG tmExternalLeading; // extra space the font suggests between lines
    LONG tmAveCharWidth;    // the width of "x"
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    char tmFirstChar;
    char tmLastChar;
    char tmDefaultChar;
    char tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
typedef TEXTMETRIC* LPTEXTMETRIC;

class CDC {
public:
    CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC();

    // TRUE on a printer (and in print preview).
    BOOL IsPrinting() const { return m_bPrinting; }
    // Whether one-pixel lines land on exactly the pixels the rules give (an image or a window;
    // not a printer, nor a context that draws nowhere): a painter may then lay the same pixels in
    // fewer calls.
    virtual BOOL HasExactPixels() const { return FALSE; }

    // Selection returns the object selected before (null when `p` was not created).
    virtual CPen* SelectObject(CPen* pPen);
    virtual CBrush* SelectObject(CBrush* pBrush);
    virtual CFont* SelectObject(CFont* pFont);
    virtual CGdiObject* SelectObject(CGdiObject* pObject);
    virtual CGdiObject* SelectStockObject(int nIndex);
    CPen* GetCurrentPen() const { return m_state.pen; }
    CBrush* GetCurrentBrush() const { return m_state.brush; }
    CFont* GetCurrentFont() const { return m_state.font; }

    virtual COLORREF SetTextColor(COLORREF crColor);
    COLORREF GetTextColor() const { return m_state.textColor; }
    virtual COLORREF SetBkColor(COLORREF crColor);
    COLORREF GetBkColor() const { return m_state.bkColor; }
    virtual int SetBkMode(int nBkMode);
    int GetBkMode() const { return m_state.bkMode; }
    virtual UINT SetTextAlign(UINT nFlags);
    UINT GetTextAlign() const { return m_state.textAlign; }
    virtual int SetROP2(int nDrawMode);
    int GetROP2() const { return m_state.rop2; }

    // Mapping: MM_TEXT only (another mode is refused with 0). device = logical - window origin
    // + viewport origin.
    virtual int SetMapMode(int nMapMode);
    int GetMapMode() const { return MM_TEXT; }
    virtual CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    CPoint OffsetViewportOrg(int dx, int dy);
    CPoint GetViewportOrg() const { return m_state.viewportOrg; }
    virtual CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
    CPoint GetWindowOrg() const { return m_state.windowOrg; }
    void LPtoDP(LPPOINT lpPoints, int nCount = 1) const;
    void LPtoDP(LPRECT lpRect) const;
    void DPtoLP(LPPOINT lpPoints, int nCount = 1) const;
    void DPtoLP(LPRECT lpRect) const;

    // Clipping (logical units). IntersectClipRect narrows the clip; SaveDC/RestoreDC widen it.
    virtual int IntersectClipRect(int x1, int y1, int x2, int y2);
    int IntersectClipRect(LPCRECT lpRect);
    // The clip's bounds in logical units (the whole device when nothing clips).
    virtual int GetClipBox(LPRECT lpRect) const;

    // Saves the whole state; RestoreDC(n) returns to save n (n < 0: that many saves back).
    virtual int SaveDC();
    virtual BOOL RestoreDC(int nSavedDC);

    virtual CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    virtual BOOL LineTo(int x, int y);
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    CPoint GetCurrentPosition() const { return m_state.position; }
    virtual BOOL Polyline(const POINT* lpPoints, int nCount);
    // A pen path in one call: point i is a move to it (PT_MOVETO) or a line to it (PT_LINETO),
    // drawn exactly as MoveTo and LineTo one after the other (the base makes those calls); the
    // current position ends at the last point. FALSE, drawing nothing, for another type.
    virtual BOOL PolyDraw(const POINT* lpPoints, const BYTE* lpTypes, int nCount);
    virtual BOOL Polygon(const POINT* lpPoints, int nCount);
    virtual BOOL Rectangle(int x1, int y1, int x2, int y2);
    BOOL Rectangle(LPCRECT lpRect);
    virtual BOOL Ellipse(int x1, int y1, int x2, int y2);
    BOOL Ellipse(LPCRECT lpRect);
    virtual void FillRect(LPCRECT lpRect, CBrush* pBrush);
    // Also makes the colour the background colour, as the class framework does.
    virtual void FillSolidRect(LPCRECT lpRect, COLORREF clr);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
    // A one-pixel frame inside the rectangle in the brush's colour.
    virtual void FrameRect(LPCRECT lpRect, CBrush* pBrush);
    // A one-pixel frame: top and left in the first colour, bottom and right in the second.
    virtual void Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight);
    // Inverts every pixel of the rectangle (on an image; elsewhere nothing happens).
    virtual void InvertRect(LPCRECT lpRect);

    virtual BOOL TextOut(int x, int y, const char* lpszString, int nCount);
    BOOL TextOut(int x, int y, const CString& str) { return TextOut(x, y, str, str.GetLength()); }
    // lpRect: filled with the background colour (ETO_OPAQUE) and/or clipping (ETO_CLIPPED).
    virtual BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const char* lpszString,
                            int nCount);
    BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str) {
        return ExtTextOut(x, y, nOptions, lpRect, str, str.GetLength());
    }
    // Lines break at '\n' ("\r\n"); '&' marks a mnemonic unless DT_NOPREFIX ("&&" is "&").
    // DT_CALCRECT only sets the rectangle's right and bottom. Returns the text's height.
    virtual int DrawText(const char* lpszString, int nCount, LPRECT lpRect, UINT nFormat);
    int DrawText(const CString& str, LPRECT lpRect, UINT nFormat) {
        return DrawText(str, str.GetLength(), lpRect, nFormat);
    }

    // The text's advance width and cell height in the selected font.
    virtual CSize GetTextExtent(const char* lpszString, int nCount) const;
    CSize GetTextExtent(const CString& str) const { return GetTextExtent(str, str.GetLength()); }
    CSize GetOutputTextExtent(const CString& str) const { return GetTextExtent(str); }
    virtual BOOL GetTextMetrics(LPTEXTMETRIC lpMetrics) const;
    virtual int GetDeviceCaps(int nIndex) const;

protected:
    struct State {
        CPen* pen = nullptr;
        CBrush* brush = nullptr;
        CFont* font = nullptr;
        // Copies of the selected objects' descriptions: drawing never reads a deleted object.
        LOGPEN logPen{};
        LOGBRUSH logBrush{};
        LOGFONT logFont{};
        COLORREF textColor = 0x000000;
        COLORREF bkColor = 0xFFFFFF;
        int bkMode = OPAQUE;
        UINT textAlign = TA_LEFT | TA_TOP;
        int rop2 = R2_COPYPEN;
        CPoint position;
        CPoint viewportOrg;
        CPoint windowOrg;
        BOOL hasClip = FALSE;
        CRect clip; // device units
    };

    // Called after the font, pen, brush or clip changed (a painter updates its state).
    virtual void OnStateChanged() {}
    // The device's size in pixels, for the clip box and HORZRES/VERTRES.
    virtual CSize DeviceSize() const { return CSize(0, 0); }

    // Logical to device units and back; results are kept within +-2^29.
    CPoint ToDevice(int x, int y) const;
    CRect ToDevice(const RECT& r) const;
    CPoint ToLogical(int x, int y) const;
    // Text without its '&' mnemonic marks.
    static CString StripPrefix(const char* text, int count);

    State m_state;
    BOOL m_bPrinting = FALSE;

private:
    std::vector<State> m_saved;
};

namespace fw {

// Saves a context's state for one painting step and brings it back at the end of the scope;
// selects the pen and the font given (null: keep the one selected).
class SavedDC final {
public:
    explicit SavedDC(CDC& dc, CPen* pen = nullptr, CFont* font = nullptr)
        : m_dc(dc), m_saved(dc.SaveDC()) {
        if (pen) dc.SelectObject(pen);
        if (font) dc.SelectObject(font);
    }
    ~SavedDC() { m_dc.RestoreDC(m_saved); }
    SavedDC(const SavedDC&) = delete;
    SavedDC& operator=(const SavedDC&) = delete;

private:
    CDC& m_dc;
    int m_saved;
};

} // namespace fw
