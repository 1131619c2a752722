/*
 * Converts a station record between DTSPOL and its stored bytes, one field at a time at fixed
 * offsets, so the layout depends on neither struct padding nor the byte order of the machine. Both
 * directions share the offsets below. Bytes that belong to no field are lost on decoding and
 * written as zero.
 */
#include "kernel/records/DtsPol.h"

#include "framework/core/ByteFields.h"

#include <algorithm>

namespace reg {

using namespace fw::le;

namespace {

constexpr size_t kGlobalId = 0;
constexpr size_t kType = 4;
constexpr size_t kVillage = 6;
constexpr size_t kUnit = 8;
constexpr size_t kName1 = 24;
constexpr size_t kName2 = 88;
constexpr size_t kObjNumber = 152;
constexpr size_t kTrafoCount = 164;
constexpr size_t kTrafoNames = 168;
constexpr size_t kTrafoNameSize = 16;
// Follows the names directly: 168 + 8 x 16 = 296, and eight floats more end at 328, the record
// size.
constexpr size_t kTrafoValues = 296;

} // namespace

void EncodeDtsPol(const DTSPOL& rec, std::span<uint8_t, kDtsPolSize> out) {
    uint8_t* p = out.data();
    // Bytes 10 to 23 have no field and would otherwise keep what the buffer held.
    std::fill(out.begin(), out.end(), uint8_t{0});
    PutI32(p + kGlobalId, rec.lGlobalId);
    PutU16(p + kType, rec.wType);
    PutU16(p + kVillage, rec.wVillage);
    PutU16(p + kUnit, rec.wUnit);
    PutText(p + kName1, rec.szName1, sizeof rec.szName1);
    PutText(p + kName2, rec.szName2, sizeof rec.szName2);
    PutText(p + kObjNumber, rec.szObjNumber, sizeof rec.szObjNumber);
    PutI32(p + kTrafoCount, rec.nTrafos);
    for (size_t i = 0; i < DTSPOL_MAXTRAFO; ++i) {
        PutText(p + kTrafoNames + i * kTrafoNameSize, rec.szTrafo[i], kTrafoNameSize);
        PutF32(p + kTrafoValues + i * 4, rec.fTrafo[i]);
    }
}

DTSPOL DecodeDtsPol(std::span<const uint8_t, kDtsPolSize> in) {
    const uint8_t* p = in.data();
    DTSPOL rec;
    rec.lGlobalId = GetI32(p + kGlobalId);
    rec.wType = GetU16(p + kType);
    rec.wVillage = GetU16(p + kVillage);
    rec.wUnit = GetU16(p + kUnit);
    GetText(rec.szName1, p + kName1, sizeof rec.szName1);
    GetText(rec.szName2, p + kName2, sizeof rec.szName2);
    GetText(rec.szObjNumber, p + kObjNumber, sizeof rec.szObjNumber);
    // A stored 12 becomes 8 and -1 becomes 0, so loops up to nTrafos stay inside the arrays.
    // EncodeDtsPol writes the count unbounded.
    rec.nTrafos = std::clamp(GetI32(p + kTrafoCount), 0, DTSPOL_MAXTRAFO);
    for (size_t i = 0; i < DTSPOL_MAXTRAFO; ++i) {
        GetText(rec.szTrafo[i], p + kTrafoNames + i * kTrafoNameSize, kTrafoNameSize);
        rec.fTrafo[i] = GetF32(p + kTrafoValues + i * 4);
    }
    return rec;
}

} // namespace reg
