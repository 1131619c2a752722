/*
 * Shows the samples of a presentation as a scrolling table of text. The first usable size change
 * collects the shown values, measures the position texts and picks the opening row; later ones
 * only recompute the layout and the scroll bars. Painting and scrolling share the layout, which
 * says how many cells fit, and the first row and column, which say which cells are on screen. The
 * value pointers belong to the presentation, so OnPresentationChanged has to run after its values
 * change and before the next paint.
 */
#include "kernel/view/WText.h"

#include "framework/core/GdiObjects.h"
#include "framework/gui/PainterDC.h"
#include "framework/gui/ScrollBar.h"
#include "kernel/look/PhColors.h"
#include "kernel/look/PhFonts.h"
#include "kernel/model/PhPresentation.h"
#include "kernel/model/PhScale.h"
#include "kernel/model/PhValue.h"
#include "kernel/view/PhCursorView.h"

#include <QWidget>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMargin = 5;
constexpr int kGap = 15; // corner cell to header row, and to the position column
// Passed to GetStr as the order of a value that has no scale.
constexpr int kAutoOrder = 100;

// Restores nothing itself, so callers put a SavedDC on the context first.
void SelectFont(CDC& dc, const PhWTextGdi& gdi) {
    if (gdi.font2) dc.SelectObject(gdi.font2);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(TA_LEFT | TA_TOP);
}

} // namespace

namespace ph {

PhWTextGdi CurrentWTextGdi() {
    return PhWTextGdi{GetPhFont(PH_FONT_PRINT), GetPhColor(PH_COLOR_PANEL_VALUE),
                      GetPhColor(PH_COLOR_CURSOR)};
}

// For a 400 by 300 window, a 60 by 16 text and a number width of 50, the header runs from x 75 to
// 395 and the rows from y 31 to 295. The column step is 55, so 320 / 55 gives 5 columns and 264 /
// 16 gives 16 rows; cells that fit only in part are not counted.
WTextLayout WTextResize(int width, int height, CSize maxText, int numberWidth) {
    WTextLayout l;
    const int w = l.cellWidth = std::max<int>(0, maxText.cx);
    // At least 1 because the row count is divided by it; columnStep has the same lower limit for
    // the column count.
    const int h = l.cellHeight = std::max<int>(1, maxText.cy);
    l.corner = RECT{kMargin, kMargin, w + kMargin, h + kMargin};
    l.header = RECT{w + kGap, kMargin, width - kMargin, h + kMargin};
    l.coords = RECT{kMargin, h + kGap, w + kMargin, height - kMargin};
    l.values = RECT{w + kGap, h + kGap, width - kMargin, height - kMargin};
    l.columnStep = std::max(1, numberWidth + kMargin);
    // A window smaller than its margins gives a negative width, which counts as no columns.
    l.columns = std::max<int>(0, l.header.right - l.header.left) / l.columnStep;
    l.rows = std::max<int>(0, l.coords.bottom - l.coords.top) / h;
    return l;
}

int WTextColumnX(const WTextLayout& layout, int k) {
    return layout.cellWidth + kGap + k * layout.columnStep;
}

// With the cursor at 10 and the first visible position 3, the result is 8 - 3 = 5, which leaves
// two rows above the cursor's row.
int WTextFirstRow(bool cursorSet, DWORD cursor, DWORD firstVisible) {
    if (!cursorSet) return 0;
    const DWORD row = cursor > 2 ? cursor - 2 : cursor;
    // Compared before subtracting, since unsigned values would wrap when the cursor lies before
    // the first visible position.
    return row > firstVisible ? static_cast<int>(std::min<DWORD>(row - firstVisible, 0x7FFFFFFF))
                              : 0;
}

// With 100 rows of which 20 fit, the highest first row is 80: a page down from 70 would reach 90
// and stops at 80, and a line down from 80 changes nothing.
int WTextScroll(UINT code, int thumb, int first, int fit, int count) {
    if (fit >= count) return first;
    const int last = count - fit; // the highest first row (column)
    switch (code) {
    // The horizontal codes, SB_LINELEFT and so on, have the same values as the vertical ones, so
    // one switch serves both bars.
    case SB_LINEUP:
        return first > 0 ? first - 1 : first;
    case SB_LINEDOWN:
        return first + fit < count ? first + 1 : first;
    case SB_PAGEUP:
        return first > 0 ? std::max(0, first - fit) : first;
    case SB_PAGEDOWN:
        return first + fit < count ? std::min(first + fit, last) : first;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        return std::clamp(thumb, 0, last);
    case SB_TOP:
        return 0;
    case SB_BOTTOM:
        return last;
    // Codes that move nothing, such as SB_ENDSCROLL, end up here.
    default:
        return first;
    }
}

} // namespace ph

BEGIN_MESSAGE_MAP(CWText, CWnd)
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_LBUTTONDOWN()
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CWText::CWText(IPhCursorView* pView, CWnd* pViewWnd)
    : m_pPresentation(pView ? pView->GetPresentation() : nullptr), m_pView(pView) {
    if (!pViewWnd) return;
    CRect client;
    pViewWnd->GetClientRect(&client);
    Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, client, pViewWnd,
           IDC_PH_WTEXT);
    if (m_hWnd) m_hWnd->setCursor(Qt::ArrowCursor);
}

CWText::~CWText() = default;

int CWText::GetRowCount() const {
    if (!m_pPresentation || m_pPresentation->m_dwLast < m_pPresentation->m_dwFirst) return 0;
    // Both ends count, so first 3 and last 7 give 5 rows. The sum is done in 64 bits because a
    // full DWORD span does not fit in an int.
    const int64_t n = int64_t{m_pPresentation->m_dwLast} - m_pPresentation->m_dwFirst + 1;
    return static_cast<int>(std::min<int64_t>(n, 0x7FFFFFFF));
}

// Hidden values are skipped, so a column number is an index into m_values and not into the
// presentation's values.
void CWText::CollectValues() {
    m_values.clear();
    if (!m_pPresentation) return;
    for (int i = 0; i < m_pPresentation->GetValueCount(); ++i) {
        CPhValue* value = m_pPresentation->GetValue(i);
        if (value && (value->m_dwFlags & PH_VAL_SHOWN)) m_values.push_back(value);
    }
}

// Uses the width and height stored by OnSize, so those must be set before the call.
void CWText::Resize(CDC& dc) {
    CPhFontsScope fonts(dc);
    const PhWTextGdi gdi = ph::CurrentWTextGdi();
    // Declared after the fonts scope and therefore destroyed before it: the context is restored
    // while the scope still holds.
    fw::SavedDC saved(dc);
    SelectFont(dc, gdi);
    // Done once, so that resizing the window keeps the row and column the user has scrolled to.
    if (m_bFirstTime && m_pPresentation) {
        m_bFirstTime = false;
        CollectValues();
        CString longest;
        m_pPresentation->GetMaxCoordStr(longest);
        const CSize a = dc.GetTextExtent(longest);
        // The name may fill its array without a terminator, so the length is limited to the
        // array's size.
        const CSize b =
            dc.GetTextExtent(m_pPresentation->m_szCoordName,
                             static_cast<int>(strnlen(m_pPresentation->m_szCoordName,
                                                      sizeof m_pPresentation->m_szCoordName)));
        // The left column holds the axis name in the corner and the position texts below it, so it
        // takes the larger of both.
        m_maxText = CSize(std::max(a.cx, b.cx), std::max(a.cy, b.cy));
        PHCURPOS cursor;
        const bool set = m_pView && m_pView->GetCursor(&cursor);
        m_nFirstRow = ph::WTextFirstRow(set, cursor.dwPos, m_pPresentation->m_dwFirst);
        // A cursor beyond the visible span would open the table past its end; an empty table gives
        // 0.
        m_nFirstRow = std::min(m_nFirstRow, std::max(0, GetRowCount() - 1));
        m_nFirstCol = 0;
    }
    m_layout = ph::WTextResize(m_nWidth, m_nHeight, m_maxText, dc.GetTextExtent("CCC.CCC").cx);
    SetBars();
}

void CWText::SetBars() {
    SCROLLINFO v;
    v.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    v.nMin = 0;
    // Every row is reachable with the thumb: the range counts all of them.
    v.nMax = std::max(0, GetRowCount() - 1);
    // A scroll bar with a page stops at nMax - nPage + 1. For 100 rows with 20 fitting that is 99
    // - 20 + 1 = 80, the same limit as in WTextScroll.
    v.nPage = static_cast<UINT>(m_layout.rows);
    v.nPos = m_nFirstRow;
    fw::SetScrollInfo(*this, SB_VERT, v);
    SCROLLINFO h;
    h.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    h.nMin = 0;
    h.nMax = std::max(0, GetColumnCount() - 1);
    h.nPage = static_cast<UINT>(m_layout.columns);
    h.nPos = m_nFirstCol;
    fw::SetScrollInfo(*this, SB_HORZ, h);
}

// The order matters: the presentation is fetched first, the values are collected from it, and the
// scroll position is then clamped to the new counts before the layout and bars use it. Without a
// presentation both counts are 0 and the table returns to its origin.
void CWText::OnPresentationChanged() {
    m_pPresentation = m_pView ? m_pView->GetPresentation() : nullptr;
    if (m_bFirstTime) return; // laid out at the first size change
    CollectValues();
    m_nFirstCol = std::clamp(m_nFirstCol, 0, std::max(0, GetColumnCount() - 1));
    m_nFirstRow = std::clamp(m_nFirstRow, 0, std::max(0, GetRowCount() - 1));
    if (m_hWnd) {
        CClientDC dc(this);
        Resize(dc);
        Invalidate();
    }
}

void CWText::OnSize(UINT, int cx, int cy) {
    // A collapsed window keeps its last layout, and the first-time setup waits for a usable size.
    if (cx < 2 || cy < 2) return;
    m_nWidth = cx;
    m_nHeight = cy;
    CClientDC dc(this);
    Resize(dc);
}

void CWText::OnPaint() {
    CPaintDC dc(this);
    PaintAll(dc);
}

// Text is drawn transparently and nothing is erased here, so the context must already have a blank
// background.
void CWText::PaintAll(CDC& dc) {
    if (!m_pPresentation) return;
    CPhFontsScope fonts(dc);
    const PhWTextGdi gdi = ph::CurrentWTextGdi();
    fw::SavedDC saved(dc);
    SelectFont(dc, gdi);
    PaintHdrs(dc, gdi);
    PaintCoords(dc);
    PaintVals(dc);
    PHCURPOS cursor;
    // Comes last so that the frame lies over the row's text.
    if (m_pView && m_pView->GetCursor(&cursor)) PaintCursorIn(dc, gdi);
}

void CWText::PaintHdrs(CDC& dc, const PhWTextGdi& gdi) {
    const char* name = m_pPresentation->m_szCoordName;
    const int nameLen = static_cast<int>(strnlen(name, sizeof m_pPresentation->m_szCoordName));
    RECT corner = m_layout.corner;
    dc.DrawText(name, nameLen, &corner, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    for (int k = 0; k < m_layout.columns; ++k) {
        const size_t i = static_cast<size_t>(m_nFirstCol + k);
        // Fewer values than columns that fit leave the rest of the width empty.
        if (i >= m_values.size()) break;
        const char* vname = m_values[i]->m_szName;
        dc.TextOut(ph::WTextColumnX(m_layout, k), kMargin, vname,
                   static_cast<int>(strnlen(vname, CPhValue::kNameSize)));
    }
    CPen pen(PS_SOLID, 1, gdi.panelValue);
    CPen* old = dc.SelectObject(&pen);
    // With a cell height of 16 the line is at y 26, midway between the header's bottom at 21 and
    // the first row at 31.
    const int y = m_layout.corner.bottom + kMargin;
    const int x = m_layout.corner.right + kMargin;
    dc.MoveTo(0, y);
    dc.LineTo(m_nWidth, y);
    dc.MoveTo(x, 0);
    dc.LineTo(x, m_nHeight);
    // The pen is local, so it must leave the context before the function ends.
    dc.SelectObject(old);
}

void CWText::PaintCoords(CDC& dc) {
    // Near the end fewer rows remain than fit: 100 rows scrolled to row 95 leave 5 to draw.
    const int rows = std::min(m_layout.rows, GetRowCount() - m_nFirstRow);
    for (int r = 0; r < rows; ++r) {
        CString text;
        // Rows are relative to the visible span: first position 3 and first row 5 put position 8
        // at the top.
        const DWORD pos = m_pPresentation->m_dwFirst + static_cast<DWORD>(m_nFirstRow + r);
        m_pPresentation->GetCoordStr(text, PHCURPOS{pos, 0.0f});
        dc.TextOut(m_layout.coords.left, m_layout.coords.top + r * m_layout.cellHeight, text);
    }
}

void CWText::PaintVals(CDC& dc) {
    const int rows = std::min(m_layout.rows, GetRowCount() - m_nFirstRow);
    for (int k = 0; k < m_layout.columns; ++k) {
        const size_t i = static_cast<size_t>(m_nFirstCol + k);
        if (i >= m_values.size()) break;
        const CPhValue* value = m_values[i];
        const CPhScale* scale = m_pPresentation->GetValueScale(value);
        // Looked up once per column, so all its rows are formatted with the same order.
        const int order = scale ? scale->GetOrder() : kAutoOrder;
        const int x = ph::WTextColumnX(m_layout, k);
        for (int r = 0; r < rows; ++r) {
            CString text;
            const DWORD pos = m_pPresentation->m_dwFirst + static_cast<DWORD>(m_nFirstRow + r);
            value->GetStr(text, PHCURPOS{pos, 0.0f}, order);
            dc.TextOut(x, m_layout.coords.top + r * m_layout.cellHeight, text);
        }
    }
}

void CWText::PaintCursor(CDC& dc) {
    // The frame needs no font: the shared fonts are left alone.
    PaintCursorIn(dc, ph::CurrentWTextGdi());
}

void CWText::PaintCursorIn(CDC& dc, const PhWTextGdi& gdi) {
    PHCURPOS cursor;
    if (!m_pPresentation || !m_pView || !m_pView->GetCursor(&cursor)) return;
    // Signed 64-bit arithmetic makes a cursor above the shown rows negative instead of wrapping.
    // Cursor 10, first position 3 and first row 5 give row 2.
    const int64_t row = int64_t{cursor.dwPos} - m_pPresentation->m_dwFirst - m_nFirstRow;
    const int shown = std::min(m_layout.rows, GetRowCount() - m_nFirstRow);
    if (row < 0 || row >= shown) return;
    const int top = m_layout.coords.top + static_cast<int>(row) * m_layout.cellHeight;
    fw::SavedDC saved(dc);
    CPen pen(PS_SOLID, 1, gdi.cursor);
    dc.SelectObject(&pen);
    // Without a null brush the rectangle would be filled and hide the row's text.
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(1, top, m_nWidth - 1, top + m_layout.cellHeight - 2);
}

// Draws straight onto the window instead of invalidating it, so the table is not repainted.
void CWText::SetCursorVisible() {
    if (!m_hWnd) return;
    CClientDC dc(this);
    PaintCursor(dc);
}

void CWText::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*) {
    // The position counts only for the two thumb codes, which is why OnKeyDown can pass 0 with the
    // others.
    const int row = ph::WTextScroll(nSBCode, int(nPos), m_nFirstRow, m_layout.rows, GetRowCount());
    if (row == m_nFirstRow) return;
    m_nFirstRow = row;
    SetScrollPos(SB_VERT, row);
    // the rows, across the whole width
    const RECT rows{0, m_layout.coords.top, m_nWidth, m_layout.coords.bottom};
    // The layout's values rectangle would be too small, as the position texts and the cursor frame
    // move too.
    InvalidateRect(&rows);
    // Paints at once, so the table keeps up with a dragged thumb.
    UpdateWindow();
}

void CWText::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*) {
    const int col = ph::WTextScroll(nSBCode, static_cast<int>(nPos), m_nFirstCol, m_layout.columns,
                                    GetColumnCount());
    if (col == m_nFirstCol) return;
    m_nFirstCol = col;
    SetScrollPos(SB_HORZ, col);
    // The position column stays where it is in a sideways scroll, so it is not invalidated.
    InvalidateRect(&m_layout.values);
    InvalidateRect(&m_layout.header);
    UpdateWindow();
}

// Clicks are swallowed here and do not reach the base class.
void CWText::OnLButtonDown(UINT, CPoint) {}

// Keys are turned into scroll codes for the two scroll handlers, so they obey the same limits as
// the bars.
void CWText::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    switch (nChar) {
    case VK_PRIOR:
        OnVScroll(SB_PAGEUP, 0, nullptr);
        break;
    case VK_NEXT:
        OnVScroll(SB_PAGEDOWN, 0, nullptr);
        break;
    case VK_HOME:
        OnVScroll(SB_THUMBPOSITION, 0, nullptr);
        break;
    case VK_END:
        // The highest first row, or 0 when all rows fit.
        OnVScroll(SB_THUMBPOSITION, static_cast<UINT>(std::max(0, GetRowCount() - m_layout.rows)),
                  nullptr);
        break;
    case VK_LEFT:
        OnHScroll(SB_LINELEFT, 0, nullptr);
        break;
    case VK_RIGHT:
        OnHScroll(SB_LINERIGHT, 0, nullptr);
        break;
    case VK_UP:
        OnVScroll(SB_LINEUP, 0, nullptr);
        break;
    case VK_DOWN:
        OnVScroll(SB_LINEDOWN, 0, nullptr);
        break;
    default:
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        break;
    }
}
