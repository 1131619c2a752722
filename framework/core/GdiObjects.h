#pragma once
// Drawing objects: pens, brushes and fonts. Each holds only its logical description (LOGPEN,
// LOGBRUSH, LOGFONT); a device context turns the description into Qt painting state when the
// object is selected, so an object may be selected into several contexts and deleted after.

#include "framework/core/WinTypes.h"

// Pen styles. Dashed styles exist only at width 1 (or 0); a wider styled pen draws solid.
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;       // 18 on, 6 off
inline constexpr int PS_DOT = 2;        // 3 on, 3 off
inline constexpr int PS_DASHDOT = 3;    // 9 on, 6 off, 3 on, 6 off
inline constexpr int PS_DASHDOTDOT = 4; // 9 on, 3 off, 3 on, 3 off, 3 on, 3 off
inline constexpr int PS_NULL = 5;
inline constexpr int PS_INSIDEFRAME = 6;

// Brush styles and hatches (8x8 patterns aligned on the device's origin).
inline constexpr UINT BS_SOLID = 0;
inline constexpr UINT BS_NULL = 1;
inline constexpr UINT BS_HOLLOW = BS_NULL;
inline constexpr UINT BS_HATCHED = 2;
inline constexpr int HS_HORIZONTAL = 0; // -----
inline constexpr int HS_VERTICAL = 1;   // |||||
inline constexpr int HS_FDIAGONAL = 2;  // \\\\\ (down from left to right)
inline constexpr int HS_BDIAGONAL = 3;  // ///// (up from left to right)
inline constexpr int HS_CROSS = 4;      // +++++
inline constexpr int HS_DIAGCROSS = 5;  // xxxxx

// Stock objects.
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int ANSI_FIXED_FONT = 11;
inline constexpr int ANSI_VAR_FONT = 12;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEFAULT_GUI_FONT = 17;

// Font weights, character sets, precisions, qualities, pitches and families (LOGFONT fields).
inline constexpr LONG FW_DONTCARE = 0;
inline constexpr LONG FW_THIN = 100;
inline constexpr LONG FW_LIGHT = 300;
inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_MEDIUM = 500;
inline constexpr LONG FW_SEMIBOLD = 600;
inline constexpr LONG FW_BOLD = 700;
inline constexpr LONG FW_HEAVY = 900;
inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE EASTEUROPE_CHARSET = 238;
inline constexpr BYTE OUT_DEFAULT_PRECIS = 0;
inline constexpr BYTE OUT_STRING_PRECIS = 1;
inline constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
inline constexpr BYTE CLIP_STROKE_PRECIS = 2;
inline constexpr BYTE DEFAULT_QUALITY = 0;
inline constexpr BYTE DRAFT_QUALITY = 1;
inline constexpr BYTE PROOF_QUALITY = 2;
inline constexpr BYTE DEFAULT_PITCH = 0;
inline constexpr BYTE FIXED_PITCH = 1;
inline constexpr BYTE VARIABLE_PITCH = 2;
inline constexpr BYTE FF_DONTCARE = 0x00;
inline constexpr BYTE FF_ROMAN = 0x10;
inline constexpr BYTE FF_SWISS = 0x20;
inline constexpr BYTE FF_MODERN = 0x30;
inline constexpr BYTE FF_SCRIPT = 0x40;
inline constexpr BYTE FF_DECORATIVE = 0x50;

struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth; // x is the width; y is unused
    COLORREF lopnColor;
};
struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    LONG lbHatch; // HS_ value of a hatched brush
};

class CGdiObject {
public:
    enum class Kind { None, Pen, Brush, Font };

    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    virtual ~CGdiObject() = default;

    Kind GetKind() const { return m_kind; }
    // TRUE once a Create call has given the object a description.
    BOOL IsCreated() const { return m_created; }
    // Forgets the description; a context that has the object selected keeps drawing with it.
    BOOL DeleteObject();
    // Makes this object a copy of stock object `index` (its kind must match); FALSE otherwise.
    BOOL CreateStockObject(int index);

protected:
    explicit CGdiObject(Kind kind) : m_kind(kind) {}
    Kind m_kind;
    BOOL m_created = FALSE;
};

class CPen final : public CGdiObject {
public:
    CPen() : CGdiObject(Kind::Pen) {}
    CPen(int nPenStyle, int nWidth, COLORREF crColor) : CPen() {
        CreatePen(nPenStyle, nWidth, crColor);
    }
    // FALSE for an unknown style or a negative width.
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
    BOOL CreatePenIndirect(const LOGPEN* lpLogPen);
    int GetLogPen(LOGPEN* pLogPen) const;
    const LOGPEN& LogPen() const { return m_log; }

private:
    friend class CGdiObject;
    LOGPEN m_log{PS_SOLID, {1, 0}, 0};
};

class CBrush final : public CGdiObject {
public:
    CBrush() : CGdiObject(Kind::Brush) {}
    explicit CBrush(COLORREF crColor) : CBrush() { CreateSolidBrush(crColor); }
    CBrush(int nIndex, COLORREF crColor) : CBrush() { CreateHatchBrush(nIndex, crColor); }
    BOOL CreateSolidBrush(COLORREF crColor);
    // FALSE for an unknown hatch.
    BOOL CreateHatchBrush(int nIndex, COLORREF crColor);
    BOOL CreateBrushIndirect(const LOGBRUSH* lpLogBrush);
    int GetLogBrush(LOGBRUSH* pLogBrush) const;
    const LOGBRUSH& LogBrush() const { return m_log; }

private:
    friend class CGdiObject;
    LOGBRUSH m_log{BS_SOLID, 0xFFFFFF, 0};
};

// A font by its LOGFONT: lfHeight < 0 is the character (em) height, > 0 the cell height
// (ascent + descent), both in logical units of the device it is selected into; 0 a default
// size. lfFaceName is system text; faces Linux lacks are substituted (FontMap.h).
class CFont final : public CGdiObject {
public:
    CFont() : CGdiObject(Kind::Font) {}
    BOOL CreateFontIndirect(const LOGFONT* lpLogFont);
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight,
                    BYTE bItalic, BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet,
                    BYTE nOutPrecision, BYTE nClipPrecision, BYTE nQuality, BYTE nPitchAndFamily,
                    const char* lpszFacename);
    int GetLogFont(LOGFONT* pLogFont) const;
    const LOGFONT& LogFont() const { return m_log; }

private:
    friend class CGdiObject;
    LOGFONT m_log{};
};

namespace fw {
// The shared stock objects (never deleted); null for an unknown index.
CGdiObject* StockObject(int index);
} // namespace fw
