/*
 * Runs a main frame whose child windows live in a QMdiArea. The area's subWindowActivated signal
 * drives it: the frame swaps the menu, renews its title, tells the old and new child through
 * OnMDIActivate and activates the child's view. The active child is asked of Qt each time, while
 * m_pNotifiedChild records which one was last told. A child can be loaded only once OnCreateClient
 * has made the area, and on destruction it has the frame forget it before its object is deleted.
 */
#include "framework/gui/MDIFrameWnd.h"

#include "framework/core/Resources.h"
#include "framework/gui/CmdUI.h"
#include "framework/gui/DocTemplate.h"
#include "framework/gui/Document.h"
#include "framework/gui/Menu.h"
#include "framework/gui/View.h"
#include "framework/gui/WinApp.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
ON_COMMAND(ID_WINDOW_CASCADE, OnWindowCascade)
ON_COMMAND(ID_WINDOW_TILE_HORZ, OnWindowTile)
ON_COMMAND(ID_WINDOW_TILE_VERT, OnWindowTile)
ON_COMMAND(ID_WINDOW_ARRANGE, OnWindowTile)
ON_UPDATE_COMMAND_UI(ID_WINDOW_CASCADE, OnUpdateMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_HORZ, OnUpdateMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_VERT, OnUpdateMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_ARRANGE, OnUpdateMDIWindowCmd)
END_MESSAGE_MAP()

CMDIFrameWnd::CMDIFrameWnd() = default;
CMDIFrameWnd::~CMDIFrameWnd() = default;

BOOL CMDIFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                             CCreateContext* pContext) {
    if (!CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext)) return FALSE;
    // The menu in place after the base class has loaded the frame is kept, because m_pMenu changes
    // with the active child and UpdateMenuForActiveChild needs a way back.
    m_pDefaultMenu = m_pMenu;
    return TRUE;
}

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext*) {
    QMainWindow* main = MainWindow();
    if (!main) return FALSE;
    m_pArea = new QMdiArea(main);
    m_pArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    main->setCentralWidget(m_pArea);
    m_signals = std::make_unique<QObject>();
    // m_signals is the context of the connection: once it is destroyed, Qt drops the connection
    // and the lambda can no longer run with a dead frame. When the last child is gone the null
    // signal passes the test below, so the default menu and plain title return and the old child
    // is told.
    QObject::connect(m_pArea, &QMdiArea::subWindowActivated, m_signals.get(),
                     [this](QMdiSubWindow* sub) {
                         // Qt reports null also when the whole program loses the focus: only an
                         // empty area has no active child.
                         if (!sub && !m_pArea->subWindowList().isEmpty()) return;
                         UpdateMenuForActiveChild();
                         OnUpdateFrameTitle(TRUE);
                         NotifyChildActivation(MDIGetActive());
                         if (auto* child = dynamic_cast<CMDIChildWnd*>(FromHandle(sub))) {
                             if (CView* view = child->GetActiveView())
                                 view->OnActivateView(TRUE, view, nullptr);
                         }
                         if (CWinApp* app = AfxGetApp()) app->RequestIdle();
                     });
    return TRUE;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized) const {
    // currentSubWindow still gives the child while the program is inactive, where activeSubWindow
    // would give null. A hidden child is ruled out only if its parent is visible, since before the
    // frame is shown every child counts as not visible.
    QMdiSubWindow* sub = m_pArea ? m_pArea->currentSubWindow() : nullptr;
    // A child being destroyed is hidden first: it is no longer the active one.
    if (sub && !sub->isVisible() && sub->parentWidget() && sub->parentWidget()->isVisible())
        sub = nullptr;
    auto* child = dynamic_cast<CMDIChildWnd*>(FromHandle(sub));
    // Set to FALSE when there is no active child, so the caller need not initialise it.
    if (pbMaximized) *pbMaximized = child && sub->isMaximized();
    return child;
}

// The children come in the order they were added, the default of subWindowList. Subwindows without
// a CMDIChildWnd are left out.
std::vector<CMDIChildWnd*> CMDIFrameWnd::MDIChildren() const {
    std::vector<CMDIChildWnd*> children;
    if (!m_pArea) return children;
    for (QMdiSubWindow* sub : m_pArea->subWindowList())
        if (auto* child = dynamic_cast<CMDIChildWnd*>(FromHandle(sub))) children.push_back(child);
    return children;
}

void CMDIFrameWnd::MDIActivate(CWnd* pWndActivate) {
    auto* sub = pWndActivate ? qobject_cast<QMdiSubWindow*>(pWndActivate->m_hWnd) : nullptr;
    // The test on sub matters: setActiveSubWindow with null would deactivate the current child
    // instead of doing nothing.
    if (sub && m_pArea) m_pArea->setActiveSubWindow(sub);
}

void CMDIFrameWnd::MDINext() {
    if (m_pArea) m_pArea->activateNextSubWindow();
}

void CMDIFrameWnd::MDICascade() {
    if (m_pArea) m_pArea->cascadeSubWindows();
}

// Qt has a single tiling, so the direction is ignored and the horizontal and vertical commands
// give the same layout.
void CMDIFrameWnd::MDITile(int) {
    if (m_pArea) m_pArea->tileSubWindows();
}

void CMDIFrameWnd::MDIMaximize(CWnd* pWnd) {
    if (pWnd && pWnd->m_hWnd) pWnd->m_hWnd->showMaximized();
}

void CMDIFrameWnd::MDIRestore(CWnd* pWnd) {
    if (pWnd && pWnd->m_hWnd) pWnd->m_hWnd->showNormal();
}

// With no active child the frame itself is the answer, so callers get a frame in either case.
CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
    CMDIChildWnd* child = MDIGetActive();
    return child ? static_cast<CFrameWnd*>(child) : this;
}

CView* CMDIFrameWnd::GetActiveView() const {
    CMDIChildWnd* child = MDIGetActive();
    return child ? child->GetActiveView() : nullptr;
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The active child first: its view, the view's document, the child frame.
    CMDIChildWnd* child = MDIGetActive();
    if (child && child->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    // Then this frame and the application.
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
    // Without FWS_ADDTOTITLE the title is left exactly as it is.
    if (!(m_dwStyle & FWS_ADDTOTITLE)) return;
    CMDIChildWnd* child = MDIGetActive();
    // A null document, from bAddToTitle being FALSE, no child or a child without one, asks for the
    // title without a document name.
    CDocument* doc = bAddToTitle && child ? child->GetActiveDocument() : nullptr;
    UpdateFrameTitleForDocument(doc ? doc->GetTitle().c_str() : nullptr);
}

void CMDIFrameWnd::OnClose() {
    CFrameWnd::OnClose();
}

void CMDIFrameWnd::UpdateMenuForActiveChild() {
    CMDIChildWnd* child = MDIGetActive();
    // A child without a shared menu gets the frame's default one. The comparison below skips
    // SetMenu when moving between children that share a menu.
    CMenu* menu = child && child->GetSharedMenu() ? child->GetSharedMenu() : m_pDefaultMenu;
    if (menu != m_pMenu) CFrameWnd::SetMenu(menu);
}

// Tells both sides once per change; a repeated signal for the same child does nothing. Going from
// A to B, A gets (FALSE, B, A) first, then B gets (TRUE, B, A).
void CMDIFrameWnd::NotifyChildActivation(CMDIChildWnd* pActive) {
    CMDIChildWnd* previous = m_pNotifiedChild;
    if (previous == pActive) return;
    // Recorded before the handlers run, so an activation they cause is compared with the new
    // child, not the old one.
    m_pNotifiedChild = pActive;
    if (previous) previous->OnMDIActivate(FALSE, pActive, previous);
    if (pActive) pActive->OnMDIActivate(TRUE, pActive, previous);
}

// Drops the pointer before a later NotifyChildActivation could call a deleted child. The child
// still gets its deactivation, with null as the new active window. A child that was not the last
// one told is ignored.
void CMDIFrameWnd::ForgetChild(CMDIChildWnd* pChild) {
    if (!pChild || pChild != m_pNotifiedChild) return;
    m_pNotifiedChild = nullptr;
    pChild->OnMDIActivate(FALSE, nullptr, pChild);
}

void CMDIFrameWnd::OnUpdateMDIWindowCmd(CCmdUI* pCmdUI) {
    pCmdUI->Enable(MDIGetActive() != nullptr);
}

// --- CMDIChildWnd ---

IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

CMDIChildWnd::CMDIChildWnd() = default;
CMDIChildWnd::~CMDIChildWnd() = default;

QMdiSubWindow* CMDIChildWnd::SubWindow() const {
    return qobject_cast<QMdiSubWindow*>(m_hWnd);
}

// The parent argument is unused: the subwindow goes into the area of m_pMDIFrame, so LoadFrame
// sets that member before it calls Create. Null means there is no frame or no area yet.
QWidget* CMDIChildWnd::CreateWidget(QWidget*, DWORD) {
    if (!m_pMDIFrame || !m_pMDIFrame->MdiArea()) return nullptr;
    auto* sub = new QMdiSubWindow;
    sub->setAttribute(Qt::WA_DeleteOnClose, false); // the frame decides in OnClose
    m_pMDIFrame->MdiArea()->addSubWindow(sub);
    return sub;
}

// Leaves the style unchanged. LoadFrame passes on what this leaves in cs.style and stops when the
// result is FALSE.
BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCT&) {
    return TRUE;
}

BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                             CCreateContext* pContext) {
    // Without a parent the main window is used; either must be a CMDIFrameWnd, or loading fails
    // before anything is made.
    m_pMDIFrame = dynamic_cast<CMDIFrameWnd*>(pParentWnd ? pParentWnd : AfxGetMainWnd());
    if (!m_pMDIFrame) return FALSE;
    CString title;
    if (LoadString(title, nIDResource)) {
        // Only the part before the first line break is the title: "Plan\nSheet" gives "Plan". A
        // string without a break is used whole.
        const int nl = title.Find('\n');
        m_strTitle = nl >= 0 ? title.Left(nl) : title;
    }
    // Taken before Create, so the menu is already known when the child can first become active.
    if (pContext && pContext->m_pNewDocTemplate)
        m_pMenuShared = pContext->m_pNewDocTemplate->GetSharedMenu();
    CREATESTRUCT cs;
    cs.style = dwDefaultStyle;
    if (!PreCreateWindow(cs)) return FALSE;
    if (!Create(nullptr, m_strTitle, cs.style | WS_CHILD, RECT{0, 0, 0, 0}, m_pMDIFrame, 0,
                pContext))
        return FALSE;
    // The child is made without a size: it gets the platform's default, three quarters of the
    // area.
    if (QMdiSubWindow* sub = SubWindow()) {
        QSize area = m_pMDIFrame->MdiArea()->viewport()->size();
        // The area may not have its real size yet, so one under 200 wide or 150 high counts as 600
        // by 400, giving a child of 450 by 300. An area of 1000 by 800 gives 750 by 600.
        if (area.width() < 200 || area.height() < 150) area = QSize(600, 400);
        sub->resize(area * 3 / 4);
    }
    LoadAccelerators(nIDResource);
    ApplyMinTrackSize();
    return TRUE;
}

void CMDIChildWnd::MDIActivate() {
    if (m_pMDIFrame) m_pMDIFrame->MDIActivate(this);
}

void CMDIChildWnd::MDIMaximize() {
    if (m_hWnd) m_hWnd->showMaximized();
}

void CMDIChildWnd::MDIRestore() {
    if (m_hWnd) m_hWnd->showNormal();
}

void CMDIChildWnd::ActivateFrame(int nCmdShow) {
    QMdiSubWindow* sub = SubWindow();
    if (!sub) return;
    if (nCmdShow == SW_SHOWMAXIMIZED || nCmdShow == SW_MAXIMIZE)
        sub->showMaximized();
    else if (nCmdShow == SW_HIDE)
        sub->hide();
    else
        sub->show();
    // Activation follows showing, because MDIGetActive passes over a hidden child in a visible
    // area. A child being hidden is not activated.
    if (nCmdShow != SW_HIDE) MDIActivate();
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
    CDocument* doc = GetActiveDocument();
    if (bAddToTitle && doc) {
        CString title = doc->GetTitle();
        // Tells apart several windows on one document: "Plan" with m_nWindow 2 becomes "Plan:2".
        // With 0 or less the title stays plain.
        if (m_nWindow > 0) title.AppendFormat(":%d", m_nWindow);
        SetWindowText(title);
    } else {
        SetWindowText(m_strTitle);
    }
    // The frame builds its title from its active child, which need not be this one, so it is asked
    // to work it out again.
    if (m_pMDIFrame) m_pMDIFrame->OnUpdateFrameTitle(TRUE);
}

// Does nothing here; NotifyChildActivation and ForgetChild call it on every change of the active
// child.
void CMDIChildWnd::OnMDIActivate(BOOL, CWnd*, CWnd*) {}

void CMDIChildWnd::OnDestroy() {
    // Comes before the base class's work, while the child can still take the OnMDIActivate call
    // that ForgetChild makes.
    if (m_pMDIFrame) m_pMDIFrame->ForgetChild(this);
    CFrameWnd::OnDestroy();
}

// A child uses the main frame's message bar, so messages from its views appear there.
CWnd* CMDIChildWnd::GetMessageBar() {
    return m_pMDIFrame ? m_pMDIFrame->GetMessageBar() : nullptr;
}

void CMDIChildWnd::PostNcDestroy() {
    // Copied to a local because the member is gone once the base call returns.
    CMDIFrameWnd* main = m_pMDIFrame;
    CFrameWnd::PostNcDestroy(); // deletes this
    // The menu bar must not keep showing the menu of a child that is gone.
    if (main) main->UpdateMenuForActiveChild();
}
