// The object window's commands: one table of the commands with their update handlers, and the
// handlers. They work on the selected entries, most on the first selected one.

#include "kernel/records/ZuviDoc.h"

#include "framework/core/MessageService.h"
#include "framework/gui/Clipboard.h"
#include "framework/gui/CmdUI.h"
#include "framework/gui/Menu.h"
#include "framework/gui/StdIds.h"
#include "kernel/base/PhMessages.h"
#include "kernel/comm/HwInfo.h"
#include "kernel/comm/HwLayer.h"
#include "kernel/comm/HwModemInfo.h"
#include "kernel/records/DeviceType.h"
#include "kernel/records/ObjectMenu.h"
#include "kernel/records/TraseConnection.h"
#include "kernel/records/TraseDoc.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

// clang-format off
BEGIN_MESSAGE_MAP(CZuviDoc, CKexalDoc)
// The object file is written by every operation at once: there is nothing to save, and a save
// through the framework would write an empty file.
ON_COMMAND(ID_FILE_SAVE, OnFileSaveNothing)
ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveNothing)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateFileSave)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_AS, OnUpdateFileSave)
// command                           handler                       enabled when
ON_COMMAND(ID_ZUVI_OPEN_TRADOC,      OnOpenTradoc)
ON_UPDATE_COMMAND_UI(ID_ZUVI_OPEN_TRADOC, OnUpdateEditCut)       // a selected entry has data
ON_COMMAND(ID_ZUVI_DELETE_TRADOC,    OnDeleteTradoc)
ON_UPDATE_COMMAND_UI(ID_ZUVI_DELETE_TRADOC, OnUpdateAddDir)      // some entry is selected
ON_COMMAND(ID_ZUVI_ADD_DIR,          OnAddDir)
ON_UPDATE_COMMAND_UI(ID_ZUVI_ADD_DIR, OnUpdateAddDir)
ON_COMMAND(ID_EDIT_COPY,             OnEditCopy)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY,   OnUpdateEditCut)
ON_COMMAND(ID_EDIT_CUT,              OnEditCut)
ON_UPDATE_COMMAND_UI(ID_EDIT_CUT,    OnUpdateEditCut)
ON_COMMAND(ID_EDIT_PASTE,            OnEditPaste)
ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE,  OnUpdateEditPaste)          // and the clipboard has entries
ON_COMMAND(ID_ZUVI_NEW_DEVICE_AUTO,  OnNewDeviceAuto)
ON_UPDATE_COMMAND_UI(ID_ZUVI_NEW_DEVICE_AUTO, SetDeviceMenus)    // always; fills the submenu
ON_COMMAND_RANGE(ID_ZUVI_NEW_DEVICE_FIRST, ID_ZUVI_NEW_DEVICE_LAST, OnNewDevice)
ON_COMMAND_RANGE(ID_DEVTYPE_VARIANT_FIRST, ID_DEVTYPE_VARIANT_LAST, OnNewDeviceViaDevType)
ON_COMMAND(ID_ZUVI_RECEIVE_DATA,     OnDirectReceiveData)
ON_UPDATE_COMMAND_UI(ID_ZUVI_RECEIVE_DATA, OnUpdateReceiveData)  // the first selected: a device
ON_COMMAND(ID_ZUVI_RECEIVE_PROFILE,  OnDirectReceiveProfile)
ON_UPDATE_COMMAND_UI(ID_ZUVI_RECEIVE_PROFILE, OnUpdateReceiveProfile) // and it has profiles
ON_COMMAND(ID_ZUVI_TRSET_INSTALL,    OnTrsetInstall)
ON_UPDATE_COMMAND_UI(ID_ZUVI_TRSET_INSTALL, OnUpdateTrsetInstall) // and its type installs
ON_COMMAND(ID_ZUVI_TRSET_MODEM,      OnTrsetModem)
ON_UPDATE_COMMAND_UI(ID_ZUVI_TRSET_MODEM, OnUpdateTrsetModem)    // and its way is the modem
ON_COMMAND(ID_ZUVI_EVENTS_REPORT,    OnEventsReport)
ON_UPDATE_COMMAND_UI(ID_ZUVI_EVENTS_REPORT, OnUpdateEventsReport) // a record has an event report
ON_COMMAND(ID_ZUVI_SET_DEVICE_MODE,  OnSetDeviceMode)            // always
END_MESSAGE_MAP()
// clang-format on

namespace {

// The masked value has to equal one of the kinds as a whole; sharing bits with it is not enough. A
// sub-kind of 0x0942 masks to 0x0900 and passes, while 0x1942 masks to 0x1900 and does not.
constexpr WORD kProfileKindMask = 0x3900;
constexpr WORD kProfileKinds[] = {0x0900, 0x1100};
// Both ends of the id range count, hence the 1. SetDeviceMenus adds no more types than this, so
// their ids stay inside the range that the message map sends to OnNewDevice.
constexpr int kMaxTypeCommands =
    static_cast<int>(ID_ZUVI_NEW_DEVICE_LAST - ID_ZUVI_NEW_DEVICE_FIRST + 1);

// Accepts null, so the result of GetEme can be passed in unchecked.
bool IsDeviceEntry(const CEmeItem* item) {
    return item && item->IsDevice() && !item->IsHeading();
}

// Compares the first five characters without regard to case; what follows them does not matter. A
// shorter text such as "mod" fails at its terminating zero, so nothing is read past its end. The
// text must not be null.
bool BeginsWithModem(const char* text) {
    static constexpr char kModem[] = "modem";
    for (size_t i = 0; i + 1 < sizeof kModem; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != kModem[i]) return false;
    }
    return true;
}

} // namespace

// Besides being a device, the entry needs a stored block, because the commands that call this go
// on to open its settings. They have to expect null.
CEmeItem* CZuviDoc::SelectedDevice() const {
    CEmeItem* item = GetEme(FirstSelected());
    return IsDeviceEntry(item) && item->m_dwSize > 0 ? item : nullptr;
}

// ---- the commands -----------------------------------------------------------------------------

void CZuviDoc::OnOpenTradoc() {
    OpenSelectedEntry();
}

void CZuviDoc::OnDeleteTradoc() {
    if (PropsMsg(IDS_ZUVI_DELETE_ASK, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    // The selection is taken over from the tree before the delete, which works on the entries and
    // not on the tree.
    SelectEmesFromTree();
    CString error;
    // A failure without a text shows no message; the other commands here treat an empty error the
    // same way.
    if (!DeleteSelectedItems(&error) && !error.IsEmpty()) ShowFileError(error);
    UpdateAllViews(nullptr);
}

void CZuviDoc::OnAddDir() {
    AddTracLabel();
}

void CZuviDoc::OnEditCopy() {
    CString error;
    std::unique_ptr<COleDataSource> source = SelectedToOle(&error);
    if (source)
        source->SetClipboard();
    else if (!error.IsEmpty())
        ShowFileError(error);
}

// The entries are deleted only after their copy has been handed to the clipboard, and a failed
// copy ends the command with nothing lost. OnDeleteTradoc asks its own question, so answering no
// leaves a plain copy.
void CZuviDoc::OnEditCut() {
    CString error;
    std::unique_ptr<COleDataSource> source = SelectedToOle(&error);
    if (!source) {
        if (!error.IsEmpty()) ShowFileError(error);
        return;
    }
    source->SetClipboard();
    OnDeleteTradoc();
}

void CZuviDoc::OnEditPaste() {
    COleDataObject data;
    if (!data.AttachClipboard()) return;
    CString error;
    // The entries go under the first selected one. If there is no such entry, AppendFromMem
    // returns 0 without a text and the command ends silently.
    if (!AppendFromOle(&data, FirstSelected(), &error) && !error.IsEmpty()) ShowFileError(error);
}

void CZuviDoc::OnNewDevice(UINT nID) {
    // The 0 says that the number is a menu command id and not a type id.
    NewDeviceViaType(static_cast<int>(nID), 0);
}

void CZuviDoc::OnDirectReceiveData() {
    ReceiveSelected(0);
}

void CZuviDoc::OnDirectReceiveProfile() {
    ReceiveSelected(1);
}

void CZuviDoc::ReceiveSelected(int bProfile) {
    CEmeItem* item = SelectedDevice();
    if (!item || !OpenTracSettings(item)) return;
    ReceiveFromTracer(item, bProfile, 0);
    // The settings document is needed for the reception only. It is tested again because the entry
    // may no longer have one at this point.
    if (item->m_pDoc) DeleteSlaveDoc(item);
    UpdateAllViews(nullptr);
}

void CZuviDoc::OnTrsetInstall() {
    CEmeItem* item = SelectedDevice();
    if (!item || !OpenTracSettings(item)) return;
    auto* settings = dynamic_cast<CTraseDoc*>(item->m_pDoc);
    // A document of another class gives null here and ends in the same message as a device that is
    // not on a serial port.
    if (!settings || !kex::IsSerialPortObject(settings->m_pHwInfo)) {
        PropsMsg(IDS_ZUVI_INSTALL_COM_ONLY, MB_OK | MB_ICONEXCLAMATION);
    } else if (EditTracInstalls(item) == IDOK) {
        SaveTracSettings(item);
    }
    // Reached from every branch above. Changes are saved before this or, when the dialog was not
    // confirmed, go with the document.
    DeleteSlaveDoc(item);
    UpdateAllViews(nullptr);
}

void CZuviDoc::OnTrsetModem() {
    // Connect keeps the device's modem call up across commands; a second one drops it.
    CEmeItem* item = SelectedDevice();
    if (!item) return;
    // The kept connection is not tied to an entry: the second command drops it whichever device is
    // selected by then.
    if (hw::IsModemConnectionKept()) {
        GlobalUnconnect();
        return;
    }
    if (!OpenTracSettings(item)) return;
    if (auto* settings = dynamic_cast<CTraseDoc*>(item->m_pDoc))
        hw::KeepModemConnection(settings->m_pHwInfo);
    // The connection object belongs to the settings document, so it has to be handed to
    // KeepModemConnection before the document is deleted.
    DeleteSlaveDoc(item);
    UpdateAllViews(nullptr);
}

void CZuviDoc::OnEventsReport() {
    DoCreateReport(1, 1, -1, nullptr);
}

void CZuviDoc::OnSetDeviceMode() {
    SetDevRecType();
}

// ---- the update handlers ----------------------------------------------------------------------

void CZuviDoc::OnUpdateEditCut(CCmdUI* pCmdUI) {
    pCmdUI->Enable(IsAnySelected(1));
}

void CZuviDoc::OnUpdateAddDir(CCmdUI* pCmdUI) {
    pCmdUI->Enable(IsAnySelected(0));
}

void CZuviDoc::OnUpdateEditPaste(CCmdUI* pCmdUI) {
    // Only the presence of the format is tested. The contents are decoded when pasting, so an
    // enabled command can still paste nothing.
    pCmdUI->Enable(IsAnySelected(0) && IsClipboardFormatAvailable(GetZuviClip()));
}

void CZuviDoc::SetDeviceMenus(CCmdUI* pCmdUI) {
    // "Automatic" grayed marks a "New device" popup not filled yet: the device types go in after
    // it, in the order of their names, once per menu.
    CMenu* menu = pCmdUI->m_pMenu;
    if (menu && (menu->GetMenuState(ID_ZUVI_NEW_DEVICE_AUTO, MF_BYCOMMAND) & MF_GRAYED)) {
        std::vector<std::pair<std::string, int>> types;
        const int count = std::min(GetDeviceTypeCount(), kMaxTypeCommands);
        for (int i = 0; i < count; ++i) {
            const CDeviceType* type = GetDeviceTypeViaIndex(i);
            // The index travels with the name because the sort changes the order, while the
            // command id has to carry the index that NewDeviceViaType looks up. A type without a
            // name gets an empty one.
            types.emplace_back(type && type->m_pszName ? type->m_pszName : "", i);
        }
        // The comparison is by bytes, so capitals come before small letters. Equal names keep the
        // order of the type table.
        std::stable_sort(types.begin(), types.end(), [](const auto& a, const auto& b) {
            return std::strcmp(a.first.c_str(), b.first.c_str()) < 0;
        });
        // InsertMenu works by position here, so the position of "Automatic" is looked up first.
        UINT at = 0;
        while (at < menu->GetMenuItemCount() &&
               menu->GetMenuItemID(static_cast<int>(at)) != ID_ZUVI_NEW_DEVICE_AUTO) {
            ++at;
        }
        // With "Automatic" at position 2 the types go to 3, 4, 5 and so on. The type of index 4
        // gets the id ID_ZUVI_NEW_DEVICE_FIRST + 4 wherever its name places it.
        for (const auto& [name, index] : types) {
            menu->InsertMenu(++at, MF_BYPOSITION | MF_STRING,
                             ID_ZUVI_NEW_DEVICE_FIRST + static_cast<UINT>(index), name.c_str());
        }
        // The menu has grown while its items are being updated, so the item count kept in pCmdUI
        // is renewed to take in the new ones.
        pCmdUI->m_nIndexMax = menu->GetMenuItemCount();
    }
    // This also clears the grayed state tested above, which keeps the next update of the same menu
    // from inserting the types again.
    pCmdUI->Enable(TRUE);
}

void CZuviDoc::OnUpdateReceiveData(CCmdUI* pCmdUI) {
    pCmdUI->Enable(IsDeviceEntry(GetEme(FirstSelected())));
}

void CZuviDoc::OnUpdateReceiveProfile(CCmdUI* pCmdUI) {
    const CEmeItem* item = GetEme(FirstSelected());
    const CDeviceType* type = IsDeviceEntry(item) ? GetDeviceType(item->m_nDevType) : nullptr;
    // Without an entry the kind is 0, which matches none of the kinds.
    const WORD kind = item ? static_cast<WORD>(item->m_wSubKind & kProfileKindMask) : 0;
    pCmdUI->Enable(type && type->m_bProfiles &&
                   std::find(std::begin(kProfileKinds), std::end(kProfileKinds), kind) !=
                       std::end(kProfileKinds));
}

void CZuviDoc::OnUpdateTrsetInstall(CCmdUI* pCmdUI) {
    const CEmeItem* item = GetEme(FirstSelected());
    const CDeviceType* type = IsDeviceEntry(item) ? GetDeviceType(item->m_nDevType) : nullptr;
    pCmdUI->Enable(type && type->m_bInstallation);
}

void CZuviDoc::OnUpdateTrsetModem(CCmdUI* pCmdUI) {
    const CEmeItem* item = GetEme(FirstSelected());
    // The device test comes first because it also rules out null before GetConnection is called.
    pCmdUI->Enable(IsDeviceEntry(item) && BeginsWithModem(item->GetConnection()));
    // The check mark shows the kept connection as such, so it can be set while the selected entry
    // is another device or none.
    pCmdUI->SetCheck(hw::IsModemConnectionKept() ? 1 : 0);
}

// Looks through the whole list and not just the selection, and stops at the first match.
// OnCreateReport picks its records by the same test, so an enabled command means that at least one
// entry qualifies.
void CZuviDoc::OnUpdateEventsReport(CCmdUI* pCmdUI) {
    bool any = false;
    for (int i = 0; i < GetEmeCount() && !any; ++i) {
        const CEmeItem* item = GetEme(i);
        if (item->m_wFlags & (EMEF_DEVICE | EMEF_GROUP | EMEF_HEADING)) continue;
        const CDeviceType* type = GetDeviceType(item->m_nDevType);
        any = type && type->m_bEventReport;
    }
    pCmdUI->Enable(any);
}
