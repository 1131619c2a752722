/*
 * Turns a rollback image into one flat byte block and back, and tests whether an image belongs to
 * a given file. The encoder and the decoder share the ROLLBACK_* offsets and the checksum, so a
 * change of layout has to be made in both. A decoded image says nothing yet about its owner:
 * RollbackNamesFile has to agree before the saved bytes are put back.
 */
#include "kernel/records/ObjectRollback.h"

#include "framework/core/ByteFields.h"

#include <cstring>

using namespace fw::le;

namespace kex {
namespace {

constexpr char kMagic[8] = {'K', 'E', 'X', 'R', 'O', 'L', 'L', '1'};
constexpr size_t kRangeHead = 12; // u64 offset, u32 size

// The product wraps at 32 bits, which the hash relies on. The order, XOR first and then multiply,
// is part of the format: with another order, rollback files already written would fail the check.
uint32_t Fnv1a(std::span<const uint8_t> bytes) {
    uint32_t h = 2166136261u;
    for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
    return h;
}

} // namespace

std::vector<uint8_t> EncodeRollback(const RollbackImage& image) {
    // The extra 4 bytes are the checksum. One range of 10 saved bytes gives 204 + 12 + 10 + 4 =
    // 230.
    size_t size = ROLLBACK_RANGES + 4;
    for (const RollbackRange& r : image.ranges) size += kRangeHead + r.bytes.size();
    // Filled with zeros, so the three unused bytes behind the birth time flag are defined and
    // enter the checksum as zeros.
    std::vector<uint8_t> out(size, 0);
    uint8_t* p = out.data();
    std::memcpy(p + ROLLBACK_MAGIC, kMagic, sizeof kMagic);
    PutU64(p + ROLLBACK_DEVICE, image.identity.device);
    PutU64(p + ROLLBACK_INODE, image.identity.inode);
    p[ROLLBACK_HASBIRTH] = image.identity.hasBirth ? 1 : 0;
    PutU64(p + ROLLBACK_BIRTHSEC, static_cast<uint64_t>(image.identity.birthSec));
    PutU32(p + ROLLBACK_BIRTHNSEC, image.identity.birthNsec);
    std::memcpy(p + ROLLBACK_OBJREC, image.objectRecord, EMEOBJREC_SIZE);
    PutU64(p + ROLLBACK_LENGTH, image.length);
    PutU32(p + ROLLBACK_COUNT, static_cast<uint32_t>(image.ranges.size()));
    size_t at = ROLLBACK_RANGES;
    for (const RollbackRange& r : image.ranges) {
        PutU64(p + at, r.offset);
        PutU32(p + at + 8, static_cast<uint32_t>(r.bytes.size()));
        if (!r.bytes.empty()) std::memcpy(p + at + kRangeHead, r.bytes.data(), r.bytes.size());
        at += kRangeHead + r.bytes.size();
    }
    PutU32(p + at, Fnv1a(std::span<const uint8_t>(out.data(), at)));
    return out;
}

bool DecodeRollback(std::span<const uint8_t> bytes, RollbackImage& image) {
    // The shortest complete file has no ranges and takes 208 bytes; the test also keeps the
    // subtraction below from wrapping.
    if (bytes.size() < ROLLBACK_RANGES + 4) return false;
    const uint8_t* p = bytes.data();
    const size_t body = bytes.size() - 4;
    if (std::memcmp(p + ROLLBACK_MAGIC, kMagic, sizeof kMagic) != 0) return false;
    if (GetU32(p + body) != Fnv1a(bytes.first(body))) return false;
    image = RollbackImage{};
    image.identity.device = GetU64(p + ROLLBACK_DEVICE);
    image.identity.inode = GetU64(p + ROLLBACK_INODE);
    image.identity.hasBirth = p[ROLLBACK_HASBIRTH] != 0;
    image.identity.birthSec = static_cast<int64_t>(GetU64(p + ROLLBACK_BIRTHSEC));
    image.identity.birthNsec = GetU32(p + ROLLBACK_BIRTHNSEC);
    std::memcpy(image.objectRecord, p + ROLLBACK_OBJREC, EMEOBJREC_SIZE);
    image.length = GetU64(p + ROLLBACK_LENGTH);
    const uint32_t count = GetU32(p + ROLLBACK_COUNT);
    size_t at = ROLLBACK_RANGES;
    for (uint32_t i = 0; i < count; ++i) {
        // `at` never passes `body`, so this difference cannot wrap.
        if (body - at < kRangeHead) return false;
        RollbackRange r;
        r.offset = GetU64(p + at);
        const uint32_t size = GetU32(p + at + 8);
        at += kRangeHead;
        // Compared by subtraction, because offset + size could overflow 64 bits. With a length of
        // 100, a range at 90 may hold 10 bytes but not 11.
        if (body - at < size || r.offset > image.length || image.length - r.offset < size)
            return false;
        r.bytes.assign(p + at, p + at + size);
        at += size;
        image.ranges.push_back(std::move(r));
    }
    // Bytes left over between the last range and the checksum also make the file invalid.
    return at == body;
}

bool RollbackNamesFile(const RollbackImage& image, const fw::FileIdentity& identity,
                       std::span<const uint8_t, EMEOBJREC_SIZE> objectRecord) {
    if (image.identity.device != identity.device || image.identity.inode != identity.inode)
        return false;
    if (image.identity.hasBirth && identity.hasBirth &&
        (image.identity.birthSec != identity.birthSec ||
         image.identity.birthNsec != identity.birthNsec)) {
        return false;
    }
    // An inode number can be given to a new file once the old one is gone, so the object record
    // has to match as well.
    return std::memcmp(image.objectRecord, objectRecord.data(), EMEOBJREC_SIZE) == 0;
}

} // namespace kex
