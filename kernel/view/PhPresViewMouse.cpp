// The presentation view's mouse: the hit test, selecting with the left button, dragging the
// cursor and the context menus of menu 20000.

#include "kernel/view/PhPresView.h"

#include "framework/gui/Menu.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/PhPresentation.h"

#include <algorithm>

namespace {

// Turns mouse events of the presentation view into selections, cursor drags and context menus.
// HitTest compares a point with the rectangles of the layout and names the kind, item and panel
// under it; TakeClick stores that result in the view. A press either acts at once and clears the
// pending click, or leaves it for the release to finish. The context menu runs the same hit test,
// but chooses a popup from the kind.
inline constexpr UINT kPresViewMenu = 20000;
// Positions among the top-level popups of menu 20000, counted from 0; they must follow the order
// in which AddPresViewMenu lists them.
inline constexpr int kSubMenuPanels = 0;
inline constexpr int kSubMenuQuantities = 1;
inline constexpr int kSubMenuScale = 5;
inline constexpr DWORD kSelectedFlag = 0x8000;

bool Contains(const RECT& r, POINT p) {
    // Right and bottom edges are outside: with left 0 and right 50, x 49 hits and x 50 does not.
    // Adjacent rectangles therefore never both claim a point, and an empty one claims none.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

int Hit(int kind, int item, int panel, int* pItem, int* pPanel) {
    // Either output may be null when the caller wants only the kind.
    if (pItem) *pItem = item;
    if (pPanel) *pPanel = panel;
    return kind;
}

} // namespace

int ph::HitTest(const CPhPresentation& pres, const PresViewLayout& lay, POINT pt, int* item,
                int* panel) {
    if (Contains(lay.graphArea, pt)) {
        // The plot goes first and gives item 0. Whatever else lies in the graph area is settled in
        // this block and never reaches the panel tests.
        if (Contains(lay.plot, pt)) return Hit(kHitPlot, 0, 0, item, panel);
        const bool signal = (pres.m_dwDispFlags & PH_DISPLAY_SIGNAL) != 0;
        // The counts are clamped to the array sizes here and below, so an odd layout cannot lead
        // the loops past the arrays.
        const int strips = std::clamp(lay.stripCount, 0, kPresMaxStrips);
        for (int i = 0; i < strips; ++i) {
            // A graph layout is hit on the strip itself and gives a scale index; a signal layout
            // is hit on the label column and gives a value index. Both come from stripItems.
            if (!signal && Contains(lay.strips[i], pt))
                return Hit(kHitScale, lay.stripItems[i], 0, item, panel);
            if (signal && Contains(lay.stripLabels[i], pt))
                return Hit(kHitValue, lay.stripItems[i], 0, item, panel);
        }
        return Hit(kHitNone, 0, 0, item, panel);
    }
    if (Contains(lay.panelArea, pt)) {
        const int rows = std::clamp(lay.rowCount, 0, kPresMaxRows);
        for (int i = 0; i < rows; ++i)
            if (Contains(lay.rowSelectors[i], pt)) return Hit(kHitRow, i, 0, item, panel);
        const int shown = std::clamp(lay.shownPanels, 0, kPresMaxPanels);
        for (int j = 0; j < shown; ++j) {
            const CPhPanel* p = ShownPanel(pres, j);
            if (!p) continue;
            // The slot j becomes the panel's index in the presentation. A label or box reports
            // that index as item and the slot as panel; a value marker reports the value's index
            // as item and the panel's index as panel.
            const int index = pres.m_nShownIdx[j];
            if (Contains(lay.panelLabels[j], pt)) return Hit(kHitPanelLabel, index, j, item, panel);
            const int panelRows = PanelRows(*p);
            for (int i = 0; i < panelRows; ++i)
                if (Contains(lay.valueMarkers[j][i], pt) && PanelValue(pres, *p, i))
                    return Hit(kHitValue, p->m_nValIdx[i], index, item, panel);
            // Tested after the label and the markers, so that these win where they lie inside the
            // box.
            if (Contains(lay.panelBoxes[j], pt)) return Hit(kHitPanelBox, index, j, item, panel);
        }
    }
    return Hit(kHitNone, 0, 0, item, panel);
}

int ph::ContextSubMenu(int kind, int graphSubMenu) {
    switch (kind) {
    case kHitPlot:
        return graphSubMenu;
    case kHitScale:
        return kSubMenuScale;
    case kHitPanelLabel:
    case kHitPanelBox:
        return kSubMenuPanels;
    case kHitValue:
        return kSubMenuQuantities;
    default:
        // Rows and empty places have no menu; the caller takes a negative number as the sign to
        // stop.
        return -1;
    }
}

int CPhPresView::GetClickOb(POINT* point, int* item, int* panel) const {
    if (!m_pPres || !point) return Hit(ph::kHitNone, 0, 0, item, panel);
    return ph::HitTest(*m_pPres, m_lay, *point, item, panel);
}

int CPhPresView::TakeClick(CPoint point) {
    POINT p{point.x, point.y};
    // Overwrites the former pending click. The item and panel stay set even when the caller clears
    // the pending kind.
    m_nPendingClick = GetClickOb(&p, &m_nClickedItem, &m_nClickedPanel);
    return m_nPendingClick;
}

void CPhPresView::SelectHit(int kind, int item, int on) {
    switch (kind) {
    case ph::kHitScale:
        m_pPres->SelectScale(item, on);
        break;
    case ph::kHitPanelLabel:
        m_pPres->SelectPanel(item, on);
        break;
    case ph::kHitRow:
        m_pPres->SelectRow(item, on);
        break;
    case ph::kHitValue:
        m_pPres->SelectValue(item, on);
        break;
    default:
        // Kinds without a selection, such as a panel's box, leave before the repaint.
        return;
    }
    RepaintSelNow();
}

void CPhPresView::OnLButtonDown(UINT nFlags, CPoint point) {
    CView::OnLButtonDown(nFlags, point);
    if (!m_pPres) return;
    const int kind = TakeClick(point);
    // With the capture the release still arrives when the button goes up outside the window.
    if (GetSafeHwnd()) SetCapture();
    switch (kind) {
    case ph::kHitPlot:
        if (m_bCursorShown) {
            m_bCursorDrag = TRUE;
            MoveCursor(0, ScreenToCursor(point.x));
        }
        // Nothing is left to deselect, so the release takes the branch that ends the drag.
        m_nPendingClick = 0;
        break;
    case ph::kHitScale:
    case ph::kHitPanelLabel:
    case ph::kHitRow:
    case ph::kHitValue:
        // A press selects an unselected item at once; a selected one waits for the release.
        if (!(m_pPres->GetObjectStatus(kind, m_nClickedItem) & kSelectedFlag)) {
            // A press on an unselected value selects it and clears the pending click, so its
            // release changes nothing. On a selected one the kind stays pending and the release
            // calls SelectHit with 0.
            SelectHit(kind, m_nClickedItem, 1);
            m_nPendingClick = 0;
        }
        break;
    default:
        m_nPendingClick = 0;
        break;
    }
}

void CPhPresView::OnMouseMove(UINT nFlags, CPoint point) {
    CView::OnMouseMove(nFlags, point);
    if (!m_pPres || !(nFlags & MK_LBUTTON) || !m_bCursorDrag) return;
    // A drag beyond the plot holds the cursor at its edge. The inner max keeps the upper bound
    // from falling below the lower, which std::clamp requires.
    const int x = std::clamp(point.x, m_lay.plot.left, std::max(m_lay.plot.left, m_lay.plot.right));
    MoveCursor(0, ScreenToCursor(x));
}

void CPhPresView::OnLButtonUp(UINT nFlags, CPoint point) {
    CView::OnLButtonUp(nFlags, point);
    if (GetSafeHwnd()) ReleaseCapture();
    if (!m_pPres) return;
    // The release point is not tested again: a pending item is deselected wherever the button goes
    // up.
    if (m_nPendingClick == 0)
        m_bCursorDrag = FALSE;
    else
        SelectHit(m_nPendingClick, m_nClickedItem, 0);
    m_nPendingClick = 0;
}

void CPhPresView::OnContextMenu(CWnd* pWnd, CPoint pos) {
    CView::OnContextMenu(pWnd, pos);
    if (!m_pPres) return;
    // The hit test needs client coordinates, while TrackPopupMenu below takes the untouched screen
    // position.
    CPoint client = pos;
    if (GetSafeHwnd()) ScreenToClient(&client);
    const int kind = TakeClick(client);
    // The click was only for the menu: no release may act on it later.
    m_nPendingClick = 0;
    const int sub = ph::ContextSubMenu(kind, GetGraphSubMenuNo());
    if (sub < 0) return;
    CMenu menu;
    if (!menu.LoadMenu(kPresViewMenu)) return;
    if (CMenu* popup = menu.GetSubMenu(sub))
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pos.x, pos.y, this);
    menu.DestroyMenu();
}
