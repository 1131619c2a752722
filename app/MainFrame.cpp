/*
 * Runs the main window: it builds the toolbar, the status bar and the object manager's bar, and
 * hands the manager's commands and notifications on to that bar. Commands listed in
 * kManagerCommands are caught in OnCmdMsg ahead of the normal routing, while the tree's and list's
 * notifications come through the message map. The stored placement is read at the first
 * ActivateFrame and written in OnDestroy, unless m_bNoSavePlacement was set before.
 */
#include "app/MainFrame.h"

#include "app/ProgramIds.h"
#include "app/WindowPlacement.h"
#include "framework/gui/CmdUI.h"
#include "framework/gui/ControlBar.h"
#include "framework/gui/InputState.h"
#include "framework/gui/ListCtrl.h"
#include "framework/gui/Menu.h"
#include "framework/gui/StdIds.h"
#include "framework/gui/TreeCtrl.h"
#include "framework/gui/WinApp.h"
#include "kernel/base/PhFunimSay.h"
#include "kernel/base/PhModlMsg.h"
#include "kernel/base/PhStatModlMsg.h"
#include "kernel/records/MngDialogs.h"

#include <iterator>

namespace {

// The message pane, then the panes the kernel writes the record's names into.
constexpr UINT kIndicators[] = {ID_SEPARATOR, ID_KEXAL_PANE_NODE, ID_KEXAL_PANE_RECORD,
                                ID_KEXAL_PANE_NAME};

// Null when the kernel's message object is of another class; both callers test for that.
CPhStatModlMsg* StatusSink() {
    return dynamic_cast<CPhStatModlMsg*>(PhGetModlMsg());
}

// The object manager's commands: what each runs on the bar, and whether it needs a selected
// folder or a selected object file.
struct ManagerCommand {
    UINT id;
    // Lambdas without captures convert to this plain function pointer, so the table can be
    // constexpr.
    void (*run)(CPfObjectMng&);
    enum { Always, Folder, File } needs;
};
constexpr ManagerCommand kManagerCommands[] = {
    {ID_KEXAL_NEW_DIR, [](CPfObjectMng& m) { m.OnNewDir(); }, ManagerCommand::Always},
    {ID_KEXAL_CONNECT_DIR, [](CPfObjectMng& m) { m.OnConnectDir(); }, ManagerCommand::Always},
    {ID_KEXAL_DELETE_DIR, [](CPfObjectMng& m) { m.OnDeleteDir(); }, ManagerCommand::Folder},
    {ID_KEXAL_UPGRADE_DIR, [](CPfObjectMng& m) { m.OnUpgradeDir(); }, ManagerCommand::Folder},
    {ID_KEXAL_PROPS_DIR, [](CPfObjectMng& m) { m.OnPropsDir(); }, ManagerCommand::Folder},
    {ID_KEXAL_OPEN_FILE, [](CPfObjectMng& m) { m.OnOpenFile(); }, ManagerCommand::File},
    {ID_KEXAL_DELETE_FILE, [](CPfObjectMng& m) { m.OnDeleteFile(); }, ManagerCommand::File},
    {ID_KEXAL_PROPS_FILE, [](CPfObjectMng& m) { m.OnPropsFile(); }, ManagerCommand::File},
};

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
ON_NOTIFY(TVN_SELCHANGING, IDC_MNG_TREE, OnDirSelchanging)
ON_NOTIFY(NM_RCLICK, IDC_MNG_TREE, OnDirContextMenu)
ON_NOTIFY(NM_RCLICK, IDC_MNG_LIST, OnFileContextMenu)
ON_NOTIFY(NM_DBLCLK, IDC_MNG_LIST, OnFileDblClk)
ON_NOTIFY(LVN_COLUMNCLICK, IDC_MNG_LIST, OnFileColumnClick)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;
CMainFrame::~CMainFrame() = default;

int CMainFrame::OnCreate(LPCREATESTRUCT lpcs) {
    // Returning -1 makes the framework give up the window, so LoadFrame fails and the start step
    // ends the program.
    if (CMDIFrameWnd::OnCreate(lpcs) == -1) return -1;
    if (!m_wndToolBar.CreateEx(this, 0,
                               WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS |
                                   CBRS_FLYBY | CBRS_SIZE_DYNAMIC) ||
        !m_wndToolBar.LoadToolBar(IDR_KEXAL_MAINFRAME))
        return -1;
    if (!m_wndStatusBar.Create(this) ||
        !m_wndStatusBar.SetIndicators(kIndicators, static_cast<int>(std::size(kIndicators))))
        return -1;
    // The sink gets the same id table as the status bar, so that both agree on which pane has
    // which place.
    if (CPhStatModlMsg* sink = StatusSink())
        sink->Create(&m_wndStatusBar, kIndicators, static_cast<int>(std::size(kIndicators)));
    SetStatusBarPtr(&m_wndStatusBar);

    // The bar and the frame must both allow docking before the bar can be docked.
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);

    // Without its bar the frame opens all the same; 48011 then has nothing to show.
    m_wndObjectMng.Load();
    m_wndObjectMng.CreateBar(this);
    return 0;
}

void CMainFrame::OnDestroy() {
    // The sink is ended while the status bar it was given still exists.
    if (CPhStatModlMsg* sink = StatusSink()) sink->Destroy();
    CWinApp* app = AfxGetApp();
    // Placement and bar state are saved before the base class runs, as long as the window and its
    // bars can still be asked.
    if (!m_bNoSavePlacement && app) {
        WINDOWPLACEMENT placement;
        if (GetWindowPlacement(&placement))
            kexal::WriteStoredPlacement(*app, kexal::StoreOfPlacement(placement));
        SaveBarState(app->m_pszProfileName);
    }
    CMDIFrameWnd::OnDestroy();
}

// Only the first call restores the stored state, and there the stored show command replaces
// nCmdShow: InitInstance passes SW_SHOWNORMAL, yet a window stored as maximized opens maximized.
// Later calls pass straight through.
void CMainFrame::ActivateFrame(int nCmdShow) {
    if (!m_bFirstActivate) {
        CMDIFrameWnd::ActivateFrame(nCmdShow);
        return;
    }
    // Cleared before anything else, so an activation set off by the steps below would not restore
    // a second time.
    m_bFirstActivate = 0;
    CWinApp* app = AfxGetApp();
    // Without an application object the default placement is used.
    const kexal::StoredPlacement stored =
        app ? kexal::ReadStoredPlacement(*app) : kexal::StoredPlacement{};
    const WINDOWPLACEMENT placement = kexal::PlacementOfStore(stored);
    if (app) LoadBarState(app->m_pszProfileName);
    SetWindowPlacement(&placement);
    CMDIFrameWnd::ActivateFrame(static_cast<int>(placement.showCmd));
}

// Posted by InitInstance after a command-line mode. As this is the application's main window, its
// destruction also ends the message loop.
void CMainFrame::OnEndCommandLine() {
    DestroyWindow();
}

// A bar that was never created counts as not shown.
bool CMainFrame::ObjectBarShown() const {
    const CControlBar* bar = GetControlBar(ID_KEXAL_OBJECT_BAR);
    return bar && bar->IsWindowVisible();
}

// With the bar in view the manager makes the file. Otherwise the application's own new-object
// command does, posted so that it runs after this handler has returned.
void CMainFrame::OnNewObjectFile() {
    if (ObjectBarShown())
        m_wndObjectMng.OnNewFile();
    else
        PostMessage(WM_COMMAND, ID_FILE_NEW);
}

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // A non-null pHandlerInfo only asks who would handle the command, so nothing may run then and
    // the question goes to the base class.
    if (!pHandlerInfo && (nCode == CN_COMMAND || nCode == CN_UPDATE_COMMAND_UI)) {
        for (const ManagerCommand& command : kManagerCommands) {
            if (command.id != nID) continue;
            if (nCode == CN_COMMAND) {
                command.run(m_wndObjectMng);
            } else {
                // Deleting a folder is enabled only while one is selected and opening a file only
                // while a file is; making a folder needs neither.
                const BOOL enable =
                    command.needs == ManagerCommand::Folder ? m_wndObjectMng.IsDirSelected()
                    : command.needs == ManagerCommand::File ? m_wndObjectMng.IsFileSelected()
                                                            : TRUE;
                // pExtra holds a CCmdUI only for the update code, so the cast belongs in this
                // branch.
                static_cast<CCmdUI*>(pExtra)->Enable(enable);
            }
            return TRUE;
        }
    }
    return CMDIFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CMainFrame::OnDirSelchanging(NMHDR* pNMHDR, LRESULT* pResult) {
    // pResult is passed on because a non-zero result refuses the change of selection, and that
    // decision is the manager's.
    m_wndObjectMng.OnSelchanging(pNMHDR, pResult);
}

void CMainFrame::OnDirContextMenu(NMHDR*, LRESULT* pResult) {
    // Submenu 0 serves the folder tree and 1 the file list, so the order inside IDR_MNG_MENU must
    // be kept.
    TrackManagerMenu(0);
    *pResult = 0;
}

void CMainFrame::OnFileContextMenu(NMHDR*, LRESULT* pResult) {
    TrackManagerMenu(1);
    *pResult = 0;
}

void CMainFrame::OnFileDblClk(NMHDR*, LRESULT* pResult) {
    m_wndObjectMng.OnOpenFile();
    *pResult = 0;
}

void CMainFrame::OnFileColumnClick(NMHDR* pNMHDR, LRESULT* pResult) {
    m_wndObjectMng.OnColumnClick(pNMHDR, pResult);
}

void CMainFrame::TrackManagerMenu(int index) {
    CMenu menu;
    if (!menu.LoadMenu(IDR_MNG_MENU)) return;
    // The popup belongs to the local menu, which is enough because TrackPopupMenu returns only
    // once the popup has closed.
    CMenu* popup = menu.GetSubMenu(index);
    if (!popup) return;
    POINT at{};
    GetCursorPos(&at);
    // The cursor position is already in screen coordinates, as this call expects. With the frame
    // as owner, the chosen command arrives in OnCmdMsg and is found in the table.
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, this);
}

// The kernel's texts in these panes stay visible.
void CMainFrame::OnUpdatePane(CCmdUI* pCmdUI) {
    // A disabled status pane draws no text, hence the unconditional enabling.
    pCmdUI->Enable(TRUE);
}
