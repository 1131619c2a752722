#pragma once
// The rollback file "<node path>._KJ" of an object file: before an operation overwrites or cuts
// bytes of the object file in place, it saves them there with the file's length, flushed with
// its folder; the operation removes it when done. Whoever finds one names its file by device,
// inode, birth time (where the file system gives one) and the 152-byte object record, which the
// operations never write; a rollback file of this very file puts the saved bytes back and then
// the length, one of another file (or an incomplete one) is thrown away.
//
// Layout (little-endian):
//   0 magic[8] "KEXROLL1"
//   8 u64 device | 16 u64 inode | 24 u8 birth time given, 3 zero bytes
//   28 i64 birth seconds | 36 u32 birth nanoseconds | 40 object record[152]
//   192 u64 the file's length | 200 u32 number of ranges
//   204 ranges, each: u64 offset | u32 size | the saved bytes
//   then u32 FNV-1a of every byte before it (a file cut short fails it)

#include "framework/core/File.h"
#include "kernel/records/EmeDocHdr.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kex {

struct RollbackRange {
    uint64_t offset = 0;
    std::vector<uint8_t> bytes;
};

struct RollbackImage {
    fw::FileIdentity identity;
    uint8_t objectRecord[EMEOBJREC_SIZE] = {};
    uint64_t length = 0;
    std::vector<RollbackRange> ranges;
};

inline constexpr size_t ROLLBACK_MAGIC = 0;
inline constexpr size_t ROLLBACK_DEVICE = 8;
inline constexpr size_t ROLLBACK_INODE = 16;
inline constexpr size_t ROLLBACK_HASBIRTH = 24;
inline constexpr size_t ROLLBACK_BIRTHSEC = 28;
inline constexpr size_t ROLLBACK_BIRTHNSEC = 36;
inline constexpr size_t ROLLBACK_OBJREC = 40;
inline constexpr size_t ROLLBACK_LENGTH = 192;
inline constexpr size_t ROLLBACK_COUNT = 200;
inline constexpr size_t ROLLBACK_RANGES = 204;

std::vector<uint8_t> EncodeRollback(const RollbackImage& image);
// False, leaving `image` undefined, when the bytes are no complete rollback file.
bool DecodeRollback(std::span<const uint8_t> bytes, RollbackImage& image);

// Whether the rollback file was made for the file of that identity and object record. A birth
// time counts only when both give one.
bool RollbackNamesFile(const RollbackImage& image, const fw::FileIdentity& identity,
                       std::span<const uint8_t, EMEOBJREC_SIZE> objectRecord);

} // namespace kex
