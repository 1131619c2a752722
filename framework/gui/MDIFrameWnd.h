#pragma once
// The multiple-document frames: CMDIFrameWnd is the program's main window (a QMainWindow whose
// centre is a QMdiArea), CMDIChildWnd a document frame inside it (a QMdiSubWindow). Commands
// enter at the main frame and go to the active child first (its view, the view's document, the
// child), then to the main frame and the application. The menu bar shows the active child's
// template menu, or the main frame's own menu when no child is open. When another child becomes
// the active one, the one that was active hears of its deactivation first (OnMDIActivate), then
// the new one of its activation; a child that goes while active is deactivated.

#include "framework/gui/FrameWnd.h"

class QMdiArea;
class QObject;
class QMdiSubWindow;
class CMDIChildWnd;

class CMDIFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIFrameWnd)
public:
    CMDIFrameWnd();
    ~CMDIFrameWnd() override;

    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;

    CMDIChildWnd* MDIGetActive(BOOL* pbMaximized = nullptr) const;
    void MDIActivate(CWnd* pWndActivate);
    void MDINext();
    void MDICascade();
    void MDITile(int nType = 0);
    void MDIIconArrange() {}
    void MDIMaximize(CWnd* pWnd);
    void MDIRestore(CWnd* pWnd);
    std::vector<CMDIChildWnd*> MDIChildren() const;

    CFrameWnd* GetActiveFrame() override;
    CView* GetActiveView() const override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    void OnClose() override;
    // The menu bar follows the active child (its shared menu) or this frame's own menu.
    void UpdateMenuForActiveChild();
    // The child that is active now (null: none): the one before and this one are told.
    void NotifyChildActivation(CMDIChildWnd* pActive);
    // A child's window goes: when it is the active one, it is told of its deactivation.
    void ForgetChild(CMDIChildWnd* pChild);

    QMdiArea* MdiArea() const { return m_pArea; }

protected:
    void OnWindowCascade() { MDICascade(); }
    void OnWindowTile() { MDITile(); }
    void OnWindowNext() { MDINext(); }
    void OnUpdateMDIWindowCmd(CCmdUI* pCmdUI);

    QMdiArea* m_pArea = nullptr;
    CMenu* m_pDefaultMenu = nullptr;
    // The child last told of its activation.
    CMDIChildWnd* m_pNotifiedChild = nullptr;
    // The context of the area's signals: they stop with this frame, not with the widgets.
    std::unique_ptr<QObject> m_signals;

    DECLARE_MESSAGE_MAP()
};

class CMDIChildWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIChildWnd)
public:
    CMDIChildWnd();
    ~CMDIChildWnd() override;

    // pParentWnd is the main frame (the application's main window when null).
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    CMDIFrameWnd* GetMDIFrame() const { return m_pMDIFrame; }
    void MDIActivate();
    void MDIDestroy() { DestroyWindow(); }
    void MDIMaximize();
    void MDIRestore();
    void ActivateFrame(int nCmdShow = -1) override;
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    // The frame became the active child (bActivate) or stopped being it; pActivateWnd is the
    // child now active, pDeactivateWnd the one before (either may be null). Nothing here.
    virtual void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd);
    void OnDestroy() override;
    CWnd* GetMessageBar() override;
    void SetMenu(CMenu* pMenu) override { m_pMenuShared = pMenu; }
    CMenu* GetSharedMenu() const { return m_pMenuShared; }

    QMdiSubWindow* SubWindow() const;

protected:
    QWidget* CreateWidget(QWidget* parent, DWORD dwStyle) override;
    bool RoutesToApp() const override { return false; }
    void PostNcDestroy() override;

    CMDIFrameWnd* m_pMDIFrame = nullptr;
    CMenu* m_pMenuShared = nullptr;
};
