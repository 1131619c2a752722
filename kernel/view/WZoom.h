#pragma once
// CWZoom: the zoom bar, the horizontal scroll bar a zoomed presentation view shows below its
// graph. The view sets its range and position and handles its scrolling (OnHScroll with this bar
// as the scroll-bar argument).

#include "framework/gui/ScrollBar.h"

class CPhPresentation;
class IPhCursorView;

inline constexpr UINT IDC_PH_WZOOM = 20999;

class CWZoom : public CScrollBar {
public:
    explicit CWZoom(IPhCursorView* pView);

    // A visible horizontal child bar of the view's window in `rect` (the view's zoom bar place).
    BOOL CreateZoom(CWnd* pViewWnd, const RECT& rect);

    CPhPresentation* GetPresentation() const { return m_pPresentation; }
    IPhCursorView* GetView() const { return m_pView; }

private:
    CPhPresentation* m_pPresentation = nullptr;
    IPhCursorView* m_pView = nullptr;
};
