/*
 * Implements the frame window around a Qt main window: creation from resources, the views inside
 * it, title, menu, control bars, shortcuts and closing. LoadFrame drives the set-up; Create leads
 * to OnCreate, which makes the view, and the menu and shortcuts follow once the widget exists.
 * Commands go from the active view to the frame and on to the application, while update handlers
 * set the state of menu items and bars. The frame keeps plain pointers to its bars and its active
 * view, which OnDestroy drops before PostNcDestroy deletes the object.
 */
#include "framework/gui/FrameWnd.h"

#include "framework/core/Resources.h"
#include "framework/gui/CmdUI.h"
#include "framework/gui/ControlBar.h"
#include "framework/gui/DocTemplate.h"
#include "framework/gui/Document.h"
#include "framework/gui/IconResources.h"
#include "framework/gui/Menu.h"
#include "framework/gui/MenuResources.h"
#include "framework/gui/StatusBar.h"
#include "framework/gui/View.h"
#include "framework/gui/WinApp.h"
#include "framework/gui/WndHook.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QToolBar>

#include <algorithm>

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_COMMAND(ID_VIEW_TOOLBAR, OnViewToolBar)
ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateViewToolBar)
ON_COMMAND(ID_VIEW_STATUS_BAR, OnViewStatusBar)
ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateViewStatusBar)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd() {
    // Members are still alive in this body, so a menu held by m_menuOwned leaves the bar before it
    // is freed.
    if (m_hWnd) SetMenu(nullptr);
}

QWidget* CFrameWnd::CreateWidget(QWidget*, DWORD) {
    return new QMainWindow;
}

// Null when the frame's widget is of another kind, such as the QMdiSubWindow that CreateView
// allows for, or does not exist yet. Callers have to test the result.
QMainWindow* CFrameWnd::MainWindow() const {
    return qobject_cast<QMainWindow*>(m_hWnd);
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs) {
    // LoadFrame's context reaches here through CWnd::Create.
    auto* context = lpcs ? static_cast<CCreateContext*>(lpcs->lpCreateParams) : nullptr;
    // A result of -1 makes the window creation fail, so a frame whose view cannot be made does not
    // open.
    return OnCreateClient(lpcs, context) ? 0 : -1;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                          CCreateContext* pContext) {
    CString title;
    if (LoadString(title, nIDResource)) {
        // The resource string can hold several parts separated by newlines; the frame's title is
        // the first one.
        const int nl = title.Find('\n');
        m_strTitle = nl >= 0 ? title.Left(nl) : title;
    }
    if (fw::FindResource<fw::MenuResource>(nIDResource)) {
        m_menuOwned = std::make_unique<CMenu>();
        m_menuOwned->LoadMenu(nIDResource);
    }
    if (!Create(nullptr, m_strTitle, dwDefaultStyle & ~WS_CHILD, RECT{0, 0, 0, 0}, pParentWnd, 0,
                pContext))
        return FALSE;
    // The menu was loaded before Create but can be attached only now, because SetMenu needs the
    // main window's menu bar. The shortcuts, the minimum size and the icon need the widget as
    // well.
    if (m_menuOwned) SetMenu(m_menuOwned.get());
    LoadAccelerators(nIDResource);
    ApplyMinTrackSize();
    const QIcon icon = fw::LoadIconResource(nIDResource);
    if (!icon.isNull()) m_hWnd->setWindowIcon(icon);
    OnUpdateFrameTitle(TRUE);
    return TRUE;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
    if (pContext && pContext->m_pNewViewClass) return CreateView(pContext) != nullptr;
    return TRUE;
}

// Makes a view from the run-time class in the context and places its widget inside the frame.
// Returns null without a class, when the created object is not a CView, or when its window cannot
// be created; the object is deleted in the last two cases.
CView* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
    if (!pContext || !pContext->m_pNewViewClass) return nullptr;
    CObject* object = pContext->m_pNewViewClass->CreateObject();
    auto* view = dynamic_cast<CView*>(object);
    if (!view) {
        delete object;
        return nullptr;
    }
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 0, 0}, this, nID,
                      pContext)) {
        delete view; // a view whose window failed is not owned by anything yet
        return nullptr;
    }
    if (QMainWindow* main = MainWindow())
        main->setCentralWidget(view->m_hWnd);
    else if (auto* sub = qobject_cast<QMdiSubWindow*>(m_hWnd))
        sub->setWidget(view->m_hWnd);
    return view;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
    CView* old = m_pViewActive;
    if (old == pViewNew) return;
    // Stored before the notifications, so a handler that asks for the active view gets the new
    // one. The old view hears of the change first.
    m_pViewActive = pViewNew;
    if (!bNotify) return;
    if (old) old->OnActivateView(FALSE, pViewNew, old);
    if (pViewNew) pViewNew->OnActivateView(TRUE, pViewNew, old);
}

CDocument* CFrameWnd::GetActiveDocument() {
    CView* view = GetActiveView();
    return view ? view->GetDocument() : nullptr;
}

CView* CFrameWnd::GetFirstView() const {
    if (!m_hWnd) return nullptr;
    const QList<QWidget*> children = m_hWnd->findChildren<QWidget*>();
    for (QWidget* child : children) {
        auto* view = dynamic_cast<CView*>(FromHandle(child));
        // The search goes through all levels of child widgets, so a view that belongs to a frame
        // nested in this one has to be filtered out.
        if (view && view->GetParentFrame() == this) return view;
    }
    return nullptr;
}

void CFrameWnd::ActivateFrame(int nCmdShow) {
    if (!m_hWnd) return;
    if (nCmdShow == -1)
        m_hWnd->show();
    else
        ShowWindow(nCmdShow);
    m_hWnd->raise();
    m_hWnd->activateWindow();
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
    CView* first = GetFirstView();
    // No notification yet: the view has not had its first update. The activation is sent further
    // down, after OnInitialUpdate and once the frame is shown.
    if (!GetActiveView() && first) SetActiveView(first, FALSE);
    // Every view of this frame gets its first update.
    std::vector<CView*> views;
    const QList<QWidget*> children = m_hWnd ? m_hWnd->findChildren<QWidget*>() : QList<QWidget*>();
    for (QWidget* child : children) {
        auto* view = dynamic_cast<CView*>(FromHandle(child));
        if (view && view->GetParentFrame() == this) views.push_back(view);
    }
    // The list is complete before the first handler runs, so a view that a handler creates is not
    // visited by this pass.
    for (CView* view : views) view->OnInitialUpdate();
    (void)pDoc;
    if (bMakeVisible) {
        ActivateFrame();
        // The same view as both new and old says that the frame was activated without a change of
        // view.
        if (CView* active = GetActiveView()) active->OnActivateView(TRUE, active, active);
    }
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
    // Without this style the title stays as it is, whatever the document is called.
    if (!(m_dwStyle & FWS_ADDTOTITLE)) return;
    CDocument* doc = bAddToTitle ? GetActiveDocument() : nullptr;
    UpdateFrameTitleForDocument(doc ? doc->GetTitle().c_str() : nullptr);
}

// Without a document name the frame's own title stands alone. With the title "Main", document
// "Plan" and m_nWindow 2 the result is "Main - Plan:2", or "Plan:2 - Main" with FWS_PREFIXTITLE. A
// window number of 0 adds no suffix.
void CFrameWnd::UpdateFrameTitleForDocument(const char* lpszDocName) {
    CString title;
    if (!lpszDocName || !*lpszDocName) {
        title = m_strTitle;
    } else {
        CString doc = lpszDocName;
        if (m_nWindow > 0) doc.AppendFormat(":%d", m_nWindow);
        if (m_strTitle.IsEmpty())
            title = doc;
        else if (m_dwStyle & FWS_PREFIXTITLE)
            title = doc + " - " + m_strTitle;
        else
            title = m_strTitle + " - " + doc;
    }
    SetWindowText(title);
}

void CFrameWnd::RecalcLayout(BOOL) {
    if (QMainWindow* main = MainWindow()) main->updateGeometry();
}

void CFrameWnd::AddControlBar(CControlBar* pBar) {
    // Adding a bar twice has no effect, so each bar appears once in the list. The frame does not
    // own the bars.
    if (pBar && std::find(m_bars.begin(), m_bars.end(), pBar) == m_bars.end()) {
        m_bars.push_back(pBar);
        pBar->m_pDockSite = this;
    }
}

void CFrameWnd::RemoveControlBar(CControlBar* pBar) {
    std::erase(m_bars, pBar);
}

// Works for a toolbar in a main window and does nothing for other bars or frames. An ID that names
// no known side, 0 included, docks at the top; the rectangle is ignored.
void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, const RECT*) {
    QMainWindow* main = MainWindow();
    auto* bar = pBar ? qobject_cast<QToolBar*>(pBar->m_hWnd) : nullptr;
    if (!main || !bar) return;
    Qt::ToolBarArea area = Qt::TopToolBarArea;
    if (nDockBarID == AFX_IDW_DOCKBAR_LEFT) area = Qt::LeftToolBarArea;
    if (nDockBarID == AFX_IDW_DOCKBAR_RIGHT) area = Qt::RightToolBarArea;
    if (nDockBarID == AFX_IDW_DOCKBAR_BOTTOM) area = Qt::BottomToolBarArea;
    // A bar that may dock can be dragged to the sides it may dock to.
    Qt::ToolBarAreas allowed;
    if (pBar->m_dwDockStyle & CBRS_ALIGN_TOP) allowed |= Qt::TopToolBarArea;
    if (pBar->m_dwDockStyle & CBRS_ALIGN_BOTTOM) allowed |= Qt::BottomToolBarArea;
    if (pBar->m_dwDockStyle & CBRS_ALIGN_LEFT) allowed |= Qt::LeftToolBarArea;
    if (pBar->m_dwDockStyle & CBRS_ALIGN_RIGHT) allowed |= Qt::RightToolBarArea;
    // A bar without a dock style keeps the areas and the movability it had.
    if (allowed) {
        bar->setAllowedAreas(allowed);
        bar->setMovable(true);
    }
    main->addToolBar(area, bar);
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL) {
    if (pBar && pBar->m_hWnd) pBar->m_hWnd->setVisible(bShow != FALSE);
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) const {
    for (CControlBar* bar : m_bars)
        if (static_cast<UINT>(bar->GetDlgCtrlID()) == nID) return bar;
    return nullptr;
}

CWnd* CFrameWnd::GetMessageBar() {
    return GetControlBar(AFX_IDW_STATUS_BAR);
}

void CFrameWnd::SetMessageText(const char* lpszText) {
    if (auto* bar = dynamic_cast<CStatusBar*>(GetMessageBar())) bar->SetPaneText(0, lpszText);
}

void CFrameWnd::SetMessageText(UINT nID) {
    CString text;
    LoadString(text, nID);
    // Only the part before the newline is shown in the status bar: "Opens a file\nOpen" gives
    // "Opens a file".
    const int nl = text.Find('\n');
    SetMessageText(nl >= 0 ? text.Left(nl) : text);
}

void CFrameWnd::UpdateControlBars() {
    // A copy, because an update handler may add or remove bars, which would invalidate the
    // iteration over m_bars.
    const std::vector<CControlBar*> bars = m_bars;
    for (CControlBar* bar : bars)
        if (bar->m_hWnd && bar->m_hWnd->isVisible()) bar->OnUpdateCmdUI(this, TRUE);
}

namespace {

constexpr const char* kBarStateEntry = "State";

// The section is the profile name plus a suffix: "Main" gives "Main-Bars". Saving and loading must
// pass the same name to meet in one section.
CString BarStateSection(const char* lpszProfileName) {
    return CString(lpszProfileName ? lpszProfileName : "") + "-Bars";
}

// The main window keeps its bars' places by their object names.
void NameBars(const std::vector<CControlBar*>& bars) {
    // Qt matches saved places to bars by object name, so the name is built from the control ID,
    // which has to stay the same between runs: ID 100 gives "bar100". A name already set is kept.
    for (CControlBar* bar : bars)
        if (bar->m_hWnd && bar->m_hWnd->objectName().isEmpty())
            bar->m_hWnd->setObjectName(QStringLiteral("bar%1").arg(bar->GetDlgCtrlID()));
}

} // namespace

void CFrameWnd::SaveBarState(const char* lpszProfileName) const {
    QMainWindow* main = MainWindow();
    CWinApp* app = AfxGetApp();
    if (!main || !app) return;
    NameBars(m_bars);
    const QByteArray state = main->saveState();
    app->WriteProfileBinary(BarStateSection(lpszProfileName), kBarStateEntry,
                            reinterpret_cast<const BYTE*>(state.constData()),
                            static_cast<UINT>(state.size()));
}

// Call this after the bars have been created and docked, since restoreState can place only bars
// that exist. When nothing is stored, the current layout stays.
void CFrameWnd::LoadBarState(const char* lpszProfileName) {
    QMainWindow* main = MainWindow();
    CWinApp* app = AfxGetApp();
    if (!main || !app) return;
    std::vector<BYTE> kept;
    if (!app->GetProfileBinary(BarStateSection(lpszProfileName), kBarStateEntry, kept) ||
        kept.empty())
        return;
    NameBars(m_bars);
    main->restoreState(QByteArray(reinterpret_cast<const char*>(kept.data()),
                                  static_cast<qsizetype>(kept.size())));
}

void CFrameWnd::SetMenu(CMenu* pMenu) {
    // A menu taken out of the bar no longer sends to this frame (it may outlive it).
    if (m_pMenu && m_pMenu != pMenu && m_pMenu->m_hMenu)
        fw::SetMenuTarget(m_pMenu->m_hMenu, nullptr);
    m_pMenu = pMenu;
    QMainWindow* main = MainWindow();
    if (!main) return;
    QMenuBar* bar = main->menuBar();
    // Emptied first, so the bar does not show the old menu's entries beside the new ones. A null
    // menu ends here with an empty bar.
    bar->clear();
    if (!pMenu || !pMenu->m_hMenu) return;
    fw::SetMenuTarget(pMenu->m_hMenu, this);
    // The bar shows the menu's own actions, not copies, so a change of their state shows in the
    // bar too.
    for (QAction* action : pMenu->m_hMenu->actions()) bar->addAction(action);
}

// Brings a popup's items up to date just before it shows: one CCmdUI walks over the items by
// position and sends each command through DoUpdate, which starts at this frame.
void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu) {
    if (bSysMenu || !pPopupMenu) return;
    CCmdUI state;
    state.m_pMenu = pPopupMenu;
    // The count is read anew each time: an update handler may add items.
    for (state.m_nIndex = 0; state.m_nIndex < pPopupMenu->GetMenuItemCount(); ++state.m_nIndex) {
        state.m_nIndexMax = pPopupMenu->GetMenuItemCount();
        state.m_nID = pPopupMenu->GetMenuItemID(static_cast<int>(state.m_nIndex));
        // Skips what is not an ordinary command: separators (0), items that open a submenu (all
        // bits set) and the range of the system commands from 0xF000 up.
        if (state.m_nID == 0 || state.m_nID == 0xFFFFFFFFu || state.m_nID >= 0xF000) continue;
        state.m_pSubMenu = nullptr;
        state.DoUpdate(this, m_bAutoMenuEnable);
    }
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The view (and through it its document), the frame, the application.
    if (m_pViewActive && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    // Lets a kind of frame leave the application out of its route. The first target that handles
    // the command ends the routing.
    if (RoutesToApp()) {
        CWinApp* app = AfxGetApp();
        if (app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    }
    return FALSE;
}

void CFrameWnd::OnClose() {
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        // The main window: every document may object first, then all of them close.
        if (!app->SaveAllModified()) return;
        app->CloseAllDocuments(FALSE);
        DestroyWindow();
        return;
    }
    // Any other frame asks its active document alone. An auto-deleting document closes along with
    // the last frame that shows it; if another frame still has one of its views, it is told
    // through PreCloseFrame and just this window goes.
    CDocument* doc = GetActiveDocument();
    if (doc && !doc->CanCloseFrame(this)) return;
    if (doc && doc->m_bAutoDelete) {
        bool otherFrame = false;
        for (CView* view : doc->Views())
            if (view->GetParentFrame() != this) otherFrame = true;
        if (!otherFrame) {
            doc->OnCloseDocument(); // destroys this frame too
            // The frame may already be deleted here, so no member can be touched after the call.
            return;
        }
        doc->PreCloseFrame(this);
    }
    DestroyWindow();
}

void CFrameWnd::OnDestroy() {
    // The actions capture this frame, so they go before the frame does. The bars may live on and
    // must not keep a pointer to it.
    for (QObject* a : m_accelerators) delete a;
    m_accelerators.clear();
    for (CControlBar* bar : m_bars) bar->m_pDockSite = nullptr;
    m_bars.clear();
    m_pViewActive = nullptr;
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        // Ends Run's loop. Not quit(): that asks every window to close first, this one
        // included while it is going, and gives up when one stays.
        app->EndMessageLoop();
    }
}

void CFrameWnd::PostNcDestroy() {
    // The frame owns itself: it has to be created with new, and a pointer to it is invalid once
    // its window has been destroyed.
    delete this;
}

void CFrameWnd::OnGetMinMaxInfo(MINMAXINFO*) {}

void CFrameWnd::ApplyMinTrackSize() {
    if (!m_hWnd) return;
    MINMAXINFO info;
    // Called directly instead of waiting for a system message. A derived frame sets its minimum
    // size by filling in ptMinTrackSize; the base version leaves the structure alone.
    OnGetMinMaxInfo(&info);
    const POINT least = info.ptMinTrackSize;
    if (least.x > 0 || least.y > 0)
        m_hWnd->setMinimumSize(std::max<int>(least.x, 0), std::max<int>(least.y, 0));
}

// Gives the window one hidden action per entry of the accelerator table, which sends the entry's
// command as if the user had chosen it. Entries without a Qt key sequence are skipped. Actions are
// added to those already there, so a second call keeps the earlier shortcuts.
void CFrameWnd::LoadAccelerators(UINT nIDResource) {
    const auto* table = fw::FindResource<fw::AcceleratorResource>(nIDResource);
    if (!table || !m_hWnd) return;
    for (const fw::Accelerator& accel : table->entries) {
        const QKeySequence keys = fw::KeySequenceOf(accel.fVirt, accel.key);
        if (keys.isEmpty()) continue;
        auto* action = new QAction(m_hWnd);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        const UINT cmd = accel.cmd;
        QObject::connect(action, &QAction::triggered, action,
                         [this, cmd] { fw::RouteUserCommand(this, cmd); });
        m_hWnd->addAction(action);
        m_accelerators.push_back(action);
    }
}

void CFrameWnd::OnViewToolBar() {
    if (CControlBar* bar = GetControlBar(AFX_IDW_TOOLBAR))
        ShowControlBar(bar, !bar->m_hWnd->isVisible(), FALSE);
}

void CFrameWnd::OnUpdateViewToolBar(CCmdUI* pCmdUI) {
    CControlBar* bar = GetControlBar(AFX_IDW_TOOLBAR);
    // The command is greyed without a toolbar; the check mark follows the bar's visibility.
    pCmdUI->Enable(bar != nullptr);
    pCmdUI->SetCheck(bar && bar->m_hWnd && bar->m_hWnd->isVisible());
}

// Toggles a bar whose control ID is also the command ID, so one handler can serve several bars.
// FALSE reports that no such bar is here.
BOOL CFrameWnd::OnBarCheck(UINT nID) {
    CControlBar* bar = GetControlBar(nID);
    if (!bar || !bar->m_hWnd) return FALSE;
    ShowControlBar(bar, !bar->m_hWnd->isVisible(), FALSE);
    return TRUE;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI) {
    CControlBar* bar = GetControlBar(pCmdUI->m_nID);
    if (!bar || !bar->m_hWnd) {
        // Leaves the item to other handlers, since the ID belongs to no bar of this frame.
        pCmdUI->ContinueRouting();
        return;
    }
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(bar->m_hWnd->isVisible());
}

// The status bar's counterpart of OnViewToolBar: the visibility is read from the widget each time,
// so no separate flag can get out of step.
void CFrameWnd::OnViewStatusBar() {
    if (CControlBar* bar = GetControlBar(AFX_IDW_STATUS_BAR))
        ShowControlBar(bar, !bar->m_hWnd->isVisible(), FALSE);
}

void CFrameWnd::OnUpdateViewStatusBar(CCmdUI* pCmdUI) {
    CControlBar* bar = GetControlBar(AFX_IDW_STATUS_BAR);
    pCmdUI->Enable(bar != nullptr);
    pCmdUI->SetCheck(bar && bar->m_hWnd && bar->m_hWnd->isVisible());
}
