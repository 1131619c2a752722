// The presentation view's commands: zooming and the zoom bar's scrolling, the display modes,
// selection and visibility of the clicked items, panels, the text and phasor windows, comments
// and the table export. The command table is the message map at the end.

#include "kernel/view/PhPresView.h"

#include "framework/gui/CmdUI.h"
#include "framework/gui/FrameWnd.h"
#include "framework/gui/StdIds.h"
#include "framework/gui/PainterDC.h"
#include "framework/gui/WinApp.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/base/PhMessages.h"
#include "kernel/base/PhProfile.h"
#include "kernel/dialogs/PhCmtsDlg.h"
#include "kernel/dialogs/PhPanelSelDlg.h"
#include "kernel/export/PhTableExport.h"
#include "kernel/model/PhCmtsStore.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/PhPresentation.h"
#include "kernel/model/PhScale.h"
#include "kernel/model/PhScalePaint.h"
#include "kernel/view/FazorWnd.h"
#include "kernel/view/PhFazorMath.h"
#include "kernel/view/WText.h"
#include "kernel/view/WZoom.h"

#include <algorithm>
#include <cstdint>

namespace {

inline constexpr UINT IDS_PH_DESELECT = 22134;
inline constexpr UINT IDS_PH_SHOW = 22135;

inline constexpr UINT ID_PH_SHOW_SELECTED = 48085;
inline constexpr UINT ID_PH_HIDE_SELECTED = 48086;
inline constexpr UINT ID_PH_SHOW_RASTER = 48088;
inline constexpr UINT ID_PH_SHOW_CURSOR = 48089;
inline constexpr UINT ID_PH_SHOW_MEMCUR = 48090;
inline constexpr UINT ID_PH_CURSOR_ZOOM = 48091;
inline constexpr UINT ID_PH_AUTO_RANGE = 48092;
inline constexpr UINT ID_PH_SHOW_MAXIMUM = 48093;
inline constexpr UINT ID_PH_SHOW_MAXSUM = 48094;
inline constexpr UINT ID_PH_SHOW_PANEL = 48087;
inline constexpr UINT ID_PH_SELECT_PANEL = 48101;
inline constexpr UINT ID_PH_CHANGE_PANEL = 48102;
inline constexpr UINT ID_PH_HIDE_PANEL = 48103;
inline constexpr UINT ID_PH_DIALOG_ZOOM = 48104;
inline constexpr UINT ID_PH_SHOW_TRUE = 48106;
inline constexpr UINT ID_PH_SET_COLUMNS = 48107;
inline constexpr UINT ID_PH_SET_BIPOLAR = 48108;
inline constexpr UINT ID_PH_SET_ASTEXT = 48109;
inline constexpr UINT ID_PH_VAL_CMTS = 48110;
inline constexpr UINT ID_PH_VALUE_PROPS = 48119;
inline constexpr UINT ID_PH_SHOW_BAND = 48151;
inline constexpr UINT ID_PH_PAS_BAND = 48152;
inline constexpr UINT ID_PH_SHOW_FAZOR = 48153;
inline constexpr UINT ID_PH_CHANGE_STYLE = 48166;
inline constexpr UINT ID_PH_SELECT_VALUE = 48194;
inline constexpr UINT ID_PH_HIDE_VALUE = 48195;
inline constexpr UINT ID_PH_EXPORT_VALUES = 48196;
inline constexpr UINT ID_PH_ZOOM_IN = 48202;
inline constexpr UINT ID_PH_ZOOM_OUT = 48203;
inline constexpr UINT ID_PH_HIDE_SCALE = 48208;
inline constexpr UINT ID_PH_SCALE_PROPS = 48209;

// The bit of GetObjectStatus that tells whether a panel or value is selected.
inline constexpr DWORD kSelectedFlag = 0x8000;
// Zoom in needs a quarter span of at least this many positions.
inline constexpr int64_t kMinZoomQuarter = 4;

// Falls back to scale 0 when none is selected, so callers must first make sure that there is a
// scale.
int FirstSelectedScale(const CPhPresentation& pres) {
    for (int i = 0; i < pres.GetScaleCount(); ++i)
        if (const CPhScale* s = pres.GetScale(i); s && (s->m_dwFlags & PH_SCALE_SELECTED)) return i;
    return 0;
}

// Returns false for an unchanged span, which lets the callers skip the repaint. The arguments must
// already lie within the axis, because the conversion to DWORD would wrap a negative one.
bool Set(ph::PosSpan& span, int64_t first, int64_t last) {
    const ph::PosSpan next{DWORD(first), DWORD(last)};
    if (next == span) return false;
    span = next;
    return true;
}

} // namespace

// The new span is two quarters wide, centred on the cursor where it fits. For 100 .. 200 the
// quarter is 25: a cursor at 150 gives 125 .. 175, one at 190 gives 150 .. 200, and one at 110 or
// a hidden one gives 100 .. 150.
bool ph::ZoomInSpan(PosSpan& span, bool cursorShown, DWORD cursor) {
    const int64_t first = span.first, last = span.last, c = cursor;
    const int64_t q = (last - first) / 4;
    // A width of 16 gives a quarter of 4 and is the narrowest that passes; it becomes 8 wide.
    if (q < kMinZoomQuarter) return false;
    if (!cursorShown)
        span.last = DWORD(first + 2 * q);
    else if (c >= first + q && c + q <= last)
        span = PosSpan{DWORD(c - q), DWORD(c + q)};
    else if (c >= first + q)
        span.first = DWORD(last - 2 * q);
    else
        span.last = DWORD(first + 2 * q);
    return true;
}

// Widens by half the width on each side, and keeps the doubled width by shifting when one side
// meets an end of the axis. With 1000 positions, 100 .. 200 becomes 50 .. 250, 20 .. 120 becomes 0
// .. 200, and 850 .. 950 becomes 799 .. 999.
bool ph::ZoomOutSpan(PosSpan& span, DWORD count) {
    const int64_t first = span.first, last = span.last, end = int64_t{count} - 1;
    // At least one position each way: a span of 0 or 1 widens too.
    const int64_t h = std::max<int64_t>(1, std::max<int64_t>(0, last - first) / 2);
    // An axis of no or one position has nothing to widen and counts as shown whole.
    if (end <= 0) {
        span = PosSpan{0, 0};
        return true;
    }
    // The left side would reach the start, so the span is laid from 0. If the doubled width covers
    // the axis, the result is the whole axis and the caller drops the zoom.
    if (first <= h) {
        if (4 * h >= end) {
            span = PosSpan{0, DWORD(end)};
            return true;
        }
        span = PosSpan{0, DWORD(4 * h)};
    } else if (last + h >= end) {
        if (end <= 4 * h) {
            span = PosSpan{0, DWORD(end)};
            return true;
        }
        span = PosSpan{DWORD(end - 4 * h), DWORD(end)};
    } else {
        span = PosSpan{DWORD(first - h), DWORD(last + h)};
    }
    return false;
}

// Moves the span at constant width, except for paging in mark mode, where the span runs from one
// mark to the next. The arithmetic is in int64_t so that steps below 0 or past the end can be
// compared before they are stored as DWORD.
bool ph::ScrollSpan(PosSpan& span, UINT code, UINT pos, DWORD count, DWORD zoomMode,
                    std::span<const DWORD> marks) {
    const int64_t first = span.first, last = span.last, n = int64_t{count};
    const int64_t width = last - first;
    // An empty axis or a reversed span cannot be scrolled; the cases below rely on n >= 1 and
    // width >= 0.
    if (n < 1 || width < 0) return false;
    const int64_t m = static_cast<int64_t>(marks.size());
    // A mark may lie beyond the axis, so it is limited to the last position.
    auto mark = [&](int64_t k) { return std::min<int64_t>(marks[size_t(k)], n - 1); };
    switch (code) {
    case SB_LINELEFT:
        return first > 0 && Set(span, first - 1, last - 1);
    case SB_LINERIGHT:
        return last < n - 1 && Set(span, first + 1, last + 1);
    case SB_PAGELEFT:
        // Finds the last mark before the span's start, taking the marks as ascending. With marks
        // 10, 40, 70 and 100 positions, 70 .. 99 goes to 40 .. 70 and then to 10 .. 40; a further
        // step finds the same span and returns false.
        if (zoomMode == PH_ZOOM_MARKS) {
            if (m == 0) return false;
            int64_t k = 0;
            for (int64_t i = 1; i < m; ++i)
                if (marks[size_t(i)] < first) k = i;
            const int64_t to = k + 1 < m ? mark(k + 1) : n - 1;
            return mark(k) < to && Set(span, mark(k), to);
        }
        if (first < 1) return false;
        // A whole page back when there is room, otherwise the first page: 20 .. 50 has a width of
        // 30 and becomes 0 .. 30.
        return first > width ? Set(span, first - width, last - width) : Set(span, 0, width);
    case SB_PAGERIGHT:
        // Finds the first mark after the span's start; the last mark's page runs to the end of the
        // axis. With marks 10, 40, 70 and 100 positions, 10 .. 40 goes to 40 .. 70 and then to 70
        // .. 99, where another step changes nothing.
        if (zoomMode == PH_ZOOM_MARKS) {
            if (m == 0) return false;
            int64_t k = 0;
            while (k < m && marks[size_t(k)] <= first) ++k;
            const int64_t from = k < m ? mark(k) : mark(m - 1);
            const int64_t to = k < m - 1 ? mark(k + 1) : n - 1;
            return from < to && Set(span, from, to);
        }
        if (last >= n - 1) return false;
        // The last page is aligned to the end of the axis, so that the width stays. With 100
        // positions, 60 .. 80 has only 19 left after it and becomes 79 .. 99.
        return n - last - 1 > width ? Set(span, first + width, last + width)
                                    : Set(span, n - 1 - width, n - 1);
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        const int64_t p = pos;
        // A thumb position too near the end is pulled back by the width: 90 with 100 positions and
        // a width of 20 gives 79 .. 99.
        const int64_t to = p + width < n ? p : std::max<int64_t>(0, n - width - 1);
        return Set(span, to, to + width);
    }
    default:
        return false;
    }
}

// The two ends may come in either order. The greater is limited to `last` and the axis's end, but
// the smaller is not limited, so both can end up equal or reversed, which the block below repairs.
bool ph::IntervalSpan(PosSpan& span, DWORD a, DWORD b, DWORD last, DWORD count) {
    if (count < 2) return false;
    const int64_t end = int64_t{count} - 1;
    int64_t lo = std::min(a, b);
    int64_t hi = std::min<int64_t>({std::max(a, b), last, end});
    // Unsigned positions must not wrap: an interval two positions wide, or near the axis's start
    // its first three positions.
    if (lo >= hi) {
        // For 50 and 50 the result is 48 .. 50. For 80 and 90 with `last` at 60, the limit leaves
        // 80 and 60, and the result is 58 .. 60.
        if (hi >= 2) {
            lo = hi - 2;
        } else {
            // Too near the start to step back by two: 1 and 1 give 0 .. 2, or 0 .. 1 on an axis of
            // two positions.
            lo = 0;
            hi = std::min<int64_t>(2, end);
        }
    }
    span = PosSpan{DWORD(lo), DWORD(hi)};
    return true;
}

// --- Repainting

void CPhPresView::RepaintSelNow() {
    // Selection marks are in the panels and below the scales.
    InvalidateGraph();
    // Without a window the stale mark is still kept, so the next paint renders the graph anew.
    if (!GetSafeHwnd()) return;
    InvalidateRect(&m_lay.panelArea, FALSE);
    InvalidateRect(&m_lay.graphArea, FALSE);
    UpdateWindow();
}

// For changes that leave the areas where they are. The strip and the panels are repainted too, as
// their texts depend on the cursor, which may have moved with the span.
void CPhPresView::RepaintGraphNow(BOOL erase) {
    InvalidateGraph();
    if (!GetSafeHwnd()) return;
    InvalidateRect(&m_lay.graphArea, erase);
    InvalidateRect(&m_lay.infoStrip, FALSE);
    InvalidateRect(&m_lay.panelArea, FALSE);
    UpdateWindow();
}

// For modes that change only what is drawn inside the plot; the scales and panels on the screen
// stay as they are.
void CPhPresView::RepaintPlotNow() {
    InvalidateGraph();
    if (!GetSafeHwnd()) return;
    InvalidateRect(&m_lay.plot, FALSE);
    UpdateWindow();
}

// With withSpace the client area is divided anew, which is needed when the zoom bar or a panel
// comes or goes. Without it the graph is fitted again into its present area.
void CPhPresView::ReLayOutAndRepaint(bool withSpace) {
    InvalidateGraph();
    if (!GetSafeHwnd()) return;
    {
        CClientDC dc(this);
        LayOut(&dc, withSpace);
    }
    // The layout may have moved the bar's place, so the bar follows before the repaint.
    if (m_pZoomBar) m_pZoomBar->MoveWindow(&m_lay.zoomBar);
    Invalidate(FALSE);
    UpdateWindow();
}

// Call it after the new span is stored in the presentation, which must not be null. A shown cursor
// keeps its position, even if that now lies outside the span.
void CPhPresView::SpanChanged() {
    if (!m_bCursorShown) m_cursor = PHCURPOS{m_pPres->m_dwFirst, 0.0f};
    if (auto* text = dynamic_cast<CWText*>(m_pTextWnd)) text->OnPresentationChanged();
}

// A bar that exists is kept. A new one takes its rectangle from the last layout, so a new layout
// must follow to put it in its place.
void CPhPresView::EnsureZoomBar() {
    if (m_pZoomBar || !GetSafeHwnd()) return;
    auto* bar = new CWZoom(this);
    m_pZoomBar = bar;
    bar->CreateZoom(this, m_lay.zoomBar);
}

// The pointer is cleared because it also tells EnsureZoomBar and the layout steps whether there is
// a bar.
void CPhPresView::DestroyZoomBar() {
    if (!m_pZoomBar) return;
    m_pZoomBar->DestroyWindow();
    delete m_pZoomBar;
    m_pZoomBar = nullptr;
}

// --- Zoom

void CPhPresView::SetZoomViaInterval(DWORD a, DWORD b) {
    if (!m_pPres) return;
    ph::PosSpan span;
    // The present last position is the upper limit, so a zoom by interval does not reach past what
    // is visible on the right.
    if (!ph::IntervalSpan(span, a, b, m_pPres->m_dwLast, m_pPres->m_dwCount)) return;
    m_pPres->m_dwFirst = span.first;
    m_pPres->m_dwLast = span.last;
    m_pPres->m_dwZoomMode = PH_ZOOM_INTERVAL;
    // The bar has to exist before the layout, which moves it, and the span has to be stored before
    // SetZoomBarState, which reads it from the presentation.
    EnsureZoomBar();
    SpanChanged();
    ReLayOutAndRepaint(true);
    SetZoomBarState(TRUE);
}

// Shows the stretch between the first two marks; in this mode the zoom bar's paging then goes from
// mark to mark.
void CPhPresView::SetZoomViaMarks() {
    if (!m_pPres) return;
    const std::span<const DWORD> marks = m_pPres->GetZoomMarks();
    if (marks.size() < 2 || m_pPres->m_dwCount < 2) return;
    const DWORD end = m_pPres->m_dwCount - 1;
    const DWORD first = std::min(marks[0], end);
    const DWORD last = std::min(marks[1], end);
    // Marks beyond the axis are limited to its last position and can fall together there, which
    // leaves nothing to show.
    if (first >= last) return;
    m_pPres->m_dwFirst = first;
    m_pPres->m_dwLast = last;
    m_pPres->m_dwZoomMode = PH_ZOOM_MARKS;
    EnsureZoomBar();
    SpanChanged();
    ReLayOutAndRepaint(true);
    SetZoomBarState(TRUE);
}

// Shows the whole axis and removes the bar. An axis of no positions gives 0 .. 0, because count -
// 1 would wrap.
void CPhPresView::ResetZoom() {
    if (!m_pPres) return;
    m_pPres->m_dwFirst = 0;
    m_pPres->m_dwLast = m_pPres->m_dwCount > 0 ? m_pPres->m_dwCount - 1 : 0;
    m_pPres->m_dwZoomMode = PH_ZOOM_NONE;
    DestroyZoomBar();
    SpanChanged();
    ReLayOutAndRepaint(true);
}

void CPhPresView::OnDuplicateZoom() {
    if (!m_pPres) return;
    ph::PosSpan span{m_pPres->m_dwFirst, m_pPres->m_dwLast};
    if (!ph::ZoomInSpan(span, m_bCursorShown, m_cursor.dwPos)) return;
    m_pPres->m_dwFirst = span.first;
    m_pPres->m_dwLast = span.last;
    // The span no longer lies between two marks, so the mode changes too and the bar pages by
    // width again.
    m_pPres->m_dwZoomMode = PH_ZOOM_INTERVAL;
    SpanChanged();
    // A new bar needs its place in the window and thus a full layout; with a bar already there the
    // areas stay and a repaint of the graph is enough.
    if (!m_pZoomBar) {
        EnsureZoomBar();
        ReLayOutAndRepaint(true);
        SetZoomBarState(TRUE);
    } else {
        SetZoomBarState(TRUE);
        RepaintGraphNow(TRUE);
    }
}

// When the widened span would be the whole axis, ResetZoom takes over and removes the bar as well.
// Otherwise the zoom mode stays, so after a zoom by marks the bar still pages by marks.
void CPhPresView::OnReplicateZoom() {
    if (!m_pPres) return;
    ph::PosSpan span{m_pPres->m_dwFirst, m_pPres->m_dwLast};
    if (ph::ZoomOutSpan(span, m_pPres->m_dwCount)) {
        ResetZoom();
        return;
    }
    m_pPres->m_dwFirst = span.first;
    m_pPres->m_dwLast = span.last;
    SpanChanged();
    SetZoomBarState(TRUE);
    RepaintGraphNow(TRUE);
}

// Either cursor may be the left one, as IntervalSpan orders the two positions.
void CPhPresView::OnSetCursorZoom() {
    SetZoomViaInterval(m_cursor.dwPos, m_memCursor.dwPos);
}

// Works as a switch: a zoomed view goes back to the whole axis, an unzoomed one asks for an
// interval, starting from the present span. If GetZoomInterval returns false, the view stays as it
// is.
void CPhPresView::OnSetDialogZoom() {
    if (!m_pPres) return;
    if (m_pPres->m_dwZoomMode != PH_ZOOM_NONE) {
        ResetZoom();
        return;
    }
    DWORD first = m_pPres->m_dwFirst, last = m_pPres->m_dwLast;
    if (m_pPres->GetZoomInterval(&first, &last)) SetZoomViaInterval(first, last);
}

void CPhPresView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    CView::OnHScroll(nSBCode, nPos, pScrollBar);
    if (!m_pPres) return;
    ph::PosSpan span{m_pPres->m_dwFirst, m_pPres->m_dwLast};
    // False means that the span did not move, for instance at an end of the axis, and saves the
    // repaint.
    if (!ph::ScrollSpan(span, nSBCode, nPos, m_pPres->m_dwCount, m_pPres->m_dwZoomMode,
                        m_pPres->GetZoomMarks()))
        return;
    m_pPres->m_dwFirst = span.first;
    m_pPres->m_dwLast = span.last;
    SpanChanged();
    SetZoomBarState(TRUE);
    RepaintGraphNow(FALSE);
}

// --- Selection, visibility and panels

void CPhPresView::ShowSelected(int show) {
    // Acts on whatever is selected in the presentation, so commands for a single item first clear
    // the selection and select that item.
    if (!m_pPres) return;
    m_pPres->ShowSelectedItems(show);
    ReLayOutAndRepaint(false);
}

void CPhPresView::OnShowSelected() {
    ShowSelected(1);
}

void CPhPresView::OnHideSelected() {
    ShowSelected(0);
}

// The slot is a place in m_nShownIdx, not a panel number. The selection is cleared first so that
// ShowSelectedItems hides this panel alone; the user's former selection is lost by it.
void CPhPresView::HidePresPanel(int slot) {
    if (!m_pPres || slot < 0 || slot >= m_pPres->m_nShownPanels ||
        slot >= CPhPresentation::kMaxShownPanels)
        return;
    m_pPres->UnselectAll();
    m_pPres->SelectPanel(m_pPres->m_nShownIdx[slot], 1);
    m_pPres->ShowSelectedItems(0);
    const int shown = std::min(m_pPres->m_nShownPanels, CPhPresentation::kMaxShownPanels);
    // Closes the gap so that the shown panels stay contiguous: 3, 5, 7, 8 without slot 1 becomes
    // 3, 7, 8 with a count of 3, and the old last entry is no longer counted.
    for (int j = slot; j + 1 < shown; ++j) m_pPres->m_nShownIdx[j] = m_pPres->m_nShownIdx[j + 1];
    m_pPres->m_nShownPanels = shown - 1;
    ReLayOutAndRepaint(true);
}

// Without a free place the dialog does not open, and the view is laid out again only when a panel
// was really added.
void CPhPresView::OnShowPanel() {
    if (!m_pPres || ph::PanelFreePlaces(*m_pPres) < 1) return;
    CPhPanelSelDlg dlg(m_pPres, true, this);
    if (dlg.DoModal() != IDOK) return;
    if (ph::AppendShownPanels(*m_pPres, dlg.Chosen()) > 0) ReLayOutAndRepaint(true);
}

// Only the first chosen panel is used, since one slot takes one panel. Cancelling or choosing none
// leaves the slot as it is.
void CPhPresView::ChangePresPanel(int slot) {
    if (!m_pPres || slot < 0 || slot >= m_pPres->m_nShownPanels) return;
    CPhPanelSelDlg dlg(m_pPres, false, this);
    if (dlg.DoModal() != IDOK || dlg.Chosen().empty()) return;
    if (ph::ReplaceShownPanel(*m_pPres, slot, dlg.Chosen().front())) ReLayOutAndRepaint(true);
}

// Here the clicked panel is the slot; OnSelectPanel takes the clicked item instead, which is the
// panel's own number.
void CPhPresView::OnChangePanel() {
    ChangePresPanel(m_nClickedPanel);
}

void CPhPresView::OnHidePanel() {
    HidePresPanel(m_nClickedPanel);
}

void CPhPresView::OnSelectPanel() {
    if (!m_pPres || !m_pPres->GetPanel(m_nClickedItem)) return;
    // Selecting is a switch, so the present state is read first and the opposite is set.
    const bool sel = m_pPres->GetObjectStatus(PH_OBJ_PANEL, m_nClickedItem) & kSelectedFlag;
    m_pPres->SelectPanel(m_nClickedItem, sel ? 0 : 1);
    RepaintSelNow();
}

void CPhPresView::OnSelectValue() {
    if (!m_pPres || !m_pPres->GetValue(m_nClickedItem)) return;
    const bool sel = m_pPres->GetObjectStatus(PH_OBJ_VALUE, m_nClickedItem) & kSelectedFlag;
    m_pPres->SelectValue(m_nClickedItem, sel ? 0 : 1);
    RepaintSelNow();
}

void CPhPresView::OnHideValue() {
    if (!m_pPres) return;
    const CPhValue* v = m_pPres->GetValue(m_nClickedItem);
    if (!v) return;
    // The state must be read before ShowSelectedItems changes it. The same command hides a shown
    // value and shows a hidden one.
    const int shown = (v->m_dwFlags & PH_VAL_SHOWN) ? 1 : 0;
    // Clearing the selection first keeps other selected items from being shown or hidden with this
    // value.
    m_pPres->UnselectAll();
    m_pPres->SelectValue(m_nClickedItem, 1);
    m_pPres->ShowSelectedItems(shown ? 0 : 1);
    InvalidateGraph();
    if (GetSafeHwnd()) {
        Invalidate(FALSE);
        UpdateWindow();
    }
}

// The scale is made the sole selected item, and ShowSelected then hides it and lays the graph out
// again.
void CPhPresView::OnHideOneScale() {
    if (!m_pPres || !m_pPres->GetScale(m_nClickedItem)) return;
    m_pPres->UnselectAll();
    m_pPres->SelectScale(m_nClickedItem, 1);
    ShowSelected(0);
}

// If SetProperties returns false, nothing is repainted. A change marks the cached graph stale, but
// the layout stays as it is.
void CPhPresView::OnSetValueProps() {
    CPhValue* v = m_pPres ? m_pPres->GetValue(m_nClickedItem) : nullptr;
    if (!v || !v->SetProperties()) return;
    InvalidateGraph();
    if (GetSafeHwnd()) {
        Invalidate(FALSE);
        UpdateWindow();
    }
}

// Unlike a value's properties, a scale's need the graph laid out again before it is painted.
void CPhPresView::OnSetScaleProps() {
    CPhScale* s = m_pPres ? m_pPres->GetScale(m_nClickedItem) : nullptr;
    if (!s || !s->SetProperties()) return;
    ResizeAllGraphs();
    RepaintGraphNow(TRUE);
}

// --- Cursors

void CPhPresView::OnShowCursor() {
    // Read before the call, because ShowCursor switches m_bCursorShown. The memory cursor must go
    // only when the cursor has just been hidden, not when it has just been shown.
    const BOOL wasShown = m_bCursorShown;
    ShowCursor(0);
    // The memory cursor cannot stay without the cursor.
    if (wasShown && m_bMemCursorShown) ShowCursor(1);
}

void CPhPresView::OnShowMemcur() {
    ShowCursor(1);
}

namespace {

// Puts the cursor on the position GetSumMax reports, where `sum` selects between the two commands
// below. The `cursor` argument is the view's own field, so assigning it moves the cursor. A
// position outside first .. last - 1 leaves the cursor untouched.
void CursorToMax(CPhPresView& view, CPhPresentation* pres, int sum, PHCURPOS& cursor) {
    DWORD pos = 0;
    if (!pres || !pres->GetSumMax(&pos, sum)) return;
    if (pos < pres->m_dwFirst || pos >= pres->m_dwLast) return;
    // A shown cursor is hidden at its old place first, then moved and shown again. The position
    // must be set after the hiding, since a hidden cursor is put back to the first visible
    // position. Calling ShowCursor directly leaves the memory cursor alone.
    if (view.IsCursorShown(0)) view.ShowCursor(0);
    cursor = PHCURPOS{pos, 0.0f};
    view.ShowCursor(0);
}

} // namespace

void CPhPresView::OnShowMaximum() {
    CursorToMax(*this, m_pPres, 0, m_cursor);
}

void CPhPresView::OnShowMaxSum() {
    CursorToMax(*this, m_pPres, 1, m_cursor);
}

// --- Display modes

void CPhPresView::OnShowRaster() {
    // In the signal layout the field is merely an on switch, so 1 is enough; in the graph layout
    // it is the index of the scale whose grid is drawn.
    if (!m_pPres) return;
    // Without a scale there is no grid to draw: the mode stays off.
    if (m_nGridScale >= 0 || m_pPres->GetScaleCount() == 0)
        m_nGridScale = -1;
    else
        m_nGridScale =
            (m_pPres->m_dwDispFlags & PH_DISPLAY_SIGNAL) ? 1 : FirstSelectedScale(*m_pPres);
    RepaintPlotNow();
}

// Works as a switch like the grid, but always stores a scale's index: with scales 0 .. 3 and scale
// 2 selected the zone goes from -1 to 2, and the next call sets it back to -1.
void CPhPresView::OnShowBand() {
    if (!m_pPres) return;
    m_nZoneScale =
        m_nZoneScale >= 0 || m_pPres->GetScaleCount() == 0 ? -1 : FirstSelectedScale(*m_pPres);
    RepaintPlotNow();
}

void CPhPresView::OnPasBand() {
    m_bZoneAsBar = !m_bZoneAsBar;
    RepaintPlotNow();
}

void CPhPresView::OnShowTrue() {
    m_bAllDots = !m_bAllDots;
    RepaintPlotNow();
}

void CPhPresView::OnSetColumns() {
    m_bColumnMode = !m_bColumnMode;
    RepaintPlotNow();
}

// The presentation has to take the new mode before the layout, and the layout has to be done
// before the repaint.
void CPhPresView::OnAutoRange() {
    if (!m_pPres) return;
    m_bAutoRange = !m_bAutoRange;
    m_pPres->SetAutoRange(m_bAutoRange);
    ResizeAllGraphs();
    RepaintGraphNow(FALSE);
}

// Follows the same order as the automatic range: mode, layout, then repaint.
void CPhPresView::OnSetBipolar() {
    if (!m_pPres) return;
    m_bBipolar = !m_bBipolar;
    m_pPres->SetBipolar(m_bBipolar);
    ResizeAllGraphs();
    RepaintGraphNow(FALSE);
}

void CPhPresView::OnChangeStyle() {
    if (!m_pPres) return;
    // The graph layout with graph colours becomes the signal layout with signal colours, any
    // signal layout the graph layout; other flags (a telegram's) stay as they are.
    DWORD& disp = m_pPres->m_dwDispFlags;
    // The test is for no flags at all. A value with other flags but without the signal flag takes
    // the last branch and returns without a repaint.
    if (disp == 0)
        disp = PH_DISPLAY_SIGNAL | PH_DISPLAY_SIGNALSCHEME;
    else if (disp & PH_DISPLAY_SIGNAL)
        disp = 0;
    else
        return;
    // The layout must run again, as LayOut chooses between signal and graph by this flag; the
    // window's areas stay.
    ReLayOutAndRepaint(false);
}

// --- Windows, comments, export

void CPhPresView::OnSetAstext() {
    // Works as a switch. The window is destroyed before its object is deleted, and m_pTextWnd is
    // cleared because it also marks the text mode for the menu check and the printing.
    if (m_pTextWnd) {
        m_pTextWnd->DestroyWindow();
        delete m_pTextWnd;
        m_pTextWnd = nullptr;
        // The text window covered the whole client area, so all of the view has to be painted
        // again.
        if (GetSafeHwnd()) Invalidate(FALSE);
        return;
    }
    if (!GetSafeHwnd() || !m_pPres) return;
    auto* text = new CWText(this, this);
    // The window is made by the constructor, so a missing handle is the sign of failure. The
    // pointer is stored only for a window that exists.
    if (!text->GetSafeHwnd()) {
        delete text;
        return;
    }
    m_pTextWnd = text;
}

void CPhPresView::OnShowFazor() {
    if (m_pFazorWnd) {
        // The window deletes itself and tells OnFazorDestroyed.
        m_pFazorWnd->DestroyWindow();
        return;
    }
    if (!GetSafeHwnd() || !m_pPres) return;
    // The rectangle of the parent frame, or of the view itself when it has none, is handed to the
    // new window.
    RECT frame{};
    if (CFrameWnd* f = GetParentFrame())
        f->GetWindowRect(&frame);
    else
        GetWindowRect(&frame);
    auto* wnd = new CFazorWnd(this);
    CWnd* owner = AfxGetMainWnd();
    // After a failed creation the object is still ours to delete; once created, the window deletes
    // itself and must not be deleted here.
    if (!wnd->CreateFazor(owner ? owner : this, frame)) {
        delete wnd;
        return;
    }
    m_pFazorWnd = wnd;
}

void CPhPresView::OnValCmts() {
    // Comments are saved only when the editor returns 1; any other result leaves the file alone.
    if (!m_pPres || EditGraphPozn(m_pPres->m_pValues, 1) != 1) return;
    // A record of an object file writes them where it lies itself.
    if (auto* store = dynamic_cast<IPhCmtsStore*>(GetDocument())) {
        store->SaveCmtsInPlace(*m_pPres);
        return;
    }
    // For documents without their own store. The base GetFileName leaves the path empty, and then
    // nothing is written.
    CString path;
    GetFileName(path);
    if (!path.IsEmpty()) m_pPres->SaveCmtsToDisk(path);
}

void CPhPresView::OnExportValues() {
    if (!m_pPres) return;
    CString path = PhGetProfilePath(PH_PATH_EXPORT);
    // The save form of the dialog: a chosen existing file is overwritten only when confirmed.
    if (!AskFileName(path, IDS_PH_FILTER_DBF, 0, 0)) return;
    // The result 2 stands for values that were left out, and the message gives their number. Other
    // results end without a message.
    if (ph::ExportValues(*m_pPres, path, 0) != 2) return;
    CString text;
    text.Format(LoadChars(IDS_PH_EXPORT_LEFT_OUT), ph::ValuesLeftOut(*m_pPres));
    PropsMsg(text, MB_OK | MB_ICONINFORMATION);
}

// --- Command states

void CPhPresView::OnUpdateAddPanel(CCmdUI* ui) {
    // Without a presentation the command is disabled too, as the condition stops at the null
    // pointer.
    ui->Enable(m_pPres && m_pPres->m_nShownPanels < CPhPresentation::kMaxShownPanels);
}

void CPhPresView::OnUpdateShowRaster(CCmdUI* ui) {
    ui->SetCheck(m_nGridScale >= 0);
}

void CPhPresView::OnUpdateShowCursor(CCmdUI* ui) {
    ui->SetCheck(m_bCursorShown ? 1 : 0);
}

// The memory cursor exists only beside the cursor, so the command is disabled while the cursor is
// hidden.
void CPhPresView::OnUpdateShowMemcur(CCmdUI* ui) {
    ui->Enable(m_bCursorShown);
    ui->SetCheck(m_bMemCursorShown ? 1 : 0);
}

void CPhPresView::OnUpdateSetCursorZoom(CCmdUI* ui) {
    ui->Enable(m_bCursorShown && m_bMemCursorShown);
}

void CPhPresView::OnUpdateAutoRange(CCmdUI* ui) {
    ui->SetCheck(m_bAutoRange ? 1 : 0);
}

// The text is replaced only for a selected panel; otherwise the menu keeps its own text.
void CPhPresView::OnUpdateSelectPanel(CCmdUI* ui) {
    if (m_pPres && m_pPres->GetPanel(m_nClickedItem) &&
        (m_pPres->GetObjectStatus(PH_OBJ_PANEL, m_nClickedItem) & kSelectedFlag))
        ui->SetText(LoadChars(IDS_PH_DESELECT));
}

// Needs at least one panel that is not shown, or there would be nothing to change to.
void CPhPresView::OnUpdateChangePanel(CCmdUI* ui) {
    ui->Enable(m_pPres && m_pPres->m_nShownPanels < m_pPres->GetPanelCount());
}

// The last shown panel cannot be hidden from the menu.
void CPhPresView::OnUpdateHidePanel(CCmdUI* ui) {
    ui->Enable(m_pPres && m_pPres->m_nShownPanels >= 2);
}

void CPhPresView::OnUpdateSetDialogZoom(CCmdUI* ui) {
    ui->SetCheck(m_pPres && m_pPres->m_dwZoomMode != PH_ZOOM_NONE);
}

void CPhPresView::OnUpdateShowTrue(CCmdUI* ui) {
    ui->SetCheck(m_bAllDots ? 1 : 0);
}

void CPhPresView::OnUpdateSetColumns(CCmdUI* ui) {
    ui->SetCheck(m_bColumnMode ? 1 : 0);
}

void CPhPresView::OnUpdateSetBipolar(CCmdUI* ui) {
    ui->SetCheck(m_bBipolar ? 1 : 0);
}

void CPhPresView::OnUpdateSetAstext(CCmdUI* ui) {
    ui->SetCheck(m_pTextWnd ? 1 : 0);
}

void CPhPresView::OnUpdateShowBand(CCmdUI* ui) {
    ui->SetCheck(m_nZoneScale >= 0);
}

void CPhPresView::OnUpdatePasBand(CCmdUI* ui) {
    ui->SetCheck(m_bZoneAsBar ? 1 : 0);
}

// An open window keeps the command enabled even when the presentation no longer meets
// FazorCanShow, so that it can still be closed.
void CPhPresView::OnUpdateShowFazor(CCmdUI* ui) {
    ui->Enable(m_pFazorWnd || (m_pPres && ph::FazorCanShow(*m_pPres)));
    ui->SetCheck(m_pFazorWnd ? 1 : 0);
}

void CPhPresView::OnUpdateSelectValue(CCmdUI* ui) {
    if (m_pPres && m_pPres->GetValue(m_nClickedItem) &&
        (m_pPres->GetObjectStatus(PH_OBJ_VALUE, m_nClickedItem) & kSelectedFlag))
        ui->SetText(LoadChars(IDS_PH_DESELECT));
}

// The text changes only for a hidden value, matching what OnHideValue will do with it.
void CPhPresView::OnUpdateHideValue(CCmdUI* ui) {
    const CPhValue* v = m_pPres ? m_pPres->GetValue(m_nClickedItem) : nullptr;
    if (v && !(v->m_dwFlags & PH_VAL_SHOWN)) ui->SetText(LoadChars(IDS_PH_SHOW));
}

void CPhPresView::OnUpdateDuplicateZoom(CCmdUI* ui) {
    ui->Enable(m_pPres && int64_t{m_pPres->m_dwLast} - m_pPres->m_dwFirst >= 15);
}

// Disabled when the span already covers the whole axis. The 64-bit subtraction keeps an empty axis
// at -1 instead of wrapping, so the command is disabled there too.
void CPhPresView::OnUpdateReplicateZoom(CCmdUI* ui) {
    ui->Enable(m_pPres && !(m_pPres->m_dwFirst < 1 &&
                            int64_t{m_pPres->m_dwLast} >= int64_t{m_pPres->m_dwCount} - 1));
}

// 48105 has no handler and shows disabled; printing (57607 .. 57609) runs the framework's print
// loop with the view's printing steps.
BEGIN_MESSAGE_MAP(CPhPresView, CView)
ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, OnFilePrintDirect)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
ON_COMMAND(ID_PH_SHOW_SELECTED, OnShowSelected)
ON_COMMAND(ID_PH_HIDE_SELECTED, OnHideSelected)
ON_COMMAND(ID_PH_SHOW_RASTER, OnShowRaster)
ON_UPDATE_COMMAND_UI(ID_PH_SHOW_RASTER, OnUpdateShowRaster)
ON_COMMAND(ID_PH_SHOW_CURSOR, OnShowCursor)
ON_UPDATE_COMMAND_UI(ID_PH_SHOW_CURSOR, OnUpdateShowCursor)
ON_COMMAND(ID_PH_SHOW_MEMCUR, OnShowMemcur)
ON_UPDATE_COMMAND_UI(ID_PH_SHOW_MEMCUR, OnUpdateShowMemcur)
ON_COMMAND(ID_PH_CURSOR_ZOOM, OnSetCursorZoom)
ON_UPDATE_COMMAND_UI(ID_PH_CURSOR_ZOOM, OnUpdateSetCursorZoom)
ON_COMMAND(ID_PH_AUTO_RANGE, OnAutoRange)
ON_UPDATE_COMMAND_UI(ID_PH_AUTO_RANGE, OnUpdateAutoRange)
ON_COMMAND(ID_PH_SHOW_MAXIMUM, OnShowMaximum)
ON_COMMAND(ID_PH_SHOW_MAXSUM, OnShowMaxSum)
ON_COMMAND(ID_PH_SHOW_PANEL, OnShowPanel)
ON_UPDATE_COMMAND_UI(ID_PH_SHOW_PANEL, OnUpdateAddPanel)
ON_COMMAND(ID_PH_CHANGE_PANEL, OnChangePanel)
ON_UPDATE_COMMAND_UI(ID_PH_CHANGE_PANEL, OnUpdateChangePanel)
ON_COMMAND(ID_PH_SELECT_PANEL, OnSelectPanel)
ON_UPDATE_COMMAND_UI(ID_PH_SELECT_PANEL, OnUpdateSelectPanel)
ON_COMMAND(ID_PH_HIDE_PANEL, OnHidePanel)
ON_UPDATE_COMMAND_UI(ID_PH_HIDE_PANEL, OnUpdateHidePanel)
ON_COMMAND(ID_PH_DIALOG_ZOOM, OnSetDialogZoom)
ON_UPDATE_COMMAND_UI(ID_PH_DIALOG_ZOOM, OnUpdateSetDialogZoom)
ON_COMMAND(ID_PH_SHOW_TRUE, OnShowTrue)
ON_UPDATE_COMMAND_UI(ID_PH_SHOW_TRUE, OnUpdateShowTrue)
ON_COMMAND(ID_PH_SET_COLUMNS, OnSetColumns)
ON_UPDATE_COMMAND_UI(ID_PH_SET_COLUMNS, OnUpdateSetColumns)
ON_COMMAND(ID_PH_SET_BIPOLAR, OnSetBipolar)
ON_UPDATE_COMMAND_UI(ID_PH_SET_BIPOLAR, OnUpdateSetBipolar)
ON_COMMAND(ID_PH_SET_ASTEXT, OnSetAstext)
ON_UPDATE_COMMAND_UI(ID_PH_SET_ASTEXT, OnUpdateSetAstext)
ON_COMMAND(ID_PH_VAL_CMTS, OnValCmts)
ON_COMMAND(ID_PH_VALUE_PROPS, OnSetValueProps)
ON_COMMAND(ID_PH_SHOW_BAND, OnShowBand)
ON_UPDATE_COMMAND_UI(ID_PH_SHOW_BAND, OnUpdateShowBand)
ON_COMMAND(ID_PH_PAS_BAND, OnPasBand)
ON_UPDATE_COMMAND_UI(ID_PH_PAS_BAND, OnUpdatePasBand)
ON_COMMAND(ID_PH_SHOW_FAZOR, OnShowFazor)
ON_UPDATE_COMMAND_UI(ID_PH_SHOW_FAZOR, OnUpdateShowFazor)
ON_COMMAND(ID_PH_CHANGE_STYLE, OnChangeStyle)
ON_COMMAND(ID_PH_SELECT_VALUE, OnSelectValue)
ON_UPDATE_COMMAND_UI(ID_PH_SELECT_VALUE, OnUpdateSelectValue)
ON_COMMAND(ID_PH_HIDE_VALUE, OnHideValue)
ON_UPDATE_COMMAND_UI(ID_PH_HIDE_VALUE, OnUpdateHideValue)
ON_COMMAND(ID_PH_EXPORT_VALUES, OnExportValues)
ON_COMMAND(ID_PH_ZOOM_IN, OnDuplicateZoom)
ON_UPDATE_COMMAND_UI(ID_PH_ZOOM_IN, OnUpdateDuplicateZoom)
ON_COMMAND(ID_PH_ZOOM_OUT, OnReplicateZoom)
ON_UPDATE_COMMAND_UI(ID_PH_ZOOM_OUT, OnUpdateReplicateZoom)
ON_COMMAND(ID_PH_HIDE_SCALE, OnHideOneScale)
ON_COMMAND(ID_PH_SCALE_PROPS, OnSetScaleProps)
END_MESSAGE_MAP()
