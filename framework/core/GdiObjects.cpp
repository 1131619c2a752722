/*
 * Keeps the logical descriptions of pens, brushes and fonts and the table of stock objects. The
 * Create methods write m_log and then set m_created, and the Get methods hand m_log out only while
 * that flag is set. Variants share one path where they can: CreatePenIndirect ends in CreatePen,
 * CreateFont in CreateFontIndirect. CreateStockObject instead copies m_log from the stock table,
 * which is built on first use.
 */
#include "framework/core/GdiObjects.h"

#include <algorithm>
#include <cstring>

namespace {

// Array positions are tied to the stock constants: Get computes them from the index, so reordering
// brushes or pens here changes what callers receive.
struct StockObjects {
    CBrush brushes[6];
    CPen pens[3];
    CFont fixedFont, varFont, systemFont, guiFont;

    StockObjects() {
        // White, light grey, grey, dark grey, black, null (indexes 0-5).
        const COLORREF greys[5] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
        for (int i = 0; i < 5; ++i) brushes[i].CreateSolidBrush(greys[i]);
        const LOGBRUSH hollow{BS_NULL, 0, 0};
        brushes[5].CreateBrushIndirect(&hollow);
        pens[0].CreatePen(PS_SOLID, 1, 0xFFFFFF);
        pens[1].CreatePen(PS_SOLID, 1, 0x000000);
        pens[2].CreatePen(PS_NULL, 0, 0);
        // The negative heights ask for a character height of 13 or 11 units; the positive 16 below
        // asks for a cell height, ascent and descent included.
        MakeFont(fixedFont, -13, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier");
        MakeFont(varFont, -13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
        MakeFont(systemFont, 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System");
        MakeFont(guiFont, -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Shell Dlg");
    }

    static void MakeFont(CFont& font, int height, int weight, BYTE pitch, const char* face) {
        font.CreateFont(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, pitch, face);
    }

    CGdiObject* Get(int index) {
        switch (index) {
        case WHITE_BRUSH:
        case LTGRAY_BRUSH:
        case GRAY_BRUSH:
        case DKGRAY_BRUSH:
        case BLACK_BRUSH:
        case NULL_BRUSH:
            // The brush constants run from 0 to 5 and serve directly as positions: GRAY_BRUSH is 2
            // and gives the 0x808080 brush.
            return &brushes[index];
        case WHITE_PEN:
        case BLACK_PEN:
        case NULL_PEN:
            // Pen constants start at 6, so NULL_PEN, 8, gives pens[2].
            return &pens[index - WHITE_PEN];
        case ANSI_FIXED_FONT:
            return &fixedFont;
        case ANSI_VAR_FONT:
            return &varFont;
        case SYSTEM_FONT:
            return &systemFont;
        case DEFAULT_GUI_FONT:
            return &guiFont;
        default:
            return nullptr;
        }
    }
};

// A function-local static is built once, on the first call, even when several threads arrive
// together.
StockObjects& Stock() {
    static StockObjects stock;
    return stock;
}

} // namespace

// The pointer leads into the shared table, so a change made through it reaches later users of that
// stock object.
CGdiObject* fw::StockObject(int index) {
    return Stock().Get(index);
}

BOOL CGdiObject::DeleteObject() {
    // Only the flag is cleared. m_log stays as it was, so LogPen, LogBrush and LogFont still
    // return the last description, while a second delete gives FALSE.
    if (!m_created) return FALSE;
    m_created = FALSE;
    return TRUE;
}

BOOL CGdiObject::CreateStockObject(int index) {
    CGdiObject* stock = fw::StockObject(index);
    // Matching kinds make the casts below valid. A refusal leaves this object's earlier
    // description and flag untouched.
    if (!stock || stock->m_kind != m_kind) return FALSE;
    switch (m_kind) {
    case Kind::Pen:
        // The description is copied by value, so deleting or recreating this object later doesn't
        // affect the stock one.
        static_cast<CPen*>(this)->m_log = static_cast<CPen*>(stock)->m_log;
        break;
    case Kind::Brush:
        static_cast<CBrush*>(this)->m_log = static_cast<CBrush*>(stock)->m_log;
        break;
    case Kind::Font:
        static_cast<CFont*>(this)->m_log = static_cast<CFont*>(stock)->m_log;
        break;
    case Kind::None:
        return FALSE;
    }
    m_created = TRUE;
    return TRUE;
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
    // The check comes before any write, so a refused call keeps the pen's previous state.
    if (nPenStyle < PS_SOLID || nPenStyle > PS_INSIDEFRAME || nWidth < 0) return FALSE;
    // The mask keeps the low 24 bits of the colour: 0xFF123456 is stored as 0x123456.
    m_log = LOGPEN{static_cast<UINT>(nPenStyle), {nWidth, 0}, crColor & 0xFFFFFF};
    m_created = TRUE;
    return TRUE;
}

BOOL CPen::CreatePenIndirect(const LOGPEN* lpLogPen) {
    if (!lpLogPen) return FALSE;
    // The style is unsigned in LOGPEN; a huge value such as 0xFFFFFFFF turns into -1 here and
    // fails CreatePen's range check.
    return CreatePen(static_cast<int>(lpLogPen->lopnStyle), lpLogPen->lopnWidth.x,
                     lpLogPen->lopnColor);
}

int CPen::GetLogPen(LOGPEN* pLogPen) const {
    // On refusal the caller's buffer isn't written; otherwise the result is the size of the
    // structure.
    if (!m_created || !pLogPen) return 0;
    *pLogPen = m_log;
    return sizeof(LOGPEN);
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor) {
    m_log = LOGBRUSH{BS_SOLID, crColor & 0xFFFFFF, 0};
    m_created = TRUE;
    return TRUE;
}

BOOL CBrush::CreateHatchBrush(int nIndex, COLORREF crColor) {
    if (nIndex < HS_HORIZONTAL || nIndex > HS_DIAGCROSS) return FALSE;
    m_log = LOGBRUSH{BS_HATCHED, crColor & 0xFFFFFF, nIndex};
    m_created = TRUE;
    return TRUE;
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lpLogBrush) {
    if (!lpLogBrush) return FALSE;
    switch (lpLogBrush->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(lpLogBrush->lbColor);
    case BS_HATCHED:
        return CreateHatchBrush(lpLogBrush->lbHatch, lpLogBrush->lbColor);
    case BS_NULL:
        // Colour and hatch of a null brush are dropped, so such brushes all hold the same
        // description whatever the caller passed.
        m_log = LOGBRUSH{BS_NULL, 0, 0};
        m_created = TRUE;
        return TRUE;
    default:
        return FALSE;
    }
}

int CBrush::GetLogBrush(LOGBRUSH* pLogBrush) const {
    if (!m_created || !pLogBrush) return 0;
    *pLogBrush = m_log;
    return sizeof(LOGBRUSH);
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont) {
    if (!lpLogFont) return FALSE;
    m_log = *lpLogFont;
    // The face name is always terminated within its field.
    m_log.lfFaceName[LF_FACESIZE - 1] = 0;
    m_created = TRUE;
    return TRUE;
}

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight,
                       BYTE bItalic, BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet,
                       BYTE nOutPrecision, BYTE nClipPrecision, BYTE nQuality, BYTE nPitchAndFamily,
                       const char* lpszFacename) {
    // Zeroing the structure also terminates the face name, since the memcpy below copies no
    // terminator. A null name leaves the field empty.
    LOGFONT lf{};
    lf.lfHeight = nHeight;
    lf.lfWidth = nWidth;
    lf.lfEscapement = nEscapement;
    lf.lfOrientation = nOrientation;
    lf.lfWeight = nWeight;
    lf.lfItalic = bItalic;
    lf.lfUnderline = bUnderline;
    lf.lfStrikeOut = cStrikeOut;
    lf.lfCharSet = nCharSet;
    lf.lfOutPrecision = nOutPrecision;
    lf.lfClipPrecision = nClipPrecision;
    lf.lfQuality = nQuality;
    lf.lfPitchAndFamily = nPitchAndFamily;
    if (lpszFacename) {
        // At most LF_FACESIZE - 1 bytes are taken, which leaves the last zero byte in place;
        // longer names are cut.
        const size_t n = std::min(std::strlen(lpszFacename), size_t(LF_FACESIZE - 1));
        std::memcpy(lf.lfFaceName, lpszFacename, n);
    }
    return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONT* pLogFont) const {
    if (!m_created || !pLogFont) return 0;
    *pLogFont = m_log;
    return sizeof(LOGFONT);
}
