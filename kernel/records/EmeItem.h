#pragma once
// CEmeItem: one entry of an object file's list (a group, a device, a record or a heading), its
// 136-byte stored record and EMEDOCLIP, the 128-byte head of the entry's data block.
//
// Stored record (little-endian, fields back to back):
//   0 u16 flags without 0x0100 | 2 u32 block offset | 6 u32 block size | 10 i32 depth
//   14 i32 device type | 18 i64 begin time | 26 u16 object number | 28 u16 sub-kind
//   30 2 bytes: the first two bytes of the connection text (ignored when read)
//   32 u32 program version | 36 u32 icon | 40 name[64] | 104 connection text[32]
// Previous generation (read while the upgrade level is set): u32 block offset, u32 block size,
// i16 depth, i16 device type, u32 begin seconds, u16 object number, u16 icon, string name; an
// object number 0xFFFF is followed by one archived object, read and discarded.

#include "framework/core/Object.h"
#include "framework/core/String.h"
#include "framework/core/WinTypes.h"

#include <cstdint>
#include <span>

namespace fw {
struct TreeItemHandle;
struct StringResource;
} // namespace fw
class CDocument;

// Entry flags.
inline constexpr WORD EMEF_DEVICE = 0x0001;   // the block holds a settings document
inline constexpr WORD EMEF_GROUP = 0x0002;    // one of the two roots
inline constexpr WORD EMEF_HEADING = 0x0010;  // no data block
inline constexpr WORD EMEF_SELECTED = 0x0100; // in memory only
inline constexpr WORD EMEF_MARKED = 0x0200;   // marked for deletion
inline constexpr WORD EMEF_PROFKIND = 0x7000; // profile kind 1 to 3, bits 12 to 14
inline constexpr WORD EMEF_PROFILE = 0x8000;  // the record is a profile
inline constexpr int EMEF_PROFKIND_SHIFT = 12;

// Flags and icons of the kinds of entry.
inline constexpr WORD EMEF_DEVICES_GROUP = 0x13;
inline constexpr WORD EMEF_RECORDS_GROUP = 0x12;
inline constexpr DWORD EME_ICON_DEVICES = 136;
inline constexpr DWORD EME_ICON_RECORDS = 135;
inline constexpr DWORD EME_ICON_DEVICE = 137; // shown when a device's own icon cannot be loaded
inline constexpr DWORD EME_ICON_RECORD = 138;
inline constexpr DWORD EME_ICON_HEADING = 20065;

// String ids.
inline constexpr unsigned IDS_EME_DEVICES = 22150;
inline constexpr unsigned IDS_EME_RECORDS = 22151;
inline constexpr unsigned IDS_EME_RECORD_LABEL = 22242;
inline constexpr unsigned IDS_EME_DEVICE_LABEL = 22243;
inline constexpr unsigned IDS_EME_SPROFILE_LABEL = 22245;
inline constexpr unsigned IDS_EME_MPROFILE_LABEL = 22246;
inline constexpr unsigned IDS_EME_OPROFILE_LABEL = 22247;

inline constexpr size_t EME_NAME_SIZE = 64;
inline constexpr size_t EME_CONN_SIZE = 32;
inline constexpr size_t EME_WORK_SIZE = 128;
inline constexpr size_t EME_RECORD_SIZE = 136;
inline constexpr size_t EMEDOCLIP_SIZE = 128;

// The head of a data block. Layout (little-endian):
//   0 name[64] | 64 connection text[32] | 96 i32 device type (negative: deleted block, -1 written)
//   100 u32 block size, head included | 104 u16 object number | 106 u16 sub-kind
//   108 u32 version: bits 0-27 program version, bits 28-30 profile kind, bit 31 0
//   112 u32 icon | 116 u32 reserved 0 | 120 i64 begin time (0 or negative for a device)
struct EMEDOCLIP {
    char name[EME_NAME_SIZE] = {};
    char connection[EME_CONN_SIZE] = {};
    int32_t deviceType = 0;
    uint32_t blockSize = 0;
    uint16_t objectNumber = 0;
    uint16_t subKind = 0;
    uint32_t version = 0;
    uint32_t icon = 0;
    int64_t beginTime = 0;
};

inline constexpr int32_t EMEDOCLIP_DELETED = -1;
inline constexpr uint32_t EMEDOCLIP_VERSION_MASK = 0x0FFFFFFF;
inline constexpr int EMEDOCLIP_PROFKIND_SHIFT = 28;

void EncodeEmeDocClip(const EMEDOCLIP& clip, std::span<uint8_t, EMEDOCLIP_SIZE> out);
EMEDOCLIP DecodeEmeDocClip(std::span<const uint8_t, EMEDOCLIP_SIZE> in);

class CEmeItem : public CObject {
    DECLARE_SERIAL(CEmeItem)
public:
    // All numbers 0, texts empty, program version GetProgVersion(), icon 138.
    CEmeItem();

    // Copies every field of `other`, the document link included (not the tree item), then
    // rebuilds the display text.
    void Set(const CEmeItem& other);
    // Fills the entry from a block head; block offset and depth are left to the caller.
    void Create(const EMEDOCLIP& clip);
    // Fills a block head from the entry.
    void SetEclip(EMEDOCLIP& clip) const;
    // 1 when both entries hold the same record of the same recorder: object number, device type,
    // name (case matters) and profile bits 12 to 15.
    int IsEqualForLoad(const CEmeItem& other) const;
    // Builds the display text.
    void CreateWorkName();

    void Serialize(CArchive& ar) override;

    // The 136-byte stored record.
    void EncodeRecord(std::span<uint8_t, EME_RECORD_SIZE> out) const;
    void DecodeRecord(std::span<const uint8_t, EME_RECORD_SIZE> in);

    // Texts are cut to their fields (63, 31 characters).
    void SetName(const char* name);
    void SetConnection(const char* text);
    const char* GetName() const { return m_szName; }
    const char* GetConnection() const { return m_szConn; }
    const char* GetWorkName() const { return m_szWork; }

    bool IsDevice() const { return (m_wFlags & EMEF_DEVICE) != 0; }
    bool IsGroup() const { return (m_wFlags & EMEF_GROUP) != 0; }
    bool IsHeading() const { return (m_wFlags & EMEF_HEADING) != 0; }
    bool IsProfile() const { return (m_wFlags & EMEF_PROFILE) != 0; }
    int GetProfileKind() const { return (m_wFlags & EMEF_PROFKIND) >> EMEF_PROFKIND_SHIFT; }

    WORD m_wFlags = 0;
    DWORD m_dwOffset = 0;
    DWORD m_dwSize = 0;
    int m_nDepth = 0;
    int m_nDevType = 0;
    int64_t m_tBegin = 0;
    WORD m_wObjNum = 0;
    WORD m_wSubKind = 0;
    DWORD m_dwProgVer = 0;
    char m_szName[EME_NAME_SIZE] = {};
    char m_szConn[EME_CONN_SIZE] = {};
    char m_szWork[EME_WORK_SIZE] = {};
    DWORD m_dwIcon = EME_ICON_RECORD;
    fw::TreeItemHandle* m_hTreeItem = nullptr; // the object view's item; never stored
    CDocument* m_pDoc = nullptr;               // the open document; not owned

private:
    void SerializeOld(CArchive& ar);
};

// The entries' string resources (UTF-8).
std::span<const fw::StringResource> EmeItemStrings();
