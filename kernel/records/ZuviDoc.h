#pragma once
// CZuviDoc: the object document, one open object file (".kme"). It holds the file's head, the
// object record, the transformer list of a station and the entry list (tree pre-order); the data
// blocks stay in the file, a settings or record document is loaded from its block when its entry
// is opened, and every change is written to the file at once. The framework's own loading and
// saving are not used.
//
// Each operation opens the file, locks it for its whole run and closes it again (ObjectFile.h).
// The document keeps the head and the entry archive as it last read or wrote them; a write, and
// the loading of a block, first find them unchanged in the file, else nothing is read or written
// and the user is asked to open the object again. Whole new files and squeezed files are written
// as a working copy and renamed over the object file; bytes changed in place are saved in a
// rollback file first, so that an operation either finishes or leaves no trace.

#include "framework/core/String.h"
#include "kernel/records/EmeDocHdr.h"
#include "kernel/records/EmeItem.h"
#include "kernel/records/EmeModItem.h"
#include "kernel/records/KexalDoc.h"
#include "kernel/records/ObjectFile.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <vector>

class CHwInfo;
class COleDataObject;
class COleDataSource;
class CKexalDocTemplate;
class CObArray;
class CPhModlMsg;
class CTradaDoc;
class CTraseDoc;
class IZuviTreeCtrl;
struct DTSPOL;

// Messages of the object document.
inline constexpr unsigned IDS_ZUVI_CANNOT_CREATE = 22180; // "New object|Cannot create new object."
inline constexpr unsigned IDS_ZUVI_UNKNOWN_VERSION = 22182;
inline constexpr unsigned IDS_ZUVI_UPGRADE_FAILED = 22183;
// Questions of opening an object by its network number when its file is missing.
inline constexpr unsigned IDS_ZUVI_OLD_FOUND = 22184;    // "... Convert to Kexal32 format?"
inline constexpr unsigned IDS_ZUVI_CREATE_EMPTY = 22185; // "... Create empty object ...?"
inline constexpr unsigned IDS_ZUVI_CHANGED_ELSEWHERE = 22264;
// Messages of the reception (besides 22227, the wrong recorder, of the settings dialog).
inline constexpr unsigned IDS_ZUVI_NO_NEW_RECORDS = 22228; // "Communication|No new records ..."
inline constexpr unsigned IDS_ZUVI_NOT_ADDED = 22265;      // the received data not taken in
inline constexpr unsigned IDS_ZUVI_RECEIVE_FAILED = 22266; // "Communication|%s"
// Messages of the object window's commands.
inline constexpr unsigned IDS_ZUVI_OVERWRITE = 22181;  // "New object|Object exits. ..."
inline constexpr unsigned IDS_ZUVI_DELETE_ASK = 22195; // "Object|Delete selected items?"
inline constexpr unsigned IDS_ZUVI_INSTALL_COM_ONLY = 22216;
inline constexpr unsigned IDS_ZUVI_REPORT_NAME = 23000; // "Object name:@"
inline constexpr unsigned IDS_ZUVI_FILE_ERROR = 22280;  // "Object|%s"

// The clipboard format of object entries ("MEFIDOC"), registered at the library's start.
int InitPfFile();
void ReleasePfFile();
UINT GetZuviClip();

class CZuviDoc : public CKexalDoc {
    DECLARE_SERIAL(CZuviDoc)
public:
    // Empty entry list; head zero but the version tag "20"; object record zero but the program
    // version.
    CZuviDoc();
    // Clears the manager link of every document still open for an entry; documents in windows
    // stay open.
    ~CZuviDoc() override;

    BOOL OnOpenDocument(const char* lpszPathName) override;
    // Stores and loads nothing: all writing goes through the operations below.
    void Serialize(CArchive& ar) override;

    // A new object file for the node path with the object record and the head, and the two
    // groups; `pExtra` (nExtraSize bytes, the transformer list) follows the table when given.
    // 1, or 0 after the message 22180.
    int CreateNewFile(const void* pExtra, int nExtraSize);
    // Writes the head and the entry list; throws CFileException (accessDenied when the file
    // cannot be opened).
    void SecureData();
    // Stores the entry's open document as a new block, the entry in the list (replacing a record
    // received before under the same begin time, object number, device type, profile kind and
    // name); 1, or 0 on a file error (nothing changed then).
    int SaveNewTracData(CEmeItem* pItem);
    // The same below the entry at index nParent instead of the selected entry or the group. A
    // failure the user was not told of (all but a file changed elsewhere) leaves its text in
    // *pError.
    int SaveNewTracData(CEmeItem* pItem, int nParent, CString* pError);
    // Inserts the entry below the parent (index); 1.
    int AddNewEmeItem(CEmeItem* pItem, int nParent);
    // Marks the selected entries but the groups (0x0200) and their blocks (device type -1);
    // 1 when a block head was marked.
    int MarkSelectedItems(int nUnused = 0);
    // Removes the blocks marked deleted from the file; 1, or 0 on a file error.
    int DeleteMarkedItems();
    // Removes the marked entries (not the groups) from the list and the tree.
    void DeleteEmeItems();
    // Marking, removing the blocks, removing the entries and writing the list as one operation:
    // 1, or 0 when the file could not be changed (nothing changed then; *pError tells why
    // unless the user was told already).
    int DeleteSelectedItems(CString* pError = nullptr);

    // An empty record document for a record entry through its device type's template (the
    // entry links it); the template, or null.
    CKexalDocTemplate* CreateNewTracData(CEmeItem* pItem);
    // An empty settings document for a device entry (the entry links it), or null.
    CTraseDoc* CreateNewTracSettings(CEmeItem* pItem);
    // Opens entry nIndex (-1: the first selected one), in a window when bShow; 1 or 0.
    int OpenTracData(int nIndex, int bShow);
    // Loads the device entry's settings document from its block; 1 or 0.
    int OpenTracSettings(CEmeItem* pItem);
    // Writes the entry's open settings document back into its block (a longer one into a new
    // block) and the list; 1 or 0.
    int SaveTracSettings(CEmeItem* pItem);
    // The station's transformer list from the file; 1, or 0 when there is none.
    int GetTrafs(EMEDOCTRAFS* pTrafs);

    // Links the record documents still open from this object file to their entries.
    void AttachAllSlaves();
    void DetachSlaveDoc(CKexalDoc* pDoc) override;
    // Deletes the entry's document; 1, or 0 when it had none.
    int DeleteSlaveDoc(CEmeItem* pItem);
    int OnDefaultName(CString& name, int kind) override;
    // The tree of the document's first view, or null.
    IZuviTreeCtrl* GetTreeCtrl() const;

    // ---- new objects, entries and their settings (the object window's commands) ----
    // The new-object step: the node path set by the caller is cut at its first "."; the dialog
    // shows its last part as object number; OK makes the file folder + typed number (asking
    // first when that file exists). FALSE when cancelled, refused or not written.
    BOOL OnNewDocument() override;
    // A new object file for the node path set by the caller from a record of the network
    // register (a network's record fills the start of the station's form); a station's
    // transformers become its transformer list. FALSE when refused or not written.
    BOOL NewDocumentViaKorvu(const DTSPOL& record);
    // Remembers a device type for the next new device and shows its variant menu: nNumber is
    // the type id (bViaType set) or a command 48130 + table index.
    void NewDeviceViaType(int nNumber, int bViaType);
    // The settings dialog of the entry's open settings document; Save fills the entry from it.
    // In every case the entry's tree item shows its display text. The dialog's result.
    int EditTracSettings(CEmeItem* pItem);
    // The installation dialog; the entry is filled from the document whatever its result.
    int EditTracInstalls(CEmeItem* pItem);
    // A heading from the heading dialog below the first selected entry (or the first entry);
    // 1, or 0 when cancelled or not written.
    int AddTracLabel();
    // 1 when an entry is selected (with bData set: one with a data block).
    int IsAnySelected(int bData) const;
    // The selection from the object view's check boxes.
    void SelectEmesFromTree();
    // Opens the first selected entry (the open command, a double click): a record in its window;
    // a device's settings in their dialog, Save writing them back.
    int OpenSelectedEntry();

    // ---- the clipboard ----
    // The "MEFIDOC" bytes of the selected entries with a data block, read under the file's
    // shared lock; nothing when there is none or the file cannot be read (*pError tells why).
    std::optional<std::vector<uint8_t>> SelectedToMem(CString* pError = nullptr);
    std::unique_ptr<COleDataSource> SelectedToOle(CString* pError = nullptr);
    // Pastes the items of "MEFIDOC" bytes below the entry at index nParent: their blocks go,
    // unchanged, where the entry list was, then the list and the head, all under the rollback
    // file. 1, or 0 when no item holds together, the parent is not there or the file cannot be
    // written (*pError tells why; nothing is changed then).
    int AppendFromMem(std::span<const uint8_t> bytes, int nParent, CString* pError = nullptr);
    int AppendFromOle(COleDataObject* pData, int nParent, CString* pError = nullptr);
    // Takes the entries (depths set) into the list after the parent's subtree, in their order,
    // and into the view's tree, each below the nearest entry before it of smaller depth; 1.
    int AddNewEmeItem(std::vector<std::unique_ptr<CEmeItem>> items, int nParent);
    // The summary report: each record of a type with an event report writes its part.
    void OnCreateReport(int kind, void* param) override;

    // The object's reception modes of a device type; the type id and all modes 0 when the file
    // cannot be read or has no place for it. 1.
    int GetDevRecType(int nDevType, EMEMODITEM* pItem);
    // The object's reception properties dialog; 1 when done, 0 when the file cannot be opened.
    int SetDevRecType();

    // What one reception keeps while it runs (from its start on; the last one's afterwards).
    struct ReceptionState {
        EMEMODITEM mode;        // of the device type
        int nRecordsGroup = -1; // the first group that is not the devices' group
        int nReference = -1;    // the first selected entry from that group on, else the group
        int k = 0;              // record index
        int n = 0;              // records the last status step reported
        int nProfile = 1;       // profile counter (profile receptions only)
        CString strTitle;       // the first record document's title after its status step
    };

    // Receives the records of the recorder of a device entry whose settings document is open
    // (which goes): over the modem connection kept open, else a copy of the settings' own
    // communication object, opened for it and deleted afterwards. The result of ReceiveData, or
    // 0 when no connection could be made.
    int ReceiveFromTracer(CEmeItem* pDevice, int bProfile, int bNoWindow);
    // The reception of a device type's records over an open connection, as the object's
    // reception mode for the type asks: new records only or all, whole or cut into days, weeks,
    // months or years, a running record continued. 1 when it ends normally (also with nothing
    // stored), 0 when it is refused or broken off; records stored before stay stored. Every
    // status and data window it opens is closed, a recorder it captures released, and every
    // document it makes deleted unless it went into a window.
    int ReceiveData(int nDevType, CHwInfo* pConn, int bProfile, int bNoWindow);
    const ReceptionState& GetReceptionState() const { return m_recv; }

    // Converts an object of the previous generation (records in "<old node>.kme" tagged "10",
    // devices in "<old node>.kne") into a current object file for the new node path (default:
    // the "Default Data" folder and the old node's last part), which the document then names.
    // The old files are never changed: the new file is written as "<new node>._KU" and renamed
    // into place last; when it takes the old file's place, the old bytes are first kept in
    // "<old node>.k10". 1 on success (also when the sink cancelled the rest), 0 on a failure
    // (nothing left behind), -1 when the user kept an existing object of the new node path.
    int UpgradeDocument(const char* pszOldNode = nullptr, const char* pszNewNode = nullptr,
                        const EMEDOCTRAFS* pTrafs = nullptr, CPhModlMsg* pSink = nullptr);

    // Rewrites bytes of a record document's block in place, under the object file's lock: only
    // while the file holds, at the block the document was loaded or stored with, that block's
    // head as it was then. `write` gets the file, the block's offset and its size. false, writing
    // nothing, otherwise (the user is told).
    bool WriteRecordInPlace(const CKexalDoc* pDoc,
                            const std::function<bool(CFile&, uint32_t, uint32_t)>& write);

    int GetEmeCount() const;
    CEmeItem* GetEme(int index) const;
    int GetEmeIndex(const CEmeItem* pItem) const;
    const EMEDOCHDR& GetHeader() const { return m_hdr; }
    EMEDOCHDR& Header() { return m_hdr; }
    EMEOBJREC& ObjectRecord() { return m_objRec; }
    const EMEDOCTRAFS& Trafs() const { return m_trafs; }

    int32_t m_nNewDevType = 0; // device type chosen for a new device entry

protected:
    void OnUpdateFileSave(CCmdUI* pCmdUI);
    void OnFileSaveNothing();

    // The connection the automatic new device identifies its recorder on (owned by the caller):
    // the system's default way.
    virtual CHwInfo* CreateAutoConnection();

    // The commands of the object window and their update handlers.
    void OnOpenTradoc();
    void OnDeleteTradoc();
    void OnAddDir();
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnNewDeviceAuto();
    void OnNewDevice(UINT nID);
    void OnNewDeviceViaDevType(UINT nID);
    void OnDirectReceiveData();
    void OnDirectReceiveProfile();
    void OnTrsetInstall();
    void OnTrsetModem();
    void OnEventsReport();
    void OnSetDeviceMode();
    void OnUpdateEditCut(CCmdUI* pCmdUI);
    void OnUpdateAddDir(CCmdUI* pCmdUI);
    void OnUpdateEditPaste(CCmdUI* pCmdUI);
    void SetDeviceMenus(CCmdUI* pCmdUI);
    void OnUpdateReceiveData(CCmdUI* pCmdUI);
    void OnUpdateReceiveProfile(CCmdUI* pCmdUI);
    void OnUpdateTrsetInstall(CCmdUI* pCmdUI);
    void OnUpdateTrsetModem(CCmdUI* pCmdUI);
    void OnUpdateEventsReport(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()

private:
    struct KeptHead {
        uint32_t offset = 0;
        std::array<uint8_t, EMEDOCLIP_SIZE> head{};
    };
    struct ListPlan;
    class CReceiver;
    friend class CReceiver;

    void ReplaceEntries(fw::OwnedObArray list);
    void ClearEntries();
    void MakeGroups();
    void SetRecordNumbers();
    int FirstSelected() const;
    int ParentForNew(const CEmeItem& item) const;
    int FindReplaced(int parent, const CEmeItem& item) const;
    void UnlinkDoc(CKexalDoc* pDoc, const CEmeItem* keepFor);
    void Refused(const CFileException& e);
    // The same for any failure of a change, and its text into *pError (when given) unless it was
    // the change elsewhere, which the message has told already.
    void Refused(const CException& e, CString* pError);
    std::vector<uint8_t> EncodePlannedList(const ListPlan& plan) const;
    void ApplyPlan(const ListPlan& plan, CEmeItem* pInserted, bool removeEntries);
    void KeepSnapshot(const EMEDOCHDR& head, std::vector<uint8_t> list);
    void KeepHead(const CKexalDoc* pDoc, uint32_t offset,
                  const std::array<uint8_t, EMEDOCLIP_SIZE>& head);
    uint32_t WriteBlock(CFile& file, uint64_t offset, CEmeItem& item,
                        const std::vector<uint8_t>* archive,
                        std::array<uint8_t, EMEDOCLIP_SIZE>& head);
    std::set<uint32_t> BlocksGoing(const std::vector<kex::ObjectBlock>& blocks,
                                   const std::vector<int>& entries) const;
    uint64_t CopyLiveBlocks(kex::CObjectFile& file, kex::CObjectCopy& copy, const EMEDOCHDR& head,
                            const std::vector<kex::ObjectBlock>& blocks,
                            const std::set<uint32_t>& gone, ListPlan& plan);
    void FinishCopy(kex::CObjectFile& file, kex::CObjectCopy& copy, EMEDOCHDR& head, uint64_t end,
                    const std::vector<uint8_t>& list);
    // The end of a change in the file itself: the list at the head's archive offset, then the
    // head; the change ends and the file closes.
    static void FinishInPlace(kex::CObjectFile& file, const EMEDOCHDR& head,
                              const std::vector<uint8_t>& list);
    bool LoadBlock(CEmeItem& item, CKexalDoc& doc);
    // The old entries' documents written as blocks from `at` on, their entries put into the list
    // (records at its end, devices before the "Records" group); the position after them.
    uint64_t UpgradeEntries(CFile& from, const CObArray& old, CFile& to, uint64_t at, bool devices,
                            CPhModlMsg* pSink);
    // The new device of the entry's open settings document: its dialog, then stored (Save) or
    // received from (Receive data); the document goes in every case.
    void RunNewDevice(CEmeItem* pItem);
    // The first selected entry when it is a device with a data block, else null.
    CEmeItem* SelectedDevice() const;
    // The reception of the first selected device (its settings loaded for it).
    void ReceiveSelected(int bProfile);
    void FillFromSettings(CEmeItem& item);
    void ShowFileError(const CString& text);
    int CreateAndAsk(const void* pExtra, int nExtraSize);

    CObArray* m_pEmeArr;
    EMEDOCHDR m_hdr;
    EMEOBJREC m_objRec;
    EMEDOCTRAFS m_trafs;
    kex::ObjectSnapshot m_snapshot;
    std::map<const CKexalDoc*, KeptHead> m_keptHeads;
    const CEmeItem* m_pStoring = nullptr; // the entry SaveNewTracData stores
    ReceptionState m_recv;
};

// The object document's strings (UTF-8).
std::span<const fw::StringResource> ZuviDocStrings();
// The strings of the object window's commands (UTF-8).
std::span<const fw::StringResource> ZuviEditStrings();
