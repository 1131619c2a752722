/*
 * Builds, stores and checks the node list of the network register, and reads single records back
 * through it. BuildKorvuTree decodes the four tables into nodes that keep only a kind, a caption
 * and a record offset; LoadKorvuPreset restores such a list from an earlier session and refuses
 * one that is malformed. As the tables may have changed since the list was stored, ReadKorvuRecord
 * fetches the record anew and compares its caption with the node's. The file name derived from
 * that record then leads to the object file.
 */
#include "kernel/records/KorvuTree.h"

#include "framework/core/Archive.h"
#include "framework/core/ByteFields.h"
#include "framework/core/File.h"
#include "framework/core/Numbers.h"
#include "framework/core/Path.h"
#include "kernel/records/NnPol.h"
#include "kernel/records/ObjectFile.h"
#include "kernel/records/VillagePol.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

IMPLEMENT_SERIAL(CKorpolItem, CObject, 0)

void CKorpolItem::SetText(const char* text) {
    // The whole buffer is cleared because all 64 bytes are written to the archive; this also
    // supplies the terminator when the text is cut.
    std::memset(m_szText, 0, sizeof m_szText);
    if (text) std::strncpy(m_szText, text, sizeof m_szText - 1);
}

// The order and widths here are the stored format: 4 + 4 + 4 + 64 + 4 = 80 bytes. Loading must
// mirror storing exactly.
void CKorpolItem::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_dwState << m_nKind << m_dwOffset;
        ar.Write(m_szText, KORVU_TEXT_SIZE);
        ar << m_nLevel;
        return;
    }
    // Values are read into locals first, so an exception from the archive leaves the node as it
    // was.
    uint32_t state = 0, offset = 0;
    int32_t kind = 0, level = 0;
    char text[KORVU_TEXT_SIZE];
    ar >> state >> kind >> offset;
    ar.Read(text, KORVU_TEXT_SIZE);
    ar >> level;
    m_dwState = state;
    m_nKind = kind;
    m_dwOffset = offset;
    std::memcpy(m_szText, text, KORVU_TEXT_SIZE);
    // Stored text may use all 64 bytes without a terminator, so the last one is forced to zero.
    m_szText[KORVU_TEXT_SIZE - 1] = 0;
    m_nLevel = level;
}

namespace reg {

namespace {

constexpr const char* kPreset = "PRESET.DAT";

// A table of the folder, found as a file system that ignores letter case would find it.
CString TableOf(const char* folder, const char* name) {
    return fw::ResolveFileCase(CString(fw::FormatC("%s\\%s", folder ? folder : "", name).c_str()));
}

// A whole table in memory; false when it cannot be read.
bool ReadTable(const char* folder, const char* name, std::vector<uint8_t>& bytes) {
    try {
        bytes = fw::ReadWholeFile(TableOf(folder, name));
    } catch (const CFileException&) {
        return false;
    }
    return true;
}

// The record of `size` bytes at `offset` of a table, when it lies there whole.
const uint8_t* RecordAt(const std::vector<uint8_t>& table, uint64_t offset, size_t size) {
    // The offset is compared first, so the subtraction cannot wrap. With a table of 100 bytes,
    // offset 90 and size 20, only 10 bytes remain and the result is null. The pointer is into the
    // table's vector and lasts only as long as that is unchanged.
    return offset <= table.size() && table.size() - offset >= size ? table.data() + offset
                                                                   : nullptr;
}

std::unique_ptr<CKorpolItem> Node(int32_t kind, uint32_t offset, const char* text) {
    auto node = std::make_unique<CKorpolItem>();
    node->m_nKind = kind;
    node->m_nLevel = KorvuLevelOf(kind);
    node->m_dwOffset = offset;
    node->SetText(text);
    return node;
}

// Levels 0, 1, 2, 3, 3, 1 pass, while 0, 2 fails because a level was skipped. Going back up by
// several levels is allowed. CreateTree indexes an array by level and relies on the kinds being in
// range.
bool IsKorvuTree(const CObArray& nodes) {
    if (nodes.GetSize() == 0) return false;
    int previous = -1;
    for (int i = 0; i < nodes.GetSize(); ++i) {
        const auto* node = dynamic_cast<const CKorpolItem*>(nodes.GetAt(i));
        if (!node || node->m_nKind < KORVU_ROOT || node->m_nKind > KORVU_NETWORK) return false;
        const int level = node->m_nLevel;
        if (level != KorvuLevelOf(node->m_nKind)) return false;
        if ((i == 0) != (level == 0)) return false; // the root first, and only there
        if (level > previous + 1) return false;
        previous = level;
    }
    return true;
}

} // namespace

// Stations and networks are siblings under a village, so kinds 3 and 4 share level 3; the lower
// kinds equal their level.
int KorvuLevelOf(int32_t kind) {
    return kind >= KORVU_STATION ? 3 : kind;
}

CString KorvuRootCaption() {
    return CString::FromUtf8("RXK Korvu - centrála");
}

// This text is also what ReadKorvuRecord compares with the stored node. Changing its format makes
// the station nodes of existing presets unreadable.
CString KorvuStationCaption(const DTSPOL& station) {
    CString caption;
    caption.Format("%s %s", station.szObjNumber, station.szName2);
    return caption;
}

CString KorvuNetworkCaption(const NNPOL& network) {
    CString caption;
    caption.Format("%s Sit NN (%d)", network.szObjNumber, static_cast<int>(network.wNumber));
    return caption;
}

fw::OwnedObArray LoadKorvuPreset(const char* folder) {
    std::vector<uint8_t> bytes;
    if (!ReadTable(folder, kPreset, bytes)) return {};
    fw::OwnedObArray nodes(new CObArray);
    try {
        CMemFile file(std::move(bytes));
        CArchive ar(&file, CArchive::load);
        nodes->Serialize(ar);
        // A loading archive reads ahead into its buffer. Flush moves the file position back to the
        // first unused byte, so the comparison below tells whether the nodes used up the whole
        // file.
        ar.Flush();
        if (file.GetPosition() != file.GetLength())
            throw CArchiveException(CArchiveException::generic, "bytes after the nodes");
    } catch (const CException&) {
        return {};
    }
    // Every element a node of its own.
    std::unordered_set<const CObject*> seen;
    bool owned = true;
    // An archive can refer back to an object it has already read, which would put one pointer into
    // the array twice and give it two owners. Null elements are refused as well.
    for (const CObject* pOb : *nodes) owned = owned && pOb && seen.insert(pOb).second;
    if (!owned) {
        fw::DeleteElements(*nodes);
        return {};
    }
    if (!IsKorvuTree(*nodes)) return {};
    return nodes;
}

void SaveKorvuPreset(const char* folder, const CObArray& nodes) {
    // The archive is completed in memory first, so an error while serializing leaves the existing
    // preset untouched.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // Serialize is one non-const method for both directions; the cast is needed to store a
        // const list.
        const_cast<CObArray&>(nodes).Serialize(ar);
        // Close writes out what the archive still buffers, so it has to come before Detach takes
        // the bytes.
        ar.Close();
    }
    const std::vector<uint8_t> bytes = file.Detach();
    fw::ReplaceFileContents(TableOf(folder, kPreset), bytes.data(), bytes.size());
}

fw::OwnedObArray BuildKorvuTree(const char* folder) {
    fw::OwnedObArray nodes(new CObArray);
    std::vector<uint8_t> vux, villages, stations, networks;
    // All four tables are read before any node is added, so a missing one gives an empty list and
    // not half a tree.
    if (!ReadTable(folder, "VUX.DAT", vux) || !ReadTable(folder, "VILLAGE.DAT", villages) ||
        !ReadTable(folder, "DTS.DAT", stations) || !ReadTable(folder, "NN.DAT", networks)) {
        return nodes;
    }
    const auto add = [&](std::unique_ptr<CKorpolItem> node) { nodes->Add(node.release()); };
    auto root = Node(KORVU_ROOT, 0, KorvuRootCaption());
    root->m_dwState = KORVU_EXPANDED;
    add(std::move(root));
    // An incomplete record at the end of the table is ignored.
    for (size_t at = 0; at + kVuxSize <= vux.size(); at += kVuxSize) {
        const VUXPOL unit =
            DecodeVuxPol(std::span<const uint8_t, kVuxSize>(vux.data() + at, kVuxSize));
        add(Node(KORVU_UNIT, static_cast<uint32_t>(at), fw::FormatC("%d", unit.wUnit).c_str()));
        for (uint32_t v = 0; v < unit.nVillages; ++v) {
            const uint32_t villageAt = unit.dwVillages[v];
            const uint8_t* bytes = RecordAt(villages, villageAt, kVillageSize);
            // Each village has an offset of its own, so a bad one costs only that village and the
            // next is still tried.
            if (!bytes) continue;
            const VILLAGEPOL village =
                DecodeVillagePol(std::span<const uint8_t, kVillageSize>(bytes, kVillageSize));
            add(Node(KORVU_VILLAGE, villageAt, village.szName));
            for (int32_t s = 0; s < village.nStations; ++s) {
                // Stations of a village lie one after another from its first offset. The sum is
                // made in 64 bits so that it cannot wrap round to a valid-looking place.
                const uint64_t offset =
                    uint64_t{village.dwFirstStation} + uint64_t(s) * kDtsPolSize;
                const uint8_t* rec = RecordAt(stations, offset, kDtsPolSize);
                // Later stations lie even further on, so the first one outside the table ends the
                // run.
                if (!rec) break;
                const DTSPOL station =
                    DecodeDtsPol(std::span<const uint8_t, kDtsPolSize>(rec, kDtsPolSize));
                add(Node(KORVU_STATION, static_cast<uint32_t>(offset),
                         KorvuStationCaption(station)));
            }
            for (int32_t n = 0; n < village.nNetworks; ++n) {
                const uint64_t offset = uint64_t{village.dwFirstNetwork} + uint64_t(n) * kNnPolSize;
                const uint8_t* rec = RecordAt(networks, offset, kNnPolSize);
                if (!rec) break;
                const NNPOL network =
                    DecodeNnPol(std::span<const uint8_t, kNnPolSize>(rec, kNnPolSize));
                add(Node(KORVU_NETWORK, static_cast<uint32_t>(offset),
                         KorvuNetworkCaption(network)));
            }
        }
    }
    return nodes;
}

// The caller's record may already be overwritten when the caption test fails, so its contents
// count only after true.
bool ReadKorvuRecord(const char* folder, const CKorpolItem& node, DTSPOL& record) {
    const bool station = node.m_nKind == KORVU_STATION;
    if (!station && node.m_nKind != KORVU_NETWORK) return false;
    const size_t size = station ? kDtsPolSize : kNnPolSize;
    try {
        CFile file;
        CFileException error(CFileException::none, 0, "", "");
        if (!file.OpenLocked(TableOf(folder, station ? "DTS.DAT" : "NN.DAT"), CFile::modeRead,
                             &error)) {
            return false;
        }
        // The buffer has the station's size and starts zeroed. A network's record fills only its
        // start, and the station fields beyond it decode from zeros.
        std::array<uint8_t, kDtsPolSize> bytes{};
        if (uint64_t{node.m_dwOffset} + size > file.GetLength()) return false;
        file.Seek(node.m_dwOffset, CFile::begin);
        if (file.Read(bytes.data(), static_cast<uint32_t>(size)) != size) return false;
        file.Close();
        CString caption;
        if (station) {
            record = DecodeDtsPol(bytes);
            caption = KorvuStationCaption(record);
        } else {
            const NNPOL network =
                DecodeNnPol(std::span<const uint8_t, kNnPolSize>(bytes.data(), kNnPolSize));
            caption = KorvuNetworkCaption(network);
            // The network's record fills the start of the station's form.
            record = DecodeDtsPol(bytes);
        }
        CString text(node.m_szText);
        CString shown(caption);
        // The node's text was cut to 63 characters by SetText, so the fresh caption is cut the
        // same way; otherwise a caption of 70 characters would never match.
        if (shown.GetLength() > static_cast<int>(KORVU_TEXT_SIZE - 1))
            shown = shown.Left(static_cast<int>(KORVU_TEXT_SIZE - 1));
        return text == shown;
    } catch (const CException&) {
        return false;
    }
}

CString KorvuFileName(const DTSPOL& record) {
    CString name;
    // Object number "123" with type 5 gives "123_05"; a type of three digits is written in full.
    name.Format("%s_%02d", record.szObjNumber, static_cast<int>(record.wType));
    return name;
}

bool KorvuFileExists(const char* dataFolder, const DTSPOL& record) {
    const CString node(fw::FormatC("%s\\%s", dataFolder ? dataFolder : "",
                                   static_cast<const char*>(KorvuFileName(record)))
                           .c_str());
    return CFile::Exists(kex::ObjectFilePath(node));
}

} // namespace reg
