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
#include <set>
#include <vector>

class CHwInfo;
class CKexalDocTemplate;
class CObArray;
class CPhModlMsg;
class CTradaDoc;
class CTraseDoc;
class IZuviTreeCtrl;

// Messages of the object document.
inline constexpr unsigned IDS_ZUVI_CANNOT_CREATE = 22180; // "New object|Cannot create new object."
inline constexpr unsigned IDS_ZUVI_UNKNOWN_VERSION = 22182;
inline constexpr unsigned IDS_ZUVI_UPGRADE_FAILED = 22183;
inline constexpr unsigned IDS_ZUVI_CHANGED_ELSEWHERE = 22264;
// Messages of the reception (besides 22227, the wrong recorder, of the settings dialog).
inline constexpr unsigned IDS_ZUVI_NO_NEW_RECORDS = 22228; // "Communication|No new records ..."
inline constexpr unsigned IDS_ZUVI_NOT_ADDED = 22265;      // the received data not taken in
inline constexpr unsigned IDS_ZUVI_RECEIVE_FAILED = 22266; // "Communication|%s"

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
    // 1, or 0 when the file could not be changed (nothing changed then).
    int DeleteSelectedItems();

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

    // Converts an object of the previous generation; 0 (failed) until the conversion is built.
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
    bool LoadBlock(CEmeItem& item, CKexalDoc& doc);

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
