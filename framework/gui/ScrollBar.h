#pragma once
// CScrollBar: a scroll bar control (QScrollBar). The user's scrolling reaches the window above it
// as OnHScroll/OnVScroll (SB_ codes of Wnd.h) with the control as the scroll-bar argument; the
// window sets the position itself (SetScrollPos), except while the thumb is dragged.
//
// SCROLLINFO covers both the control (SB_CTL) and the window scroll bars of a window created
// with WS_HSCROLL/WS_VSCROLL (fw::SetScrollInfo). As on the platform, a page of nPage leaves
// nMax - nPage + 1 as the highest position. Bars that cannot scroll stay shown (a window scroll
// bar that hid itself would change the client size under the window).

#include "framework/gui/Wnd.h"

class QScrollBar;

// Scroll bar control styles.
inline constexpr DWORD SBS_HORZ = 0x0000;
inline constexpr DWORD SBS_VERT = 0x0001;

// SCROLLINFO masks.
inline constexpr UINT SIF_RANGE = 0x0001;
inline constexpr UINT SIF_PAGE = 0x0002;
inline constexpr UINT SIF_POS = 0x0004;
inline constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
inline constexpr UINT SIF_TRACKPOS = 0x0010;
inline constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0; // read only: the thumb's place while it is dragged
};
using LPSCROLLINFO = SCROLLINFO*;
using LPCSCROLLINFO = const SCROLLINFO*;

class CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
public:
    CScrollBar() = default;
    // A horizontal (SBS_HORZ) or vertical (SBS_VERT) bar in the parent's client coordinates.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // The previous position; the position is kept within the range.
    int SetScrollPos(int nPos, BOOL bRedraw = TRUE);
    int GetScrollPos() const;
    void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
    void GetScrollRange(int* lpMinPos, int* lpMaxPos) const;
    BOOL SetScrollInfo(LPCSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
    // Fills the fields fMask asks for; FALSE without a bar.
    BOOL GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL) const;
    // The highest position the thumb can reach: nMax - nPage + 1 (nMax without a page).
    int GetScrollLimit() const;
    void ShowScrollBar(BOOL bShow = TRUE);
    BOOL EnableScrollBar(UINT nArrowFlags = 0);

    // What the user's scrolling does, for tests: an action of the bar (SB_LINEUP … SB_BOTTOM,
    // SB_THUMBTRACK with `pos`, SB_THUMBPOSITION with `pos` then SB_ENDSCROLL).
    void Scroll(UINT nSBCode, int pos = 0);
};

namespace fw {

// SCROLLINFO of a window scroll bar (SB_HORZ, SB_VERT) or of a scroll bar control (SB_CTL).
// FALSE when the window has no such bar.
BOOL SetScrollInfo(CWnd& wnd, int nBar, const SCROLLINFO& info, BOOL bRedraw = TRUE);
BOOL GetScrollInfo(const CWnd& wnd, int nBar, SCROLLINFO& info, UINT nMask = SIF_ALL);
// The Qt bar behind a window scroll bar or a control; null when there is none.
QScrollBar* QtScrollBar(const CWnd& wnd, int nBar);
// What the user's scrolling of a window scroll bar does, for tests (as CScrollBar::Scroll).
void ScrollWindowBar(CWnd& wnd, int nBar, UINT nSBCode, int pos = 0);

} // namespace fw
