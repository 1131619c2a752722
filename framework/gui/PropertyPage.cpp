/*
 * Builds a dialog template into a sheet's tab and supplies the default answers to the sheet's
 * questions. CreatePage must come before OnSetActive, because it creates the window and arms the
 * flag that lets the first showing skip the refill.
 */
#include "framework/gui/PropertyPage.h"

#include "framework/core/Resources.h"
#include "framework/gui/DialogTemplates.h"
#include "framework/gui/PropertySheet.h"

#include <QVBoxLayout>
#include <QWidget>

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption)
    : CDialog(nIDTemplate), m_nIDCaption(nIDCaption) {}

CPropertyPage::~CPropertyPage() = default;

CString CPropertyPage::GetCaption() const {
    CString caption;
    // A caption id whose string cannot be loaded falls back to the template's caption, and a
    // missing template gives an empty text.
    if (m_nIDCaption && LoadString(caption, m_nIDCaption)) return caption;
    const fw::DialogTemplate* tpl = fw::FindDialogTemplate(m_nIDTemplate);
    return tpl ? tpl->caption : CString();
}

BOOL CPropertyPage::CreatePage(QWidget* tab) {
    if (m_hWnd) return TRUE;
    if (!BuildDialog(tab, true)) return FALSE;
    auto* layout = tab->layout() ? tab->layout() : new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_hWnd);
    // Armed again on each build, so a page rebuilt for a second run also counts as new.
    m_bFirstSetActive = TRUE;
    SendMessage(WM_INITDIALOG, 0, 0);
    // Tested again because handling WM_INITDIALOG may have destroyed the window.
    return m_hWnd != nullptr;
}

BOOL CPropertyPage::OnSetActive() {
    if (m_bFirstSetActive)
        m_bFirstSetActive = FALSE;
    else
        UpdateData(FALSE);
    return TRUE;
}

BOOL CPropertyPage::OnKillActive() {
    return UpdateData(TRUE);
}

BOOL CPropertyPage::OnApply() {
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset() {
    OnCancel();
}

BOOL CPropertyPage::OnQueryCancel() {
    return TRUE;
}

void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

void CPropertyPage::SetModified(BOOL bChanged) {
    m_bModified = bChanged;
    if (CPropertySheet* sheet = GetSheet()) sheet->PageModified();
}
