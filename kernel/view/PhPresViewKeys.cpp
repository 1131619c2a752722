// The cursor keys of the presentation view and the mapping of plot x to axis positions.

#include "kernel/view/PhPresView.h"

#include "kernel/model/PhPresentation.h"
#include "kernel/view/WText.h"

#include <algorithm>
#include <cmath>

PHCURPOS ph::ScreenToCursor(DWORD first, DWORD last, const RECT& plot, int x) {
    if (plot.right <= plot.left) return PHCURPOS{first, 0.0f};
    const double t = (double(x) - plot.left) / (double(plot.right) - plot.left) *
                         (double(last) - double(first)) +
                     double(first);
    // A fraction a hair below 0 stays on its index (down to -0.01).
    const double whole = std::trunc(t + 0.01);
    const DWORD index = whole <= 0.0 ? 0 : whole >= 4294967295.0 ? 0xFFFFFFFFu : DWORD(whole);
    return PHCURPOS{index, static_cast<float>(t - double(index))};
}

bool ph::MoveCursorByKey(UINT key, DWORD first, DWORD last, PHCURPOS& c) {
    switch (key) {
    case VK_END:
        c = PHCURPOS{last, 0.0f};
        return true;
    case VK_HOME:
        c = PHCURPOS{first, 0.0f};
        return true;
    case VK_LEFT:
        if (c.fPart > 0.0f)
            c.fPart = 0.0f;
        else if (c.dwPos > 0)
            --c.dwPos;
        break;
    case VK_RIGHT:
        if (c.dwPos < 0xFFFFFFFFu) ++c.dwPos;
        c.fPart = 0.0f;
        break;
    default:
        return false;
    }
    c.dwPos = std::clamp(c.dwPos, first, std::max(first, last));
    return true;
}

PHCURPOS CPhPresView::ScreenToCursor(int x) const {
    if (!m_pPres) return PHCURPOS{0, 0.0f};
    return ph::ScreenToCursor(m_pPres->m_dwFirst, m_pPres->m_dwLast, m_lay.plot, x);
}

void CPhPresView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (auto* text = dynamic_cast<CWText*>(m_pTextWnd)) {
        text->OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    // The keys move only a shown cursor and never scroll the view.
    if (!m_pPres || !m_bCursorShown) return;
    PHCURPOS c = m_cursor;
    if (ph::MoveCursorByKey(nChar, m_pPres->m_dwFirst, m_pPres->m_dwLast, c)) MoveCursor(0, c);
}
