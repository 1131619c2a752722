#pragma once
// The tree of the network register that the open-by-network-number dialog shows: the
// headquarters, its regional units ("VUX.DAT"), their villages ("VILLAGE.DAT") and the villages'
// stations ("DTS.DAT") and networks ("NN.DAT"), one CKorpolItem per node in tree order (each node
// followed by its descendants). "PRESET.DAT" in the register folder keeps the list with the
// open branches and the chosen node from one dialog to the next.
//
// A node's archive (little-endian): u32 state (bit 0 expanded, bit 1 chosen) | i32 kind
// (0 headquarters, 1 unit, 2 village, 3 station, 4 network) | u32 offset of its record in its
// table (0 for the root) | text[64] | i32 level (0 root, 1 unit, 2 village, 3 station or
// network): 80 bytes.
// "PRESET.DAT": the node array's own archive, a count (u16, or FF FF and a u32), the first node
// with its class (FF FF 00 00 0B 00 "CKorpolItem"), every later one as 01 80, then its 80 bytes.

#include "framework/core/ObArray.h"
#include "framework/core/Object.h"
#include "framework/core/String.h"
#include "kernel/records/DtsPol.h"
#include "kernel/records/NnPol.h"

#include <cstdint>

namespace fw {
struct TreeItemHandle;
} // namespace fw

inline constexpr int32_t KORVU_ROOT = 0;
inline constexpr int32_t KORVU_UNIT = 1;
inline constexpr int32_t KORVU_VILLAGE = 2;
inline constexpr int32_t KORVU_STATION = 3;
inline constexpr int32_t KORVU_NETWORK = 4;
inline constexpr uint32_t KORVU_EXPANDED = 0x1;
inline constexpr uint32_t KORVU_CHOSEN = 0x2;
inline constexpr size_t KORVU_TEXT_SIZE = 64;

class CKorpolItem : public CObject {
    DECLARE_SERIAL(CKorpolItem)
public:
    void Serialize(CArchive& ar) override;
    void SetText(const char* text); // cut to 63 characters

    uint32_t m_dwState = 0;
    int32_t m_nKind = KORVU_ROOT;
    uint32_t m_dwOffset = 0;
    fw::TreeItemHandle* m_hTreeItem = nullptr; // never stored
    char m_szText[KORVU_TEXT_SIZE] = {};
    int32_t m_nLevel = 0;
};

namespace reg {

// The level of each kind of node.
int KorvuLevelOf(int32_t kind);

// The node list stored in the register folder's "PRESET.DAT"; null when there is none, when it
// does not read whole or when its nodes form no tree (the root first and alone at level 0, each
// node at most one level below the one before, every kind at its level).
fw::OwnedObArray LoadKorvuPreset(const char* folder);
// Writes the list as "PRESET.DAT" (replacing the one there, or its name in another letter case,
// in one step). Throws CFileException.
void SaveKorvuPreset(const char* folder, const CObArray& nodes);
// The node list from the register's four tables: the root (expanded), then each unit with its
// villages, each village with its stations and then its networks. Empty when a table is missing
// or damaged.
fw::OwnedObArray BuildKorvuTree(const char* folder);

// The captions: "RXK Korvu - centrála", a unit's number, a village's name, a station's object
// number and name 2, a network's "<object number> Sit NN (<network number>)".
CString KorvuRootCaption();
CString KorvuStationCaption(const DTSPOL& station);
CString KorvuNetworkCaption(const NNPOL& network);

// The record of a station or network node from its table, the station's form (a network's
// record fills its start); false when it cannot be read whole at the node's offset or no longer
// gives the node's caption (the node would name another place's file).
bool ReadKorvuRecord(const char* folder, const CKorpolItem& node, DTSPOL& record);
// The object file's name of a record: "<object number>_<number at offset 4, two digits>".
CString KorvuFileName(const DTSPOL& record);
// Whether the data folder holds the record's object file.
bool KorvuFileExists(const char* dataFolder, const DTSPOL& record);

} // namespace reg
