/*
 * Keeps a list of panes, each pairing an id, a style and a text with a QLabel in the main window's
 * QStatusBar. Create has to succeed before SetIndicators can build the panes; after that they are
 * addressed by index, and an index out of range changes nothing. During an update pass
 * OnUpdateCmdUI offers each command pane to the handlers through CStatusCmdUI, which turns their
 * answers into SetPaneStyle and SetPaneText calls.
 */
#include "framework/gui/StatusBar.h"

#include "framework/core/Resources.h"
#include "framework/gui/CmdUI.h"
#include "framework/gui/FrameWnd.h"
#include "framework/gui/QtText.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

namespace {

// A pane in the update pass: disabled panes show no text.
class CStatusCmdUI final : public CCmdUI {
public:
    // Replaces just the SBPS_DISABLED bit so that the pane's other style bits survive;
    // SetPaneStyle then blanks the label or brings its text back.
    void Enable(BOOL bOn) override {
        m_bEnableChanged = TRUE;
        auto* bar = static_cast<CStatusBar*>(m_pOther);
        UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex)) & ~SBPS_DISABLED;
        if (!bOn) style |= SBPS_DISABLED;
        bar->SetPaneStyle(static_cast<int>(m_nIndex), style);
    }
    void SetCheck(int nCheck) override {
        auto* bar = static_cast<CStatusBar*>(m_pOther);
        // The check state is kept as the SBPS_POPOUT bit of the pane's style.
        UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex)) & ~SBPS_POPOUT;
        if (nCheck) style |= SBPS_POPOUT;
        bar->SetPaneStyle(static_cast<int>(m_nIndex), style);
    }
    void SetText(const char* lpszText) override {
        static_cast<CStatusBar*>(m_pOther)->SetPaneText(static_cast<int>(m_nIndex), lpszText);
    }
};

} // namespace

CStatusBar::CStatusBar() = default;
CStatusBar::~CStatusBar() = default;

QStatusBar* CStatusBar::StatusWidget() const {
    // Gives null before Create, which is how SetIndicators notices that there is no bar yet.
    return qobject_cast<QStatusBar*>(m_hWnd);
}

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd);
    QMainWindow* main = frame ? frame->MainWindow() : nullptr;
    // A parent that is not a frame with a main window is refused, and so is a second Create on the
    // same object.
    if (!main || m_hWnd) return FALSE;
    auto* bar = new QStatusBar(main);
    main->setStatusBar(bar);
    AttachOwned(bar);
    m_dwStyle = dwStyle;
    SetDlgCtrlID(static_cast<int>(nID));
    frame->AddControlBar(this);
    // Qt shows child widgets along with their parent unless they were hidden explicitly, so a bar
    // without WS_VISIBLE needs this call.
    if (!(dwStyle & WS_VISIBLE)) bar->hide();
    return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
    QStatusBar* bar = StatusWidget();
    // A null array is accepted with a count of 0, which just removes the present panes.
    if (!bar || nIDCount < 0 || (nIDCount > 0 && !lpIDArray)) return FALSE;
    // Pane holds a bare pointer, so clearing the vector alone would leave the old labels in the
    // bar.
    for (Pane& pane : m_panes) delete pane.label;
    m_panes.clear();
    for (int i = 0; i < nIDCount; ++i) {
        Pane pane;
        pane.id = lpIDArray[i];
        pane.label = new QLabel(bar);
        if (pane.id != ID_SEPARATOR) {
            // An indicator's first text (and its width) is the string resource of its id.
            LoadString(pane.text, pane.id);
            pane.label->setText(fw::ToQString(pane.text));
            pane.label->setFrameShape(QFrame::Panel);
            pane.label->setFrameShadow(QFrame::Sunken);
            // The first text sets the minimum width, so the pane does not collapse when its text
            // is blanked while disabled.
            pane.label->setMinimumWidth(pane.label->sizeHint().width());
            // Permanent widgets sit at the right end and are not covered by Qt's temporary
            // messages; those added with addWidget below can be.
            bar->addPermanentWidget(pane.label);
        } else {
            // Only a separator in first place becomes the stretching message pane; its stretch
            // factor of 1 takes the spare width, while later separators get 0.
            if (i == 0) pane.style = SBPS_STRETCH | SBPS_NOBORDERS;
            bar->addWidget(pane.label, i == 0 ? 1 : 0);
        }
        m_panes.push_back(pane);
    }
    return TRUE;
}

// With duplicate ids the lowest index wins.
int CStatusBar::CommandToIndex(UINT nIDFind) const {
    for (std::size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i].id == nIDFind) return static_cast<int>(i);
    return -1;
}

UINT CStatusBar::GetItemID(int nIndex) const {
    // The 0 for a bad index equals ID_SEPARATOR, so the result alone does not tell the two apart.
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<std::size_t>(nIndex)].id : 0;
}

BOOL CStatusBar::SetPaneText(int nIndex, const char* lpszNewText, BOOL) {
    if (nIndex < 0 || nIndex >= GetCount()) return FALSE;
    Pane& pane = m_panes[static_cast<std::size_t>(nIndex)];
    pane.text = lpszNewText ? lpszNewText : "";
    // A disabled pane still stores the new text; the label shows it once SetPaneStyle clears
    // SBPS_DISABLED.
    if (!(pane.style & SBPS_DISABLED)) pane.label->setText(fw::ToQString(pane.text));
    return TRUE;
}

CString CStatusBar::GetPaneText(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetCount()) return CString();
    return m_panes[static_cast<std::size_t>(nIndex)].text;
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth) {
    if (nIndex < 0 || nIndex >= GetCount()) return;
    Pane& pane = m_panes[static_cast<std::size_t>(nIndex)];
    pane.id = nID;
    pane.width = cxWidth;
    // A stretching pane takes its width from the layout, and a width of 0 or less leaves the
    // earlier minimum in place.
    if (cxWidth > 0 && !(nStyle & SBPS_STRETCH)) pane.label->setMinimumWidth(cxWidth);
    SetPaneStyle(nIndex, nStyle);
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const {
    nID = GetItemID(nIndex);
    nStyle = GetPaneStyle(nIndex);
    // This is the label's current width on screen, which can exceed the one given to SetPaneInfo.
    cxWidth = nIndex >= 0 && nIndex < GetCount()
                  ? m_panes[static_cast<std::size_t>(nIndex)].label->width()
                  : 0;
}

UINT CStatusBar::GetPaneStyle(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<std::size_t>(nIndex)].style : 0;
}

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle) {
    if (nIndex < 0 || nIndex >= GetCount()) return;
    Pane& pane = m_panes[static_cast<std::size_t>(nIndex)];
    pane.style = nStyle;
    // Only the label is emptied; pane.text stays, so enabling the pane again restores it.
    pane.label->setText(nStyle & SBPS_DISABLED ? QString() : fw::ToQString(pane.text));
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL) {
    CStatusCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    // Panes follow their update handlers only; a pane without one keeps its state.
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = GetItemID(static_cast<int>(state.m_nIndex));
        if (state.m_nID == ID_SEPARATOR) continue;
        state.DoUpdate(pTarget, FALSE);
    }
}
