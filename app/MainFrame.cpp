#include "app/MainFrame.h"

#include "app/ProgramIds.h"
#include "app/WindowPlacement.h"
#include "framework/gui/CmdUI.h"
#include "framework/gui/ControlBar.h"
#include "framework/gui/StdIds.h"
#include "framework/gui/WinApp.h"
#include "kernel/base/PhFunimSay.h"
#include "kernel/base/PhModlMsg.h"
#include "kernel/base/PhStatModlMsg.h"

#include <iterator>

namespace {

// The message pane, then the panes the kernel writes the record's names into.
constexpr UINT kIndicators[] = {ID_SEPARATOR, ID_KEXAL_PANE_NODE, ID_KEXAL_PANE_RECORD,
                                ID_KEXAL_PANE_NAME};

CPhStatModlMsg* StatusSink() {
    return dynamic_cast<CPhStatModlMsg*>(PhGetModlMsg());
}

} // namespace

IMPLEMENT_DYNCREATE(CMainFrame, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
ON_COMMAND(ID_KEXAL_END_COMMAND_LINE, OnEndCommandLine)
ON_COMMAND(ID_KEXAL_NEW_OBJECT_FILE, OnNewObjectFile)
ON_COMMAND_EX(ID_KEXAL_OBJECT_BAR, OnBarCheck)
ON_UPDATE_COMMAND_UI(ID_KEXAL_OBJECT_BAR, OnUpdateControlBarMenu)
ON_UPDATE_COMMAND_UI(ID_KEXAL_PANE_NODE, OnUpdatePane)
ON_UPDATE_COMMAND_UI(ID_KEXAL_PANE_RECORD, OnUpdatePane)
ON_UPDATE_COMMAND_UI(ID_KEXAL_PANE_NAME, OnUpdatePane)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;
CMainFrame::~CMainFrame() = default;

int CMainFrame::OnCreate(LPCREATESTRUCT lpcs) {
    if (CMDIFrameWnd::OnCreate(lpcs) == -1) return -1;
    if (!m_wndToolBar.CreateEx(this, 0,
                               WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS |
                                   CBRS_FLYBY | CBRS_SIZE_DYNAMIC) ||
        !m_wndToolBar.LoadToolBar(IDR_KEXAL_MAINFRAME))
        return -1;
    if (!m_wndStatusBar.Create(this) ||
        !m_wndStatusBar.SetIndicators(kIndicators, static_cast<int>(std::size(kIndicators))))
        return -1;
    if (CPhStatModlMsg* sink = StatusSink())
        sink->Create(&m_wndStatusBar, kIndicators, static_cast<int>(std::size(kIndicators)));
    SetStatusBarPtr(&m_wndStatusBar);

    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
    return 0;
}

void CMainFrame::OnDestroy() {
    if (CPhStatModlMsg* sink = StatusSink()) sink->Destroy();
    CWinApp* app = AfxGetApp();
    if (!m_bNoSavePlacement && app) {
        WINDOWPLACEMENT placement;
        if (GetWindowPlacement(&placement))
            kexal::WriteStoredPlacement(*app, kexal::StoreOfPlacement(placement));
        SaveBarState(app->m_pszProfileName);
    }
    CMDIFrameWnd::OnDestroy();
}

void CMainFrame::ActivateFrame(int nCmdShow) {
    if (!m_bFirstActivate) {
        CMDIFrameWnd::ActivateFrame(nCmdShow);
        return;
    }
    m_bFirstActivate = 0;
    CWinApp* app = AfxGetApp();
    const kexal::StoredPlacement stored =
        app ? kexal::ReadStoredPlacement(*app) : kexal::StoredPlacement{};
    const WINDOWPLACEMENT placement = kexal::PlacementOfStore(stored);
    if (app) LoadBarState(app->m_pszProfileName);
    SetWindowPlacement(&placement);
    CMDIFrameWnd::ActivateFrame(static_cast<int>(placement.showCmd));
}

void CMainFrame::OnEndCommandLine() {
    DestroyWindow();
}

bool CMainFrame::ObjectBarShown() const {
    const CControlBar* bar = GetControlBar(ID_KEXAL_OBJECT_BAR);
    return bar && bar->IsWindowVisible();
}

void CMainFrame::OnNewObjectFile() {
    if (!ObjectBarShown()) PostMessage(WM_COMMAND, ID_FILE_NEW);
}

// The kernel's texts in these panes stay visible.
void CMainFrame::OnUpdatePane(CCmdUI* pCmdUI) {
    pCmdUI->Enable(TRUE);
}
