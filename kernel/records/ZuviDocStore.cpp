// The object document's storage: blocks appended, replaced, deleted and squeezed out, settings
// written back, blocks loaded into documents, and the entry list changed to match.

#include "kernel/records/ZuviDoc.h"

#include "framework/core/Archive.h"
#include "framework/core/ObArray.h"
#include "framework/gui/CmdTarget.h"
#include "kernel/base/PhProfile.h"
#include "kernel/records/DeviceType.h"
#include "kernel/records/KexalDocTemplate.h"
#include "kernel/records/TradaDoc.h"
#include "kernel/records/TraseDoc.h"
#include "kernel/records/ZuviTreeCtrl.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>

namespace {

// Size of the buffer handed to CArchive both when a document is serialized out and when it is
// loaded.
constexpr int kArchiveBuffer = 1 << 16;
// Entries with either of these flags take no part in the ordering by begin time; PlaceBelow tests
// new entry and sibling against it.
constexpr WORD kDeviceOrHeading = EMEF_DEVICE | EMEF_HEADING;
constexpr size_t kClipDeviceType = 96; // the device type's place in a block head
// Written over the four bytes at kClipDeviceType to mark a block as deleted. The rest of the block
// stays where it is, and its space is regained later, by a cut at the file's tail or by a copy
// without it.
const uint8_t kDeletedMark[4] = {0xFF, 0xFF, 0xFF, 0xFF};

// Headings and groups exist in the entry list alone, and a size of 0 means nothing was stored. A
// true result says what the entry claims; code that writes to or moves a block also compares the
// offset with the walked blocks.
bool HasBlock(const CEmeItem& item) {
    return item.m_dwSize > 0 && !(item.m_wFlags & (EMEF_HEADING | EMEF_GROUP));
}

// Where an entry of `depth` goes below the parent at index `parent`: past the parent's deeper
// entries; before the first sibling record that began later (devices and headings go last);
// at the end of the parent's subtree otherwise.
int PlaceBelow(const std::vector<const CEmeItem*>& items, const std::vector<int>& depths,
               int parent, const CEmeItem& item, int depth) {
    // With parent -1 and depth 0 the scan starts at index 0 and treats the top level as the
    // siblings. Example: the parent at index 2 has depth 1, followed by depth 2 (begin 100), depth
    // 3, depth 2 (begin 300). A record of depth 2 that began at 200 passes the first two and gets
    // position 5, so the first sibling keeps its child.
    int pos = parent + 1;
    const int count = static_cast<int>(items.size());
    for (; pos < count; ++pos) {
        if (depths[pos] > depth) continue;
        if (depths[pos] < depth) break;
        const CEmeItem& sibling = *items[pos];
        // The comparison is strict, so a record with the same begin time as a sibling goes behind
        // it. If either of the two is a device or heading, the sibling is passed over.
        if (!(sibling.m_wFlags & kDeviceOrHeading) && !(item.m_wFlags & kDeviceOrHeading) &&
            sibling.m_tBegin > item.m_tBegin) {
            break;
        }
    }
    return pos;
}

// Whether no block that goes lies before a block that stays.
bool AllBehindLastLive(const std::vector<kex::ObjectBlock>& blocks,
                       const std::set<uint32_t>& gone) {
    // Needs the blocks in file order. Read from the end, a block that goes may be met until the
    // first one that stays. Live 100, gone 200, gone 300 gives true, and the file can be cut at
    // 200; gone 100, live 200 gives false, because a cut would lose the live block. With nothing
    // gone the answer is true.
    bool liveSeen = false;
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
        const bool isGone = gone.count(it->offset) != 0;
        if (!isGone) liveSeen = true;
        if (isGone && liveSeen) return false;
    }
    return true;
}

} // namespace

// A change of the entry list worked out before the file is touched: entries taken out (their
// descendants move up one level, as DeleteEmeItems does), blocks at new offsets or sizes, and
// one entry inserted below a parent.
struct CZuviDoc::ListPlan {
    // Starts as an exact picture of the present list, so a plan left untouched encodes the same
    // entries at the same places. The three vectors are indexed by the positions before the
    // change, and the list must not change until ApplyPlan has used them.
    explicit ListPlan(const CZuviDoc& doc) {
        for (int i = 0; i < doc.GetEmeCount(); ++i) {
            removed.push_back(0);
            offset.push_back(doc.GetEme(i)->m_dwOffset);
            size.push_back(doc.GetEme(i)->m_dwSize);
        }
    }
    // How far an index moves down once the removed entries are out. An index of -1 gives 0, so a
    // top-level parent stays -1.
    int RemovedBefore(int index) const {
        int n = 0;
        for (int i = 0; i < index && i < static_cast<int>(removed.size()); ++i) n += removed[i];
        return n;
    }
    // 0 or 1 per entry; RemovedBefore adds the values up.
    std::vector<char> removed;
    std::vector<uint32_t> offset;
    std::vector<uint32_t> size;
    // Borrowed, not owned. Its offset and size are not part of the vectors, so WriteBlock has to
    // set them before the list is encoded.
    const CEmeItem* inserted = nullptr;
    // Index in the list before the change; -1 puts the inserted entry at the top level.
    int parent = -1;
};

// Builds the list's bytes from copies, so the live entries and the tree are untouched if the file
// operation fails later. ApplyPlan makes the same change in memory afterwards; the two must agree
// on depths and positions, or the file and the list on screen drift apart.
std::vector<uint8_t> CZuviDoc::EncodePlannedList(const ListPlan& plan) const {
    const int count = GetEmeCount();
    std::vector<int> depths(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) depths[i] = GetEme(i)->m_nDepth;
    // Works top down on depths already lowered, so nested removals add up. Depths 0, 1, 2, 3 with
    // index 1 removed leave 0, 1, 2; with indexes 1 and 2 removed, the last entry is lowered twice
    // and 0, 1 remain.
    for (int i = 0; i < count; ++i) {
        if (!plan.removed[i]) continue;
        for (int j = i + 1; j < count && depths[j] > depths[i]; ++j) --depths[j];
    }
    std::vector<std::unique_ptr<CEmeItem>> copies;
    std::vector<const CEmeItem*> kept;
    std::vector<int> keptDepths;
    int parentPos = -1;
    for (int i = 0; i < count; ++i) {
        if (plan.removed[i]) continue;
        // The parent's index counts the removed entries too, so its position among the copies is
        // noted here. It stays -1 without a parent, and the inserted entry then gets depth 0.
        if (i == plan.parent) parentPos = static_cast<int>(copies.size());
        auto copy = std::make_unique<CEmeItem>();
        copy->Set(*GetEme(i));
        copy->m_dwOffset = plan.offset[i];
        copy->m_dwSize = plan.size[i];
        copy->m_nDepth = depths[i];
        kept.push_back(copy.get());
        keptDepths.push_back(depths[i]);
        copies.push_back(std::move(copy));
    }
    if (plan.inserted) {
        const int depth = parentPos >= 0 ? keptDepths[parentPos] + 1 : 0;
        const int pos = PlaceBelow(kept, keptDepths, parentPos, *plan.inserted, depth);
        auto copy = std::make_unique<CEmeItem>();
        copy->Set(*plan.inserted);
        copy->m_nDepth = depth;
        copies.insert(copies.begin() + pos, std::move(copy));
    }
    CObArray list;
    for (const auto& copy : copies) list.Add(copy.get());
    std::vector<uint8_t> bytes = kex::EncodeEntryList(list);
    // The array holds plain pointers to copies owned by the unique_ptrs above; it is emptied
    // before those are destroyed.
    list.RemoveAll();
    return bytes;
}

// Brings memory in line with a file that is already written, so it must run after the last step
// that can be refused. Without removeEntries just offsets and sizes change, and the entries and
// their marks stay as they are.
void CZuviDoc::ApplyPlan(const ListPlan& plan, CEmeItem* pInserted, bool removeEntries) {
    for (int i = 0; i < GetEmeCount(); ++i) {
        CEmeItem* item = GetEme(i);
        // Signed and 64 bits wide, because blocks move towards the file's start when others are
        // squeezed out: from 5000 to 3000 gives -2000.
        const int64_t moved = int64_t{plan.offset[i]} - int64_t{item->m_dwOffset};
        if (moved != 0 && item->m_pDoc && !plan.removed[i]) {
            auto* doc = dynamic_cast<CKexalDoc*>(item->m_pDoc);
            if (auto* record = dynamic_cast<CTradaDoc*>(doc))
                record->OnDocFileMoved(static_cast<int32_t>(moved));
            // The kept head follows the block only if it still names the entry's old offset. This
            // comparison needs the old value, so it has to come before m_dwOffset is overwritten
            // below.
            const auto kept = m_keptHeads.find(doc);
            if (kept != m_keptHeads.end() && kept->second.offset == item->m_dwOffset)
                kept->second.offset = plan.offset[i];
        }
        item->m_dwOffset = plan.offset[i];
        item->m_dwSize = plan.size[i];
        // The marks are set afresh from the plan. Clearing the others matters: an entry marked
        // earlier but not in this plan would otherwise be removed by DeleteEmeItems although the
        // written list still holds it.
        if (removeEntries) {
            if (plan.removed[i])
                item->m_wFlags |= EMEF_MARKED;
            else
                item->m_wFlags &= static_cast<WORD>(~EMEF_MARKED);
        }
    }
    if (!removeEntries) return;
    // The plan's parent index is from before the removal: parent 5 with index 3 removed becomes 4.
    // A replaced entry lies behind its parent, so in that case nothing shifts.
    const int parent = plan.parent - plan.RemovedBefore(plan.parent);
    // The incoming entry is not in the list yet, so DeleteEmeItems could not see that it shares
    // the replaced entry's document. This pointer lets it count that link during the call.
    m_pStoring = pInserted;
    DeleteEmeItems();
    m_pStoring = nullptr;
    if (pInserted) AddNewEmeItem(pInserted, parent);
    // DeleteEmeItems has numbered the records already, but before the insertion, which shifts the
    // entries behind the new one.
    SetRecordNumbers();
}

// ---- the entry list ---------------------------------------------------------------------------

int CZuviDoc::AddNewEmeItem(CEmeItem* pItem, int nParent) {
    if (!pItem) return 1;
    CEmeItem* parent = GetEme(nParent);
    // An index without an entry is treated as no parent, so the new entry goes to the top level
    // with depth 0.
    if (!parent) nParent = -1;
    const int depth = parent ? parent->m_nDepth + 1 : 0;
    pItem->m_nDepth = depth;
    std::vector<const CEmeItem*> items;
    std::vector<int> depths;
    for (int i = 0; i < GetEmeCount(); ++i) {
        items.push_back(GetEme(i));
        depths.push_back(GetEme(i)->m_nDepth);
    }
    // From here the list holds the entry, and DeleteEmeItems deletes it. The position comes from
    // the same PlaceBelow that EncodePlannedList uses, which keeps memory and file in the same
    // order.
    m_pEmeArr->InsertAt(PlaceBelow(items, depths, nParent, *pItem, depth), pItem);
    // A tree item is made just when the parent has one and a tree exists; otherwise the entry
    // lives in the list alone.
    if (parent && parent->m_hTreeItem) {
        if (IZuviTreeCtrl* tree = GetTreeCtrl())
            pItem->m_hTreeItem = tree->InsertEmeItem(parent->m_hTreeItem, *pItem);
    }
    return 1;
}

// Takes the marked entries out of list and tree and deletes them; the file is not touched. Groups
// stay even when marked. The index does not advance after a removal, because the next entry has
// moved into the same place.
void CZuviDoc::DeleteEmeItems() {
    IZuviTreeCtrl* tree = GetTreeCtrl();
    for (int i = 0; i < GetEmeCount();) {
        CEmeItem* item = GetEme(i);
        if (!(item->m_wFlags & EMEF_MARKED) || (item->m_wFlags & EMEF_GROUP)) {
            ++i;
            continue;
        }
        // The descendants move up one level while the removed entry is still at i and its depth
        // marks where its subtree ends. Later they could not be told from its siblings.
        for (int j = i + 1; j < GetEmeCount() && GetEme(j)->m_nDepth > item->m_nDepth; ++j)
            --GetEme(j)->m_nDepth;
        if (tree && item->m_hTreeItem) tree->DeleteEmeItem(item->m_hTreeItem);
        m_pEmeArr->RemoveAt(i);
        if (auto* doc = dynamic_cast<CKexalDoc*>(item->m_pDoc)) {
            // The document goes with the entry only when nothing else links it.
            bool linked = m_pStoring && m_pStoring->m_pDoc == doc;
            // Runs after RemoveAt, so the removed entry's own link is not counted.
            for (int j = 0; j < GetEmeCount() && !linked; ++j) linked = GetEme(j)->m_pDoc == doc;
            if (!linked) {
                if (doc->GetManagerDoc() == this) doc->DetachManagerDoc();
                // The map is keyed by the document's address. A key left behind could later match
                // a different document created at the same address.
                m_keptHeads.erase(doc);
            }
        }
        delete item;
    }
    SetRecordNumbers();
}

// Gives the index of the parent: the selected entry if it suits, else the first group of the right
// sort, else index 0, and -1 for an empty list. A device accepts whatever is selected; a record
// passes over a selected device and goes to the first group without the device flag.
int CZuviDoc::ParentForNew(const CEmeItem& item) const {
    const int selected = FirstSelected();
    const auto firstGroup = [&](bool devices) {
        for (int i = 0; i < GetEmeCount(); ++i) {
            const CEmeItem* e = GetEme(i);
            if ((e->m_wFlags & EMEF_GROUP) && ((e->m_wFlags & EMEF_DEVICE) != 0) == devices)
                return i;
        }
        return -1;
    };
    if (item.IsDevice()) {
        if (selected >= 0) return selected;
        const int group = firstGroup(true);
        return group >= 0 ? group : (GetEmeCount() > 0 ? 0 : -1);
    }
    if (selected >= 0 && !GetEme(selected)->IsDevice()) return selected;
    const int group = firstGroup(false);
    return group >= 0 ? group : (GetEmeCount() > 0 ? 0 : -1);
}

// Finds the record that a new one takes the place of: a direct child of the parent with the same
// begin time, object number, device type and profile kind, and the same name apart from case. The
// first match wins. Devices, and entries without a parent, replace nothing.
int CZuviDoc::FindReplaced(int parent, const CEmeItem& item) const {
    if (item.IsDevice() || parent < 0) return -1;
    const int depth = GetEme(parent)->m_nDepth + 1;
    for (int i = parent + 1; i < GetEmeCount(); ++i) {
        const CEmeItem* e = GetEme(i);
        // A shallower entry ends the parent's subtree. Deeper ones are passed over, since the test
        // below asks for the exact depth.
        if (e->m_nDepth < depth) break;
        if (e->m_nDepth == depth && e->m_tBegin == item.m_tBegin &&
            e->m_wObjNum == item.m_wObjNum && e->m_nDevType == item.m_nDevType &&
            (e->m_wFlags & EMEF_PROFKIND) == (item.m_wFlags & EMEF_PROFKIND) &&
            CString(e->m_szName).CompareNoCase(item.m_szName) == 0) {
            return i;
        }
    }
    return -1;
}

// ---- blocks -----------------------------------------------------------------------------------

uint32_t CZuviDoc::WriteBlock(CFile& file, uint64_t offset, CEmeItem& item,
                              const std::vector<uint8_t>* archive,
                              std::array<uint8_t, EMEDOCLIP_SIZE>& head) {
    // The program version in the shared object record changes when a device's settings are
    // written; a record's block carries the version set before.
    if (item.IsDevice()) m_objRec.progVersion = GetProgVersion();
    // The block's size is known only after its contents are written, so the clip part goes out as
    // zeros first and is filled in at the end. The object record behind it is final at once.
    uint8_t lead[EMEDOC_BLOCK_HEAD_SIZE] = {};
    EncodeEmeObjRec(m_objRec,
                    std::span<uint8_t, EMEOBJREC_SIZE>(lead + EMEDOCLIP_SIZE, EMEOBJREC_SIZE));
    file.Seek(static_cast<int64_t>(offset), CFile::begin);
    file.Write(lead, sizeof lead);
    // An archive serialized beforehand is written as it is, and the entry then needs no document.
    // Otherwise the entry's document is serialized straight into the file.
    if (archive) {
        file.Write(archive->data(), static_cast<uint32_t>(archive->size()));
    } else {
        CArchive ar(&file, CArchive::store, kArchiveBuffer);
        item.m_pDoc->Serialize(ar);
        // Closing flushes the archive's buffer; without it the file position read next would fall
        // short of the block's real end.
        ar.Close();
    }
    const uint64_t size = file.GetPosition() - offset;
    // Offsets and sizes are kept in 32 bits, so a block that ends beyond that range is refused.
    // The check has to follow the writing, and the exception ends the whole store.
    if (offset + size > UINT32_MAX) {
        throw CFileException(CFileException::diskFull, 0, file.GetFsPath(),
                             "An object file cannot grow past 4 GiB");
    }
    // Place and size are set before SetEclip builds the clip from the entry. The entry list is
    // encoded after this call for the same reason.
    item.m_dwOffset = static_cast<DWORD>(offset);
    item.m_dwSize = static_cast<DWORD>(size);
    EMEDOCLIP clip;
    item.SetEclip(clip);
    EncodeEmeDocClip(clip, head);
    file.Seek(static_cast<int64_t>(offset), CFile::begin);
    file.Write(head.data(), EMEDOCLIP_SIZE);
    // Leaves the position behind the block instead of inside its head.
    file.Seek(static_cast<int64_t>(offset + size), CFile::begin);
    return static_cast<uint32_t>(size);
}

// Copies the part before the first block unchanged, then the live blocks closed up, and puts their
// new offsets into the plan. With firstBlock 1000 and blocks at 1000 (200 bytes), 1200 (300,
// gone), 1500 (100) and 1600 (50), the last two land at 1200 and 1300 and the result is 1350,
// where the next block or the list goes.
uint64_t CZuviDoc::CopyLiveBlocks(kex::CObjectFile& file, kex::CObjectCopy& copy,
                                  const EMEDOCHDR& head,
                                  const std::vector<kex::ObjectBlock>& blocks,
                                  const std::set<uint32_t>& gone, ListPlan& plan) {
    kex::CopyFileBytes(file.File(), 0, copy.File(), 0, head.firstBlock);
    std::map<uint32_t, uint32_t> moved;
    uint64_t at = head.firstBlock;
    // Runs of live blocks go over in one piece each.
    for (size_t i = 0; i < blocks.size();) {
        if (gone.count(blocks[i].offset)) {
            ++i;
            continue;
        }
        // A run is copied as one range, which relies on the walked blocks lying directly behind
        // one another. The new offset of a block is the run's start plus the sizes before it.
        const uint64_t from = blocks[i].offset;
        uint64_t run = 0;
        for (; i < blocks.size() && !gone.count(blocks[i].offset); ++i) {
            moved[blocks[i].offset] = static_cast<uint32_t>(at + run);
            run += blocks[i].size;
        }
        kex::CopyFileBytes(file.File(), from, copy.File(), at, run);
        at += run;
    }
    // An entry whose offset is not the start of a copied block keeps its old offset in the plan.
    for (int i = 0; i < GetEmeCount(); ++i) {
        const CEmeItem& item = *GetEme(i);
        const auto it = moved.find(item.m_dwOffset);
        if (!plan.removed[i] && HasBlock(item) && it != moved.end()) plan.offset[i] = it->second;
    }
    return at;
}

void CZuviDoc::FinishCopy(kex::CObjectFile& file, kex::CObjectCopy& copy, EMEDOCHDR& head,
                          uint64_t end, const std::vector<uint8_t>& list) {
    // The head is changed for the caller too, which takes it over as m_hdr after success.
    head.archiveOffset = static_cast<uint32_t>(end);
    uint8_t headBytes[EMEDOCHDR_SIZE];
    EncodeEmeDocHdr(head, headBytes);
    copy.WriteAt(end, list.data(), list.size());
    copy.WriteAt(0, headBytes, EMEDOCHDR_SIZE);
    // Put in place after list and head are written, so the object file is not exchanged for a
    // half-finished copy.
    copy.PutInPlace();
    copy.Close();
    file.Close();
}

// The second half of a change in place. The caller has already called BeginChange with ranges that
// cover the head and the list, and has set archiveOffset to where the list goes.
void CZuviDoc::FinishInPlace(kex::CObjectFile& file, const EMEDOCHDR& head,
                             const std::vector<uint8_t>& list) {
    uint8_t headBytes[EMEDOCHDR_SIZE];
    EncodeEmeDocHdr(head, headBytes);
    file.WriteAt(head.archiveOffset, list.data(), list.size());
    file.WriteAt(0, headBytes, EMEDOCHDR_SIZE);
    file.EndChange();
    file.Close();
}

// The blocks that go: those already deleted and those of the entries given; an entry whose block
// is not one of the walk's is never touched in the file.
std::set<uint32_t> CZuviDoc::BlocksGoing(const std::vector<kex::ObjectBlock>& blocks,
                                         const std::vector<int>& entries) const {
    std::set<uint32_t> starts, gone;
    for (const kex::ObjectBlock& block : blocks) {
        starts.insert(block.offset);
        // Blocks deleted earlier go along with the entries given, so a copy made for one deletion
        // also drops the older leftovers.
        if (block.IsDeleted()) gone.insert(block.offset);
    }
    for (int i : entries) {
        const CEmeItem& item = *GetEme(i);
        if (HasBlock(item) && starts.count(item.m_dwOffset)) gone.insert(item.m_dwOffset);
    }
    return gone;
}

int CZuviDoc::SaveNewTracData(CEmeItem* pItem) {
    if (!pItem || !pItem->m_pDoc) return 0;
    return SaveNewTracData(pItem, ParentForNew(*pItem), nullptr);
}

// Writes the entry's document as a new block, in place of a matching record if there is one. On
// success the list holds the entry, a replaced one is removed, and the result is 1. On failure the
// list, m_hdr and the snapshot are as before, and the entry still belongs to the caller.
int CZuviDoc::SaveNewTracData(CEmeItem* pItem, int nParent, CString* pError) {
    if (pError) pError->Empty();
    if (!pItem || !pItem->m_pDoc) return 0;
    auto* record = dynamic_cast<CTradaDoc*>(pItem->m_pDoc);
    // Remembered because the document is serialized during the store; if that fails, the catch
    // below puts the old data offset back.
    const int32_t dataOffset = record ? record->GetDataOffset() : 0;
    const int parent = GetEme(nParent) ? nParent : -1;
    const int replaced = FindReplaced(parent, *pItem);
    ListPlan plan(*this);
    plan.parent = parent;
    plan.inserted = pItem;
    if (replaced >= 0) plan.removed[replaced] = 1;

    CWaitCursor wait;
    std::array<uint8_t, EMEDOCLIP_SIZE> blockHead{};
    // The change is made on a copy of the head, which becomes m_hdr once the file is finished.
    EMEDOCHDR head = m_hdr;
    std::vector<uint8_t> list;
    try {
        kex::CObjectFile file(m_strNodePath, kex::CObjectFile::write);
        file.CheckUnchanged(m_snapshot);
        const EMEDOCHDR fileHead = file.ReadHead();
        // Taken from the head in the file, not from m_hdr, which DeleteMarkedItems may have pulled
        // back without writing. With the file's list at 9000, 400 bytes long, and m_hdr at 7000,
        // the tail to be changed runs from 7000 to 9400.
        const uint64_t listEnd = uint64_t{fileHead.archiveOffset} + m_snapshot.list.size();
        std::set<uint32_t> gone;
        std::vector<kex::ObjectBlock> blocks;
        if (replaced >= 0 && HasBlock(*GetEme(replaced))) {
            blocks = file.WalkBlocks(fileHead);
            gone = BlocksGoing(blocks, {replaced});
            // Blocks deleted before go only with the replaced one.
            if (gone.count(GetEme(replaced)->m_dwOffset) == 0) gone.clear();
        }
        // Nothing to squeeze out, or just blocks at the tail: the file is changed where it is. A
        // live block behind one that goes needs the copy instead.
        if (gone.empty() || AllBehindLastLive(blocks, gone)) {
            // In place: the new block where the entry list (or the trailing deleted blocks)
            // began, then the list.
            const uint64_t base = gone.empty() ? head.archiveOffset : *gone.begin();
            // The range is declared before SetLength cuts the old list off, and it covers
            // everything from the cut to the old list's end.
            file.BeginChange({{0, EMEDOCHDR_SIZE}, {base, listEnd - base}});
            file.File().SetLength(base);
            // Must come before EncodePlannedList, since this call gives the entry the offset and
            // size that the list records.
            const uint32_t size = WriteBlock(file.File(), base, *pItem, nullptr, blockHead);
            list = EncodePlannedList(plan);
            head.archiveOffset = static_cast<uint32_t>(base + size);
            FinishInPlace(file, head, list);
        } else {
            kex::CObjectCopy copy(m_strNodePath, file.Path());
            const uint64_t end = CopyLiveBlocks(file, copy, head, blocks, gone, plan);
            const uint32_t size = WriteBlock(copy.File(), end, *pItem, nullptr, blockHead);
            list = EncodePlannedList(plan);
            FinishCopy(file, copy, head, end + size, list);
        }
    } catch (const CException& e) {
        Refused(e, pError);
        if (record) record->SetDataOffset(dataOffset);
        return 0;
    }
    // The file is complete here, so memory may follow. The snapshot is renewed below because the
    // next operation compares the file with it.
    ApplyPlan(plan, pItem, true);
    m_hdr = head;
    KeepSnapshot(m_hdr, std::move(list));
    KeepHead(dynamic_cast<CKexalDoc*>(pItem->m_pDoc), pItem->m_dwOffset, blockHead);
    return 1;
}

// Marks the selected entries' blocks as deleted in the file and the entries as marked in memory.
// The list and the head in the file are not rewritten, so m_hdr and the snapshot stay as they are.
// The argument is not used.
int CZuviDoc::MarkSelectedItems(int) {
    std::vector<int> chosen;
    for (int i = 0; i < GetEmeCount(); ++i) {
        const CEmeItem* item = GetEme(i);
        if ((item->m_wFlags & EMEF_SELECTED) && !(item->m_wFlags & EMEF_GROUP)) chosen.push_back(i);
    }
    if (chosen.empty()) return 0;
    std::vector<uint32_t> marks;
    try {
        kex::CObjectFile file(m_strNodePath, kex::CObjectFile::write);
        file.CheckUnchanged(m_snapshot);
        const std::vector<kex::ObjectBlock> blocks = file.WalkBlocks(file.ReadHead());
        std::set<uint32_t> starts;
        for (const kex::ObjectBlock& block : blocks) starts.insert(block.offset);
        std::vector<kex::ByteSpan> spans;
        for (int i : chosen) {
            const CEmeItem& item = *GetEme(i);
            // An entry without a block of its own in the walk is still marked in memory below, but
            // no bytes are written for it.
            if (HasBlock(item) && starts.count(item.m_dwOffset)) {
                marks.push_back(item.m_dwOffset);
                spans.push_back({item.m_dwOffset + kClipDeviceType, sizeof kDeletedMark});
            }
        }
        if (!marks.empty()) {
            file.BeginChange(spans);
            for (uint32_t at : marks)
                file.WriteAt(at + kClipDeviceType, kDeletedMark, sizeof kDeletedMark);
            file.EndChange();
        }
        file.Close();
    } catch (const CFileException& e) {
        Refused(e);
        return 0;
    }
    for (int i : chosen) GetEme(i)->m_wFlags |= EMEF_MARKED;
    // The result tells whether a block was marked: it is 0 when the chosen entries had none,
    // although their flags are set.
    return marks.empty() ? 0 : 1;
}

// Regains the space of blocks already marked deleted in the file. The entries in memory stay;
// DeleteEmeItems is what takes the marked ones out.
int CZuviDoc::DeleteMarkedItems() {
    ListPlan plan(*this);
    std::vector<uint8_t> list;
    EMEDOCHDR head = m_hdr;
    try {
        kex::CObjectFile file(m_strNodePath, kex::CObjectFile::write);
        file.CheckUnchanged(m_snapshot);
        const std::vector<kex::ObjectBlock> blocks = file.WalkBlocks(file.ReadHead());
        // No entries are passed, so the set holds just the blocks that carry the deleted mark.
        const std::set<uint32_t> gone = BlocksGoing(blocks, {});
        if (gone.empty()) return 1;
        // When the deleted blocks are at the tail, the file is not written at all; just m_hdr
        // moves back. With live blocks up to 7000, deleted ones up to 9000 and the list there,
        // archiveOffset becomes 7000, and the next store cuts the file at that point.
        if (AllBehindLastLive(blocks, gone)) {
            // The next write of the list goes where the deleted blocks began.
            m_hdr.archiveOffset = *gone.begin();
            return 1;
        }
        // The copy holds the list as it is once the marked entries are removed.
        for (int i = 0; i < GetEmeCount(); ++i) {
            const CEmeItem* item = GetEme(i);
            plan.removed[i] = (item->m_wFlags & EMEF_MARKED) && !(item->m_wFlags & EMEF_GROUP);
        }
        kex::CObjectCopy copy(m_strNodePath, file.Path());
        const uint64_t end = CopyLiveBlocks(file, copy, head, blocks, gone, plan);
        list = EncodePlannedList(plan);
        FinishCopy(file, copy, head, end, list);
    } catch (const CFileException& e) {
        Refused(e);
        return 0;
    }
    // Takes over the new offsets without removing entries, though the list just written has the
    // marked ones left out.
    ApplyPlan(plan, nullptr, false);
    m_hdr = head;
    KeepSnapshot(m_hdr, std::move(list));
    return 1;
}

// Deletes blocks and entries in one step, unlike MarkSelectedItems followed by DeleteMarkedItems.
// Groups are passed over, and an empty selection counts as success.
int CZuviDoc::DeleteSelectedItems(CString* pError) {
    ListPlan plan(*this);
    std::vector<int> chosen;
    for (int i = 0; i < GetEmeCount(); ++i) {
        const CEmeItem* item = GetEme(i);
        if ((item->m_wFlags & EMEF_SELECTED) && !(item->m_wFlags & EMEF_GROUP)) {
            chosen.push_back(i);
            plan.removed[i] = 1;
        }
    }
    if (chosen.empty()) return 1;
    std::vector<uint8_t> list;
    EMEDOCHDR head = m_hdr;
    try {
        kex::CObjectFile file(m_strNodePath, kex::CObjectFile::write);
        file.CheckUnchanged(m_snapshot);
        const std::vector<kex::ObjectBlock> blocks = file.WalkBlocks(file.ReadHead());
        const std::set<uint32_t> gone = BlocksGoing(blocks, chosen);
        // An empty set means the chosen entries have no block in the file; then the list is simply
        // rewritten without them at its present place.
        if (gone.empty() || AllBehindLastLive(blocks, gone)) {
            // Marks in place, the list where the deleted blocks began, the head.
            std::vector<kex::ByteSpan> spans{{0, EMEDOCHDR_SIZE}};
            std::vector<uint32_t> marks;
            for (const kex::ObjectBlock& block : blocks) {
                // Blocks that already carry the mark are not written again, but they still count
                // for where the list may begin.
                if (gone.count(block.offset) && !block.IsDeleted()) {
                    marks.push_back(block.offset);
                    spans.push_back({block.offset + kClipDeviceType, sizeof kDeletedMark});
                }
            }
            if (!gone.empty()) head.archiveOffset = *gone.begin();
            // Encoded before BeginChange, because the range declared for the list needs its
            // length.
            list = EncodePlannedList(plan);
            spans.push_back({head.archiveOffset, list.size()});
            file.BeginChange(spans);
            // The marks go before the list, which may cover them: with the first deleted block at
            // 7000, its mark lies at 7096 and the list starts at 7000. In the other order the mark
            // would overwrite four bytes of the list.
            for (uint32_t at : marks)
                file.WriteAt(at + kClipDeviceType, kDeletedMark, sizeof kDeletedMark);
            FinishInPlace(file, head, list);
        } else {
            // A copy without the deleted blocks; the original is not marked.
            kex::CObjectCopy copy(m_strNodePath, file.Path());
            const uint64_t end = CopyLiveBlocks(file, copy, head, blocks, gone, plan);
            list = EncodePlannedList(plan);
            FinishCopy(file, copy, head, end, list);
        }
    } catch (const CFileException& e) {
        Refused(e, pError);
        return 0;
    }
    ApplyPlan(plan, nullptr, true);
    m_hdr = head;
    KeepSnapshot(m_hdr, std::move(list));
    return 1;
}

// ---- documents of the entries -----------------------------------------------------------------

CKexalDocTemplate* CZuviDoc::CreateNewTracData(CEmeItem* pItem) {
    // Devices are refused here because their documents come from CreateNewTracSettings; groups and
    // headings have no document to create.
    if (!pItem || pItem->IsDevice() || (pItem->m_wFlags & (EMEF_GROUP | EMEF_HEADING)))
        return nullptr;
    CKexalDocTemplate* tmpl = GetDeviceTemplate(pItem->m_nDevType);
    if (!tmpl) return nullptr;
    auto* doc = dynamic_cast<CKexalDoc*>(tmpl->CreateNewDocument());
    if (!doc) return nullptr;
    // The new document is empty and linked from the entry. If a later step fails, the caller has
    // to drop it, as OpenTracData does through DeleteSlaveDoc.
    doc->AttachManagerDoc(this);
    doc->m_strNodePath = m_strNodePath + ".kme";
    pItem->m_pDoc = doc;
    return tmpl;
}

CTraseDoc* CZuviDoc::CreateNewTracSettings(CEmeItem* pItem) {
    if (!pItem || !pItem->IsDevice() || (pItem->m_wFlags & EMEF_GROUP)) return nullptr;
    const CDeviceType* type = GetDeviceType(pItem->m_nDevType);
    if (!type || !type->m_pSettingsDocClass) return nullptr;
    // Created from the device type's class and not through a template, so there is no frame for
    // it. An object of another class is deleted before the refusal.
    CObject* object = type->m_pSettingsDocClass->CreateObject();
    auto* doc = dynamic_cast<CTraseDoc*>(object);
    if (!doc) {
        delete object;
        return nullptr;
    }
    doc->AttachManagerDoc(this);
    doc->m_strNodePath = m_strNodePath;
    pItem->m_pDoc = doc;
    return doc;
}

// Reads an entry's block into a document made for it. After a false result the document may be
// partly filled, which is why the callers delete it.
bool CZuviDoc::LoadBlock(CEmeItem& item, CKexalDoc& doc) {
    CWaitCursor wait;
    try {
        kex::CObjectFile file(m_strNodePath, kex::CObjectFile::read);
        file.CheckUnchanged(m_snapshot);
        // The head gives the limits for the test below. Its size check subtracts instead of
        // adding, so it cannot wrap once the offset has been compared: with archiveOffset 5000 and
        // offset 4800, a size of 300 exceeds the 200 left and is refused.
        const EMEDOCHDR head = file.ReadHead();
        // Only a block inside the data area, with its head.
        if (item.m_dwSize < EMEDOC_BLOCK_HEAD_SIZE || item.m_dwOffset < head.firstBlock ||
            item.m_dwOffset > head.archiveOffset ||
            item.m_dwSize > head.archiveOffset - item.m_dwOffset) {
            return false;
        }
        std::array<uint8_t, EMEDOCLIP_SIZE> blockHead{};
        file.ReadAt(item.m_dwOffset, blockHead.data(), blockHead.size());
        // The document's own data starts behind the block head, which was read separately to be
        // kept for this document.
        file.File().Seek(int64_t{item.m_dwOffset} + EMEDOC_BLOCK_HEAD_SIZE, CFile::begin);
        {
            CArchive ar(&file.File(), CArchive::load, kArchiveBuffer);
            doc.Serialize(ar);
            ar.Close();
        }
        file.Close();
        KeepHead(&doc, item.m_dwOffset, blockHead);
    } catch (const CException& e) {
        // A file error is told to the user; another framework exception, such as one thrown while
        // the archive is read, just gives false.
        if (const auto* fe = dynamic_cast<const CFileException*>(&e)) Refused(*fe);
        return false;
    }
    return true;
}

// Index -1 stands for the first selected entry and asks for its window. If that document is
// already open its view is activated and the result is 0; with an explicit index an open document
// gives 1 and nothing is activated.
int CZuviDoc::OpenTracData(int nIndex, int bShow) {
    const int index = nIndex == -1 ? FirstSelected() : nIndex;
    CEmeItem* item = GetEme(index);
    if (!item || item->m_dwSize < 1) return 0;
    if (item->m_pDoc && !item->IsDevice()) {
        if (nIndex != -1) return 1;
        if (auto* doc = dynamic_cast<CKexalDoc*>(item->m_pDoc)) doc->ActivateDefView();
        return 0;
    }
    // For a device this returns null, so settings cannot be opened by this way.
    CKexalDocTemplate* tmpl = CreateNewTracData(item);
    if (!tmpl) return 0;
    auto* doc = dynamic_cast<CKexalDoc*>(item->m_pDoc);
    if (auto* record = dynamic_cast<CTradaDoc*>(doc)) {
        record->m_strObjName = m_strDocTitle;
        record->m_nProfileKind = item->IsProfile() ? item->GetProfileKind() : 0;
        record->m_nRecordNum = index;
    }
    if (!LoadBlock(*item, *doc)) {
        DeleteSlaveDoc(item);
        return 0;
    }
    // Without bShow the document stays loaded and linked from the entry but has no window; the
    // record loop's continuation uses it like that. A frame that cannot be made undoes the load.
    if (bShow && !CreateDocFrame(tmpl, doc)) {
        DeleteSlaveDoc(item);
        return 0;
    }
    return 1;
}

// The counterpart of OpenTracData for devices: loads the settings and links them from the entry,
// without a window.
int CZuviDoc::OpenTracSettings(CEmeItem* pItem) {
    if (!pItem || pItem->m_dwSize < 1) return 0;
    CTraseDoc* doc = CreateNewTracSettings(pItem);
    if (!doc) return 0;
    doc->m_strObjName = m_strDocTitle;
    if (!LoadBlock(*pItem, *doc)) {
        DeleteSlaveDoc(pItem);
        return 0;
    }
    return 1;
}

int CZuviDoc::SaveTracSettings(CEmeItem* pItem) {
    if (!pItem || !pItem->IsDevice() || !pItem->m_pDoc) return 0;
    // The plan is indexed by list position, so an entry that is not in the list cannot be saved
    // here.
    const int index = GetEmeIndex(pItem);
    if (index < 0) return 0;
    CWaitCursor wait;
    std::vector<uint8_t> archive;
    ListPlan plan(*this);
    EMEDOCHDR head = m_hdr;
    std::vector<uint8_t> list;
    try {
        // Serialized into memory first, because the archive's length decides whether the old block
        // can be reused. A failure here leaves the file unopened.
        CMemFile mem;
        {
            CArchive ar(&mem, CArchive::store, kArchiveBuffer);
            pItem->m_pDoc->Serialize(ar);
            ar.Close();
        }
        archive = mem.Detach();

        kex::CObjectFile file(m_strNodePath, kex::CObjectFile::write);
        file.CheckUnchanged(m_snapshot);
        const EMEDOCHDR fileHead = file.ReadHead();
        const uint64_t listEnd = uint64_t{fileHead.archiveOffset} + m_snapshot.list.size();
        const uint32_t offset = pItem->m_dwOffset;
        const uint32_t size = pItem->m_dwSize;
        // Only over a live block of the walk that is the entry's.
        const std::vector<kex::ObjectBlock> blocks = file.WalkBlocks(fileHead);
        // Offset and size must both match a block that is not deleted. Otherwise the result is 0
        // without a message and nothing is written.
        const bool itsBlock = std::any_of(blocks.begin(), blocks.end(), [&](const auto& b) {
            return b.offset == offset && b.size == size && !b.IsDeleted();
        });
        if (!itsBlock) return 0;
        // The space available is the block's size less its head; an archive of exactly that length
        // still fits.
        if (archive.size() <= size - EMEDOC_BLOCK_HEAD_SIZE) {
            // It fits: written over the old archive; head and size of the block stay.
            list = EncodePlannedList(plan);
            file.BeginChange({{offset + uint64_t{EMEDOC_BLOCK_HEAD_SIZE}, archive.size()},
                              {0, EMEDOCHDR_SIZE},
                              {head.archiveOffset, list.size()}});
            // A shorter archive leaves the old bytes behind its end in place, since the block's
            // size is unchanged.
            file.WriteAt(offset + uint64_t{EMEDOC_BLOCK_HEAD_SIZE}, archive.data(), archive.size());
        } else {
            // Grown: a new block where the list began; the old one is marked deleted.
            const uint64_t base = head.archiveOffset;
            // Three ranges: the file's head, the mark in the old block, and the tail from the new
            // block's start to the end of the old list.
            file.BeginChange({{0, EMEDOCHDR_SIZE},
                              {offset + kClipDeviceType, sizeof kDeletedMark},
                              {base, listEnd - base}});
            file.File().SetLength(base);
            // WriteBlock changes offset and size of the entry it is given. A copy takes that
            // change, so the live entry still points to its old block if a later write fails.
            CEmeItem moved;
            moved.Set(*pItem);
            std::array<uint8_t, EMEDOCLIP_SIZE> blockHead{};
            const uint32_t newSize = WriteBlock(file.File(), base, moved, &archive, blockHead);
            // The new place goes through the plan, so the encoded list and, after success,
            // ApplyPlan both take it from there.
            plan.offset[index] = static_cast<uint32_t>(base);
            plan.size[index] = newSize;
            file.WriteAt(offset + kClipDeviceType, kDeletedMark, sizeof kDeletedMark);
            head.archiveOffset = static_cast<uint32_t>(base + newSize);
            list = EncodePlannedList(plan);
        }
        FinishInPlace(file, head, list);
    } catch (const CException& e) {
        if (const auto* fe = dynamic_cast<const CFileException*>(&e)) Refused(*fe);
        return 0;
    }
    // No entry is removed or inserted; the device's entry just receives its new offset and size if
    // the block was moved.
    ApplyPlan(plan, nullptr, false);
    m_hdr = head;
    KeepSnapshot(m_hdr, std::move(list));
    return 1;
}
