/*
 * Converts village and unit records between their structs and fixed-size byte images. Each field
 * is moved singly to or from a named offset, so struct padding and the machine's byte order never
 * reach the bytes. The spans have fixed extents, which settles the buffer length at compile time
 * and leaves the unit's village count as the one value to bound at run time.
 */
#include "kernel/records/VillagePol.h"

#include "framework/core/ByteFields.h"

#include <algorithm>

namespace reg {

using namespace fw::le;

namespace {

constexpr size_t kVilUnit = 0;
constexpr size_t kVilCode = 2;
// The name's 64 bytes end at 68, where the station count starts.
constexpr size_t kVilName = 4;
constexpr size_t kVilStations = 68;
constexpr size_t kVilNetworks = 72;
constexpr size_t kVilFirstStation = 76;
constexpr size_t kVilFirstNetwork = 80;

constexpr size_t kVuxUnit = 0;
// Bytes 2 and 3 have no constant: encoding leaves them zero and decoding skips them.
constexpr size_t kVuxCount = 4;
constexpr size_t kVuxOffsets = 8;

} // namespace

void EncodeVillagePol(const VILLAGEPOL& rec, std::span<uint8_t, kVillageSize> out) {
    uint8_t* p = out.data();
    // Bytes that no Put call reaches must not keep the buffer's former content.
    std::fill(out.begin(), out.end(), uint8_t{0});
    PutU16(p + kVilUnit, rec.wUnit);
    PutU16(p + kVilCode, rec.wCode);
    PutText(p + kVilName, rec.szName, sizeof rec.szName);
    PutI32(p + kVilStations, rec.nStations);
    PutI32(p + kVilNetworks, rec.nNetworks);
    PutU32(p + kVilFirstStation, rec.dwFirstStation);
    PutU32(p + kVilFirstNetwork, rec.dwFirstNetwork);
}

VILLAGEPOL DecodeVillagePol(std::span<const uint8_t, kVillageSize> in) {
    const uint8_t* p = in.data();
    VILLAGEPOL rec;
    rec.wUnit = GetU16(p + kVilUnit);
    rec.wCode = GetU16(p + kVilCode);
    GetText(rec.szName, p + kVilName, sizeof rec.szName);
    rec.nStations = GetI32(p + kVilStations);
    rec.nNetworks = GetI32(p + kVilNetworks);
    rec.dwFirstStation = GetU32(p + kVilFirstStation);
    rec.dwFirstNetwork = GetU32(p + kVilFirstNetwork);
    return rec;
}

void EncodeVuxPol(const VUXPOL& rec, std::span<uint8_t, kVuxSize> out) {
    uint8_t* p = out.data();
    std::fill(out.begin(), out.end(), uint8_t{0});
    PutU16(p + kVuxUnit, rec.wUnit);
    // A count of 200 is stored as 128 with the first 128 offsets. The last one, k = 127, starts at
    // 8 + 508 = 516 and ends exactly at 520.
    const uint32_t count = std::min<uint32_t>(rec.nVillages, kVuxPlaces);
    PutU32(p + kVuxCount, count);
    for (uint32_t k = 0; k < count; ++k) PutU32(p + kVuxOffsets + 4 * k, rec.dwVillages[k]);
}

VUXPOL DecodeVuxPol(std::span<const uint8_t, kVuxSize> in) {
    const uint8_t* p = in.data();
    VUXPOL rec;
    rec.wUnit = GetU16(p + kVuxUnit);
    rec.nVillages = std::min<uint32_t>(GetU32(p + kVuxCount), kVuxPlaces);
    // All 128 places are read whatever the count says, so entries beyond nVillages may be
    // non-zero; EncodeVuxPol would write them back as zero.
    for (uint32_t k = 0; k < kVuxPlaces; ++k) rec.dwVillages[k] = GetU32(p + kVuxOffsets + 4 * k);
    return rec;
}

} // namespace reg
