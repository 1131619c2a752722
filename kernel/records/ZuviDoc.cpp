/*
 * Opens, creates and rewrites one object file and ties the entries in memory to the documents open
 * for them. Opening reads everything into locals and moves it into the members only after the last
 * read succeeded. SecureData and SetDevRecType compare the file with m_snapshot before they write
 * and renew the snapshot only after the write went through. m_keptHeads plays the same part for
 * single record blocks: WriteRecordInPlace compares one block head instead of the whole list.
 * m_pEmeArr owns its entries, while an entry's m_pDoc is a plain link that has to be cleared
 * before either side goes away.
 */
#include "kernel/records/ZuviDoc.h"

#include "framework/core/Archive.h"
#include "framework/core/ByteFields.h"
#include "framework/core/ObArray.h"
#include "framework/core/Path.h"
#include "framework/core/Resources.h"
#include "framework/gui/CmdUI.h"
#include "framework/gui/StdIds.h"
#include "framework/gui/View.h"
#include "framework/gui/WinApp.h"
#include "kernel/base/PhMessages.h"
#include "kernel/base/PhProfile.h"
#include "kernel/base/PhUpgradeLevel.h"
#include "kernel/records/DeviceType.h"
#include "kernel/records/KexalDocTemplate.h"
#include "kernel/records/ReceptionModes.h"
#include "kernel/records/ReceptionModesDlg.h"
#include "kernel/records/TradaDoc.h"
#include "kernel/records/ZuviTreeCtrl.h"

#include <cstring>

IMPLEMENT_SERIAL(CZuviDoc, CKexalDoc, 0)

namespace {

// Refused passes the text of IDS_ZUVI_CHANGED_ELSEWHERE to Format with the file path as its one
// argument, so a reworded text must keep exactly one %s.
const fw::StringResource kStrings[] = {
    {IDS_ZUVI_CANNOT_CREATE, "New object|Cannot create new object."},
    {IDS_ZUVI_UNKNOWN_VERSION, "Upgrade|File version unknown."},
    {IDS_ZUVI_UPGRADE_FAILED, "Upgrade|Cannot execute - unconsistent data."},
    {IDS_ZUVI_OLD_FOUND, "Object not found|Old format data found. Convert to Kexal32 format?"},
    {IDS_ZUVI_CREATE_EMPTY, "Object not found|Create empty object of this object no.?"},
    {IDS_ZUVI_CHANGED_ELSEWHERE,
     "Object|Another program has changed the object file %s. Close the object and open it "
     "again."},
    {IDS_ZUVI_NO_NEW_RECORDS, "Communication|No new records in device"},
    {IDS_ZUVI_NOT_ADDED,
     "Communication|The received data could not be added to the stored record."},
    {IDS_ZUVI_RECEIVE_FAILED, "Communication|%s"},
};

// A name field of the object record as text: up to its first zero, at most the whole field.
CString FieldText(const char* field, size_t size) {
    return CString(field, static_cast<int>(strnlen(field, size)));
}

} // namespace

std::span<const fw::StringResource> ZuviDocStrings() {
    return kStrings;
}

CZuviDoc::CZuviDoc() : m_pEmeArr(new CObArray) {
    // CreateNewFile encodes m_objRec as it stands, so a new object carries this version; opening a
    // file replaces the whole record.
    m_objRec.progVersion = GetProgVersion();
}

CZuviDoc::~CZuviDoc() {
    // Has to run before the delete: it walks the array and frees the entries, which RemoveAll
    // alone would not do.
    ClearEntries();
    delete m_pEmeArr;
}

void CZuviDoc::Serialize(CArchive&) {}

void CZuviDoc::OnUpdateFileSave(CCmdUI* pCmdUI) {
    pCmdUI->Enable(FALSE);
}

void CZuviDoc::OnFileSaveNothing() {}

// ---- entries ----------------------------------------------------------------------------------

int CZuviDoc::GetEmeCount() const {
    return m_pEmeArr->GetSize();
}

// An index outside the list gives null, and AttachAllSlaves relies on this when it looks up a
// document's m_nRecordNum without checking it first.
CEmeItem* CZuviDoc::GetEme(int index) const {
    if (index < 0 || index >= m_pEmeArr->GetSize()) return nullptr;
    return static_cast<CEmeItem*>(m_pEmeArr->GetAt(index));
}

int CZuviDoc::GetEmeIndex(const CEmeItem* pItem) const {
    for (int i = 0; i < GetEmeCount(); ++i)
        if (GetEme(i) == pItem) return i;
    return -1;
}

void CZuviDoc::ClearEntries() {
    for (int i = 0; i < GetEmeCount(); ++i) {
        CEmeItem* item = GetEme(i);
        // The document outlives its entry. Only its manager link is cleared, and only when it
        // points here, so a document managed by another object document is left alone.
        if (item->m_pDoc) {
            auto* doc = dynamic_cast<CKexalDoc*>(item->m_pDoc);
            if (doc && doc->GetManagerDoc() == this) doc->DetachManagerDoc();
        }
        delete item;
    }
    m_pEmeArr->RemoveAll();
    // The keys are document pointers that no entry links any longer, so their block heads go
    // together with the entries.
    m_keptHeads.clear();
}

void CZuviDoc::ReplaceEntries(fw::OwnedObArray list) {
    ClearEntries();
    for (int i = 0; i < list->GetSize(); ++i) m_pEmeArr->Add(list->GetAt(i));
    // Leaves the entries with one owner, m_pEmeArr, whose ClearEntries deletes them later.
    list->RemoveAll();
}

// Leaves exactly two entries in the list, the devices group at index 0 and the records group at
// index 1; whatever was there before is deleted.
void CZuviDoc::MakeGroups() {
    ClearEntries();
    const struct {
        WORD flags;
        unsigned name;
        DWORD icon;
    } groups[] = {
        {EMEF_DEVICES_GROUP, IDS_EME_DEVICES, EME_ICON_DEVICES},
        {EMEF_RECORDS_GROUP, IDS_EME_RECORDS, EME_ICON_RECORDS},
    };
    for (const auto& g : groups) {
        auto* item = new CEmeItem;
        item->m_wFlags = g.flags;
        item->SetName(LoadChars(g.name));
        item->m_dwIcon = g.icon;
        item->CreateWorkName();
        m_pEmeArr->Add(item);
    }
}

// The number is the entry's position in the list, and AttachAllSlaves finds the entry again by it.
// It goes stale as soon as entries are inserted or removed before it. Entries without a record
// document are passed over because the cast gives null.
void CZuviDoc::SetRecordNumbers() {
    for (int i = 0; i < GetEmeCount(); ++i)
        if (auto* doc = dynamic_cast<CTradaDoc*>(GetEme(i)->m_pDoc)) doc->m_nRecordNum = i;
}

int CZuviDoc::FirstSelected() const {
    for (int i = 0; i < GetEmeCount(); ++i)
        if (GetEme(i)->m_wFlags & EMEF_SELECTED) return i;
    return -1;
}

IZuviTreeCtrl* CZuviDoc::GetTreeCtrl() const {
    return dynamic_cast<IZuviTreeCtrl*>(GetDefView());
}

// ---- links to documents -----------------------------------------------------------------------

void CZuviDoc::UnlinkDoc(CKexalDoc* pDoc, const CEmeItem* keepFor) {
    // Runs through the whole list instead of stopping at the first hit, so that no entry but
    // keepFor still points to the document.
    for (int i = 0; i < GetEmeCount(); ++i) {
        CEmeItem* item = GetEme(i);
        if (item->m_pDoc == pDoc && item != keepFor) item->m_pDoc = nullptr;
    }
    // The kept head goes even when keepFor retains its link; WriteRecordInPlace then refuses the
    // document until KeepHead is called for it again.
    m_keptHeads.erase(pDoc);
}

void CZuviDoc::DetachSlaveDoc(CKexalDoc* pDoc) {
    UnlinkDoc(pDoc, nullptr);
}

int CZuviDoc::DeleteSlaveDoc(CEmeItem* pItem) {
    if (!pItem || !pItem->m_pDoc) return 0;
    auto* doc = dynamic_cast<CKexalDoc*>(pItem->m_pDoc);
    // All links go before the document is deleted, so no entry is left with a dangling pointer.
    UnlinkDoc(doc, nullptr);
    // Matters when the cast gave null: UnlinkDoc then searched for null and did not touch this
    // entry's link.
    pItem->m_pDoc = nullptr;
    if (doc) {
        if (doc->GetManagerDoc() == this) doc->DetachManagerDoc();
        delete doc;
    }
    return 1;
}

// Finds the open record documents through the application's templates, not through the entries,
// since freshly read entries have no links yet. A document is taken when its node path matches, no
// other manager holds it, and the entry at its record number is free and still describes its
// block.
void CZuviDoc::AttachAllSlaves() {
    CWinApp* app = AfxGetApp();
    if (!app) return;
    for (POSITION tpos = app->GetFirstDocTemplatePosition(); tpos;) {
        auto* tmpl = dynamic_cast<CKexalDocTemplate*>(app->GetNextDocTemplate(tpos));
        if (!tmpl || tmpl->m_nDocType <= 0) continue;
        for (POSITION dpos = tmpl->GetFirstDocPosition(); dpos;) {
            auto* doc = dynamic_cast<CTradaDoc*>(tmpl->GetNextDoc(dpos));
            if (!doc || kex::CutNodeExtension(doc->m_strNodePath) != m_strNodePath) continue;
            if (doc->GetManagerDoc() && doc->GetManagerDoc() != this) continue;
            CEmeItem* item = GetEme(doc->m_nRecordNum);
            if (!item || (item->m_pDoc && item->m_pDoc != doc)) continue;
            if (item->m_wFlags & (EMEF_DEVICE | EMEF_HEADING)) continue;
            // Only the entry whose block still holds the record's data.
            const uint64_t offset = static_cast<uint64_t>(doc->GetDataOffset());
            // The list may have changed since the document was loaded, so the record number alone
            // proves nothing. For a block at offset 1000 with size 500, data offsets from 1000 +
            // EMEDOC_BLOCK_HEAD_SIZE up to 1499 pass and 1500 does not. The sums are made in 64
            // bits so that they cannot wrap near 4 GB.
            const bool holds = item->m_nDevType == tmpl->m_nDocType &&
                               item->m_dwSize >= EMEDOC_BLOCK_HEAD_SIZE &&
                               offset >= uint64_t{item->m_dwOffset} + EMEDOC_BLOCK_HEAD_SIZE &&
                               offset < uint64_t{item->m_dwOffset} + item->m_dwSize;
            if (!holds) continue;
            item->m_pDoc = doc;
            doc->AttachManagerDoc(this);
        }
    }
}

// Returns 1 when it has filled the name; for other kinds it returns 0 and leaves the name as it
// was.
int CZuviDoc::OnDefaultName(CString& name, int kind) {
    switch (kind) {
    case KEXAL_NAME_NODE_CODE:
        GetNodeCode(name);
        return 1;
    case KEXAL_NAME_OBJECT:
        name = m_strDocTitle;
        return 1;
    default:
        return 0;
    }
}

// ---- messages ---------------------------------------------------------------------------------

void CZuviDoc::Refused(const CFileException& e) {
    // Other file errors pass without a message here; the caller passes them on by its result or by
    // rethrowing.
    if (!dynamic_cast<const kex::CObjectChangedException*>(&e)) return;
    CString text;
    text.Format(LoadChars(IDS_ZUVI_CHANGED_ELSEWHERE), fw::FromFsPath(e.m_strFileName).c_str());
    PropsMsg(text, MB_OK | MB_ICONEXCLAMATION);
}

void CZuviDoc::Refused(const CException& e, CString* pError) {
    if (const auto* fe = dynamic_cast<const CFileException*>(&e)) Refused(*fe);
    if (pError && !dynamic_cast<const kex::CObjectChangedException*>(&e)) *pError = e.what();
}

// Call this only with the head and list bytes the file holds at that moment, since CheckUnchanged
// measures the file against them. The head is stored encoded, so the comparison works on file
// bytes and not on struct fields.
void CZuviDoc::KeepSnapshot(const EMEDOCHDR& head, std::vector<uint8_t> list) {
    m_snapshot.known = true;
    EncodeEmeDocHdr(head, m_snapshot.head);
    m_snapshot.list = std::move(list);
}

void CZuviDoc::KeepHead(const CKexalDoc* pDoc, uint32_t offset,
                        const std::array<uint8_t, EMEDOCLIP_SIZE>& head) {
    // Other documents get no kept head, so WriteRecordInPlace refuses them.
    if (!dynamic_cast<const CTradaDoc*>(pDoc)) return;
    m_keptHeads[pDoc] = KeptHead{offset, head};
}

// ---- opening ----------------------------------------------------------------------------------

BOOL CZuviDoc::OnOpenDocument(const char* lpszPathName) {
    m_strNodePath = kex::CutNodeExtension(lpszPathName);
    EMEDOCHDR head;
    EMEOBJREC objrec;
    EMEDOCTRAFS trafs;
    std::vector<uint8_t> raw;
    fw::OwnedObArray list;
    try {
        kex::CObjectFile file(m_strNodePath, kex::CObjectFile::read);
        const std::array<char, 2> tag = file.ReadTag();
        if (std::memcmp(tag.data(), EMEDOC_TAG_CURRENT, 2) != 0) {
            // The file is released first because UpgradeDocument opens and replaces files itself.
            file.Close();
            if (std::memcmp(tag.data(), EMEDOC_TAG_PREVIOUS, 2) != 0) {
                PropsMsg(IDS_ZUVI_UNKNOWN_VERSION, MB_OK | MB_ICONEXCLAMATION);
                return FALSE;
            }
            const int upgraded = UpgradeDocument();
            if (upgraded == 0) PropsMsg(IDS_ZUVI_UPGRADE_FAILED, MB_OK | MB_ICONEXCLAMATION);
            // Zero has just been reported, and -1 means that the user kept an existing object,
            // which needs no message. Only 1 goes on to load the converted file.
            if (upgraded <= 0) return FALSE;
            return OnOpenDocument(m_strNodePath + ".kme");
        }
        head = file.ReadHead();
        uint8_t bytes[EMEOBJREC_SIZE];
        file.ReadAt(EMEDOC_OBJREC_OFFSET, bytes, EMEOBJREC_SIZE);
        objrec = DecodeEmeObjRec(bytes);
        // The transformer list only where it lies inside the head area.
        if (objrec.objectType == EMEOBJ_TYPE_STATION && head.extraOffset >= EMEDOC_EXTRA_OFFSET &&
            head.firstBlock >= head.extraOffset &&
            head.firstBlock - head.extraOffset >= EMEDOCTRAFS_SIZE) {
            // The condition tests firstBlock >= extraOffset before it subtracts, so damaged
            // offsets such as 500 and 400 cannot pass as a huge distance.
            uint8_t list164[EMEDOCTRAFS_SIZE];
            file.ReadAt(head.extraOffset, list164, EMEDOCTRAFS_SIZE);
            trafs = DecodeEmeDocTrafs(list164);
            // The count decoded from the file is replaced by the one TrafoCount gives.
            trafs.count = trafs.TrafoCount();
        }
        // raw receives the archive's bytes as they lie in the file; the snapshot needs these and
        // not a new encoding of the entries.
        list = kex::ReadEntryList(file.File(), head.archiveOffset, &raw);
        file.Close();
    } catch (const CException& e) {
        ReportSaveLoadException(lpszPathName, &e, FALSE, 0);
        return FALSE;
    }
    ReplaceEntries(std::move(list));
    m_hdr = head;
    m_objRec = objrec;
    m_trafs = trafs;
    KeepSnapshot(head, std::move(raw));

    CString title = FieldText(m_objRec.name1, sizeof m_objRec.name1);
    // With names "Plant" and "North" the title is "Plant, North"; for object type 0 it is just
    // "Plant".
    if (m_objRec.objectType != 0) title += ", " + FieldText(m_objRec.name2, sizeof m_objRec.name2);
    m_strDocTitle = title;
    SetTitle(title);
    // Needs the new entries and m_strNodePath in place, as it matches open documents against both.
    AttachAllSlaves();
    SetUpgradeFlag(0);
    return TRUE;
}

// ---- a new file -------------------------------------------------------------------------------

int CZuviDoc::CreateNewFile(const void* pExtra, int nExtraSize) {
    MakeGroups();
    // A null pointer or a size of zero or less counts as no extra data. With 100 extra bytes the
    // first block position is EMEDOC_EXTRA_OFFSET + 100, and the entry list starts right there
    // because a new object has no data blocks.
    const uint32_t extra = pExtra && nExtraSize > 0 ? static_cast<uint32_t>(nExtraSize) : 0;
    m_hdr.extraOffset = EMEDOC_EXTRA_OFFSET;
    m_hdr.firstBlock = EMEDOC_EXTRA_OFFSET + extra;
    m_hdr.archiveOffset = m_hdr.firstBlock;
    m_hdr.tableCapacity = EMEDOC_TABLE_CAPACITY;
    try {
        const CString target = kex::ObjectFilePath(m_strNodePath);
        // Another operation on the file we replace finishes first.
        std::unique_ptr<kex::CObjectFile> old;
        if (CFile::Exists(target))
            old = std::make_unique<kex::CObjectFile>(m_strNodePath, kex::CObjectFile::write);

        kex::CObjectCopy copy(m_strNodePath, target);
        // Zero-filled up to the first block, so the table and any gaps that are not written below
        // are stored as zeros.
        std::vector<uint8_t> area(m_hdr.firstBlock, 0);
        EncodeEmeDocHdr(m_hdr, std::span<uint8_t, EMEDOCHDR_SIZE>(area.data(), EMEDOCHDR_SIZE));
        EncodeEmeObjRec(m_objRec, std::span<uint8_t, EMEOBJREC_SIZE>(
                                      area.data() + EMEDOC_OBJREC_OFFSET, EMEOBJREC_SIZE));
        if (extra) std::memcpy(area.data() + EMEDOC_EXTRA_OFFSET, pExtra, extra);
        const std::vector<uint8_t> list = kex::EncodeEntryList(*m_pEmeArr);
        // area is exactly archiveOffset bytes long at this point, so appending puts the list where
        // the head says it is.
        area.insert(area.end(), list.begin(), list.end());
        copy.WriteAt(0, area.data(), area.size());
        copy.PutInPlace();
        // A rollback file of the file replaced means nothing now.
        const CString rollback = kex::ObjectRollbackPath(m_strNodePath);
        if (CFile::Exists(rollback)) fw::SeamRemove(rollback);
        copy.Close();
        // Held until the new file is in place, so the lock on the replaced file covers the whole
        // exchange.
        if (old) old->Close();
        KeepSnapshot(m_hdr, list);
    } catch (const CException&) {
        // The entries and offsets were already reset above, so a snapshot of an earlier file no
        // longer describes this document.
        m_snapshot = kex::ObjectSnapshot{};
        PropsMsg(IDS_ZUVI_CANNOT_CREATE, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    return 1;
}

// ---- head and list ----------------------------------------------------------------------------

void CZuviDoc::SecureData() {
    std::unique_ptr<kex::CObjectFile> file;
    try {
        file = std::make_unique<kex::CObjectFile>(m_strNodePath, kex::CObjectFile::write);
    } catch (const CFileException& e) {
        // Whatever kept the file from opening is passed on as accessDenied, with the system error,
        // file name and text kept, so callers can tell it from a failure during the write.
        throw CFileException(CFileException::accessDenied, e.m_lOsError, e.m_strFileName, e.what());
    }
    try {
        file->CheckUnchanged(m_snapshot);
        std::vector<uint8_t> list = kex::EncodeEntryList(*m_pEmeArr);
        // Both ranges must be announced before the first byte is written, because their old
        // contents go into the rollback file. The list is rewritten at its present offset and the
        // data blocks stay where they are.
        file->BeginChange({{0, EMEDOCHDR_SIZE}, {m_hdr.archiveOffset, list.size()}});
        FinishInPlace(*file, m_hdr, list);
        // Reached only after the write has ended; after an exception the old snapshot stays in
        // force.
        KeepSnapshot(m_hdr, std::move(list));
    } catch (const CFileException& e) {
        Refused(e);
        throw;
    }
}

// ---- reception modes and transformers ---------------------------------------------------------

int CZuviDoc::GetDevRecType(int nDevType, EMEMODITEM* pItem) {
    if (!pItem) return 1;
    *pItem = EMEMODITEM{};
    // Set before the read, because a failed read skips the assignment below and leaves just the
    // type with all modes zero.
    pItem->devType = static_cast<WORD>(nDevType);
    try {
        kex::CObjectFile file(m_strNodePath, kex::CObjectFile::read);
        *pItem = GetObjectDevMode(file.File(), nDevType);
        file.Close();
    } catch (const CFileException&) {
        // The type's place stays empty.
    }
    return 1;
}

int CZuviDoc::SetDevRecType() {
    // The dialog works on a copy of the head area; the file is not held while it runs.
    std::vector<uint8_t> area(EMEDOC_EXTRA_OFFSET);
    try {
        kex::CObjectFile file(m_strNodePath, kex::CObjectFile::read);
        file.CheckUnchanged(m_snapshot);
        file.ReadAt(0, area.data(), area.size());
        file.Close();
    } catch (const CFileException& e) {
        Refused(e);
        return 0;
    }
    CString code;
    GetNodeCode(code);
    CMemFile mem(area);
    // Leaving the dialog without a result of 1 is not a failure: nothing is written and 1 is
    // returned.
    if (EditObjectReceptionModes(mem, code) != 1) return 1;
    const std::vector<uint8_t>& edited = mem.Data();

    try {
        kex::CObjectFile file(m_strNodePath, kex::CObjectFile::write);
        file.CheckUnchanged(m_snapshot);
        std::vector<uint8_t> now(EMEDOC_EXTRA_OFFSET);
        file.ReadAt(0, now.data(), now.size());
        // The snapshot holds only the head and the entry list. Comparing the whole area also
        // catches a change to the table or the object record made while the dialog was open.
        if (!std::equal(now.begin(), now.end(), area.begin()))
            throw kex::CObjectChangedException(file.File().GetFsPath());
        EMEDOCHDR head = m_hdr;
        // Only the used count is taken from the edited copy; offsets and the other fields come
        // from m_hdr, so the dialog cannot move the list or the blocks.
        head.tableUsed = fw::le::GetU16(edited.data() + EMEDOCHDR_USED);
        uint8_t headBytes[EMEDOCHDR_SIZE];
        EncodeEmeDocHdr(head, headBytes);
        constexpr size_t kTable = EMEDOC_EXTRA_OFFSET - EMEDOC_TABLE_OFFSET;
        file.BeginChange({{0, EMEDOCHDR_SIZE}, {EMEDOC_TABLE_OFFSET, kTable}});
        file.WriteAt(EMEDOC_TABLE_OFFSET, edited.data() + EMEDOC_TABLE_OFFSET, kTable);
        file.WriteAt(0, headBytes, EMEDOCHDR_SIZE);
        file.EndChange();
        file.Close();
        m_hdr = head;
        // The entry list was not touched, so its known bytes are carried over. They are passed as
        // a copy, which KeepSnapshot then moves back into the snapshot.
        KeepSnapshot(m_hdr, m_snapshot.list);
    } catch (const CFileException& e) {
        Refused(e);
        return 0;
    }
    return 1;
}

int CZuviDoc::GetTrafs(EMEDOCTRAFS* pTrafs) {
    if (!pTrafs || m_objRec.objectType != EMEOBJ_TYPE_STATION) return 0;
    try {
        kex::CObjectFile file(m_strNodePath, kex::CObjectFile::read);
        // The offsets come from the file and not from m_hdr, and *pTrafs stays untouched on each
        // path that returns 0.
        const EMEDOCHDR head = file.ReadHead();
        if (head.extraOffset < EMEDOC_EXTRA_OFFSET || head.firstBlock < head.extraOffset ||
            head.firstBlock - head.extraOffset < EMEDOCTRAFS_SIZE) {
            return 0;
        }
        uint8_t bytes[EMEDOCTRAFS_SIZE];
        file.ReadAt(head.extraOffset, bytes, EMEDOCTRAFS_SIZE);
        file.Close();
        *pTrafs = DecodeEmeDocTrafs(bytes);
        pTrafs->count = pTrafs->TrafoCount();
    } catch (const CException&) {
        return 0;
    }
    return 1;
}

// ---- in-place writes of records ---------------------------------------------------------------

bool CZuviDoc::WriteRecordInPlace(const CKexalDoc* pDoc,
                                  const std::function<bool(CFile&, uint32_t, uint32_t)>& write) {
    // Two conditions hold here: the block head was kept when the document was loaded or stored,
    // and an entry still links the document. AttachAllSlaves restores only the link, so a document
    // it attached has no kept head from it.
    const auto kept = m_keptHeads.find(pDoc);
    bool linked = false;
    for (int i = 0; i < GetEmeCount() && !linked; ++i) linked = GetEme(i)->m_pDoc == pDoc;
    if (kept == m_keptHeads.end() || !linked) return false;
    try {
        kex::CObjectFile file(m_strNodePath, kex::CObjectFile::write);
        std::array<uint8_t, EMEDOCLIP_SIZE> head{};
        // Added in 64 bits, so an offset close to 4 GB cannot wrap round and pass as lying inside
        // the file.
        if (file.Length() < uint64_t{kept->second.offset} + EMEDOCLIP_SIZE) return false;
        file.ReadAt(kept->second.offset, head.data(), head.size());
        // The whole head is compared byte for byte, so a block that was moved, replaced or marked
        // since then is not written to. Changes elsewhere in the file do not matter here.
        if (head != kept->second.head) return false;
        const EMEDOCLIP clip = DecodeEmeDocClip(head);
        // write must stay within clip.blockSize bytes from the offset, or it reaches into what
        // follows the block. The kept head is not renewed here, so a callback that alters the head
        // bytes makes the next call fail the comparison above.
        const bool written = write(file.File(), kept->second.offset, clip.blockSize);
        file.Close();
        return written;
    } catch (const CException&) {
        return false;
    }
}
