/*
 * Runs template-built dialogs on top of Qt widgets, modal or modeless. BuildDialog makes the
 * widget and its controls, then WM_INITDIALOG leads to OnInitDialog, which fills the controls
 * through UpdateData. Enter, Escape and close requests become button clicks or WM_COMMAND
 * messages, which the message map takes to OnOK and OnCancel, and these call EndDialog. EndDialog
 * only records the code and closes or hides the box; DestroyWindow takes the window apart. The box
 * and the dialog point at each other, so the box must forget its owner before it goes.
 */
#include "framework/gui/Dialog.h"

#include "framework/core/Numbers.h"
#include "framework/gui/Controls.h"
#include "framework/gui/DataExchange.h"
#include "framework/gui/DialogTemplates.h"
#include "framework/gui/OwnerDraw.h"
#include "framework/gui/QtText.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

#include <algorithm>
#include <limits>
#include <optional>

namespace fw {

// The dialog box: Enter and Escape as the platform's dialogs take them.
class DialogWidget final : public QDialog {
public:
    DialogWidget(CDialog& owner, QWidget* parent) : QDialog(parent), owner_(&owner) {}
    // Called when the dialog is being destroyed. From then on, key presses and close requests on
    // the box do nothing.
    void Forget() { owner_ = nullptr; }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (!owner_) return;
        switch (event->key()) {
        case Qt::Key_Escape:
            owner_->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            PressDefault();
            return;
        default:
            // Calls QWidget and skips QDialog, whose own handling of Enter and Escape would
            // compete with the cases above.
            QWidget::keyPressEvent(event);
            return;
        }
    }
    // Qt's own ways of closing (a window manager's request) end as Cancel does.
    void reject() override {
        if (owner_) owner_->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }

private:
    void PressDefault() {
        // A push button with the focus is pressed; else the default button; without one, the
        // dialog gets IDOK. A disabled default button makes Enter do nothing.
        if (auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
            focused && isAncestorOf(focused) && CWnd::FromHandle(focused)) {
            if (focused->isEnabled()) focused->click();
            return;
        }
        // GetDefID falls back to IDOK, so there is an id even if no button was marked as default.
        const int id = static_cast<int>(LOWORD(owner_->GetDefID()));
        CWnd* button = owner_->GetDlgItem(id);
        auto* push = button ? qobject_cast<QPushButton*>(button->GetSafeHwnd()) : nullptr;
        // An id that belongs to no push button is still sent as a command. With IDOK and no OK
        // button, Enter therefore ends in OnOK.
        if (push) {
            if (push->isEnabled()) push->click();
            return;
        }
        owner_->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                            reinterpret_cast<LPARAM>(button));
    }

    CDialog* owner_;
};

// May return null, in which case the dialog has no parent widget.
QWidget* OwnerWindow(CWnd* parent) {
    if (parent && parent->GetSafeHwnd()) return parent->GetSafeHwnd()->window();
    // The active window, unless it is on its way out.
    QWidget* active = QApplication::activeWindow();
    return active && active->isVisible() ? active : nullptr;
}

} // namespace fw

// OnOK and OnCancel are virtual, so an override in a derived dialog is reached through these
// entries without an entry of its own.
IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

// The window goes before the control objects. DestroyWindow already empties the list, so
// ClearControls matters when there is no window left to destroy.
CDialog::~CDialog() {
    if (m_hWnd) CDialog::DestroyWindow();
    ClearControls();
}

// Fails without side effects if the dialog already has a window or the template is unknown. A
// child page gets a plain widget and no m_pBox, which is how EndDialog and DestroyWindow tell it
// from a dialog box.
BOOL CDialog::BuildDialog(QWidget* parentWidget, bool child) {
    if (m_hWnd) return FALSE;
    const fw::DialogTemplate* tpl = fw::FindDialogTemplate(m_nIDTemplate);
    if (!tpl) return FALSE;
    QWidget* widget = nullptr;
    if (child) {
        widget = new QWidget(parentWidget);
    } else {
        auto* box = new fw::DialogWidget(*this, parentWidget);
        box->setWindowTitle(fw::ToQString(tpl->caption));
        m_pBox = box;
        widget = box;
        SetOwner(m_pParentWnd);
    }
    AttachOwned(widget);
    // Cleared for each build, so a dialog object used a second time does not start as ended. This
    // has to precede WM_INITDIALOG, since OnInitDialog may call EndDialog.
    m_bEnded = false;
    m_nEndCode = 0;
    // The builder needs the window attached above. A template without a build function gives an
    // empty dialog and still counts as success.
    fw::DialogBuilder builder(*this, widget);
    if (tpl->build) tpl->build(builder);
    return TRUE;
}

INT_PTR CDialog::DoModal() {
    if (!BuildDialog(fw::OwnerWindow(m_pParentWnd), false)) return -1;
    // Set before OnInitDialog runs, because EndDialog looks at it to choose between done() and
    // hide().
    m_bModal = true;
    SendMessage(WM_INITDIALOG, 0, 0);
    // OnInitDialog may already have ended the dialog.
    if (!m_bEnded && m_pBox) {
        m_pBox->setModal(true);
        m_pBox->exec();
    }
    // The result is the code EndDialog recorded, not what exec() returns. It is 0 if the box
    // closed without EndDialog.
    const int result = m_nEndCode;
    DestroyWindow();
    m_bModal = false;
    return result;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    m_nIDTemplate = nIDTemplate;
    // A null parent keeps the one given to the constructor. Unlike DoModal, the active window is
    // not used as a substitute.
    if (pParentWnd) m_pParentWnd = pParentWnd;
    QWidget* parent = m_pParentWnd && m_pParentWnd->GetSafeHwnd()
                          ? m_pParentWnd->GetSafeHwnd()->window()
                          : nullptr;
    if (!BuildDialog(parent, false)) return FALSE;
    m_bModal = false;
    SendMessage(WM_INITDIALOG, 0, 0);
    // A dialog ended in OnInitDialog is not shown, but Create still returns TRUE and the window
    // exists until DestroyWindow.
    if (!m_bEnded && m_pBox) m_pBox->show();
    return TRUE;
}

BOOL CDialog::DestroyWindow() {
    if (m_pBox) {
        // Comes first, so that closing the box cannot send messages to a dialog that is going
        // away. The cast holds because BuildDialog stores nothing but a DialogWidget in m_pBox.
        static_cast<fw::DialogWidget*>(m_pBox.data())->Forget();
        // Closing a visible box also ends a running exec() loop, with the code recorded so far.
        if (m_pBox->isVisible()) m_pBox->done(m_nEndCode);
    }
    m_pBox = nullptr;
    // The controls live until their windows are gone; PostNcDestroy may delete this dialog, so
    // they are held here, not in the dialog, by then.
    std::vector<std::unique_ptr<CWnd>> controls = std::move(m_controls);
    m_controls.clear();
    return CWnd::DestroyWindow();
}

void CDialog::ClearControls() {
    m_controls.clear();
}

// The code and the flag are stored before the box is touched, so a call from OnInitDialog is
// noticed by DoModal and Create. For a modal dialog, done() lets exec() return and DoModal then
// destroys the window. A modeless dialog is only hidden and keeps its window and controls. A child
// page has no box and only records the code.
void CDialog::EndDialog(int nResult) {
    m_nEndCode = nResult;
    m_bEnded = true;
    if (!m_pBox) return;
    if (m_bModal)
        m_pBox->done(nResult);
    else
        m_pBox->hide();
}

// This first pass also attaches members listed with DDX_Control, so an override can use them only
// after calling the base. DoModal and Create ignore the return value.
BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // A failed check leaves the dialog open, with the user already told.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::OnClose() {
    // Sent as a command instead of calling OnCancel directly, so a message map entry for IDCANCEL
    // applies here too.
    SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        return FALSE;
    }
    return TRUE;
}

// With no override there is nothing to exchange, and UpdateData succeeds.
void CDialog::DoDataExchange(CDataExchange*) {}

// A result of 0 is ambiguous: lpTrans tells a typed 0 (TRUE) from a missing control, an unreadable
// text or a number out of range (FALSE). It is set to FALSE first so that each early return
// reports failure.
UINT CDialog::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const {
    if (lpTrans) *lpTrans = FALSE;
    CString text;
    if (!GetDlgItem(nID)) return 0;
    GetDlgItemText(nID, text);
    text.Trim();
    const std::optional<long> value = text.IsEmpty() ? std::nullopt : fw::ParseLongC(text.str());
    const long lo = bSigned ? std::numeric_limits<int>::min() : 0;
    const long hi = bSigned ? std::numeric_limits<int>::max() : std::numeric_limits<UINT>::max();
    if (!value || *value < lo || *value > hi) return 0;
    if (lpTrans) *lpTrans = TRUE;
    // A negative number comes back as its unsigned bit pattern: "-1" with bSigned gives
    // 4294967295, which the caller casts back to int.
    return static_cast<UINT>(*value);
}

void CDialog::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) {
    CString text;
    // The same bits are shown in two ways: 4294967295 appears as -1 when signed.
    if (bSigned)
        text.Format("%d", static_cast<int>(nValue));
    else
        text.Format("%u", nValue);
    SetDlgItemText(nID, text);
}

void CDialog::CheckDlgButton(int nIDButton, UINT nCheck) {
    if (CWnd* button = GetDlgItem(nIDButton))
        fw::SetButtonCheck(button->GetSafeHwnd(), static_cast<int>(nCheck));
}

UINT CDialog::IsDlgButtonChecked(int nIDButton) const {
    CWnd* button = GetDlgItem(nIDButton);
    // A missing button reads as unchecked.
    return button ? static_cast<UINT>(fw::GetButtonCheck(button->GetSafeHwnd())) : 0;
}

// Both ends belong to the range, and ids without a control are skipped. If nIDCheckButton is
// outside the range, all its buttons are cleared.
void CDialog::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        CheckDlgButton(id, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED);
}

int CDialog::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const {
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (IsDlgButtonChecked(id) == BST_CHECKED) return id;
    return 0;
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
    if (!pWndCtrl) return;
    pWndCtrl->SetFocus();
    if (auto* edit = dynamic_cast<CEdit*>(pWndCtrl)) edit->SetSel(0, -1);
}

void CDialog::SetDefID(UINT nID) {
    m_nDefID = nID;
}

DWORD CDialog::GetDefID() const {
    // An id given to SetDefID wins over the button marked in the template; 0 means none was given
    // and brings the search back.
    if (m_nDefID) return m_nDefID;
    // The button made with BS_DEFPUSHBUTTON, else OK.
    if (m_hWnd)
        for (QPushButton* push : m_hWnd->findChildren<QPushButton*>())
            if (push->isDefault())
                if (CWnd* wnd = CWnd::FromHandle(push))
                    return static_cast<DWORD>(wnd->GetDlgCtrlID());
    return IDOK;
}

void CDialog::OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* lpDrawItemStruct) {
    // The item's own window is preferred, and the id is looked up only without one. A control that
    // is not OwnerDrawn is left unpainted.
    CWnd* control = lpDrawItemStruct && lpDrawItemStruct->hwndItem ? lpDrawItemStruct->hwndItem
                                                                   : GetDlgItem(nIDCtl);
    if (auto* drawn = dynamic_cast<fw::OwnerDrawn*>(control)) drawn->DrawItem(lpDrawItemStruct);
}

void CDialog::OnMeasureItem(int nIDCtl, MEASUREITEMSTRUCT* lpMeasureItemStruct) {
    if (auto* drawn = dynamic_cast<fw::OwnerDrawn*>(GetDlgItem(nIDCtl)))
        drawn->MeasureItem(lpMeasureItemStruct);
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        // Called directly, so a message map entry for WM_INITDIALOG is not consulted.
        return OnInitDialog();
    case WM_DRAWITEM:
    case WM_MEASUREITEM: {
        LRESULT result = 0;
        // The message map comes first: if an entry handles the request, its result is returned and
        // the virtual method is not called.
        if (DispatchMessageEntry(message, wParam, lParam, &result)) return result;
        if (message == WM_DRAWITEM)
            OnDrawItem(static_cast<int>(wParam), reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        else
            OnMeasureItem(static_cast<int>(wParam), reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        return TRUE;
    }
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

// The returned pointer stays valid as more controls are added, because the list moves the owning
// pointers and not the objects. It ends with ReleaseControl or DestroyWindow.
CWnd* CDialog::AdoptControl(std::unique_ptr<CWnd> control) {
    m_controls.push_back(std::move(control));
    return m_controls.back().get();
}

void CDialog::ReleaseControl(CWnd* control) {
    auto it = std::find_if(m_controls.begin(), m_controls.end(),
                           [control](const auto& owned) { return owned.get() == control; });
    // A control the dialog does not own, such as a member object, is left alone.
    if (it == m_controls.end()) return;
    (*it)->Detach(); // the widget stays
    // Deletes the object, so the caller's pointer is dead from here on. The detach has to come
    // first, while the object still exists.
    m_controls.erase(it);
}
