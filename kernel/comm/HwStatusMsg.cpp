/*
 * Sets up two progress windows by filling in the members of their base class: template id, dialog
 * class and a table of field controls. The templates must be registered through
 * RegisterHwStatusDialogs before a window can be created from them.
 */
#include "kernel/comm/HwStatusMsg.h"

#include "framework/gui/DialogTemplates.h"
#include "framework/gui/StdIds.h"
#include "kernel/base/PhCenterDialog.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace {
// The position in a table is the field number: in the second one, 0 is the text and 3 the items
// read. Reordering the entries would send values to the wrong control.
const UINT kStatusFields[] = {hw::IDC_HW_STATUS_TEXT};
const UINT kRecdataFields[] = {hw::IDC_HW_RECDATA_TEXT, hw::IDC_HW_RECDATA_SERIAL,
                               hw::IDC_HW_RECDATA_LENGTH, hw::IDC_HW_RECDATA_ITEMS};
} // namespace

IMPLEMENT_DYNAMIC(CHwStatusMsg, CPhDlgModlMsg)
IMPLEMENT_DYNAMIC(CHwRecdataMsg, CPhDlgModlMsg)

CHwStatusMsg::CHwStatusMsg() {
    m_nTemplateID = hw::IDD_HW_STATUS;
    m_pDialogClass = RUNTIME_CLASS(CPhRecdevDlg);
    m_pTable = kStatusFields;
    m_nCount = 1;
}

CHwRecdataMsg::CHwRecdataMsg() {
    m_nTemplateID = hw::IDD_HW_RECDATA;
    m_pDialogClass = RUNTIME_CLASS(CPhRecdevDlg);
    m_pTable = kRecdataFields;
    // Must equal the number of entries in kRecdataFields; change both together.
    m_nCount = 4;
}

namespace hw {

void RegisterHwStatusDialogs(fw::ResourceModule& module) {
    fw::AddDialogTemplate(module, IDD_HW_STATUS, "Device", [](fw::DialogBuilder& b) {
        auto* column = new QVBoxLayout;
        column->addWidget(b.Static(IDC_HW_STATUS_TEXT, "Receiving device setting..."));
        column->addWidget(b.Button(IDCANCEL, "Cancel"));
        b.SetLayout(column, /*okCancel=*/false);
    });
    fw::AddDialogTemplate(module, IDD_HW_RECDATA, "Record receiving", [](fw::DialogBuilder& b) {
        auto* grid = new QGridLayout;
        // The text spans both columns; the rows below pair a caption with its value.
        grid->addWidget(b.Static(IDC_HW_RECDATA_TEXT, ""), 0, 0, 1, 2);
        grid->addWidget(b.Label("Serial number"), 1, 0);
        grid->addWidget(b.Static(IDC_HW_RECDATA_SERIAL, ""), 1, 1);
        grid->addWidget(b.Label("Record length"), 2, 0);
        grid->addWidget(b.Static(IDC_HW_RECDATA_LENGTH, ""), 2, 1);
        grid->addWidget(b.Label("Items read"), 3, 0);
        grid->addWidget(b.Static(IDC_HW_RECDATA_ITEMS, ""), 3, 1);
        grid->addWidget(b.Button(IDCANCEL, "Cancel"), 4, 1);
        b.SetLayout(grid, /*okCancel=*/false);
    });
}

} // namespace hw
