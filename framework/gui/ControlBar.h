#pragma once
// CControlBar: a bar of a frame (toolbar, status bar, or a docked bar of the program's own).
// Bars sit in the frame's main window; their items are updated in the idle pass.

#include "framework/gui/StdIds.h"
#include "framework/gui/Wnd.h"

class CFrameWnd;

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    CControlBar();
    ~CControlBar() override;

    // Which sides the bar may dock to (CBRS_ALIGN_*).
    void EnableDocking(DWORD dwDockStyle) { m_dwDockStyle = dwDockStyle; }
    DWORD GetBarStyle() const { return m_dwBarStyle; }
    void SetBarStyle(DWORD dwStyle) { m_dwBarStyle = dwStyle; }
    CFrameWnd* GetDockingFrame() const { return m_pDockSite; }

    // The update pass of the bar's items (enable, check, text) through the frame's routing.
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler);

    CFrameWnd* m_pDockSite = nullptr;
    DWORD m_dwDockStyle = 0;
    DWORD m_dwBarStyle = 0;
};
