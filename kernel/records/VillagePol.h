#pragma once
// The network register's tables of villages ("VILLAGE.DAT") and regional units ("VUX.DAT").
//
// Village, 84 bytes, little-endian:
//   0 u16 unit number | 2 u16 village code | 4 name[64] | 68 i32 station count
//   72 i32 network count | 76 u32 offset of its first station in DTS.DAT
//   80 u32 offset of its first network in NN.DAT
// Unit, 520 bytes, little-endian:
//   0 u16 unit number | 2 u16 zero | 4 u32 village count (at most 128)
//   8 128 x u32 offsets of its villages in VILLAGE.DAT (unused ones 0)
// Texts are Windows-1250, zero-terminated.

#include <cstddef>
#include <cstdint>
#include <span>

namespace reg {

inline constexpr size_t kVillageSize = 84;
inline constexpr size_t kVuxSize = 520;
inline constexpr size_t kVuxPlaces = 128;

} // namespace reg

struct VILLAGEPOL {
    uint16_t wUnit = 0;
    uint16_t wCode = 0;
    char szName[64] = {};
    int32_t nStations = 0;
    int32_t nNetworks = 0;
    uint32_t dwFirstStation = 0;
    uint32_t dwFirstNetwork = 0;
};

struct VUXPOL {
    uint16_t wUnit = 0;
    uint32_t nVillages = 0;
    uint32_t dwVillages[reg::kVuxPlaces] = {};
};

namespace reg {

void EncodeVillagePol(const VILLAGEPOL& rec, std::span<uint8_t, kVillageSize> out);
// A name that fills its field comes back terminated.
VILLAGEPOL DecodeVillagePol(std::span<const uint8_t, kVillageSize> in);
void EncodeVuxPol(const VUXPOL& rec, std::span<uint8_t, kVuxSize> out);
// A village count above 128 comes back bounded.
VUXPOL DecodeVuxPol(std::span<const uint8_t, kVuxSize> in);

} // namespace reg
