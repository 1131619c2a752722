#pragma once
// NNPOL: one low-voltage network of the network register ("NN.DAT"). Its first 152 bytes are
// the object record of the network's object file.
//
// Record, 164 bytes, little-endian:
//   0 i32 global id          4 u16 network number     6 u16 village code    8 u16 unit number
//  10 14 zero bytes         24 name[64]              88 label[64]         152 object number[12]
// Texts are Windows-1250, zero-terminated.

#include <cstddef>
#include <cstdint>
#include <span>

struct NNPOL {
    int32_t lGlobalId = 0;
    uint16_t wNumber = 0;
    uint16_t wVillage = 0;
    uint16_t wUnit = 0;
    char szName[64] = {};
    char szLabel[64] = {};
    char szObjNumber[12] = {};
};

namespace reg {

inline constexpr size_t kNnPolSize = 164;

void EncodeNnPol(const NNPOL& rec, std::span<uint8_t, kNnPolSize> out);
// Texts that fill their field come back terminated (their last byte dropped).
NNPOL DecodeNnPol(std::span<const uint8_t, kNnPolSize> in);

} // namespace reg
