#pragma once
// CFrameWnd: a frame around views, with its menu, accelerators and control bars. A frame routes
// commands: its active view (and that view's document) first, then itself, then - for a frame
// that is not inside another frame - the application. Frames are made with new (by templates or
// the program) and delete themselves when their window goes.

#include "framework/core/String.h"
#include "framework/gui/StdIds.h"
#include "framework/gui/Wnd.h"

#include <memory>
#include <vector>

class CControlBar;
class CDocTemplate;
class CDocument;
class CMenu;
class CView;
class QMainWindow;
class QObject;
struct CRuntimeClass;

// The sizes a frame may take; only the least tracking size is used here (a coordinate of 0 or
// less leaves that direction free).
struct MINMAXINFO {
    POINT ptReserved{};
    POINT ptMaxSize{};
    POINT ptMaxPosition{};
    POINT ptMinTrackSize{};
    POINT ptMaxTrackSize{};
};

// What a new frame and its view are made for.
struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Makes the frame's window with its menu and accelerators of resource nIDResource (when
    // there are such resources) and its client (OnCreateClient makes the context's view).
    virtual BOOL LoadFrame(UINT nIDResource,
                           DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    // A new view of the context's class in this frame, or null.
    CView* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);

    virtual CView* GetActiveView() const { return m_pViewActive; }
    virtual void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    virtual CDocument* GetActiveDocument();
    // The frame that holds the active view: this one, or the active MDI child.
    virtual CFrameWnd* GetActiveFrame() { return this; }
    virtual void ActivateFrame(int nCmdShow = -1);
    virtual void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    // The view that shows the first pane of this frame, or null.
    CView* GetFirstView() const;

    // Title: m_strTitle, with the active document's title when the style asks for it.
    void SetTitle(const char* lpszTitle) { m_strTitle = lpszTitle ? lpszTitle : ""; }
    CString GetTitle() const { return m_strTitle; }
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
    void UpdateFrameTitleForDocument(const char* lpszDocName);
    // Asked once when the frame's window is made: the least size the user can drag it to (the
    // whole frame with its caption). Nothing in the base.
    virtual void OnGetMinMaxInfo(MINMAXINFO* lpMMI);

    // Bars.
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    void EnableDocking(DWORD dwDockStyle) { m_dwDockStyle = dwDockStyle; }
    void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, const RECT* lpRect = nullptr);
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
    CControlBar* GetControlBar(UINT nID) const;
    void AddControlBar(CControlBar* pBar);
    void RemoveControlBar(CControlBar* pBar);
    // The status bar of the frame (or of the main frame for a child frame).
    virtual CWnd* GetMessageBar();
    void SetMessageText(const char* lpszText);
    void SetMessageText(UINT nID); // the prompt part of the string resource
    // The idle pass of the bars.
    void UpdateControlBars();
    // Where the bars lie and which are shown, kept in the application's profile under that
    // name; LoadBarState puts back what SaveBarState kept (nothing when none is kept, or when
    // what is kept does not read).
    void SaveBarState(const char* lpszProfileName) const;
    void LoadBarState(const char* lpszProfileName);

    CMenu* GetMenu() const override { return m_pMenu; }
    // Shows that menu in the frame's menu bar (null: none); the frame does not own it.
    virtual void SetMenu(CMenu* pMenu);
    // Runs the update pass of one popup of this frame's menus.
    virtual void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);

    // Routing of commands, see above.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // Asks the documents whether the frame may close, then destroys it.
    void OnClose() override;
    int OnCreate(LPCREATESTRUCT lpcs) override;
    void OnDestroy() override;
    void PostNcDestroy() override;

    QMainWindow* MainWindow() const;

    BOOL m_bAutoMenuEnable = TRUE;
    int m_nWindow = -1; // the number shown after the document title (":2"), -1 none
    UINT m_nIDHelp = 0;

protected:
    QWidget* CreateWidget(QWidget* parent, DWORD dwStyle) override;
    // Whether this frame sends commands on to the application (a top-level frame does).
    virtual bool RoutesToApp() const { return true; }
    void LoadAccelerators(UINT nIDResource);
    // Gives the window the least size that OnGetMinMaxInfo asks for.
    void ApplyMinTrackSize();
    void OnViewToolBar();
    void OnUpdateViewToolBar(CCmdUI* pCmdUI);
    void OnViewStatusBar();
    void OnUpdateViewStatusBar(CCmdUI* pCmdUI);
    // The toggle of the bar whose id is the command's (for a frame's own bars in its map): shows
    // or hides it, checks the item while the bar is shown; FALSE when there is no such bar.
    BOOL OnBarCheck(UINT nID);
    void OnUpdateControlBarMenu(CCmdUI* pCmdUI);

    CString m_strTitle;
    CView* m_pViewActive = nullptr;
    CMenu* m_pMenu = nullptr;
    std::unique_ptr<CMenu> m_menuOwned; // the menu LoadFrame made
    std::vector<CControlBar*> m_bars;
    std::vector<QObject*> m_accelerators;
    DWORD m_dwDockStyle = 0;

    DECLARE_MESSAGE_MAP()
};
