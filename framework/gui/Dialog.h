#pragma once
// CDialog: a dialog box on a QDialog, made from a dialog template (an id whose builder lays the
// controls out, framework/gui/DialogTemplates.h). Modal with DoModal (the EndDialog code: IDOK,
// IDCANCEL or another) or modeless with Create/DestroyWindow. Controls are reached by their ids;
// their notifications (BN_CLICKED, EN_CHANGE, LBN_SELCHANGE, CBN_SELCHANGE …) arrive as
// WM_COMMAND and go through the message map. Enter presses the default button (else OnOK),
// Escape and the close box call OnCancel. Owner-drawn controls ask the dialog to measure and
// paint their items (WM_MEASUREITEM/WM_DRAWITEM → OnMeasureItem/OnDrawItem, which by default
// hand the request to the control's own MeasureItem/DrawItem).

#include "framework/core/MessageService.h"
#include "framework/gui/Wnd.h"

#include <QPointer>

#include <memory>
#include <vector>

class CDataExchange;
struct DRAWITEMSTRUCT;
struct MEASUREITEMSTRUCT;
class QDialog;

namespace fw {
class DialogBuilder;
class DialogWidget;
// The window a modal dialog belongs to: the parent's top-level window, else the active one.
QWidget* OwnerWindow(CWnd* parent);
} // namespace fw

inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_DRAWITEM = 0x002B;
inline constexpr UINT WM_MEASUREITEM = 0x002C;

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Modal: builds the dialog, runs OnInitDialog and waits until EndDialog; gives its code
    // (-1 when the template is unknown).
    virtual INT_PTR DoModal();
    // Modeless: builds and shows the dialog; FALSE when the template is unknown.
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    BOOL DestroyWindow() override;

    // Ends a modal dialog with that code (a modeless one is hidden).
    void EndDialog(int nResult);
    BOOL IsModal() const { return m_bModal; }
    // The code EndDialog was given (0 until then).
    int GetEndCode() const { return m_nEndCode; }

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // The close box cancels, as Escape does.
    void OnClose() override;

    // Moves the values between the controls and the members (DoDataExchange): TRUE to read the
    // controls (and validate), FALSE to fill them. FALSE back when a value failed its check; the
    // user was told and the control has the focus.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* pDX);

    // Controls by id.
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
    void CheckDlgButton(int nIDButton, UINT nCheck);
    UINT IsDlgButtonChecked(int nIDButton) const;
    // Checks one radio button of the range and clears the others.
    void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
    // The checked radio button of the range, 0 when none.
    int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const;
    void GotoDlgCtrl(CWnd* pWndCtrl);
    // The default button: Enter presses it.
    void SetDefID(UINT nID);
    DWORD GetDefID() const;

    // Owner draw. The defaults hand the request to the control (CListBox, CComboBox, CButton).
    virtual void OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* lpDrawItemStruct);
    virtual void OnMeasureItem(int nIDCtl, MEASUREITEMSTRUCT* lpMeasureItemStruct);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The controls made by the template are owned here; a member control that takes one over
    // (DDX_Control, SubclassDlgItem) replaces it.
    CWnd* AdoptControl(std::unique_ptr<CWnd> control);
    // Gives up the dialog's own object of a control widget (for a member taking it over).
    void ReleaseControl(CWnd* control);

    UINT GetTemplateId() const { return m_nIDTemplate; }

protected:
    // Makes the dialog's widget and its controls, as a top-level window (modal or modeless) or,
    // for property pages, as a child of `parentWidget`. FALSE when the template is unknown.
    BOOL BuildDialog(QWidget* parentWidget, bool child);

    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    friend class fw::DialogWidget;
    void ClearControls();

    bool m_bModal = false;
    bool m_bEnded = false;
    int m_nEndCode = 0;
    UINT m_nDefID = 0;
    QPointer<QDialog> m_pBox; // the dialog box of a top-level dialog (null for pages)
    std::vector<std::unique_ptr<CWnd>> m_controls;
};
