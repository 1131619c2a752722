#pragma once
// DTSPOL: one transformer station of the network register ("DTS.DAT"). Its first 152 bytes are
// the object record of the station's object file.
//
// Record, 328 bytes, little-endian:
//   0 i32 global id          4 u16 object type (75: station)   6 u16 village code
//   8 u16 unit number       10 14 zero bytes                   24 name 1[64]   88 name 2[64]
// 152 object number[12]    164 i32 transformer count (0-8)
// 168 8 x transformer name[16]                                296 8 x f32 transformer value
// Texts are Windows-1250, zero-terminated.

#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr int DTSPOL_MAXTRAFO = 8;

struct DTSPOL {
    int32_t lGlobalId = 0;
    uint16_t wType = 0;
    uint16_t wVillage = 0;
    uint16_t wUnit = 0;
    char szName1[64] = {};
    char szName2[64] = {};
    char szObjNumber[12] = {};
    int32_t nTrafos = 0;
    char szTrafo[DTSPOL_MAXTRAFO][16] = {};
    float fTrafo[DTSPOL_MAXTRAFO] = {};
};

namespace reg {

inline constexpr size_t kDtsPolSize = 328;
// The part of either register record that an object file keeps.
inline constexpr size_t kObjectRecordSize = 152;
inline constexpr uint16_t kStationType = 75;

void EncodeDtsPol(const DTSPOL& rec, std::span<uint8_t, kDtsPolSize> out);
// Texts that fill their field come back terminated; a count outside 0-8 comes back bounded.
DTSPOL DecodeDtsPol(std::span<const uint8_t, kDtsPolSize> in);

} // namespace reg
