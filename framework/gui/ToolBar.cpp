/*
 * Turns a list of command ids into QActions on a QToolBar in the frame's main window. Create has
 * to come before LoadToolBar or SetButtons, which need the Qt bar. A click goes from the action's
 * triggered signal to fw::RouteUserCommand; in the other direction, OnUpdateCmdUI lets the update
 * handlers set each action's state through CToolCmdUI. m_actions and m_ids run in parallel with
 * one entry per button or separator, and only SetButtons changes them.
 */
#include "framework/gui/ToolBar.h"

#include "framework/core/Resources.h"
#include "framework/gui/CmdUI.h"
#include "framework/gui/FrameWnd.h"
#include "framework/gui/IconResources.h"
#include "framework/gui/Menu.h"
#include "framework/gui/MenuResources.h"
#include "framework/gui/QtText.h"

#include <QAction>
#include <QMainWindow>
#include <QToolBar>

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

namespace {

// Carries one button at a time through the update pass. The overrides use action without a null
// test, so it must be set before DoUpdate.
class CToolCmdUI final : public CCmdUI {
public:
    QAction* action = nullptr;
    void Enable(BOOL bOn) override {
        m_bEnableChanged = TRUE;
        action->setEnabled(bOn != FALSE);
    }
    void SetCheck(int nCheck) override {
        // Only a checkable action can show a check, so this comes first. The button stays
        // checkable afterwards, and Qt then toggles it on a click until a handler sets the state
        // again.
        action->setCheckable(true);
        action->setChecked(nCheck != 0);
    }
    void SetText(const char*) override {} // buttons show icons only
};

} // namespace

CToolBar::CToolBar() = default;
CToolBar::~CToolBar() = default;

QToolBar* CToolBar::ToolBarWidget() const {
    return qobject_cast<QToolBar*>(m_hWnd);
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd);
    QMainWindow* main = frame ? frame->MainWindow() : nullptr;
    if (!main || m_hWnd) return FALSE;
    auto* bar = new QToolBar(main);
    // QMainWindow identifies tool bars by object name when it saves and restores its state, so the
    // name is made distinct by the window id.
    bar->setObjectName(QStringLiteral("toolbar%1").arg(nID));
    bar->setMovable(false);
    // The sides are tested in a fixed order: with several bits set, bottom wins over left and left
    // over right. With none of these three the bar goes to the top.
    const Qt::ToolBarArea area = (dwStyle & CBRS_ALIGN_BOTTOM)  ? Qt::BottomToolBarArea
                                 : (dwStyle & CBRS_ALIGN_LEFT)  ? Qt::LeftToolBarArea
                                 : (dwStyle & CBRS_ALIGN_RIGHT) ? Qt::RightToolBarArea
                                                                : Qt::TopToolBarArea;
    main->addToolBar(area, bar);
    AttachOwned(bar);
    m_dwStyle = dwStyle;
    // The low half holds the side bits and flags such as CBRS_TOOLTIPS; the window style bits
    // WS_CHILD and WS_VISIBLE lie above it.
    m_dwBarStyle = dwStyle & 0xFFFF;
    SetDlgCtrlID(static_cast<int>(nID));
    frame->AddControlBar(this);
    if (!(dwStyle & WS_VISIBLE)) bar->hide();
    return TRUE;
}

// Only the style and the id count here; the control style and the borders are ignored.
BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD, DWORD dwStyle, CRect, UINT nID) {
    return Create(pParentWnd, dwStyle, nID);
}

BOOL CToolBar::LoadToolBar(UINT nIDResource) {
    const auto* res = fw::FindResource<fw::ToolBarResource>(nIDResource);
    // An unknown resource returns before SetButtons, so the present buttons stay.
    if (!res) return FALSE;
    return SetButtons(res->buttons.data(), static_cast<int>(res->buttons.size()));
}

BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount) {
    QToolBar* bar = ToolBarWidget();
    if (!bar || nIDCount < 0 || (nIDCount > 0 && !lpIDArray)) return FALSE;
    // Deleting an action also takes it off the bar and ends its click connection, so a repeated
    // call replaces the buttons instead of adding to them.
    for (QAction* a : m_actions) delete a;
    m_actions.clear();
    m_ids.clear();
    for (int i = 0; i < nIDCount; ++i) {
        const UINT id = lpIDArray[i];
        QAction* action = nullptr;
        if (id == ID_SEPARATOR) {
            action = bar->addSeparator();
        } else {
            action = new QAction(bar);
            action->setData(id);
            action->setIcon(fw::LoadIconResource(id));
            // The prompt string "status text\ntool tip" of the command.
            CString prompt;
            if (LoadString(prompt, id)) {
                // "Open a file\nOpen" gives the status tip "Open a file" and the tool tip "Open";
                // without a line break both get the whole string.
                const int nl = prompt.Find('\n');
                action->setStatusTip(fw::ToQString(nl >= 0 ? prompt.Left(nl) : prompt));
                action->setToolTip(fw::ToQString(nl >= 0 ? prompt.Mid(nl + 1) : prompt));
            }
            // The action is also the connection's context, so the connection ends with it. The id
            // is copied into the lambda, but m_pDockSite is read at the time of the click.
            QObject::connect(action, &QAction::triggered, action,
                             [this, id] { fw::RouteUserCommand(m_pDockSite, id); });
            bar->addAction(action);
        }
        // Separators are recorded too, so an index means the same place in both vectors and in the
        // resource's list.
        m_actions.push_back(action);
        m_ids.push_back(id);
    }
    return TRUE;
}

UINT CToolBar::GetItemID(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_ids[static_cast<std::size_t>(nIndex)] : 0;
}

int CToolBar::CommandToIndex(UINT nIDFind) const {
    for (std::size_t i = 0; i < m_ids.size(); ++i)
        if (m_ids[i] == nIDFind) return static_cast<int>(i);
    return -1;
}

UINT CToolBar::GetButtonStyle(int nIndex) const {
    QAction* a = ButtonAction(nIndex);
    if (!a) return 0;
    // A checked but disabled button gives 0x0002 | 0x0100 | 0x0400 = 0x0502.
    UINT style = a->isSeparator() ? TBBS_SEPARATOR : TBBS_BUTTON;
    if (a->isCheckable()) style |= TBBS_CHECKBOX;
    if (a->isChecked()) style |= TBBS_CHECKED;
    if (!a->isEnabled()) style |= TBBS_DISABLED;
    return style;
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle) {
    QAction* a = ButtonAction(nIndex);
    if (!a || a->isSeparator()) return;
    // TBBS_CHECKED alone also makes the action checkable, as the check could not show otherwise;
    // on an enabled button it reads back as 0x0102.
    a->setCheckable(nStyle & (TBBS_CHECKBOX | TBBS_CHECKED));
    a->setChecked(nStyle & TBBS_CHECKED);
    a->setEnabled(!(nStyle & TBBS_DISABLED));
}

QAction* CToolBar::ButtonAction(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_actions[static_cast<std::size_t>(nIndex)]
                                              : nullptr;
}

QWidget* CToolBar::ButtonWidget(int nIndex) const {
    QAction* a = ButtonAction(nIndex);
    QToolBar* bar = ToolBarWidget();
    return a && bar ? bar->widgetForAction(a) : nullptr;
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
    CToolCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = GetItemID(static_cast<int>(state.m_nIndex));
        // Separators have no command to ask about; their entries still count in m_nIndex.
        if (state.m_nID == ID_SEPARATOR) continue;
        state.action = ButtonAction(static_cast<int>(state.m_nIndex));
        // The caller's flag is passed on, whereas the status bar passes FALSE for its panes.
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}
