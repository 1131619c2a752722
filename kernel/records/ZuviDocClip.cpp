// Entries copied to the clipboard and pasted from it ("MEFIDOC", ZuviClip.h): copying reads the
// blocks under the object file's shared lock; pasting writes the blocks where the entry list
// was, then the list and the head, under the rollback file.

#include "kernel/records/ZuviDoc.h"

#include "framework/gui/Clipboard.h"
#include "kernel/records/ZuviClip.h"
#include "kernel/records/ZuviTreeCtrl.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {
// Zero until InitPfFile registers the format. Copy, paste and the paste command's update handler
// read it through GetZuviClip, so the registration has to come before any of them.
CLIPFORMAT g_zuviClip = 0;
} // namespace

int InitPfFile() {
    g_zuviClip = RegisterClipboardFormat(kex::MEFIDOC_FORMAT);
    return 1;
}

void ReleasePfFile() {}

UINT GetZuviClip() {
    return g_zuviClip;
}

// Returns nullopt in two different cases. When nothing that can be copied is selected, pError is
// left untouched; when the file cannot be read, the exception goes to Refused together with
// pError. The callers tell the two apart by whether the text is empty.
std::optional<std::vector<uint8_t>> CZuviDoc::SelectedToMem(CString* pError) {
    std::vector<const CEmeItem*> chosen;
    for (int i = 0; i < GetEmeCount(); ++i) {
        const CEmeItem* item = GetEme(i);
        // Groups and headings are passed over even when selected, and an entry of size 0 has no
        // block to copy.
        if ((item->m_wFlags & EMEF_SELECTED) && item->m_dwSize > 0 &&
            !(item->m_wFlags & (EMEF_GROUP | EMEF_HEADING))) {
            chosen.push_back(item);
        }
    }
    if (chosen.empty()) return std::nullopt;
    std::vector<int> depths;
    std::vector<uint32_t> sizes;
    for (const CEmeItem* item : chosen) {
        depths.push_back(item->m_nDepth);
        sizes.push_back(item->m_dwSize);
    }
    std::vector<size_t> at;
    // The frame is laid out at full size before the file is opened, and MefidocFrame puts the
    // position of each block into at. The loop below can then read every block straight into its
    // place.
    std::vector<uint8_t> bytes = kex::MefidocFrame(kex::ClipRelativeDepths(depths), sizes, at);
    try {
        kex::CObjectFile file(m_strNodePath, kex::CObjectFile::read);
        // The offsets and sizes used below come from the entry list in memory, so the file is
        // compared with the snapshot before they serve as positions in it.
        file.CheckUnchanged(m_snapshot);
        const EMEDOCHDR head = file.ReadHead();
        for (size_t i = 0; i < chosen.size(); ++i) {
            // In the bounds test the offset is compared with archiveOffset first, so the unsigned
            // subtraction after it cannot wrap. With archiveOffset 1000 and an offset of 900, a
            // size of 100 passes and 101 is refused.
            const CEmeItem& item = *chosen[i];
            // Only a whole block of the data area whose head says so.
            if (item.m_dwSize < EMEDOC_BLOCK_HEAD_SIZE || item.m_dwOffset < head.firstBlock ||
                item.m_dwOffset > head.archiveOffset ||
                item.m_dwSize > head.archiveOffset - item.m_dwOffset) {
                throw CFileException(CFileException::invalidFile, 0, file.File().GetFsPath(),
                                     "An entry's data block lies outside the object file's data");
            }
            file.ReadAt(item.m_dwOffset, bytes.data() + at[i], item.m_dwSize);
            const EMEDOCLIP clip = DecodeEmeDocClip(
                std::span<const uint8_t, EMEDOCLIP_SIZE>(bytes.data() + at[i], EMEDOCLIP_SIZE));
            // The block repeats its own size, which has to agree with the entry. One mismatch ends
            // the whole copy, and the blocks already read are dropped with the buffer.
            if (clip.blockSize != item.m_dwSize || clip.deviceType < 0) {
                throw CFileException(CFileException::invalidFile, 0, file.File().GetFsPath(),
                                     "An entry's data block does not match its entry");
            }
        }
        file.Close();
    } catch (const CFileException& e) {
        Refused(e, pError);
        return std::nullopt;
    }
    return bytes;
}

std::unique_ptr<COleDataSource> CZuviDoc::SelectedToOle(CString* pError) {
    std::optional<std::vector<uint8_t>> bytes = SelectedToMem(pError);
    if (!bytes) return nullptr;
    auto source = std::make_unique<COleDataSource>();
    source->CacheGlobalData(GetZuviClip(), std::move(*bytes));
    return source;
}

// Returns 0 both when the clipboard holds nothing usable and when the paste fails; only the text
// in pError separates them.
int CZuviDoc::AppendFromOle(COleDataObject* pData, int nParent, CString* pError) {
    if (!pData || !pData->IsDataAvailable(GetZuviClip())) return 0;
    const std::optional<std::vector<uint8_t>> bytes = pData->GetGlobalData(GetZuviClip());
    return bytes ? AppendFromMem(*bytes, nParent, pError) : 0;
}

// The file is written first and memory follows. The new entries are built aside in pasted, and
// m_hdr and the entry array change only after FinishInPlace has returned, so an exception on the
// way leaves them as they were.
int CZuviDoc::AppendFromMem(std::span<const uint8_t> bytes, int nParent, CString* pError) {
    const CEmeItem* parent = GetEme(nParent);
    if (!parent) return 0;
    std::vector<kex::ClipItem> items = kex::DecodeMefidoc(bytes);
    std::vector<uint32_t> rel;
    for (const kex::ClipItem& item : items) rel.push_back(item.relDepth);
    const std::vector<int> depths = kex::PastedDepths(parent->m_nDepth, rel);
    // The depths decide how many items are pasted: items beyond the last depth are dropped, so
    // that items[i] and depths[i] belong together in the loops below.
    items.resize(depths.size());
    if (items.empty()) return 0;

    // After the parent's subtree.
    int place = nParent + 1;
    while (place < GetEmeCount() && GetEme(place)->m_nDepth > parent->m_nDepth) ++place;

    std::vector<std::unique_ptr<CEmeItem>> pasted;
    EMEDOCHDR head = m_hdr;
    std::vector<uint8_t> list;
    try {
        kex::CObjectFile file(m_strNodePath, kex::CObjectFile::write);
        file.CheckUnchanged(m_snapshot);
        const EMEDOCHDR fileHead = file.ReadHead();
        // The first new block takes the place where the old entry list began. With archiveOffset
        // 1000 and a list of 200 bytes, blocks of 300 and 50 bytes go to 1000 and 1300, and the
        // new list starts at 1350.
        const uint64_t base = fileHead.archiveOffset;
        const uint64_t listEnd = base + m_snapshot.list.size();
        // Counted in 64 bits so that the sum can pass the 32-bit limit and be noticed. The offset
        // of each entry is narrowed before the check below, but its value has already passed the
        // check of the round before.
        uint64_t at = base;
        for (size_t i = 0; i < items.size(); ++i) {
            auto entry = std::make_unique<CEmeItem>();
            entry->Create(items[i].head);
            entry->m_nDepth = depths[i];
            entry->m_dwOffset = static_cast<DWORD>(at);
            at += items[i].block.size();
            if (at > UINT32_MAX) {
                throw CFileException(CFileException::diskFull, 0, file.File().GetFsPath(),
                                     "An object file cannot grow past 4 GiB");
            }
            pasted.push_back(std::move(entry));
        }
        head.archiveOffset = static_cast<uint32_t>(at);
        {
            // The list is encoded in the order the entries will have in memory after
            // AddNewEmeItem: those before place, the pasted ones, then the rest. The array only
            // borrows the pointers; pasted still owns the new entries.
            CObArray planned;
            for (int i = 0; i < place; ++i) planned.Add(GetEme(i));
            for (const auto& entry : pasted) planned.Add(entry.get());
            for (int i = place; i < GetEmeCount(); ++i) planned.Add(GetEme(i));
            list = kex::EncodeEntryList(planned);
            planned.RemoveAll();
        }
        // Has to come before SetLength, which cuts off the old list. It names the head and the old
        // list, the two ranges whose present contents this paste replaces.
        file.BeginChange({{0, EMEDOCHDR_SIZE}, {base, listEnd - base}});
        file.File().SetLength(base);
        for (size_t i = 0; i < items.size(); ++i)
            file.WriteAt(pasted[i]->m_dwOffset, items[i].block.data(), items[i].block.size());
        FinishInPlace(file, head, list);
    } catch (const CFileException& e) {
        Refused(e, pError);
        return 0;
    }
    // The file now holds the new head and list, so both become the state that the next
    // CheckUnchanged compares with.
    m_hdr = head;
    KeepSnapshot(m_hdr, std::move(list));
    return AddNewEmeItem(std::move(pasted), nParent);
}

// Takes over the entries and puts them after the parent's subtree, in memory and in the tree. It
// does not touch the file; AppendFromMem has written it by then.
int CZuviDoc::AddNewEmeItem(std::vector<std::unique_ptr<CEmeItem>> items, int nParent) {
    CEmeItem* parent = GetEme(nParent);
    if (!parent) return 1;
    int place = nParent + 1;
    while (place < GetEmeCount() && GetEme(place)->m_nDepth > parent->m_nDepth) ++place;
    // A parent without a tree item gets its new entries in the list only.
    IZuviTreeCtrl* tree = parent->m_hTreeItem ? GetTreeCtrl() : nullptr;
    // The entries that may take children, their depths rising: the parent, then pasted ones.
    std::vector<CEmeItem*> open{parent};
    // Each entry hangs under the nearest open entry of smaller depth. For a parent of depth 1 and
    // pasted depths 2, 3, 2, the second goes under the first; the third closes both and goes under
    // the parent, which is never popped.
    for (auto& owned : items) {
        CEmeItem* entry = owned.release();
        m_pEmeArr->InsertAt(place++, entry);
        while (open.size() > 1 && open.back()->m_nDepth >= entry->m_nDepth) open.pop_back();
        if (tree && open.back()->m_hTreeItem)
            entry->m_hTreeItem = tree->InsertEmeItem(open.back()->m_hTreeItem, *entry);
        open.push_back(entry);
    }
    // The insertions shift the entries behind them, so the numbers are set once, after the last
    // one.
    SetRecordNumbers();
    return 1;
}
