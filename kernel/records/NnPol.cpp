/*
 * Converts a network record between its struct and its 164 bytes on file. Both directions use the
 * same offset constants, so a field moved there moves for reading and writing alike.
 */
#include "kernel/records/NnPol.h"

#include "framework/core/ByteFields.h"

#include <algorithm>

namespace reg {

using namespace fw::le;

namespace {

// Each text ends where the next begins: 24 + 64 = 88, 88 + 64 = 152, and 152 + 12 = 164, the
// record size.
constexpr size_t kGlobalId = 0;
constexpr size_t kNumber = 4;
constexpr size_t kVillage = 6;
constexpr size_t kUnit = 8;
constexpr size_t kName = 24;
constexpr size_t kLabel = 88;
constexpr size_t kObjNumber = 152;

} // namespace

void EncodeNnPol(const NNPOL& rec, std::span<uint8_t, kNnPolSize> out) {
    uint8_t* p = out.data();
    // Bytes 10 to 23 are written by no field below; without this fill they would keep what the
    // caller's buffer held.
    std::fill(out.begin(), out.end(), uint8_t{0});
    PutI32(p + kGlobalId, rec.lGlobalId);
    PutU16(p + kNumber, rec.wNumber);
    PutU16(p + kVillage, rec.wVillage);
    PutU16(p + kUnit, rec.wUnit);
    PutText(p + kName, rec.szName, sizeof rec.szName);
    PutText(p + kLabel, rec.szLabel, sizeof rec.szLabel);
    PutText(p + kObjNumber, rec.szObjNumber, sizeof rec.szObjNumber);
}

NNPOL DecodeNnPol(std::span<const uint8_t, kNnPolSize> in) {
    const uint8_t* p = in.data();
    NNPOL rec;
    rec.lGlobalId = GetI32(p + kGlobalId);
    rec.wNumber = GetU16(p + kNumber);
    rec.wVillage = GetU16(p + kVillage);
    rec.wUnit = GetU16(p + kUnit);
    GetText(rec.szName, p + kName, sizeof rec.szName);
    GetText(rec.szLabel, p + kLabel, sizeof rec.szLabel);
    GetText(rec.szObjNumber, p + kObjNumber, sizeof rec.szObjNumber);
    return rec;
}

} // namespace reg
