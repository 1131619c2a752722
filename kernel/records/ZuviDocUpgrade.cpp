// An object of the previous file generation converted into a current object file: every
// record of the old object file and every device of its ".kne" read by its document at the
// upgrade level and written again in the current format.

#include "kernel/records/ZuviDoc.h"

#include "framework/core/Archive.h"
#include "framework/core/ChangeSeam.h"
#include "framework/core/File.h"
#include "framework/core/MessageService.h"
#include "framework/core/ObArray.h"
#include "framework/core/Path.h"
#include "kernel/base/PhMessages.h"
#include "kernel/base/PhModlMsg.h"
#include "kernel/base/PhProfile.h"
#include "kernel/base/PhUpgradeLevel.h"
#include "kernel/records/DeviceType.h"
#include "kernel/records/KexalDocTemplate.h"
#include "kernel/records/OldObjectFile.h"
#include "kernel/records/TradaDoc.h"
#include "kernel/records/TraseDoc.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kArchiveBuffer = 1 << 16;
constexpr uint32_t kCompare = 1u << 20;
// Only the low byte of an old device type is kept, so 0x0312 becomes 0x12 before the type is
// looked up.
constexpr int32_t kOldTypeMask = 0xFF;

// The upgrade level is 0 on every way out.
struct LevelZero {
    // Covers the way out by exception: when Serialize throws in UpgradeEntries, the reset that
    // follows it there is skipped, and this destructor does it while UpgradeDocument is left.
    ~LevelZero() { SetUpgradeFlag(0); }
};

// Both separators count, so "a\b/c" gives "c". A path without a separator comes back whole, and
// one that ends in a separator gives an empty string.
CString LastComponent(const CString& path) {
    const std::string text(path.c_str());
    const size_t sep = text.find_last_of("\\/");
    return CString(sep == std::string::npos ? text.c_str() : text.substr(sep + 1).c_str());
}

// The identity of the file at a path, when one is there.
bool IdentityOf(const CString& path, fw::FileIdentity& identity) {
    CFile file;
    if (!file.Open(path, CFile::modeRead)) return false;
    identity = file.GetIdentity();
    file.Close();
    return true;
}

// An inode number is unique only within its device, so both have to match. Comparing identities
// instead of paths also finds the same file behind two spellings or a link.
bool SameFile(const fw::FileIdentity& a, const fw::FileIdentity& b) {
    return a.device == b.device && a.inode == b.inode;
}

// Whether the file at `path` holds exactly the bytes of `file`.
bool HoldsTheBytesOf(const CString& path, CFile& file) {
    CFile other;
    if (!other.Open(path, CFile::modeRead)) return false;
    const uint64_t length = file.GetLength();
    if (other.GetLength() != length) return false;
    // The buffers hold at most 1 MiB, so a file of 2.5 MiB is compared in rounds of 1, 1 and 0.5
    // MiB. An empty file gets empty buffers, but the loop then has no round and two empty files
    // count as equal.
    std::vector<uint8_t> a(std::min<uint64_t>(length, kCompare)), b(a.size());
    // The caller's file may stand anywhere, while the other one was just opened and is still at
    // its start.
    file.Seek(0, CFile::begin);
    for (uint64_t done = 0; done < length;) {
        const auto n = static_cast<uint32_t>(std::min<uint64_t>(length - done, a.size()));
        if (file.Read(a.data(), n) != n || other.Read(b.data(), n) != n) return false;
        if (!std::equal(a.begin(), a.begin() + n, b.begin())) return false;
        done += n;
    }
    return true;
}

// The old object file's bytes kept in "<node>.k10" before it is replaced: an existing one is
// kept when it holds them; any other makes the conversion fail before it writes.
void KeepOldBytes(const CString& oldNode, CFile& old) {
    const CString k10 = fw::ResolveFileCase(oldNode + ".k10");
    if (CFile::Exists(k10)) {
        // A conversion that failed after this step can be run again: the copy it left behind holds
        // the same bytes and is accepted.
        if (HoldsTheBytesOf(k10, old)) return;
        const std::string name = fw::ToFsPath(k10);
        throw CFileException(CFileException::accessDenied, 0, name,
                             "The old object is kept in '" + name +
                                 "' already, which holds other bytes");
    }
    fw::SeamFile copy;
    fw::WriteAside aside(k10);
    aside.Open(copy);
    kex::CopyFileBytes(old, 0, copy, 0, old.GetLength());
    // Reached only when the whole copy was written; an exception from CopyFileBytes leaves before
    // the commit.
    aside.Commit();
}

} // namespace

// Carries one old list over, entry by entry: load the document at the old level, let it settle its
// header fields, write it at `at`, put the entry into m_pEmeArr. Returns the offset behind the
// last block, where the next call or the entry list goes on. An exception leaves the entries
// inserted so far in the array, and the caller has to clear them.
uint64_t CZuviDoc::UpgradeEntries(CFile& from, const CObArray& old, CFile& to, uint64_t at,
                                  bool devices, CPhModlMsg* pSink) {
    for (int index = 0; index < old.GetSize(); ++index) {
        const auto* was = static_cast<const CEmeItem*>(old.GetAt(index));
        // Entries without data are dropped, but the index still counts them: if the second of
        // three is empty, the record numbers given below are 0 and 2.
        if (was->m_dwSize < 1) continue;
        auto entry = std::make_unique<CEmeItem>();
        entry->Set(*was);
        CKexalDoc* doc = nullptr;
        const CDeviceType* type = nullptr;
        if (devices) {
            entry->m_nDevType = was->m_nDevType & kOldTypeMask;
            // Replaces all the flags that Set copied from the old entry; only the device mark
            // remains.
            entry->m_wFlags = EMEF_DEVICE;
            type = GetDeviceType(entry->m_nDevType);
            // A device whose type is not known here is left out, and the conversion goes on
            // without an error.
            if (!type) continue;
            entry->m_dwIcon = type->m_nDeviceIcon;
            doc = CreateNewTracSettings(entry.get());
        } else {
            entry->m_dwIcon = EME_ICON_RECORD;
            if (CreateNewTracData(entry.get())) doc = dynamic_cast<CKexalDoc*>(entry->m_pDoc);
            if (auto* record = dynamic_cast<CTradaDoc*>(doc)) record->m_nRecordNum = index;
        }
        if (!doc) continue;
        // Whatever happens, the document goes with this round.
        struct Gone {
            CZuviDoc& owner;
            CEmeItem& item;
            // The reference is to the entry itself, not to the unique_ptr, so it stays valid after
            // release() has handed the entry to the array. On an exception this runs before the
            // unique_ptr deletes the entry, because it was declared later.
            ~Gone() { owner.DeleteSlaveDoc(&item); }
        } gone{*this, *entry};
        {
            // The level is raised for the load alone. It must be back at 0 before WriteBlock,
            // which is to write the current format.
            SetUpgradeFlag(1);
            // Each round seeks to the entry's own offset, so it does not matter where the previous
            // archive, which reads through a buffer, left the file.
            from.Seek(static_cast<int64_t>(was->m_dwOffset), CFile::begin);
            CArchive ar(&from, CArchive::load, kArchiveBuffer);
            doc->Serialize(ar);
            ar.Close();
            SetUpgradeFlag(0);
        }
        int icon = static_cast<int>(entry->m_dwIcon);
        if (auto* settings = dynamic_cast<CTraseDoc*>(doc)) {
            char name[EME_NAME_SIZE] = {};
            char connection[EME_CONN_SIZE] = {};
            std::memcpy(name, entry->m_szName, sizeof name);
            uint16_t objNum = entry->m_wObjNum;
            // The document works on local copies of the header fields, and what it leaves in them
            // is taken back into the entry below.
            settings->OnSetHeader(name, icon, objNum, connection);
            // The terminators are set after the call, since the document may have filled the
            // buffers to the last byte.
            name[sizeof name - 1] = 0;
            connection[sizeof connection - 1] = 0;
            entry->SetName(name);
            entry->SetConnection(connection);
            entry->m_wObjNum = objNum;
            entry->m_wSubKind = settings->m_wTracType;
        } else if (auto* record = dynamic_cast<CTradaDoc*>(doc)) {
            char name[EME_NAME_SIZE] = {};
            std::memcpy(name, entry->m_szName, sizeof name);
            int64_t begin = entry->m_tBegin;
            uint16_t objNum = entry->m_wObjNum;
            record->OnSetHeader(name, icon, begin, objNum);
            name[sizeof name - 1] = 0;
            entry->SetName(name);
            entry->m_tBegin = begin;
            entry->m_wObjNum = objNum;
            entry->m_wSubKind = record->m_wTracType;
        }
        entry->m_dwIcon = static_cast<DWORD>(icon);
        doc->m_strDocTitle = entry->GetName();
        entry->CreateWorkName();
        std::array<uint8_t, EMEDOCLIP_SIZE> head{};
        // WriteBlock's result moves the offset on: a block of 300 bytes at 5000 puts the next one
        // at 5300.
        at += WriteBlock(to, at, *entry, nullptr, head);
        entry->m_nDepth = was->m_nDepth + 1; // below the groups
        // Records go at the end (below "Records"), devices at the end of the devices' subtree.
        int place = GetEmeCount();
        // The search starts at 1 to step over the group at 0 and stops at the next group. With two
        // groups and two records, the first device goes in at 1 and the second at 2, so the
        // devices keep their order and the records move down.
        for (int i = 1; devices && i < GetEmeCount(); ++i) {
            if (GetEme(i)->IsGroup()) {
                place = i;
                break;
            }
        }
        // From here on the array owns the entry.
        m_pEmeArr->InsertAt(place, entry.release());
        // Asked after the entry is stored, so a stop never leaves half an entry. The offset is
        // returned as usual, and the caller goes on with what was converted.
        if (pSink && pSink->UserTrack()) break;
    }
    return at;
}

// Returns 1 when the new file is in place, 0 when the old file is absent or a step failed, and -1
// when the user declines to overwrite another object.
int CZuviDoc::UpgradeDocument(const char* pszOldNode, const char* pszNewNode,
                              const EMEDOCTRAFS* pTrafs, CPhModlMsg* pSink) {
    const LevelZero levelZero;
    // Without an old node the document's own path is converted. Without a new one the result goes
    // to the default data directory under the old node's last component.
    const CString oldNode = pszOldNode ? kex::CutNodeExtension(pszOldNode) : m_strNodePath;
    const CString newNode =
        pszNewNode ? kex::CutNodeExtension(pszNewNode)
                   : PhGetProfilePath(PH_PATH_DEFAULT_DATA) + "\\" + LastComponent(oldNode);
    const CString target = kex::ObjectFilePath(newNode);

    // The old object file, held for the whole conversion (exclusively when it is the one to be
    // replaced); without it nothing is done.
    std::unique_ptr<kex::CObjectFile> old;
    fw::FileIdentity oldIdentity, targetIdentity;
    if (!IdentityOf(kex::ObjectFilePath(oldNode), oldIdentity)) return 0;
    const bool targetThere = IdentityOf(target, targetIdentity);
    const bool inPlace = targetThere && SameFile(oldIdentity, targetIdentity);
    try {
        old = std::make_unique<kex::CObjectFile>(oldNode, inPlace ? kex::CObjectFile::write
                                                                  : kex::CObjectFile::read);
        if (!SameFile(old->File().GetIdentity(), oldIdentity)) return 0; // replaced meanwhile
        // The question is only for a different object at the target. A conversion in place does
        // not ask, since the old bytes are kept aside next.
        if (targetThere && !inPlace &&
            PropsMsg(IDS_ZUVI_OVERWRITE, MB_YESNO | MB_ICONQUESTION) != IDYES) {
            return -1;
        }
        if (inPlace) KeepOldBytes(oldNode, old->File());

        // Must come before UpgradeEntries, which finds the place for devices by looking for
        // groups.
        MakeGroups();
        const uint32_t extra = pTrafs ? EMEDOCTRAFS_SIZE : 0;
        EMEDOCHDR head;
        head.extraOffset = EMEDOC_EXTRA_OFFSET;
        // The blocks begin behind the reserved front area, which grows by EMEDOCTRAFS_SIZE when
        // pTrafs is given.
        head.firstBlock = EMEDOC_EXTRA_OFFSET + extra;
        head.tableCapacity = EMEDOC_TABLE_CAPACITY;

        CFile& from = old->File();
        const OLDOBJHDR oldHead = kex::ReadOldObjHdr(from);
        std::memset(m_objRec.name1, 0, sizeof m_objRec.name1);
        std::memcpy(
            m_objRec.name1, oldHead.name,
            strnlen(oldHead.name, std::min(sizeof oldHead.name, sizeof m_objRec.name1 - 1)));
        // Reads as many bytes as name2 holds, so name1 must not be the shorter of the two.
        std::memcpy(m_objRec.name2, m_objRec.name1, sizeof m_objRec.name2);

        fw::SeamFile file;
        fw::WriteAside aside(target,
                             inPlace ? fw::WriteAside::kReplace : fw::WriteAside::kLockTarget,
                             newNode + "._KU");
        aside.Open(file);
        file.SetLength(0);
        // The front area is written zeroed first, apart from the pTrafs block, to reserve its
        // room. The header can be encoded only at the end, when the offset of the entry list is
        // known.
        std::vector<uint8_t> area(head.firstBlock, 0);
        if (pTrafs) {
            EncodeEmeDocTrafs(*pTrafs, std::span<uint8_t, EMEDOCTRAFS_SIZE>(
                                           area.data() + EMEDOC_EXTRA_OFFSET, EMEDOCTRAFS_SIZE));
        }
        file.Seek(0, CFile::begin);
        file.Write(area.data(), static_cast<uint32_t>(area.size()));

        uint64_t at = head.firstBlock;
        {
            const fw::OwnedObArray records = kex::ReadOldEntryList(from, oldHead);
            at = UpgradeEntries(from, *records, file, at, false, pSink);
        }
        // The devices' file: none, none converted; one that is there must be read.
        const CString kne = fw::ResolveFileCase(oldNode + ".kne");
        CFile devices;
        CFileException error(CFileException::none, 0, "", "");
        if (CFile::Exists(kne) && !devices.OpenLocked(kne, CFile::modeRead, &error)) throw error;
        if (devices.IsOpen()) {
            const OLDOBJHDR devicesHead = kex::ReadOldObjHdr(devices);
            const fw::OwnedObArray list = kex::ReadOldEntryList(devices, devicesHead);
            at = UpgradeEntries(devices, *list, file, at, true, pSink);
            devices.Close();
        }
        // The header holds the list's offset in 32 bits: 4294967295 still fits, one more would
        // wrap to 0. The exception ends in the catch below like any other failure.
        if (at > UINT32_MAX) {
            throw CFileException(CFileException::diskFull, 0, file.GetFsPath(),
                                 "An object file cannot grow past 4 GiB");
        }
        head.archiveOffset = static_cast<uint32_t>(at);
        const std::vector<uint8_t> list = kex::EncodeEntryList(*m_pEmeArr);
        EncodeEmeDocHdr(head, std::span<uint8_t, EMEDOCHDR_SIZE>(area.data(), EMEDOCHDR_SIZE));
        EncodeEmeObjRec(m_objRec, std::span<uint8_t, EMEOBJREC_SIZE>(
                                      area.data() + EMEDOC_OBJREC_OFFSET, EMEOBJREC_SIZE));
        file.Seek(static_cast<int64_t>(at), CFile::begin);
        file.Write(list.data(), static_cast<uint32_t>(list.size()));
        file.Seek(0, CFile::begin);
        file.Write(area.data(), EMEDOCHDR_SIZE + EMEOBJREC_SIZE);
        aside.Commit();
        old->Close();
        // The header, the pTrafs data and the path change only after the commit, so a failed
        // conversion leaves these members as they were.
        m_hdr = head;
        m_trafs = pTrafs ? *pTrafs : EMEDOCTRAFS{};
        m_strNodePath = newNode;
        KeepSnapshot(m_hdr, list);
    } catch (const CException&) {
        // The working file goes with the aside; the entries read so far go too.
        ClearEntries();
        // Reset together with the entries, so that it does not describe a list the document no
        // longer holds.
        m_snapshot = kex::ObjectSnapshot{};
        return 0;
    }
    return 1;
}
