/*
 * Copies the fixed records of an object file between structs and bytes, numbers through the
 * little-endian helpers and byte arrays as they are. Each encoder and its decoder use the same
 * offset constants. Nothing is checked or corrected on the way, so offsets, counts and tags from a
 * file have to be judged by the caller.
 */
#include "kernel/records/EmeDocHdr.h"

#include "framework/core/ByteFields.h"

#include <cstring>

using namespace fw::le;

void EncodeEmeDocHdr(const EMEDOCHDR& hdr, std::span<uint8_t, EMEDOCHDR_SIZE> out) {
    uint8_t* p = out.data();
    // The output is not cleared first, because the fields cover it without a gap, the last one
    // ending at 20 + 64 = 84. A field taken out here would leave old buffer bytes in the record.
    std::memcpy(p + EMEDOCHDR_TAG, hdr.tag, sizeof hdr.tag);
    PutU32(p + EMEDOCHDR_EXTRA, hdr.extraOffset);
    PutU32(p + EMEDOCHDR_FIRST, hdr.firstBlock);
    PutU32(p + EMEDOCHDR_ARCHIVE, hdr.archiveOffset);
    PutU16(p + EMEDOCHDR_CAPACITY, hdr.tableCapacity);
    PutU16(p + EMEDOCHDR_USED, hdr.tableUsed);
    std::memcpy(p + EMEDOCHDR_RESERVED, hdr.reserved, sizeof hdr.reserved);
}

EMEDOCHDR DecodeEmeDocHdr(std::span<const uint8_t, EMEDOCHDR_SIZE> in) {
    const uint8_t* p = in.data();
    EMEDOCHDR hdr;
    std::memcpy(hdr.tag, p + EMEDOCHDR_TAG, sizeof hdr.tag);
    hdr.extraOffset = GetU32(p + EMEDOCHDR_EXTRA);
    hdr.firstBlock = GetU32(p + EMEDOCHDR_FIRST);
    hdr.archiveOffset = GetU32(p + EMEDOCHDR_ARCHIVE);
    hdr.tableCapacity = GetU16(p + EMEDOCHDR_CAPACITY);
    hdr.tableUsed = GetU16(p + EMEDOCHDR_USED);
    std::memcpy(hdr.reserved, p + EMEDOCHDR_RESERVED, sizeof hdr.reserved);
    return hdr;
}

void EncodeEmeObjRec(const EMEOBJREC& rec, std::span<uint8_t, EMEOBJREC_SIZE> out) {
    uint8_t* p = out.data();
    PutI32(p + EMEOBJREC_GLOBALID, rec.globalId);
    PutU16(p + EMEOBJREC_TYPE, rec.objectType);
    PutU16(p + EMEOBJREC_VILLAGE, rec.village);
    PutU16(p + EMEOBJREC_UNIT, rec.unit);
    // The two gaps, bytes 10 to 11 and 16 to 23, travel with the record, whereas EncodeDtsPol
    // writes zeros there.
    std::memcpy(p + EMEOBJREC_GAP10, rec.gap10, sizeof rec.gap10);
    PutU32(p + EMEOBJREC_PROGVER, rec.progVersion);
    std::memcpy(p + EMEOBJREC_GAP16, rec.gap16, sizeof rec.gap16);
    std::memcpy(p + EMEOBJREC_NAME1, rec.name1, sizeof rec.name1);
    std::memcpy(p + EMEOBJREC_NAME2, rec.name2, sizeof rec.name2);
}

EMEOBJREC DecodeEmeObjRec(std::span<const uint8_t, EMEOBJREC_SIZE> in) {
    const uint8_t* p = in.data();
    EMEOBJREC rec;
    rec.globalId = GetI32(p + EMEOBJREC_GLOBALID);
    rec.objectType = GetU16(p + EMEOBJREC_TYPE);
    rec.village = GetU16(p + EMEOBJREC_VILLAGE);
    rec.unit = GetU16(p + EMEOBJREC_UNIT);
    std::memcpy(rec.gap10, p + EMEOBJREC_GAP10, sizeof rec.gap10);
    rec.progVersion = GetU32(p + EMEOBJREC_PROGVER);
    std::memcpy(rec.gap16, p + EMEOBJREC_GAP16, sizeof rec.gap16);
    // May arrive without a terminating zero, so readers must limit the length to 64.
    std::memcpy(rec.name1, p + EMEOBJREC_NAME1, sizeof rec.name1);
    std::memcpy(rec.name2, p + EMEOBJREC_NAME2, sizeof rec.name2);
    return rec;
}

void EncodeEmeDocTrafs(const EMEDOCTRAFS& trafs, std::span<uint8_t, EMEDOCTRAFS_SIZE> out) {
    uint8_t* p = out.data();
    PutI32(p + EMEDOCTRAFS_COUNT, trafs.count);
    std::memcpy(p + EMEDOCTRAFS_NAMES, trafs.names, sizeof trafs.names);
    // All eight values are written whatever the count is; value 3 lies at 132 + 4 x 3 = 144.
    for (int i = 0; i < EMEDOCTRAFS_MAX; ++i)
        PutF32(p + EMEDOCTRAFS_VALUES + 4 * static_cast<size_t>(i), trafs.values[i]);
}

EMEDOCTRAFS DecodeEmeDocTrafs(std::span<const uint8_t, EMEDOCTRAFS_SIZE> in) {
    const uint8_t* p = in.data();
    EMEDOCTRAFS trafs;
    // Can be negative or above 8 here; loops over the list should use TrafoCount instead.
    trafs.count = GetI32(p + EMEDOCTRAFS_COUNT);
    std::memcpy(trafs.names, p + EMEDOCTRAFS_NAMES, sizeof trafs.names);
    for (int i = 0; i < EMEDOCTRAFS_MAX; ++i)
        trafs.values[i] = GetF32(p + EMEDOCTRAFS_VALUES + 4 * static_cast<size_t>(i));
    return trafs;
}
