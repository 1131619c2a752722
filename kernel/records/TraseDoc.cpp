/*
 * Keeps a settings document's communication object and device name, moves both through the
 * archive, and runs the two dialogs that edit them. Loading, upgrading and later replacement all
 * go through SetHwInfo, which holds the single owning pointer that the destructor deletes. A new
 * object is built completely in a unique_ptr and released into the document only at the end, so an
 * exception on the way leaves the former object in place. Dialogs come from virtual factories and
 * live only while their edit call runs.
 */
#include "kernel/records/TraseDoc.h"

#include "framework/core/Archive.h"
#include "framework/core/Exceptions.h"
#include "kernel/base/PhUpgradeLevel.h"
#include "kernel/comm/HwComInfo.h"
#include "kernel/comm/HwInfo.h"
#include "kernel/comm/HwLayer.h"
#include "kernel/look/PhPrintHeader.h"
#include "kernel/records/DeviceType.h"
#include "kernel/records/TrainDlg.h"
#include "kernel/records/TraseDlg.h"

#include <cstring>
#include <memory>
#include <string>

IMPLEMENT_SERIAL(CTraseDoc, CKexalDoc, 0)

namespace kex {

const char* UpgradeWayClassName(int wayCode) {
    // Codes 3 and 4 share one class, so 4 gives hw::WayClassName(3). An unknown code such as 7
    // falls to WayClassName(0) instead of failing.
    switch (wayCode) {
    case 1:
        return hw::WayClassName(1);
    case 3:
    case 4:
        return hw::WayClassName(3);
    default:
        return hw::WayClassName(0);
    }
}

} // namespace kex

namespace {

// A communication object read from the archive, owned by the caller. A reference to an object
// read earlier in the same archive belongs to someone else: that is a damaged archive here.
std::unique_ptr<CHwInfo> ReadHwInfo(CArchive& ar) {
    // The result may be null, and the callers pass that on as a document without communication
    // object.
    return std::unique_ptr<CHwInfo>(static_cast<CHwInfo*>(
        ar.ReadOwnedObject(RUNTIME_CLASS(CHwInfo), "communication settings")));
}

// The object of the way an old record names, holding that record's settings.
std::unique_ptr<CHwInfo> UpgradeHwInfo(const CHwInfo& old) {
    const HWUPGINFO* record = old.GetUpgradeInfo();
    if (!record)
        throw CArchiveException(CArchiveException::badClass, "old communication settings missing");
    const char* name = kex::UpgradeWayClassName(record->nWayCode);
    const CRuntimeClass* cls = CRuntimeClass::FromName(name);
    // The name must be registered, its class must derive from CHwInfo for the static_cast below to
    // hold, and it must have a creation function, which abstract runtime classes lack.
    if (!cls || !cls->IsDerivedFrom(RUNTIME_CLASS(CHwInfo)) || !cls->m_pfnCreateObject)
        throw CArchiveException(CArchiveException::badClass,
                                std::string("communication way not available: ") + name);
    std::unique_ptr<CHwInfo> info(static_cast<CHwInfo*>(cls->CreateObject()));
    if (!info) throw CMemoryException();
    // The record was obtained from the old object, so the caller keeps that object alive until
    // this call is over.
    info->OnUpgrade(*record);
    return info;
}

} // namespace

CTraseDoc::CTraseDoc() = default;

CTraseDoc::~CTraseDoc() {
    delete m_pHwInfo;
}

void CTraseDoc::Serialize(CArchive& ar) {
    CKexalDoc::Serialize(ar);
    if (ar.IsStoring()) {
        if (m_pHwInfo) {
            ar.WriteObject(m_pHwInfo);
        } else {
            // The reading side expects an object before the name, so a default one stands in. It
            // is temporary: m_pHwInfo stays null here, but a document loaded from this archive
            // will have an object.
            auto defaults = std::make_unique<CHwComInfo>();
            defaults->Init();
            ar.WriteObject(defaults.get());
        }
        // The whole field is written, so its last byte is forced to zero first and at most 79
        // characters count as text.
        m_szDevName[TRASE_DEVNAME_SIZE - 1] = 0;
        ar.Write(m_szDevName, TRASE_DEVNAME_SIZE);
        return;
    }

    if (IsUpgrade()) {
        std::unique_ptr<CHwInfo> old = ReadHwInfo(ar);
        // A null old object is no error: the document then ends up without communication object.
        // UpgradeHwInfo throws before SetHwInfo runs, so a failed upgrade changes nothing.
        std::unique_ptr<CHwInfo> info = old ? UpgradeHwInfo(*old) : nullptr;
        SetHwInfo(info.release());
        // The old form carries no name, and a name held from before must not survive the load.
        std::memset(m_szDevName, 0, sizeof m_szDevName);
        return;
    }

    std::unique_ptr<CHwInfo> info = ReadHwInfo(ar);
    char name[TRASE_DEVNAME_SIZE];
    ar.Read(name, TRASE_DEVNAME_SIZE);
    // A stored name that fills all 80 bytes loses its last one here and is terminated for later
    // use as a C string.
    name[TRASE_DEVNAME_SIZE - 1] = 0;
    // Nothing changes in the document before the whole part has been read.
    SetHwInfo(info.release());
    std::memcpy(m_szDevName, name, sizeof m_szDevName);
}

int CTraseDoc::OnDefaultName(CString& name, int kind) {
    switch (kind) {
    case KEXAL_NAME_NODE_CODE:
        GetNodeCode(name);
        return 1;
    case KEXAL_NAME_OBJECT:
        name = m_strObjName;
        return 1;
    default:
        // The name is left untouched for these kinds.
        return 0;
    }
}

void CTraseDoc::OnAssignHeader(CPhPrintHeader* pHeader) {
    if (!pHeader) return;
    // The base goes first, so the title and type name set below are the ones that remain.
    CKexalDoc::OnAssignHeader(pHeader);
    pHeader->m_strRecordTitle = m_szDevName;
    pHeader->m_strDevTypeName.Empty();
    if (const CDeviceType* type = GetDeviceType(m_nDevType); type && type->m_pszName)
        pHeader->m_strDevTypeName = type->m_pszName;
}

int CTraseDoc::OnEditSettings() {
    // The factory is virtual, so a plug-in supplies its own dialog class here; null counts as a
    // cancelled dialog.
    std::unique_ptr<CTraseDlg> dlg(CreateTraseDlg());
    if (!dlg) return IDCANCEL;
    dlg->InitThisChild(this);
    const auto result = static_cast<int>(dlg->DoModal());
    // The dialog's destructor still reaches into this document, so it is destroyed before the link
    // is cleared.
    dlg.reset();
    m_pTraseDlg = nullptr;
    return result;
}

int CTraseDoc::OnEditInstall() {
    std::unique_ptr<CTrainDlg> dlg(CreateTrainDlg());
    if (!dlg) return IDCANCEL;
    // The link is set here, before DoModal, so that code running during the dialog can find it.
    m_pTrainDlg = dlg.get();
    const auto result = static_cast<int>(dlg->DoModal());
    dlg.reset();
    m_pTrainDlg = nullptr;
    return result;
}

CHwInfo* CTraseDoc::OnGetNewHwInfo() {
    if (!m_pHwInfo) return nullptr;
    // The runtime class gives the copy the same concrete type as the original, which a copy
    // through CHwInfo alone would lose.
    CObject* object = m_pHwInfo->GetRuntimeClass()->CreateObject();
    auto* copy = dynamic_cast<CHwInfo*>(object);
    if (!copy) {
        // An object of the wrong class is freed here; when creation returned null, the delete does
        // nothing.
        delete object;
        return nullptr;
    }
    copy->Create(m_pHwInfo);
    return copy;
}

void CTraseDoc::SetTradocViaType(WORD) {}
void CTraseDoc::OnSetTrafs(EMEDOCTRAFS*) {}

CTraseDlg* CTraseDoc::CreateTraseDlg() {
    return new CTraseDlg(IDD_TRASE_DLG);
}

CTrainDlg* CTraseDoc::CreateTrainDlg() {
    return nullptr;
}

void CTraseDoc::OnStateDlg() {}
void CTraseDoc::OnExpandDlg() {}
void CTraseDoc::OnProfilDlg() {}
void CTraseDoc::OnSetHeader(char*, int&, uint16_t&, char*) {}
void CTraseDoc::OnSetDbaseString(const char*) {}

int CTraseDoc::ReceiveSettings() {
    // Success without any transfer, so a plug-in that does not override a request is treated as
    // having completed it.
    return 1;
}
int CTraseDoc::SendSettings() {
    return 1;
}
int CTraseDoc::ReceiveInstall() {
    return 1;
}
int CTraseDoc::SendInstall() {
    return 1;
}

void CTraseDoc::SpecificHwiSetup() {}

void CTraseDoc::GetCommName(CString& name) const {
    if (!m_pHwInfo) {
        name = "NULL";
        return;
    }
    m_pHwInfo->GetCommName(name);
}

void CTraseDoc::SetDeviceName(const char* name) {
    // Clearing comes first, so name must not point into m_szDevName itself. A name of 100
    // characters is cut to 79 and byte 79 stays zero; a null name just empties the field.
    std::memset(m_szDevName, 0, sizeof m_szDevName);
    if (name) std::memcpy(m_szDevName, name, strnlen(name, TRASE_DEVNAME_SIZE - 1));
}

void CTraseDoc::SetHwInfo(CHwInfo* pInfo) {
    // Setting the object already held must do nothing, since the delete below would free the
    // object being kept. After a real replacement, pointers taken earlier from GetHwInfo are
    // invalid.
    if (pInfo == m_pHwInfo) return;
    delete m_pHwInfo;
    m_pHwInfo = pInfo;
}
