#include "kernel/base/PhCenterDialog.h"

#include "kernel/base/PhDlgModlMsg.h"

#include <QRect>
#include <QScreen>
#include <QSize>
#include <QWidget>

CPoint PhCenterOrigin(const RECT& screen, int width, int height) {
    return CPoint(screen.left + (screen.right - screen.left - width) / 2,
                  screen.top + (screen.bottom - screen.top - height) / 2);
}

IMPLEMENT_DYNCREATE(CPhCenterDialog, CDialog)

BOOL CPhCenterDialog::OnInitDialog() {
    const BOOL result = CDialog::OnInitDialog();
    m_bPendingMove = TRUE;
    return result;
}

void CPhCenterDialog::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    if (!m_bPendingMove || !m_hWnd || cx <= 0 || cy <= 0) return;
    const QScreen* screen = m_hWnd->screen();
    if (!screen) return;
    m_bPendingMove = FALSE;
    const QRect area = screen->availableGeometry();
    const RECT rect{area.left(), area.top(), area.left() + area.width(),
                    area.top() + area.height()};
    // The whole window is centred, its frame included.
    const QSize whole = m_hWnd->frameGeometry().size();
    m_nWidth = whole.width();
    m_nHeight = whole.height();
    const CPoint origin = PhCenterOrigin(rect, m_nWidth, m_nHeight);
    m_nLeft = origin.x;
    m_nTop = origin.y;
    // A dialog inside another window is placed in its parent's client coordinates.
    POINT at{m_nLeft, m_nTop};
    if (!m_hWnd->isWindow())
        if (CWnd* parent = GetParent()) parent->ScreenToClient(&at);
    // A top-level window moves by its frame; its client keeps the size it has.
    MoveWindow(at.x, at.y, cx, cy, TRUE);
}

IMPLEMENT_DYNCREATE(CPhModlMsgDlg, CPhCenterDialog)

void CPhModlMsgDlg::OnCancel() {
    if (m_pModlMsg) m_pModlMsg->SetCancelled();
}

IMPLEMENT_DYNCREATE(CPhRecdevDlg, CPhModlMsgDlg)
