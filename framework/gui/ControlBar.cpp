/*
 * Has the dock site remove the bar on destruction; the base updates no items.
 */
#include "framework/gui/ControlBar.h"

#include "framework/gui/FrameWnd.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

CControlBar::CControlBar() = default;

CControlBar::~CControlBar() {
    if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
}

void CControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}
