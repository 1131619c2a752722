// What the user makes in an object: new object files (typed or from the network register), new
// devices (by type and variant, or from the connected recorder), settings and installation of a
// device, headings, and the object's summary report.

#include "kernel/records/ZuviDoc.h"

#include "framework/core/MessageService.h"
#include "framework/gui/TreeCtrl.h"
#include "kernel/base/PhMessages.h"
#include "kernel/comm/HwInfo.h"
#include "kernel/comm/HwLayer.h"
#include "kernel/export/PhReportDoc.h"
#include "kernel/records/DeviceType.h"
#include "kernel/records/DtsPol.h"
#include "kernel/records/InteZpr.h"
#include "kernel/records/NewObjectDlg.h"
#include "kernel/records/ObjectMenu.h"
#include "kernel/records/TradaDoc.h"
#include "kernel/records/TraseDlg.h"
#include "kernel/records/TraseDoc.h"
#include "kernel/records/ZuviTreeCtrl.h"
#include "kernel/records/ZuviView.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace {

// ShowFileError passes one string for the %s of IDS_ZUVI_FILE_ERROR, so a changed wording has to
// keep exactly that one placeholder.
const fw::StringResource kStrings[] = {
    {IDS_ZUVI_OVERWRITE, "New object|Object exits. Overwrite ?"},
    {IDS_ZUVI_DELETE_ASK, "Object|Delete selected items?"},
    {IDS_ZUVI_INSTALL_COM_ONLY, "Communication|Installation via local COM only"},
    {IDS_ZUVI_REPORT_NAME, "Object name:@"},
    {IDS_ZUVI_FILE_ERROR, "Object|%s"},
};

constexpr int kReportTab = 30;
// Number of dashes in the lines that OnCreateReport draws between its parts.
constexpr int kReportRule = 105;

// A name field of the object record: the text cut to 63 characters, the rest zero.
void PutName(char (&field)[64], const char* text) {
    // Clearing first removes the tail of a longer earlier name and leaves the last byte zero,
    // which strncpy is not allowed to reach. A null text gives an empty field.
    std::memset(field, 0, sizeof field);
    if (text) std::strncpy(field, text, sizeof field - 1);
}

// The length is bounded by the field because a name may fill it without a terminating zero.
CString FieldText(const char* field, size_t size) {
    return CString(field, static_cast<int>(strnlen(field, size)));
}

// A record has no flag of its own: it is whatever is not a device, a group or a heading.
bool IsRecordEntry(const CEmeItem& item) {
    return !(item.m_wFlags & (EMEF_DEVICE | EMEF_GROUP | EMEF_HEADING));
}

} // namespace

std::span<const fw::StringResource> ZuviEditStrings() {
    return kStrings;
}

void CZuviDoc::ShowFileError(const CString& text) {
    CString message;
    // The text goes in as an argument and not as the format, so a percent sign in it is shown as
    // it stands.
    message.Format(LoadChars(IDS_ZUVI_FILE_ERROR), text.c_str());
    PropsMsg(message, MB_OK | MB_ICONEXCLAMATION);
}

// ---- new object files -------------------------------------------------------------------------

int CZuviDoc::CreateAndAsk(const void* pExtra, int nExtraSize) {
    // The file found for the node path (in any letter case) is the one replaced.
    if (CFile::Exists(kex::ObjectFilePath(m_strNodePath)) &&
        PropsMsg(IDS_ZUVI_OVERWRITE, MB_YESNO | MB_ICONQUESTION) != IDYES) {
        // Leaves before the title is set or the file is created, so the existing file stays as it
        // is.
        return 0;
    }
    SetTitle(m_strDocTitle);
    return CreateNewFile(pExtra, nExtraSize);
}

BOOL CZuviDoc::OnNewDocument() {
    if (!CKexalDoc::OnNewDocument()) return FALSE;
    m_strNodePath = kex::CutNodeExtension(m_strNodePath);
    const std::string node(m_strNodePath.c_str());
    // Both kinds of separator count. For a path of "net/a/0012" the folder is "net/a/" and the
    // dialog starts with "0012"; typing "0013" gives "net/a/0013". Without a separator the folder
    // is empty and the whole path is the number.
    const size_t sep = node.find_last_of("\\/");
    const std::string folder = sep == std::string::npos ? std::string() : node.substr(0, sep + 1);
    CNewObjectDlg dlg;
    dlg.m_strObjNum = node.substr(folder.size()).c_str();
    dlg.m_strObjName = FieldText(m_objRec.name2, sizeof m_objRec.name2);
    dlg.m_nObjType = m_objRec.objectType;
    if (dlg.DoModal() != IDOK) return FALSE;
    // The one name typed fills both name fields. Only objects made from the register can have two
    // different ones.
    PutName(m_objRec.name1, dlg.m_strObjName);
    PutName(m_objRec.name2, dlg.m_strObjName);
    m_objRec.objectType = static_cast<uint16_t>(dlg.m_nObjType);
    // Read back from the record, so the title is cut exactly as the stored name is.
    m_strDocTitle = FieldText(m_objRec.name1, sizeof m_objRec.name1);
    m_strNodePath = CString(folder.c_str()) + dlg.m_strObjNum;
    m_trafs = EMEDOCTRAFS{};
    return CreateAndAsk(nullptr, 0) ? TRUE : FALSE;
}

BOOL CZuviDoc::NewDocumentViaKorvu(const DTSPOL& record) {
    if (!CKexalDoc::OnNewDocument()) return FALSE;
    m_strNodePath = kex::CutNodeExtension(m_strNodePath);
    std::array<uint8_t, reg::kDtsPolSize> bytes{};
    reg::EncodeDtsPol(record, bytes);
    // The register record is turned into its byte form, and the first EMEOBJREC_SIZE bytes of that
    // are read as the object record. This holds only as long as both layouts agree in that part
    // and kDtsPolSize is not the smaller size.
    m_objRec =
        DecodeEmeObjRec(std::span<const uint8_t, EMEOBJREC_SIZE>(bytes.data(), EMEOBJREC_SIZE));
    m_strDocTitle = FieldText(m_objRec.name1, sizeof m_objRec.name1) + ", " +
                    FieldText(m_objRec.name2, sizeof m_objRec.name2);
    m_trafs = EMEDOCTRAFS{};
    if (m_objRec.objectType != EMEOBJ_TYPE_STATION) return CreateAndAsk(nullptr, 0) ? TRUE : FALSE;
    // A station's transformers: places beyond the count stay zero.
    const int count = std::clamp(record.nTrafos, 0, EMEDOCTRAFS_MAX);
    // The count is already clamped: -1 becomes 0 and anything above EMEDOCTRAFS_MAX becomes that
    // limit, so the loop stays inside the arrays.
    m_trafs.count = count;
    for (int i = 0; i < count; ++i) {
        // The whole field is copied whatever it holds, and its last byte is then set to zero, so a
        // name without an end is cut by one character.
        std::memcpy(m_trafs.names[i], record.szTrafo[i], sizeof m_trafs.names[i]);
        m_trafs.names[i][sizeof m_trafs.names[i] - 1] = 0;
        m_trafs.values[i] = record.fTrafo[i];
    }
    uint8_t extra[EMEDOCTRAFS_SIZE];
    EncodeEmeDocTrafs(m_trafs, extra);
    return CreateAndAsk(extra, EMEDOCTRAFS_SIZE) ? TRUE : FALSE;
}

// ---- devices ----------------------------------------------------------------------------------

CHwInfo* CZuviDoc::CreateAutoConnection() {
    return CreateImpliciteHwInfo();
}

// First of two steps in making a device: it picks the type, and OnNewDeviceViaDevType then makes
// the entry for the chosen variant. With bViaType set, nNumber is a type id; otherwise it is a
// menu command id, and ID_ZUVI_NEW_DEVICE_FIRST + 4 means the type of index 4.
void CZuviDoc::NewDeviceViaType(int nNumber, int bViaType) {
    CDeviceType* type =
        bViaType ? GetDeviceType(nNumber)
                 : GetDeviceTypeViaIndex(nNumber - static_cast<int>(ID_ZUVI_NEW_DEVICE_FIRST));
    if (!type) return;
    // Stored before SelectDeviceType is called, so that a variant command following from it finds
    // the type.
    m_nNewDevType = type->m_nTypeId;
    type->SelectDeviceType();
}

void CZuviDoc::OnNewDeviceViaDevType(UINT nID) {
    const CDeviceType* type = GetDeviceType(m_nNewDevType);
    const int variant = static_cast<int>(nID - ID_DEVTYPE_VARIANT_FIRST);
    // The id range of the message map is shared by all types, so a number can lie beyond the
    // variants of this one.
    if (!type || !type->m_pVariants || variant >= type->GetDeviceTypeLen()) return;
    // The entry is in no list yet. It belongs to this method until RunNewDevice takes it over, so
    // the failure path has to delete it.
    auto* item = new CEmeItem;
    item->m_wFlags = EMEF_DEVICE;
    item->m_nDevType = type->m_nTypeId;
    item->m_dwIcon = type->m_nDeviceIcon;
    CTraseDoc* settings = CreateNewTracSettings(item);
    if (!settings) {
        delete item;
        return;
    }
    settings->m_strObjName = m_strDocTitle;
    settings->SetTradocViaType(static_cast<WORD>(type->m_pVariants[variant]));
    EMEDOCTRAFS trafs;
    if (GetTrafs(&trafs)) settings->OnSetTrafs(&trafs);
    RunNewDevice(item);
}

// Makes a device from what the connected recorder reports about itself. Every way out after a
// successful Open closes the connection first; until the settings document takes it, conn also
// frees it.
void CZuviDoc::OnNewDeviceAuto() {
    std::unique_ptr<CHwInfo> conn(CreateAutoConnection());
    if (!conn) return;
    if (!conn->Open()) return;
    TRACTYPE ident;
    if (!conn->CaptureDevice(1) || !conn->AskForDeviceEx(&ident)) {
        conn->Close();
        return;
    }
    // The unsigned type number becomes signed, so 0xFFFFFFFF turns into -1 and is refused together
    // with 0 before the type table is asked.
    const int32_t typeId = static_cast<int32_t>(ident.dwDevType);
    CDeviceType* type = typeId >= 1 ? GetDeviceType(typeId) : nullptr;
    if (!type) {
        conn->Close();
        PropsMsg(IDS_TRASE_WRONG_DEVICE, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    auto* item = new CEmeItem;
    item->m_wFlags = EMEF_DEVICE;
    item->m_nDevType = typeId;
    item->m_dwIcon = type->m_nDeviceIcon;
    CTraseDoc* settings = CreateNewTracSettings(item);
    if (!settings) {
        conn->Close();
        delete item;
        return;
    }
    settings->m_wTracType = ident.wTypeWord;
    settings->m_wTracFirmware = ident.wFirmware;
    settings->m_strObjName = m_strDocTitle;
    // From here way is only a borrowed pointer that lives as long as the settings document.
    // RunNewDevice ends that document, so way must not be used after it.
    CHwInfo* way = conn.release();
    settings->SetHwInfo(way); // the document owns it from now on
    // Set for the time in which settings and installation are read from the recorder, and cleared
    // before the editor opens.
    settings->m_bReception = 1;
    way->CreateStatusModl(0);
    settings->ReceiveSettings();
    if (type->m_bInstallation) settings->ReceiveInstall();
    settings->m_bReception = 0;
    way->DestroyNotify();
    // The connection is closed before RunNewDevice shows the settings, where the user may stay for
    // any length of time.
    way->Close();
    RunNewDevice(item);
}

// Takes over the entry for good: it either ends up stored in the list or is deleted here. Callers
// must not touch it afterwards.
void CZuviDoc::RunNewDevice(CEmeItem* pItem) {
    const int result = EditTracSettings(pItem);
    // If saving fails, control runs on to the lines that discard the entry, just as after a
    // cancel.
    if (result == IDOK && SaveNewTracData(pItem)) {
        DeleteSlaveDoc(pItem); // the entry stays in the list
        UpdateAllViews(nullptr);
        return;
    }
    // Receive data: the recorder's records come in under the device, which is not stored.
    if (result == TRASE_RESULT_RECEIVE_DATA) ReceiveFromTracer(pItem, 0, 0);
    // Not stored: the entry and its document go.
    delete pItem->m_pDoc;
    delete pItem;
    UpdateAllViews(nullptr);
}

// Carries the header data of the settings document over to its entry. Without such a document the
// entry stays unchanged.
void CZuviDoc::FillFromSettings(CEmeItem& item) {
    auto* settings = dynamic_cast<CTraseDoc*>(item.m_pDoc);
    if (!settings) return;
    // The buffers start with the present values, so whatever OnSetHeader leaves alone is written
    // back as it was.
    char name[EME_NAME_SIZE] = {};
    char connection[EME_CONN_SIZE] = {};
    std::memcpy(name, item.m_szName, sizeof name);
    std::memcpy(connection, item.m_szConn, sizeof connection);
    int icon = static_cast<int>(item.m_dwIcon);
    uint16_t objNum = item.m_wObjNum;
    settings->OnSetHeader(name, icon, objNum, connection);
    // Both texts are closed by force, however OnSetHeader has filled the buffers.
    name[sizeof name - 1] = 0;
    connection[sizeof connection - 1] = 0;
    item.SetName(name);
    item.SetConnection(connection);
    item.m_dwIcon = static_cast<DWORD>(icon);
    item.m_wObjNum = objNum;
    item.m_wSubKind = settings->m_wTracType;
    // Comes after the fields above have changed; the editing methods then show this name in the
    // tree.
    item.CreateWorkName();
}

int CZuviDoc::EditTracSettings(CEmeItem* pItem) {
    auto* settings = pItem ? dynamic_cast<CTraseDoc*>(pItem->m_pDoc) : nullptr;
    if (!settings) return 0;
    const int result = settings->OnEditSettings();
    // The entry follows the settings only when they are confirmed. EditTracInstalls differs here
    // and takes them over whatever the result is.
    if (result == IDOK) FillFromSettings(*pItem);
    // A device still being made has no tree item, so there is no label to renew.
    if (auto* view = dynamic_cast<CZuviView*>(GetDefView()); view && pItem->m_hTreeItem)
        view->GetTreeCtrl().SetItemText(pItem->m_hTreeItem, pItem->GetWorkName());
    return result;
}

int CZuviDoc::EditTracInstalls(CEmeItem* pItem) {
    auto* settings = pItem ? dynamic_cast<CTraseDoc*>(pItem->m_pDoc) : nullptr;
    if (!settings) return 0;
    const int result = settings->OnEditInstall();
    FillFromSettings(*pItem);
    if (auto* view = dynamic_cast<CZuviView*>(GetDefView()); view && pItem->m_hTreeItem)
        view->GetTreeCtrl().SetItemText(pItem->m_hTreeItem, pItem->GetWorkName());
    return result;
}

// Records are opened as data and devices in the settings editor. For a device the return value is
// that of the save or the reception, and 1 if the editor ends in neither.
int CZuviDoc::OpenSelectedEntry() {
    CEmeItem* item = GetEme(FirstSelected());
    if (!item) return 0;
    if (!item->IsDevice() || item->IsHeading()) return OpenTracData(-1, 1);
    // A device without a stored block has no settings to open.
    if (item->m_dwSize < 1 || !OpenTracSettings(item)) return 0;
    const int result = EditTracSettings(item);
    int done = 1;
    if (result == IDOK)
        done = SaveTracSettings(item);
    else if (result == TRASE_RESULT_RECEIVE_DATA)
        done = ReceiveFromTracer(item, 0, 0); // with the settings as edited; they go
    // The settings document goes whatever the editor returned, so it has to be saved or used for
    // the reception before this.
    DeleteSlaveDoc(item);
    UpdateAllViews(nullptr);
    return done;
}

// ---- headings and selection -------------------------------------------------------------------

int CZuviDoc::AddTracLabel() {
    CNewHeadingDlg dlg;
    if (dlg.DoModal() != IDOK) return 0;
    // With nothing selected the index is negative, and the heading goes under the first entry of
    // the list.
    const int parent = std::max(FirstSelected(), 0);
    if (!GetEme(parent)) return 0;
    auto* item = new CEmeItem;
    item->m_wFlags = EMEF_HEADING;
    item->m_dwIcon = EME_ICON_HEADING;
    item->SetName(dlg.m_strName);
    item->CreateWorkName();
    // Here memory comes first, unlike when pasting: the heading has to be in the list before
    // SecureData writes it, and the handler below takes it out again if that fails.
    AddNewEmeItem(item, parent);
    try {
        SecureData();
    } catch (const CFileException& e) {
        // The heading goes again: the list in memory stays what the file holds.
        if (!dynamic_cast<const kex::CObjectChangedException*>(&e)) ShowFileError(e.what());
        // The tree item goes first, while the entry that holds its handle still exists.
        if (IZuviTreeCtrl* tree = GetTreeCtrl(); tree && item->m_hTreeItem)
            tree->DeleteEmeItem(item->m_hTreeItem);
        // The entry is looked up by its pointer and leaves the array before it is deleted, so the
        // list never holds a dead pointer.
        m_pEmeArr->RemoveAt(GetEmeIndex(item));
        delete item;
        SetRecordNumbers();
        return 0;
    }
    return 1;
}

// With bData set only entries that have a block count, as copying, cutting and opening need one.
// With 0 any selected entry will do, headings included.
int CZuviDoc::IsAnySelected(int bData) const {
    for (int i = 0; i < GetEmeCount(); ++i) {
        const CEmeItem* item = GetEme(i);
        if ((item->m_wFlags & EMEF_SELECTED) && (!bData || item->m_dwSize > 0)) return 1;
    }
    return 0;
}

void CZuviDoc::SelectEmesFromTree() {
    // If the default view is of another class, the entries keep the selection they have.
    if (auto* view = dynamic_cast<CZuviView*>(GetDefView())) view->GetEmesFromTree();
}

// ---- the summary report -----------------------------------------------------------------------

void CZuviDoc::OnCreateReport(int, void*) {
    CString line;
    SetTab(0, kReportTab);
    CString code;
    GetNodeCode(code);
    line.Format(LoadChars(IDS_TRADA_OBJECT_NO), code.c_str());
    PrintText(line, 0);
    PrintText(LoadChars(IDS_ZUVI_REPORT_NAME) + m_strDocTitle, 0);
    const CString rule(std::string(kReportRule, '-').c_str());
    PrintText(rule, 0);
    PrintText(rule, 0);
    bool first = true;
    for (int i = 0; i < GetEmeCount(); ++i) {
        CEmeItem* item = GetEme(i);
        const CDeviceType* type = IsRecordEntry(*item) ? GetDeviceType(item->m_nDevType) : nullptr;
        if (!type || !type->m_bEventReport) continue;
        // The line stands between records, so it is printed ahead of each one but the first.
        if (!first) PrintText(rule, 0);
        first = false;
        // Tells a document loaded for this report from one that was already open. Only the former
        // is deleted at the end of the round; the latter is still in use elsewhere.
        const bool loadedHere = item->m_pDoc == nullptr;
        // A record that cannot be loaded is skipped, and the report goes on with the next entry.
        if (loadedHere && !OpenTracData(i, 0)) continue;
        auto* record = dynamic_cast<CTradaDoc*>(item->m_pDoc);
        if (record && m_pReportDoc) {
            // The record writes into this report for the time of its part.
            CPhReportDoc* own = record->LendReportDoc(m_pReportDoc);
            // The creator and the record's own report document are both remembered and put back
            // after OnEventReport. Otherwise the record would go on writing into this report, and
            // the report would name as its creator a document that may be deleted a few lines
            // below.
            CDocument* source = m_pReportDoc->GetCreator();
            m_pReportDoc->SetCreator(record);
            record->OnEventReport();
            m_pReportDoc->SetCreator(source);
            record->LendReportDoc(own);
        }
        if (loadedHere) DeleteSlaveDoc(item);
    }
}
