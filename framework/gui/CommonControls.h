#pragma once
// CSpinButtonCtrl (the up-down arrows, with an optional buddy edit showing the position) and
// CProgressCtrl (QProgressBar).
//
// The up-down control reports a change of its position by the user as the platform does:
// UDN_DELTAPOS (WM_NOTIFY, NMUPDOWN; a non-zero result refuses the change), then, to the owner's
// OnVScroll (OnHScroll with UDS_HORZ), SB_THUMBPOSITION with the new position and SB_ENDSCROLL.
// The scroll-bar argument is the control itself: compare it with fw::ScrollSource.

#include "framework/gui/Controls.h"

inline constexpr DWORD UDS_WRAP = 0x0001;
inline constexpr DWORD UDS_SETBUDDYINT = 0x0002;
inline constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
inline constexpr DWORD UDS_ALIGNLEFT = 0x0008;
inline constexpr DWORD UDS_AUTOBUDDY = 0x0010;
inline constexpr DWORD UDS_ARROWKEYS = 0x0020;
inline constexpr DWORD UDS_HORZ = 0x0040;
inline constexpr DWORD UDS_NOTHOUSANDS = 0x0080;
inline constexpr UINT UDN_DELTAPOS = static_cast<UINT>(-722);

struct NMUPDOWN {
    NMHDR hdr;
    int iPos;   // the position before the change
    int iDelta; // the proposed change
};

inline constexpr DWORD PBS_SMOOTH = 0x01;
inline constexpr DWORD PBS_VERTICAL = 0x04;

class CSpinButtonCtrl : public CWnd {
    DECLARE_DYNAMIC(CSpinButtonCtrl)
public:
    CSpinButtonCtrl() = default;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // A lower above the upper limit turns the arrows round (up then decreases), as the
    // platform's default range of 100 to 0 does.
    void SetRange(short nLower, short nUpper) { SetRange32(nLower, nUpper); }
    void SetRange32(int nLower, int nUpper);
    void GetRange(int& lower, int& upper) const;
    // The previous position. The position is kept inside the range.
    int SetPos(int nPos);
    int GetPos() const;
    // The edit that shows the position (UDS_SETBUDDYINT); gives the previous one.
    CWnd* SetBuddy(CWnd* pWndBuddy);
    CWnd* GetBuddy() const;

    // What one press of an arrow does (+1 up, -1 down), as the user would.
    void Press(int direction);
};

class CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    CProgressCtrl() = default;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    void SetRange(short nLower, short nUpper) { SetRange32(nLower, nUpper); }
    void SetRange32(int nLower, int nUpper);
    void GetRange(int& nLower, int& nUpper) const;
    // Each gives the previous position.
    int SetPos(int nPos);
    int GetPos() const;
    int OffsetPos(int nPos);
    int SetStep(int nStep);
    int StepIt();
};

class CScrollBar;
namespace fw {
// The control behind the scroll-bar argument of OnHScroll/OnVScroll (a scroll bar or an up-down
// control), as a window.
inline CWnd* ScrollSource(CScrollBar* pScrollBar) {
    return reinterpret_cast<CWnd*>(pScrollBar);
}
} // namespace fw
