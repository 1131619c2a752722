#pragma once
// The fixed records at the start of an object file (".kme"), all little-endian:
//
//   0    84   EMEDOCHDR, the head
//   84   152  the object record (the first 152 bytes of a network-register record)
//   236  128  the reception-mode table, 16 places of EMEMODITEM
//   364  164  EMEDOCTRAFS, only for a transformer station made with its transformer list
//   first data block: the data blocks, back to back; at the entry archive offset the entry list
//
// Each record is held field by field, every byte of it kept, so that encoding what was decoded
// gives the bytes back.

#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr size_t EMEDOCHDR_SIZE = 84;
inline constexpr size_t EMEOBJREC_SIZE = 152;
inline constexpr size_t EMEDOCTRAFS_SIZE = 164;

// Where the parts of the head area lie.
inline constexpr uint32_t EMEDOC_OBJREC_OFFSET = 84;
inline constexpr uint32_t EMEDOC_TABLE_OFFSET = 236;
inline constexpr uint32_t EMEDOC_EXTRA_OFFSET = 364; // also the smallest first data block
inline constexpr uint16_t EMEDOC_TABLE_CAPACITY = 16;

// The version tags of the head.
inline constexpr char EMEDOC_TAG_CURRENT[2] = {'2', '0'};
inline constexpr char EMEDOC_TAG_PREVIOUS[2] = {'1', '0'};

// Head (84 bytes):
//   0 tag[4] ("20" and two zeros) | 4 u32 extra block offset | 8 u32 first data block
//   12 u32 entry archive offset | 16 u16 table capacity | 18 u16 table places in use
//   20 reserved[64]
struct EMEDOCHDR {
    char tag[4] = {'2', '0', 0, 0};
    uint32_t extraOffset = 0;
    uint32_t firstBlock = 0;
    uint32_t archiveOffset = 0;
    uint16_t tableCapacity = 0;
    uint16_t tableUsed = 0;
    uint8_t reserved[64] = {};
};

inline constexpr size_t EMEDOCHDR_TAG = 0;
inline constexpr size_t EMEDOCHDR_EXTRA = 4;
inline constexpr size_t EMEDOCHDR_FIRST = 8;
inline constexpr size_t EMEDOCHDR_ARCHIVE = 12;
inline constexpr size_t EMEDOCHDR_CAPACITY = 16;
inline constexpr size_t EMEDOCHDR_USED = 18;
inline constexpr size_t EMEDOCHDR_RESERVED = 20;

void EncodeEmeDocHdr(const EMEDOCHDR& hdr, std::span<uint8_t, EMEDOCHDR_SIZE> out);
EMEDOCHDR DecodeEmeDocHdr(std::span<const uint8_t, EMEDOCHDR_SIZE> in);

// Object record (152 bytes); the object document uses the type, the program version and the
// names, and keeps the rest as it came:
//   0 i32 global id | 4 u16 object type (75: transformer station) | 6 u16 village
//   8 u16 unit | 10 2 bytes | 12 u32 program version | 16 8 bytes
//   24 name 1[64] | 88 name 2[64]
// Names are kept as stored, all 64 bytes, terminated or not.
struct EMEOBJREC {
    int32_t globalId = 0;
    uint16_t objectType = 0;
    uint16_t village = 0;
    uint16_t unit = 0;
    uint8_t gap10[2] = {};
    uint32_t progVersion = 0;
    uint8_t gap16[8] = {};
    char name1[64] = {};
    char name2[64] = {};
};

inline constexpr size_t EMEOBJREC_GLOBALID = 0;
inline constexpr size_t EMEOBJREC_TYPE = 4;
inline constexpr size_t EMEOBJREC_VILLAGE = 6;
inline constexpr size_t EMEOBJREC_UNIT = 8;
inline constexpr size_t EMEOBJREC_GAP10 = 10;
inline constexpr size_t EMEOBJREC_PROGVER = 12;
inline constexpr size_t EMEOBJREC_GAP16 = 16;
inline constexpr size_t EMEOBJREC_NAME1 = 24;
inline constexpr size_t EMEOBJREC_NAME2 = 88;

inline constexpr uint16_t EMEOBJ_TYPE_STATION = 75;

void EncodeEmeObjRec(const EMEOBJREC& rec, std::span<uint8_t, EMEOBJREC_SIZE> out);
EMEOBJREC DecodeEmeObjRec(std::span<const uint8_t, EMEOBJREC_SIZE> in);

// Transformer list of a station (164 bytes):
//   0 i32 count (at most 8) | 4 8 x name[16] | 132 8 x f32 value
// Places beyond the count are zero. The count is kept as stored; users bound it (TrafoCount).
inline constexpr int EMEDOCTRAFS_MAX = 8;

struct EMEDOCTRAFS {
    int32_t count = 0;
    char names[EMEDOCTRAFS_MAX][16] = {};
    float values[EMEDOCTRAFS_MAX] = {};

    // The count bounded to 0 to 8.
    int TrafoCount() const {
        return count < 0 ? 0 : count > EMEDOCTRAFS_MAX ? EMEDOCTRAFS_MAX : count;
    }
};

inline constexpr size_t EMEDOCTRAFS_COUNT = 0;
inline constexpr size_t EMEDOCTRAFS_NAMES = 4;
inline constexpr size_t EMEDOCTRAFS_VALUES = 132;

void EncodeEmeDocTrafs(const EMEDOCTRAFS& trafs, std::span<uint8_t, EMEDOCTRAFS_SIZE> out);
EMEDOCTRAFS DecodeEmeDocTrafs(std::span<const uint8_t, EMEDOCTRAFS_SIZE> in);
