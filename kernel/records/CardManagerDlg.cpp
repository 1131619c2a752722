/*
 * Shows the devices stored on a PC-card in a modal dialog and erases one of them or the whole
 * card. The constructor reads the device records before a window exists, so ProcessCardManager can
 * show a message instead of an empty dialog. OnInitDialog prepares the columns and image lists,
 * and FillList turns the records into rows. The row index doubles as the device index, which
 * OnEraseDevice relies on. After an erase that leaves devices, count and record pointer are
 * fetched again before the list is refilled.
 */
#include "kernel/records/CardManagerDlg.h"

#include "framework/core/File.h"
#include "framework/core/MessageService.h"
#include "framework/gui/CmdTarget.h"
#include "framework/gui/DialogTemplates.h"
#include "framework/gui/IconResources.h"
#include "framework/gui/ListCtrl.h"
#include "framework/gui/Wnd.h"
#include "kernel/base/PhMessages.h"
#include "kernel/records/DeviceType.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The column titles must stay in the order in which MakeCardDeviceLine fills its columns, because
// both are matched by index.
constexpr fw::StringResource kStrings[] = {
    {IDS_CARDMAN_NODATA, "Communication|No data at the PC-card"},
    {IDS_CARDMAN_ERASECARD, "Communication|Delete all data at PC-card ?"},
    {IDS_CARDMAN_ERASEDEV, "Communication|Delete all data of selected device ?"},
    {IDS_CARDMAN_COLUMNS, "Device type|Object no.|Function|Size KB|Commands|Executed"},
};

constexpr unsigned kQuestion = MB_YESNO | MB_ICONQUESTION;

void BuildCardManager(fw::DialogBuilder& b) {
    auto* size = new QHBoxLayout;
    size->addWidget(b.Label("Card size:"));
    size->addWidget(b.Static(IDC_CARDMAN_SIZE, "", SS_RIGHT));
    size->addWidget(b.Label("KB"));
    size->addSpacing(16);
    size->addWidget(b.Label("Free:"));
    size->addWidget(b.Static(IDC_CARDMAN_FREE, "", SS_RIGHT));
    size->addWidget(b.Label("KB"));
    size->addStretch();
    auto* memory = new QVBoxLayout;
    memory->addLayout(size);
    // Single selection matters: OnEraseDevice asks for one selected row and erases just that
    // device.
    memory->addWidget(
        b.ListCtrl(IDC_CARDMAN_LIST, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(b.Button(IDC_CARDMAN_ERASEDEV, "Erase device"));
    buttons->addWidget(b.Button(IDC_CARDMAN_ERASECARD, "Erase card"));
    buttons->addStretch();
    // Labelled "Cancel" but carries IDOK, so it ends the dialog with IDOK, as a card erase does.
    // Erasures already made are not undone by it.
    buttons->addWidget(b.DefButton(IDOK, "Cancel"));
    auto* column = new QVBoxLayout;
    column->addWidget(b.Group("Memory", memory));
    column->addLayout(buttons);
    b.SetLayout(column, /*okCancel=*/false);
}

// The value is passed on as a long, so the format needs exactly one %ld.
CString Number(const char* format, long value) {
    CString text;
    text.Format(format, value);
    return text;
}

} // namespace

// Rounds down, so 2047 bytes give 1. Zero and negative amounts give 0, which keeps the free space
// from showing below zero when the used end lies past the size limit.
int64_t CardKilobytes(int64_t bytes) {
    return bytes > 0 ? bytes / 1024 : 0;
}

CardDeviceLine MakeCardDeviceLine(const TRACDEVINFO& device) {
    CardDeviceLine line;
    const CDeviceType* type = GetDeviceType(device.wDevType);
    // A device type that is not known still gets a row, with the general icon and its number as
    // the name, such as "Type 37".
    line.icon = type ? type->m_nDeviceIcon : IDI_DEVTYPE_DEVICE;
    if (type)
        type->GetDeviceTypeName(line.columns[0], device.wTypeWord);
    else
        line.columns[0] = Number("Type %ld", device.wDevType);
    // Padded with zeros to five digits: object 42 reads 00042.
    line.columns[1].Format("%05u", static_cast<unsigned>(device.wObjNumber));
    // Only the lowest bit decides: 3 gives "Set", 2 gives "Data".
    line.columns[2] = (device.wFunction & 1) ? "Set" : "Data";
    line.columns[3] = Number("%ld", static_cast<long>(CardKilobytes(device.nDataSize)));
    line.columns[4].Format("%02d", static_cast<int>(device.nRecords));
    line.columns[5].Format("%02d", static_cast<int>(device.nExecuted));
    return line;
}

std::vector<CardDeviceLine> MakeCardDeviceLines(std::span<const TRACDEVINFO> devices) {
    std::vector<CardDeviceLine> lines;
    lines.reserve(devices.size());
    for (const TRACDEVINFO& device : devices) lines.push_back(MakeCardDeviceLine(device));
    return lines;
}

std::span<const fw::StringResource> CardManagerStrings() {
    return kStrings;
}

void AddCardManagerTemplate(fw::ResourceModule& module) {
    fw::AddDialogTemplate(module, IDD_CARDMANAGER, "PC-card manager", BuildCardManager);
}

// Init comes first because the file name is read from m_card right after it. The record pointer is
// fetched only when CreateDevInfo has reported devices.
CCardManager::CCardManager(CWnd* pParentWnd) : CDialog(IDD_CARDMANAGER, pParentWnd) {
    m_card.Init();
    // A missing mailbox file is "no data": the way's own "not found" message is not shown.
    if (CFile::Exists(m_card.m_strFileName)) m_nDevices = m_card.CreateDevInfo();
    if (m_nDevices > 0) m_pInfo = m_card.GetTracInfo();
    LoadCharFld(IDS_CARDMAN_COLUMNS, m_titles);
}

void CCardManager::FillList() {
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_CARDMAN_LIST));
    if (!list) return;
    list->DeleteAllItems();
    // A null pointer or a count of 0 or less becomes an empty span, so the list is simply left
    // cleared.
    const std::span<const TRACDEVINFO> devices(
        m_pInfo, m_pInfo && m_nDevices > 0 ? static_cast<size_t>(m_nDevices) : 0);
    int index = 0;
    for (const CardDeviceLine& line : MakeCardDeviceLines(devices)) {
        const QIcon icon = fw::LoadIconResource(line.icon);
        // The image lists are not emptied on a refill, so the row uses the index Add returns, not
        // its own number. Adding the same icon to both lists in step keeps that one index right
        // for either.
        const int image = m_smallImages.Add(icon);
        m_largeImages.Add(icon);
        const int at = list->InsertItem(index, line.columns[0], image);
        // Column 0 was set by InsertItem. A failed insert returns a negative index and its other
        // columns are skipped.
        for (int c = 1; at >= 0 && c < kCardManColumns; ++c)
            list->SetItemText(at, c, line.columns[static_cast<size_t>(c)]);
        ++index;
    }
}

BOOL CCardManager::OnInitDialog() {
    // The base class goes first, before the controls are looked up. Image lists and columns must
    // then be ready before FillList adds rows that refer to them.
    CDialog::OnInitDialog();
    m_smallImages.Create(16, 16, ILC_COLOR | ILC_MASK, 0, 16);
    m_largeImages.Create(32, 32, ILC_COLOR | ILC_MASK, 0, 16);
    if (auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_CARDMAN_LIST))) {
        list->SetImageList(&m_largeImages, LVSIL_NORMAL);
        list->SetImageList(&m_smallImages, LVSIL_SMALL);
        for (int c = 0; c < kCardManColumns; ++c) {
            // A missing title leaves the heading empty but still inserts the column, so later
            // column indexes do not slip.
            const CString title =
                static_cast<size_t>(c) < m_titles.size() ? m_titles[size_t(c)] : CString();
            list->InsertColumn(c, title, LVCFMT_LEFT, kCardManColumnWidths[size_t(c)]);
        }
    }
    const int64_t size = m_card.GetSizeLimit();
    const int64_t used = static_cast<int64_t>(m_card.GetUsedEnd());
    SetDlgItemText(IDC_CARDMAN_SIZE, Number("%ld", static_cast<long>(CardKilobytes(size))));
    // The difference is taken in bytes and then rounded: a limit of 65536 with 10000 used shows 64
    // KB in size and 54 KB free.
    SetDlgItemText(IDC_CARDMAN_FREE, Number("%ld", static_cast<long>(CardKilobytes(size - used))));
    FillList();
    return TRUE;
}

void CCardManager::OnEraseDevice() {
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_CARDMAN_LIST));
    const int line = list ? list->GetNextItem(-1, LVNI_SELECTED) : -1;
    // GetNextItem gives -1 without a selection. The upper bound keeps the index within the devices
    // last read.
    if (line < 0 || line >= m_nDevices) return; // nothing chosen: nothing to ask
    if (static_cast<int>(PropsMsg(IDS_CARDMAN_ERASEDEV, kQuestion)) != IDYES) return;
    BeginWaitCursor();
    const int remaining = m_card.EraseDevice(line);
    if (remaining > 0) {
        m_nDevices = remaining;
        // The pointer from before the erase is replaced together with the count, so that FillList
        // reads a matching pair.
        m_pInfo = m_card.GetTracInfo();
        FillList();
    }
    EndWaitCursor();
    // Nothing is left to list, or the erase failed with a negative result; either way the dialog
    // closes, once the wait cursor is off.
    if (remaining <= 0) EndDialog(IDCANCEL);
}

void CCardManager::OnEraseCard() {
    if (static_cast<int>(PropsMsg(IDS_CARDMAN_ERASECARD, kQuestion)) != IDYES) return;
    m_card.EraseCard();
    // Count and pointer are cleared together so that nothing refers to the erased records while
    // the dialog closes.
    m_nDevices = 0;
    m_pInfo = nullptr;
    EndDialog(IDOK);
}

// Handles button clicks by control id and ends the dialog directly for IDOK and IDCANCEL. IDCANCEL
// has no button in the template but still closes the dialog; other commands and notifications go
// to the base class.
BOOL CCardManager::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_CARDMAN_ERASEDEV:
            OnEraseDevice();
            return TRUE;
        case IDC_CARDMAN_ERASECARD:
            OnEraseCard();
            return TRUE;
        case IDOK:
            EndDialog(IDOK);
            return TRUE;
        case IDCANCEL:
            EndDialog(IDCANCEL);
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

// The result of DoModal is not needed, since the handlers change the card while the dialog is
// open.
void ProcessCardManager() {
    CCardManager dlg;
    if (dlg.GetDeviceCount() > 0)
        dlg.DoModal();
    else
        PropsMsg(IDS_CARDMAN_NODATA, MB_OK | MB_ICONEXCLAMATION);
}
