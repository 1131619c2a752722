/*
 * Edits one CDevModeTable item at a time through a single set of controls. The table must be
 * filled from the registry or a file before the dialog opens, because OnInitDialog builds the list
 * from it. Choosing another line stores the controls into the current item and then loads the new
 * one; "Execute" stores the last item. Until the caller saves the table, the changes stay in
 * memory. EditObjectReceptionModes runs the whole sequence on an object file.
 */
#include "kernel/records/ReceptionModesDlg.h"

#include "framework/core/File.h"
#include "framework/core/MessageService.h"
#include "framework/gui/CmdTarget.h"
#include "framework/gui/DialogTemplates.h"
#include "framework/gui/ListBox.h"
#include "framework/gui/Wnd.h"
#include "kernel/records/DeviceType.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr UINT kMaxDayBegin = 23;

void BuildSetDevMode(fw::DialogBuilder& b) {
    auto* receive = new QVBoxLayout;
    receive->addWidget(b.Radio(IDC_DEVMODE_ALLDATA, "All data", true));
    receive->addWidget(b.Radio(IDC_DEVMODE_NEWONLY, "Not received only"));
    auto* store = new QVBoxLayout;
    const char* storeTexts[] = {"Whole record", "Days", "Weeks", "Months", "Three moths", "Years"};
    // Relies on the store ids being consecutive and in the order of the store modes. The six texts
    // match ids 21177 to 21182; a further id needs a further text, or the loop reads past the
    // array.
    for (int i = 0; i <= IDC_DEVMODE_YEARS - IDC_DEVMODE_WHOLE; ++i)
        store->addWidget(b.Radio(IDC_DEVMODE_WHOLE + i, storeTexts[i], i == 0));
    auto* day = new QHBoxLayout;
    day->addWidget(b.Label("Start of day at"));
    day->addWidget(b.Edit(IDC_DEVMODE_DAYBEGIN));
    day->addWidget(b.Label("o'clock"));

    auto* right = new QVBoxLayout;
    right->addWidget(b.Static(IDC_DEVMODE_OBJECT, "General"));
    right->addWidget(b.Group("Receive mode", receive));
    right->addWidget(b.Group("Store mode", store));
    right->addLayout(day);
    auto* row = new QHBoxLayout;
    // LBS_STANDARD sorts the lines and makes the list report selection changes, which OnCommand
    // waits for.
    row->addWidget(b.ListBox(IDC_DEVMODE_TYPES, LBS_STANDARD));
    row->addLayout(right);
    auto* column = new QVBoxLayout;
    column->addLayout(row);
    column->addLayout(b.OkCancel("Execute", "Cancel"));
    b.SetLayout(column, /*okCancel=*/false);
}

} // namespace

void AddSetDevModeTemplate(fw::ResourceModule& module) {
    fw::AddDialogTemplate(module, IDD_SETDEVMODE, "Data reception properties setup",
                          BuildSetDevMode);
}

CSetDevModeDlg::CSetDevModeDlg(CWnd* pParentWnd) : CDialog(IDD_SETDEVMODE, pParentWnd) {}

int CSetDevModeDlg::LoadDevsViaFile(CFile& file, WORD usedPlaces, const CString& objectText) {
    m_table.LoadDevsViaFile(file, usedPlaces);
    m_strObject = objectText;
    return 1;
}

// An index outside the table is ignored: the controls and the current item stay as they were.
void CSetDevModeDlg::LoadDev(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_table.Items().size()) return;
    m_nCurItem = index;
    const EMEMODITEM& item = m_table.Items()[static_cast<size_t>(index)];
    SetDlgItemInt(IDC_DEVMODE_DAYBEGIN, item.dayBegin, FALSE);
    const CDeviceType* type = GetDeviceType(item.devType);
    // A type that is not registered counts as having no fixed modes, so its buttons stay enabled.
    const bool fixedReceive = type && type->m_bFixedReceiveMode;
    const bool fixedStore = type && type->m_bFixedStoreMode;
    for (int id = IDC_DEVMODE_ALLDATA; id <= IDC_DEVMODE_NEWONLY; ++id)
        if (CWnd* button = GetDlgItem(id)) button->EnableWindow(!fixedReceive);
    CheckRadioButton(IDC_DEVMODE_ALLDATA, IDC_DEVMODE_NEWONLY,
                     fixedReceive || !item.NewOnly() ? IDC_DEVMODE_ALLDATA : IDC_DEVMODE_NEWONLY);
    for (int id = IDC_DEVMODE_WHOLE; id <= IDC_DEVMODE_YEARS; ++id)
        if (CWnd* button = GetDlgItem(id)) button->EnableWindow(!fixedStore);
    // Keeps the id below inside the radio group: store mode 3 gives 21180, whereas 7 would give
    // 21184, the id of the object text.
    const int store = fixedStore ? 0 : UsableDevMode(item).StoreMode();
    CheckRadioButton(IDC_DEVMODE_WHOLE, IDC_DEVMODE_YEARS, IDC_DEVMODE_WHOLE + store);
}

// The hour is checked before the item is touched, so a refusal leaves no half-stored item. The
// radio groups are read even when disabled; a type with fixed modes therefore gets the first
// choice that LoadDev showed.
bool CSetDevModeDlg::SaveDev(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_table.Items().size()) return false;
    BOOL translated = FALSE;
    const UINT dayBegin = GetDlgItemInt(IDC_DEVMODE_DAYBEGIN, &translated, FALSE);
    // An empty field or text that is no number fails the translation; 24 translates but is out of
    // range.
    if (!translated || dayBegin > kMaxDayBegin) {
        MessageBeep(MB_OK);
        return false;
    }
    const int store = GetCheckedRadioButton(IDC_DEVMODE_WHOLE, IDC_DEVMODE_YEARS);
    const int receive = GetCheckedRadioButton(IDC_DEVMODE_ALLDATA, IDC_DEVMODE_NEWONLY);
    EMEMODITEM& item = m_table.Items()[static_cast<size_t>(index)];
    item.dayBegin = static_cast<WORD>(dayBegin);
    item.modes = EMEMODITEM::MakeModes(receive == IDC_DEVMODE_NEWONLY ? 1 : 0,
                                       store ? store - IDC_DEVMODE_WHOLE : 0);
    item.reserved = 0;
    return true;
}

BOOL CSetDevModeDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (!m_strObject.IsEmpty()) SetDlgItemText(IDC_DEVMODE_OBJECT, m_strObject);
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_DEVMODE_TYPES));
    if (!list) return TRUE;
    const auto& items = m_table.Items();
    for (size_t i = 0; i < items.size(); ++i) {
        const CDeviceType* type = GetDeviceType(items[i].devType);
        if (!type) continue;
        const int line = list->AddString(type->m_pszName ? type->m_pszName : "");
        // Sorting separates line numbers from item numbers, and skipped types shift them too, so
        // each line carries its item's index.
        list->SetItemData(line, i);
    }
    if (list->GetCount() > 0) {
        list->SetCurSel(0);
        // The first line after sorting need not be item 0. With an empty list the current item
        // stays -1, which SaveDev refuses.
        LoadDev(static_cast<int>(list->GetItemData(0)));
    } else {
        // No device type: nothing to choose, nothing to change.
        for (int id = IDC_DEVMODE_ALLDATA; id <= IDC_DEVMODE_DAYBEGIN; ++id)
            if (CWnd* control = GetDlgItem(id)) control->EnableWindow(FALSE);
    }
    return TRUE;
}

void CSetDevModeDlg::OnOK() {
    // The result does not hold the dialog open: with an hour that is refused, it ends with IDOK
    // and the item keeps its former modes.
    SaveDev(m_nCurItem);
    EndDialog(IDOK);
}

BOOL CSetDevModeDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_DEVMODE_TYPES && HIWORD(wParam) == LBN_SELCHANGE) {
        // Must come before LoadDev, which overwrites the controls and the current index.
        SaveDev(m_nCurItem);
        auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_DEVMODE_TYPES));
        const int line = list ? list->GetCurSel() : -1;
        if (line >= 0) LoadDev(static_cast<int>(list->GetItemData(line)));
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// The file must be open for reading and writing, and its exceptions reach the caller. Cancel
// returns before the first write.
int EditObjectReceptionModes(CFile& file, const CString& objectText) {
    WORD used = ReadModeCount(file);
    file.Seek(static_cast<int64_t>(EME_MODE_TABLE_OFFSET), CFile::begin);
    CSetDevModeDlg dlg;
    dlg.LoadDevsViaFile(file, used, objectText);
    if (dlg.DoModal() != IDOK) return 0;
    // Loading has moved the position, so the table has to be sought again.
    file.Seek(static_cast<int64_t>(EME_MODE_TABLE_OFFSET), CFile::begin);
    dlg.SaveDevsViaFile(file, used);
    // Written last, with the count that the merge may have raised; if writing the table throws,
    // the head keeps the old count.
    WriteModeCount(file, used);
    return 1;
}
