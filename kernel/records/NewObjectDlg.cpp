/*
 * Lays out two small dialogs with Qt forms, registers them and their message in a resource module,
 * and moves the typed values into the dialogs' members. The object dialog does this through
 * DoDataExchange, which also checks the input; the heading dialog copies its text by hand in
 * OnInitDialog and OnOK. AddNewObjectTemplates supplies the templates that the two constructors
 * name by id.
 */
#include "kernel/records/NewObjectDlg.h"

#include "framework/gui/Controls.h"
#include "framework/gui/DataExchange.h"
#include "framework/gui/DialogTemplates.h"
#include "kernel/base/PhMessages.h"

#include <QFormLayout>

#include <cstring>

namespace {

const fw::StringResource kStrings[] = {
    {IDS_NEWOBJ_BAD_NUMBER, "New object|The object number names the object file: it must not be "
                            "empty nor hold \"\\\", \"/\" or \":\"."},
};

void BuildNewObject(fw::DialogBuilder& b) {
    auto* form = new QFormLayout;
    form->addRow(b.Label("Obj.no."), b.Edit(IDC_NEWOBJ_NUMBER));
    form->addRow(b.Label("Obj.name"), b.Edit(IDC_NEWOBJ_NAME));
    form->addRow(b.Label("Device type"), b.Edit(IDC_NEWOBJ_TYPE, ES_AUTOHSCROLL | ES_NUMBER));
    b.SetLayout(form);
}

void BuildNewHeading(fw::DialogBuilder& b) {
    auto* form = new QFormLayout;
    form->addRow(b.Label("Name:"), b.Edit(IDC_HEADING_NAME));
    auto* column = new QVBoxLayout;
    column->addLayout(form);
    column->addLayout(b.OkCancel("Execute", "Cancel"));
    // The column already holds its own Execute and Cancel pair, hence false here.
    b.SetLayout(column, /*okCancel=*/false);
}

// A missing control or one that is not a CEdit gives null in the cast and is skipped.
void Limit(CDialog& dlg, int id, int chars) {
    if (auto* edit = dynamic_cast<CEdit*>(dlg.GetDlgItem(id))) edit->LimitText(chars);
}

} // namespace

void AddNewObjectTemplates(fw::ResourceModule& module) {
    module.AddStrings(kStrings);
    fw::AddDialogTemplate(module, IDD_NEW_OBJECT, "New object", BuildNewObject);
    fw::AddDialogTemplate(module, IDD_NEW_HEADING, "New directory", BuildNewHeading);
}

bool IsObjectNumberUsable(const char* number) {
    // The null and empty tests must come before strpbrk, which needs a string. "12/3" is refused,
    // "123" passes.
    return number && *number && std::strpbrk(number, NEWOBJ_REFUSED_CHARS) == nullptr;
}

CNewObjectDlg::CNewObjectDlg(CWnd* pParentWnd) : CDialog(IDD_NEW_OBJECT, pParentWnd) {}

BOOL CNewObjectDlg::OnInitDialog() {
    const BOOL result = CDialog::OnInitDialog();
    Limit(*this, IDC_NEWOBJ_NAME, NEWOBJ_TEXT_MAX);
    return result;
}

void CNewObjectDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_NEWOBJ_NUMBER, m_strObjNum);
    // Checked only while saving: when the dialog is filled, the number may still be empty. A
    // refused text has by then already reached m_strObjNum.
    if (pDX->m_bSaveAndValidate && !IsObjectNumberUsable(m_strObjNum)) {
        PropsMsg(IDS_NEWOBJ_BAD_NUMBER, MB_OK | MB_ICONEXCLAMATION);
        pDX->Fail();
    }
    DDX_Text(pDX, IDC_NEWOBJ_NAME, m_strObjName);
    DDX_Text(pDX, IDC_NEWOBJ_TYPE, m_nObjType);
    // Stands right after the exchange of the type, as it tests the value just read: 100 passes,
    // 101 does not.
    DDV_MinMaxInt(pDX, m_nObjType, 0, NEWOBJ_TYPE_MAX);
}

CNewHeadingDlg::CNewHeadingDlg(CWnd* pParentWnd) : CDialog(IDD_NEW_HEADING, pParentWnd) {}

BOOL CNewHeadingDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    Limit(*this, IDC_HEADING_NAME, NEWOBJ_TEXT_MAX);
    SetDlgItemText(IDC_HEADING_NAME, m_strName);
    if (CWnd* edit = GetDlgItem(IDC_HEADING_NAME)) GotoDlgCtrl(edit);
    return FALSE; // the focus is set
}

// Takes the text without a check, so an empty heading is accepted too.
void CNewHeadingDlg::OnOK() {
    GetDlgItemText(IDC_HEADING_NAME, m_strName);
    EndDialog(IDOK);
}
