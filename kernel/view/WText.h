#pragma once
// CWText: the numerical value window. It replaces the graph of a presentation view by a table:
// one row per visible position (the position's text at the left), one column per shown value,
// the value names as the header row, both scroll bars, and a frame round the cursor's row.
// Rows are counted from the presentation's first visible position. Layout and scrolling are the
// pure functions below; the window paints through a CDC.

#include "framework/core/WinTypes.h"
#include "framework/gui/Wnd.h"

#include <vector>

class CDC;
class CFont;
class CPhPresentation;
class CPhValue;
class IPhCursorView;

inline constexpr UINT IDC_PH_WTEXT = 21001;

// The shared fonts and colours of the table on one context.
struct PhWTextGdi {
    CFont* font2 = nullptr;  // font 2 (null: the font selected in the context)
    COLORREF panelValue = 0; // panel colour 3: the header lines
    COLORREF cursor = 0;     // the scheme's "Cursor" (colour 37): the cursor frame
};

namespace ph {

// The shared fonts and colours in force: font 2 (while the device fonts exist), panel colour 3
// and the current scheme's cursor colour 37.
PhWTextGdi CurrentWTextGdi();

// The table's layout in client coordinates.
struct WTextLayout {
    int cellWidth = 0;  // W: the widest of the longest position text and the axis name
    int cellHeight = 0; // H: the taller of the two, one row
    RECT corner{};      // (5, 5) - (W + 5, H + 5)
    RECT header{};      // W + 15 .. width - 5, the corner's height
    RECT coords{};      // 5 .. W + 5, H + 15 .. height - 5
    RECT values{};      // W + 15 .. width - 5, H + 15 .. height - 5
    int columnStep = 0; // the width of "CCC.CCC" + 5
    int columns = 0;    // columns that fit in the header row
    int rows = 0;       // rows that fit in the position column
};

WTextLayout WTextResize(int width, int height, CSize maxText, int numberWidth);
// x of the k-th shown column (from the first shown one).
int WTextColumnX(const WTextLayout& layout, int k);
// The first row on opening, counted from the first visible position: the cursor's row less 2 (the
// cursor's own row when its index is 2 or less), or 0 without a cursor.
int WTextFirstRow(bool cursorSet, DWORD cursor, DWORD firstVisible);
// The first row (column) after a scroll code, over `count` rows (values) of which `fit` fit;
// unchanged while all of them fit. SB_THUMBPOSITION and SB_THUMBTRACK go to `thumb`; nothing
// goes past count - fit or below 0.
int WTextScroll(UINT code, int thumb, int first, int fit, int count);

} // namespace ph

class CWText : public CWnd {
public:
    // Creates itself as a visible child of the view's window `pViewWnd`, with both scroll bars,
    // over its whole client area. GetSafeHwnd() is null when that failed.
    CWText(IPhCursorView* pView, CWnd* pViewWnd);
    ~CWText() override;

    // Paints the cursor frame (the view's cursor was set).
    void SetCursorVisible();
    // The presentation changed (values removed or added, the visible span moved): the shown
    // values are collected again and the table laid out anew.
    void OnPresentationChanged();
    // Headers, positions, values and the cursor frame on a context.
    void PaintAll(CDC& dc);
    void PaintCursor(CDC& dc);

    const ph::WTextLayout& GetLayout() const { return m_layout; }
    int GetFirstRow() const { return m_nFirstRow; }
    int GetFirstColumn() const { return m_nFirstCol; }
    // Positions of the visible span (rows) and shown values (columns).
    int GetRowCount() const;
    int GetColumnCount() const { return static_cast<int>(m_values.size()); }
    const std::vector<CPhValue*>& GetShownValues() const { return m_values; }

    void OnSize(UINT nType, int cx, int cy) override;
    void OnPaint() override;
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;

protected:
    DECLARE_MESSAGE_MAP()

private:
    void Resize(CDC& dc);
    void CollectValues();
    void SetBars();
    void PaintHdrs(CDC& dc, const PhWTextGdi& gdi);
    void PaintCoords(CDC& dc);
    void PaintVals(CDC& dc);
    void PaintCursorIn(CDC& dc, const PhWTextGdi& gdi);

    CPhPresentation* m_pPresentation = nullptr;
    IPhCursorView* m_pView = nullptr;
    std::vector<CPhValue*> m_values;
    ph::WTextLayout m_layout;
    CSize m_maxText;
    int m_nFirstRow = 0;
    int m_nFirstCol = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    bool m_bFirstTime = true;
};
