/*
 * Supplies the object manager's texts, dialog layouts and menu, and the small dialogs that use
 * them. AddObjectManagerResources registers everything in a module under numeric ids, and each
 * dialog class later names its template by the same id, so registration has to come before a
 * dialog is shown. The dialogs only move strings between their members and their controls: callers
 * set the members beforehand and read the edited ones afterwards. Creating, deleting or upgrading
 * folders is not done here.
 */
#include "kernel/records/MngDialogs.h"

#include "framework/core/MessageService.h"
#include "framework/gui/Controls.h"
#include "framework/gui/DataExchange.h"
#include "framework/gui/DialogTemplates.h"
#include "framework/gui/ListCtrl.h"
#include "framework/gui/Menu.h"
#include "framework/gui/MenuResources.h"
#include "framework/gui/TreeCtrl.h"
#include "kernel/base/PhCenterDialog.h"
#include "kernel/base/PhMessages.h"
#include "kernel/records/MngFolders.h"

#include <QFormLayout>
#include <QVBoxLayout>

#include <cstring>

namespace {

// Entries with %s are format texts and need one string argument when shown.
const fw::StringResource kStrings[] = {
    {IDS_MNG_DEFAULT, "Default"},
    {IDS_MNG_REBUILD_ASK, "Object manager|Objects information missing. Create new ?"},
    {IDS_MNG_COL_NUMBER, "Object no."},
    {IDS_MNG_COL_NAME, "Object name"},
    {IDS_MNG_NOT_EMPTY, "Object manager|Directory not empty"},
    {IDS_MNG_DELETEDIR_ASK, "Object manager|Delete directory?"},
    {IDS_MNG_DELETEFILES_ASK, "Object manager|Delete selected objects?"},
    {IDS_MNG_DIR_EXISTS,
     "Object manager|Directory of the same name allready exists. Update object properties ?"},
    {IDS_MNG_CANNOT_CREATE, "Object manager|Can't create the directory."},
    {IDS_MNG_NEW_OBJECT, "New_object"},
    {IDS_MNG_TOO_LONG, "Object manager|These folders are listed now, but their paths are too "
                       "long to be kept for the next start (79 characters at most):\n%s"},
    {IDS_MNG_STAYED, "Object manager|These objects are open or in use and were not deleted:\n%s"},
    {IDS_MNG_BAD_DIRNAME, "Object manager|A folder's name must not begin with \".\" nor hold "
                          "\"\\\" or \"/\"."},
    {IDS_MNG_FILE_ERROR, "Object manager|%s"},
};

// The controls of the progress dialog that CUpgFilesMsg hands to its base class, the file line
// first and the count second.
constexpr UINT kProgressFields[] = {IDC_MNG_PROGRESS_FILE, IDC_MNG_PROGRESS_COUNT};

void BuildBar(fw::DialogBuilder& b) {
    // The bar lays both out itself (OnSize).
    b.Tree(IDC_MNG_TREE, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
    b.ListCtrl(IDC_MNG_LIST, LVS_REPORT | LVS_SHOWSELALWAYS);
}

// Does nothing when the control is absent or is not an edit field, so a wrong id goes unnoticed.
void Limit(CDialog& dlg, int id, int chars) {
    if (auto* edit = dynamic_cast<CEdit*>(dlg.GetDlgItem(id))) edit->LimitText(chars);
}

} // namespace

// Control ids are shared between the templates, and their control type differs: IDC_MNG_PARENT is
// a static text in the directory dialogs but an edit field in the upgrade dialog. An id therefore
// has to be read together with its template.
void AddObjectManagerResources(fw::ResourceModule& module) {
    module.AddStrings(kStrings);
    fw::AddDialogTemplate(module, IDD_MNG_BAR, "Object manager", BuildBar);
    fw::AddDialogTemplate(module, IDD_MNG_NEWDIR, "New object manager directory",
                          [](fw::DialogBuilder& b) {
                              auto* form = new QFormLayout;
                              form->addRow(b.Label("Parent:"), b.Static(IDC_MNG_PARENT, ""));
                              form->addRow(b.Label("New dir."), b.Edit(IDC_MNG_DIRNAME));
                              form->addRow(b.Label("Name"), b.Edit(IDC_MNG_SHOWN));
                              b.SetLayout(form);
                          });
    fw::AddDialogTemplate(module, IDD_MNG_APPENDDIR, "Append directory", [](fw::DialogBuilder& b) {
        auto* form = new QFormLayout;
        form->addRow(b.Label("Parent:"), b.Static(IDC_MNG_PARENT, ""));
        form->addRow(b.Label("Append:"), b.Edit(IDC_MNG_DIRNAME));
        b.SetLayout(form);
    });
    fw::AddDialogTemplate(module, IDD_MNG_DIRPROPS, "Object manager directory properties",
                          [](fw::DialogBuilder& b) {
                              auto* form = new QFormLayout;
                              form->addRow(b.Label("Name:"), b.Static(IDC_MNG_NAME, ""));
                              form->addRow(b.Label("Path:"), b.Static(IDC_MNG_PATH, ""));
                              form->addRow(b.Label("Objects:"), b.Static(IDC_MNG_COUNT, ""));
                              form->addRow(b.Label("Size:"), b.Static(IDC_MNG_SIZE, ""));
                              b.SetLayout(form);
                          });
    // Here IDC_MNG_PATH shows the object's number and IDC_MNG_NAME can be edited, whereas in the
    // directory properties the same two ids are plain texts for path and name.
    fw::AddDialogTemplate(module, IDD_MNG_FILEPROPS, "Object properties", [](fw::DialogBuilder& b) {
        auto* form = new QFormLayout;
        form->addRow(b.Label("Number:"), b.Static(IDC_MNG_PATH, ""));
        form->addRow(b.Label("Name:"), b.Edit(IDC_MNG_NAME));
        b.SetLayout(form);
    });
    fw::AddDialogTemplate(module, IDD_MNG_UPGRADE, "Upgrade", [](fw::DialogBuilder& b) {
        auto* form = new QFormLayout;
        form->addRow(b.Label("From:"), b.Edit(IDC_MNG_PARENT));
        form->addRow(b.Label("To:"), b.Edit(IDC_MNG_DIRNAME));
        b.SetLayout(form);
    });
    fw::AddDialogTemplate(module, IDD_MNG_UPGPROGRESS, "Upgrade", [](fw::DialogBuilder& b) {
        auto* column = new QVBoxLayout;
        column->addWidget(b.Static(IDC_MNG_PROGRESS_FILE, ""));
        column->addWidget(b.Static(IDC_MNG_PROGRESS_COUNT, ""));
        column->addWidget(b.Button(IDCANCEL, "Cancel"));
        // The progress dialog brings its own Cancel button, so the standard pair is left out.
        b.SetLayout(column, /*okCancel=*/false);
    });
    using fw::Item;
    using fw::Popup;
    using fw::Separator;
    fw::AddMenu(
        module, IDR_MNG_MENU,
        {Popup("Directories",
               {Item("New", ID_MNG_NEWDIR), Item("Append", ID_MNG_CONNECTDIR),
                Item("Delete", ID_MNG_DELETEDIR), Separator(), Item("Upgrade", ID_MNG_UPGRADEDIR),
                Separator(), Item("Properties", ID_MNG_PROPSDIR)}),
         Popup("Files", {Item("Open", ID_MNG_OPENFILE), Separator(), Item("New", ID_MNG_NEWFILE),
                         Item("Delete", ID_MNG_DELETEFILE), Separator(),
                         Item("Properties", ID_MNG_PROPSFILE)})});
}

// Null and empty names are refused. The test on the first character rules out "." and ".." along
// with names such as ".old", and the separator test keeps the name to a single level: "north"
// passes, "north/east" does not.
bool IsFolderNameUsable(const char* name) {
    return name && *name && name[0] != '.' && std::strpbrk(name, "\\/") == nullptr;
}

CMngNewDirDlg::CMngNewDirDlg(CWnd* pParentWnd) : CDialog(IDD_MNG_NEWDIR, pParentWnd) {}

BOOL CMngNewDirDlg::OnInitDialog() {
    const BOOL result = CDialog::OnInitDialog();
    // The limits can be set only now, when the controls exist. They restrict what the user types
    // and do not shorten a text the program has already put in.
    Limit(*this, IDC_MNG_DIRNAME, MNG_NAME_MAX);
    Limit(*this, IDC_MNG_SHOWN, MNG_NAME_MAX);
    return result;
}

// Runs once to fill the controls and again to read them when the dialog is accepted. The parent is
// only displayed, so it is written on the first pass and never read back.
void CMngNewDirDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    if (!pDX->m_bSaveAndValidate) SetDlgItemText(IDC_MNG_PARENT, m_strParent);
    DDX_Text(pDX, IDC_MNG_DIRNAME, m_strDir);
    // An empty name is let through without a message, so the caller has to expect an empty
    // m_strDir after OK.
    if (pDX->m_bSaveAndValidate && !m_strDir.IsEmpty() && !IsFolderNameUsable(m_strDir)) {
        PropsMsg(IDS_MNG_BAD_DIRNAME, MB_OK | MB_ICONEXCLAMATION);
        // Fail throws to abandon the exchange, so the dialog stays open and m_strName is not read.
        // m_strDir already holds the refused text by then.
        pDX->Fail();
    }
    DDX_Text(pDX, IDC_MNG_SHOWN, m_strName);
}

CMngAppendDirDlg::CMngAppendDirDlg(CWnd* pParentWnd) : CDialog(IDD_MNG_APPENDDIR, pParentWnd) {}

void CMngAppendDirDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    if (!pDX->m_bSaveAndValidate) SetDlgItemText(IDC_MNG_PARENT, m_strParent);
    // Unlike the new directory's name, this text is taken as typed, with no check for separators,
    // since it is a path. The caller has to validate it.
    DDX_Text(pDX, IDC_MNG_DIRNAME, m_strPath);
}

CMngDirPropsDlg::CMngDirPropsDlg(CWnd* pParentWnd) : CDialog(IDD_MNG_DIRPROPS, pParentWnd) {}

void CMngDirPropsDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // All four fields are display only, so there is nothing to read back.
    if (pDX->m_bSaveAndValidate) return;
    SetDlgItemText(IDC_MNG_NAME, m_strName);
    SetDlgItemText(IDC_MNG_PATH, m_strPath);
    SetDlgItemText(IDC_MNG_COUNT, m_strCount);
    SetDlgItemText(IDC_MNG_SIZE, m_strSize);
}

CMngFilePropsDlg::CMngFilePropsDlg(CWnd* pParentWnd) : CDialog(IDD_MNG_FILEPROPS, pParentWnd) {}

BOOL CMngFilePropsDlg::OnInitDialog() {
    const BOOL result = CDialog::OnInitDialog();
    Limit(*this, IDC_MNG_NAME, MNG_NAME_MAX);
    return result;
}

void CMngFilePropsDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // The number identifies the object and is only shown; the name below it is exchanged in both
    // directions.
    if (!pDX->m_bSaveAndValidate) SetDlgItemText(IDC_MNG_PATH, m_strFile);
    DDX_Text(pDX, IDC_MNG_NAME, m_strName);
}

CMngUpgradeDlg::CMngUpgradeDlg(CWnd* pParentWnd) : CDialog(IDD_MNG_UPGRADE, pParentWnd) {}

// Both paths go both ways, so values the caller sets beforehand appear as defaults. Neither is
// checked here.
void CMngUpgradeDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_MNG_PARENT, m_strSource);
    DDX_Text(pDX, IDC_MNG_DIRNAME, m_strTarget);
}

// The progress message for an upgrade differs from its base class only in the values its
// constructor sets: the template, the dialog class to create and the table of text controls.
IMPLEMENT_DYNAMIC(CUpgFilesMsg, CPhDlgModlMsg)

CUpgFilesMsg::CUpgFilesMsg() {
    m_nTemplateID = IDD_MNG_UPGPROGRESS;
    m_pDialogClass = RUNTIME_CLASS(CPhRecdevDlg);
    m_pTable = kProgressFields;
    // Must equal the number of entries in kProgressFields, because the table is passed on as a
    // bare pointer without its length.
    m_nCount = 2;
}
