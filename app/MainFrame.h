#pragma once
// CMainFrame: the program's main window: the MDI frame with toolbar 101, the status bar that the
// kernel's progress sink writes into, and the object manager bar. Its placement is stored when it
// goes and restored at its first activation, except in the command-line modes; command 1002
// destroys it, which ends the program.

#include "framework/gui/MDIFrameWnd.h"
#include "framework/gui/StatusBar.h"
#include "framework/gui/ToolBar.h"
#include "kernel/records/PfObjectMng.h"

class CMainFrame : public CMDIFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    // The first activation shows the window as it was stored, not with the show command given.
    void ActivateFrame(int nCmdShow = -1) override;

    CStatusBar& StatusBar() { return m_wndStatusBar; }
    CToolBar& ToolBar() { return m_wndToolBar; }
    CPfObjectMng& ObjectMng() { return m_wndObjectMng; }

    // The object manager's commands go to its bar, their states from its selection.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // Set by the command-line modes: the placement is not stored when the window goes.
    int m_bNoSavePlacement = 0;

protected:
    int OnCreate(LPCREATESTRUCT lpcs) override;
    void OnDestroy() override;
    void OnEndCommandLine();
    // A new object file: in the object manager's folder while its bar shows, else the new
    // object of the data folder (57600).
    void OnNewObjectFile();
    bool ObjectBarShown() const;
    void OnUpdatePane(CCmdUI* pCmdUI);
    // What the bar's folder tree and file list tell.
    void OnDirSelchanging(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDirContextMenu(NMHDR* pNMHDR, LRESULT* pResult);
    void OnFileContextMenu(NMHDR* pNMHDR, LRESULT* pResult);
    void OnFileDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    void OnFileColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
    // Submenu `index` of the manager's menu at the cursor; its commands come to this frame.
    void TrackManagerMenu(int index);

    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    CPfObjectMng m_wndObjectMng;
    int m_bFirstActivate = 1;

    DECLARE_MESSAGE_MAP()
};
