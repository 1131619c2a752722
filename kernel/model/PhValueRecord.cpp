/*
 * Packs a value's settings into a fixed head and a tail whose length follows from the flags,
 * unpacks them again, and moves whole CPhValue objects through an archive on that base. Storing
 * copies members into a ValueRecord, encodes head and tail, then streams the sample block. Loading
 * runs the same path backwards, and the head has to be decoded first because its flags give the
 * tail's length. Both directions note where the tail starts in the file, and SaveCmtsToDisk later
 * overwrites the comment and bit names at that offset. Storing and loading the block must keep to
 * one order of arrays, since nothing in the stream labels them.
 */
#include "kernel/model/PhValueRecord.h"

#include "framework/core/Archive.h"
#include "framework/core/ByteFields.h"
#include "framework/core/File.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/model/PhValue.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace ph {

namespace {

constexpr DWORD kBitsFlag = 0x0004;

// Up to the terminating zero (at most size - 1 characters), zeros behind.
void PutText(uint8_t* p, const char* field, size_t size) {
    // The size must be at least 1, as size - 1 would wrap at 0. The cap leaves the last byte to
    // the memset, so the stored text is terminated even when the source field is full.
    const size_t length = strnlen(field, size - 1);
    std::memcpy(p, field, length);
    std::memset(p + length, 0, size - length);
}

// The search for the zero is bounded, so stored text without a terminator is cut rather than read
// past its field. Bytes behind the first zero are replaced by zeros and do not come back on the
// next save.
void GetText(const uint8_t* p, char* field, size_t size) {
    const size_t length = strnlen(reinterpret_cast<const char*>(p), size - 1);
    std::memcpy(field, p, length);
    std::memset(field + length, 0, size - length);
}

// The flags decide how much is needed: with 100 bytes at hand an ordinary value passes (52
// needed), while a bit set throws (1076 needed).
void CheckTail(size_t have, DWORD flags) {
    if (have < ValueTailSize(flags)) throw std::length_error("value record tail too short");
}

} // namespace

size_t ValueTailSize(DWORD flags) {
    return kValueCommentSize + ((flags & kBitsFlag) ? kValueBitNamesSize : 0) +
           kValueTailNumbersSize;
}

// A null text clears the field, and a size of 0 leaves it untouched. The text may overlap the
// field: memmove copes with that, and the zeros are written only after the text has been moved, or
// they could wipe its source.
void SetField(char* field, size_t size, const char* text) {
    if (size == 0) return;
    const size_t length = text ? strnlen(text, size - 1) : 0;
    if (length) std::memmove(field, text, length);
    std::memset(field + length, 0, size - length);
}

// The fields cover all 160 bytes without a gap, so the caller may pass an uninitialised buffer. A
// new field that left a hole would put stray memory into the file. The signed scales travel as
// their bit pattern: -3 is written as 0xFFFFFFFD and decodes to -3 again.
void EncodeValueHead(const ValueRecord& r, std::span<uint8_t, kValueHeadSize> out) {
    uint8_t* p = out.data();
    fw::le::PutU32(p + kValFlags, r.flags);
    PutText(p + kValName, r.name, sizeof r.name);
    PutText(p + kValUnit, r.unit, sizeof r.unit);
    PutText(p + kValClass, r.valClass, sizeof r.valClass);
    PutText(p + kValAddName, r.addName, sizeof r.addName);
    PutText(p + kValAddUnit, r.addUnit, sizeof r.addUnit);
    PutText(p + kValAddClass, r.addClass, sizeof r.addClass);
    fw::le::PutU32(p + kValCount, r.count);
    fw::le::PutU32(p + kValFirstPos, r.firstPos);
    fw::le::PutU32(p + kValAddCount, r.addCount);
    fw::le::PutU32(p + kValColor, r.color);
    fw::le::PutU32(p + kValScale, static_cast<uint32_t>(r.scale));
    fw::le::PutU32(p + kValAddScale, static_cast<uint32_t>(r.addScale));
    fw::le::PutU32(p + kValSpare, r.spare);
}

void DecodeValueHead(std::span<const uint8_t, kValueHeadSize> in, ValueRecord& r) {
    const uint8_t* p = in.data();
    r.flags = fw::le::GetU32(p + kValFlags);
    GetText(p + kValName, r.name, sizeof r.name);
    GetText(p + kValUnit, r.unit, sizeof r.unit);
    GetText(p + kValClass, r.valClass, sizeof r.valClass);
    GetText(p + kValAddName, r.addName, sizeof r.addName);
    GetText(p + kValAddUnit, r.addUnit, sizeof r.addUnit);
    GetText(p + kValAddClass, r.addClass, sizeof r.addClass);
    r.count = fw::le::GetU32(p + kValCount);
    r.firstPos = fw::le::GetU32(p + kValFirstPos);
    r.addCount = fw::le::GetU32(p + kValAddCount);
    r.color = fw::le::GetU32(p + kValColor);
    r.scale = static_cast<int32_t>(fw::le::GetU32(p + kValScale));
    r.addScale = static_cast<int32_t>(fw::le::GetU32(p + kValAddScale));
    r.spare = fw::le::GetU32(p + kValSpare);
}

// After the comment the write position is 32, and the 32 names of 32 bytes move it to 1056 for a
// bit set. The five closing numbers are placed relative to that position, so they fill bytes 32 to
// 51 or 1056 to 1075.
void EncodeValueTail(const ValueRecord& r, std::span<uint8_t> out) {
    CheckTail(out.size(), r.flags);
    uint8_t* p = out.data();
    PutText(p, r.comment, sizeof r.comment);
    p += kValueCommentSize;
    if (r.flags & kBitsFlag) {
        for (const auto& name : r.bitNames) {
            PutText(p, name, sizeof name);
            p += sizeof name;
        }
    }
    fw::le::PutU32(p, static_cast<uint32_t>(r.penWidth));
    fw::le::PutU32(p + 4, r.headerSize);
    fw::le::PutU32(p + 8, r.reserve1);
    fw::le::PutU32(p + 12, r.reserve2);
    fw::le::PutU32(p + 16, r.blockSize);
}

// The record's flags must already be set, normally by DecodeValueHead, because they select the
// layout. Without the bit flag the bit names in the record are left as they were, so a reused
// record keeps its old ones.
void DecodeValueTail(std::span<const uint8_t> in, ValueRecord& r) {
    CheckTail(in.size(), r.flags);
    const uint8_t* p = in.data();
    GetText(p, r.comment, sizeof r.comment);
    p += kValueCommentSize;
    if (r.flags & kBitsFlag) {
        for (auto& name : r.bitNames) {
            GetText(p, name, sizeof name);
            p += sizeof name;
        }
    }
    r.penWidth = static_cast<int32_t>(fw::le::GetU32(p));
    r.headerSize = fw::le::GetU32(p + 4);
    r.reserve1 = fw::le::GetU32(p + 8);
    r.reserve2 = fw::le::GetU32(p + 12);
    r.blockSize = fw::le::GetU32(p + 16);
}

} // namespace ph

// --- The value's archive form and its comment rewritten in place

namespace {

// An unread change position: below no axis index, so the entry is never in force.
constexpr DWORD kNoChangePos = 0xFFFFFFFF;

} // namespace

// Gives 32 bytes for an ordinary value and 1056 for a bit set, the same length that SaveCmtsToDisk
// writes.
size_t CPhValue::GetCmtDiskSize() const {
    return ph::ValueTailSize(m_dwFlags) - ph::kValueTailNumbersSize;
}

// A position of 0 means the value has no known place in a file, and nothing is written. The
// current flags must still call for the tail layout that was stored there, as they decide how many
// bytes are overwritten.
void CPhValue::SaveCmtsToDisk(CFile* file) const {
    if (!file || m_dwCmtFilePos == 0) return;
    // The comment and bit names open the stored tail: encode it and write that much of it.
    ph::ValueRecord record;
    record.flags = m_dwFlags;
    std::memcpy(record.comment, m_szComment, sizeof record.comment);
    std::memcpy(record.bitNames, m_szBitNames, sizeof record.bitNames);
    std::vector<uint8_t> tail(ph::ValueTailSize(m_dwFlags));
    ph::EncodeValueTail(record, tail);
    file->Seek(static_cast<int64_t>(m_dwCmtFilePos), CFile::begin);
    // The record's numbers were left at their defaults above. Stopping 20 bytes early keeps those
    // zeros from replacing the stored pen width, header size, reserves and block size.
    file->Write(tail.data(), static_cast<uint32_t>(tail.size() - ph::kValueTailNumbersSize));
}

void CPhValue::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        Store(ar);
    else
        Load(ar);
}

uint64_t CPhValue::GetBlockSize() const {
    return ph::ValueBlockSize(m_dwFlags, GetSampleCount(), GetChangeCount(), m_dwHeaderSize);
}

namespace {

// Writes `bytes` from `data`, or that many bytes of the repeated fill word when there is none.
void WriteOrFill(CArchive& ar, const void* data, uint64_t bytes, DWORD fill) {
    if (bytes == 0) return;
    if (data) {
        ar.Write(data, static_cast<unsigned>(bytes));
        return;
    }
    // One buffer of at most 16384 words (64 KiB) is written repeatedly, so a large missing array
    // costs little memory. For 100000 samples, 400000 bytes go out as six writes of 65536 and one
    // of 6784.
    const std::vector<DWORD> chunk(std::min<uint64_t>(bytes / 4, 16384), fill);
    for (uint64_t left = bytes; left > 0;) {
        const uint64_t n = std::min<uint64_t>(left, chunk.size() * 4);
        ar.Write(chunk.data(), static_cast<unsigned>(n));
        left -= n;
    }
}

// Reads and discards in pieces of at most 64 KiB, which moves the archive on without a buffer as
// large as the skipped part. For 0 bytes the buffer is empty and the loop does not run.
void Skip(CArchive& ar, uint64_t bytes) {
    std::vector<uint8_t> scratch(std::min<uint64_t>(bytes, 65536));
    for (uint64_t left = bytes; left > 0;) {
        const uint64_t n = std::min<uint64_t>(left, scratch.size());
        ar.Read(scratch.data(), static_cast<unsigned>(n));
        left -= n;
    }
}

} // namespace

void CPhValue::Store(CArchive& ar) {
    const DWORD n = GetSampleCount();
    const DWORD m = GetChangeCount();
    const uint64_t blockSize = ph::ValueBlockSize(m_dwFlags, n, m, m_dwHeaderSize);
    // Tested before the first write, so a value that is refused leaves no partial record in the
    // archive.
    if (blockSize > kMaxBlockSize)
        throw CArchiveException(CArchiveException::generic,
                                "A value has too many samples to be stored");
    ph::ValueRecord r;
    r.flags = m_dwFlags;
    std::memcpy(r.name, m_szName, sizeof r.name);
    std::memcpy(r.unit, m_szUnit, sizeof r.unit);
    std::memcpy(r.valClass, m_szClass, sizeof r.valClass);
    std::memcpy(r.addName, m_szAddName, sizeof r.addName);
    std::memcpy(r.addUnit, m_szAddUnit, sizeof r.addUnit);
    std::memcpy(r.addClass, m_szAddClass, sizeof r.addClass);
    r.count = n;
    r.firstPos = m_dwFirstPos;
    r.addCount = m;
    r.color = m_crColor;
    r.scale = m_nScale;
    r.addScale = m_nAddScale;
    r.spare = m_dwSpare;
    std::memcpy(r.comment, m_szComment, sizeof r.comment);
    std::memcpy(r.bitNames, m_szBitNames, sizeof r.bitNames);
    r.penWidth = m_nPenWidth;
    r.headerSize = m_dwHeaderSize;
    r.reserve1 = m_dwReserve1;
    r.reserve2 = m_dwReserve2;
    // The narrowing relies on the limit tested above. Raising kMaxBlockSize beyond what a DWORD
    // holds would drop the upper bits of the stored size.
    r.blockSize = static_cast<DWORD>(blockSize);

    uint8_t head[ph::kValueHeadSize];
    ph::EncodeValueHead(r, head);
    ar.Write(head, sizeof head);
    // The comment's place in the file, for rewriting it later.
    ar.Flush();
    // Taken between head and tail, which makes it the record's start plus 160. Writing any of the
    // tail earlier would shift later comment rewrites.
    m_dwCmtFilePos = ar.GetFile()->GetPosition();
    std::vector<uint8_t> tail(ph::ValueTailSize(m_dwFlags));
    ph::EncodeValueTail(r, tail);
    ar.Write(tail.data(), static_cast<unsigned>(tail.size()));
    StoreBlock(ar, n, m);
}

// The counts come from Store, which has already written them in the head, so the arrays match the
// record even where a pointer is null and fill words stand in.
void CPhValue::StoreBlock(CArchive& ar, DWORD samples, DWORD changes) const {
    WriteOrFill(ar, m_pBlock, m_dwHeaderSize, 0);
    // Missing samples of a bit set become words with no bit set, while other samples get the
    // no-value marker. The bit_cast keeps the marker's float pattern; a numeric conversion would
    // produce a different word.
    const DWORD sampleFill = (m_dwFlags & PH_VAL_BITS) ? 0 : std::bit_cast<DWORD>(PH_NOVALUE);
    const DWORD noValue = std::bit_cast<DWORD>(PH_NOVALUE);
    WriteOrFill(ar, m_pValues, uint64_t{samples} * 4, sampleFill);
    if (m_dwFlags & PH_VAL_SECOND) WriteOrFill(ar, m_pValues2, uint64_t{samples} * 4, noValue);
    if (m_dwFlags & PH_VAL_CHANGES) {
        WriteOrFill(ar, m_pAddValues, uint64_t{changes} * 4, noValue);
        WriteOrFill(ar, m_pAddPos, uint64_t{changes} * 4, kNoChangePos);
    }
}

void CPhValue::Load(CArchive& ar) {
    ph::ValueRecord r;
    uint8_t head[ph::kValueHeadSize];
    ar.Read(head, sizeof head);
    ph::DecodeValueHead(head, r);
    ar.Flush();
    const uint64_t commentPos = ar.GetFile()->GetPosition();
    // The flags just decoded set this length. A wrong length here would also misplace the start of
    // the sample block.
    std::vector<uint8_t> tail(ph::ValueTailSize(r.flags));
    ar.Read(tail.data(), static_cast<unsigned>(tail.size()));
    ph::DecodeValueTail(tail, r);

    // Nothing is allocated for counts that the bytes left cannot hold.
    const uint64_t expected = ph::ValueBlockSize(r.flags, r.count, r.addCount, r.headerSize);
    if (expected > kMaxBlockSize || expected > ar.GetBytesLeft())
        throw CArchiveException(CArchiveException::endOfFile,
                                "A value's sample counts reach past the end of the file");
    ar.CheckBytesLeft(r.blockSize);

    m_dwFlags = r.flags;
    std::memcpy(m_szName, r.name, sizeof m_szName);
    std::memcpy(m_szUnit, r.unit, sizeof m_szUnit);
    std::memcpy(m_szClass, r.valClass, sizeof m_szClass);
    std::memcpy(m_szAddName, r.addName, sizeof m_szAddName);
    std::memcpy(m_szAddUnit, r.addUnit, sizeof m_szAddUnit);
    std::memcpy(m_szAddClass, r.addClass, sizeof m_szAddClass);
    m_dwFirstPos = r.firstPos;
    m_crColor = r.color;
    m_nScale = r.scale;
    m_nAddScale = r.addScale;
    m_dwSpare = r.spare;
    std::memcpy(m_szComment, r.comment, sizeof m_szComment);
    std::memcpy(m_szBitNames, r.bitNames, sizeof m_szBitNames);
    m_nPenWidth = r.penWidth;
    // An ordinary value gets a width of at least 1, so a stored 0 or -2 becomes 1. A bit set keeps
    // whatever was stored.
    if (!(m_dwFlags & PH_VAL_BITS) && m_nPenWidth < 1) m_nPenWidth = 1;
    m_dwCmtFilePos = commentPos;
    // Not zeroed: LoadBlock writes every byte of the block.
    if (!Allocate(r.count, r.addCount, r.headerSize, r.reserve1, r.reserve2, false))
        throw CMemoryException("Not enough memory for the samples of a value");
    try {
        LoadBlock(ar, r.blockSize);
    } catch (...) {
        // A block read only in part is not left with bytes nobody wrote.
        FreeBlock();
        throw;
    }
}

// Fills the arrays laid out by Allocate from a block of `stored` bytes, which may be shorter or
// longer than the counts ask for. In both cases every array is complete afterwards and exactly
// `stored` bytes have been consumed.
void CPhValue::LoadBlock(CArchive& ar, uint64_t stored) {
    uint64_t left = stored;
    // Reads up to `units` whole units (words, or bytes for the header) of what the stored block
    // still holds; returns how many were read.
    auto take = [&](void* data, uint64_t units, uint64_t unitSize) -> uint64_t {
        // Only whole units are taken. With 10 bytes left and 4 samples wanted, 10 / 4 gives 2
        // samples; the other two get the fill word and 2 bytes stay in `left`.
        const uint64_t got = std::min(units, left / unitSize);
        if (got) ar.Read(data, static_cast<unsigned>(got * unitSize));
        left -= got * unitSize;
        return got;
    };
    const uint64_t n = m_dwCount;
    const uint64_t m = m_dwAddCount;
    const DWORD noValue = std::bit_cast<DWORD>(PH_NOVALUE);
    auto fillWords = [](void* data, uint64_t from, uint64_t to, DWORD fill) {
        auto* bytes = static_cast<uint8_t*>(data);
        for (uint64_t i = from; i < to; ++i) std::memcpy(bytes + i * 4, &fill, 4);
    };
    // A block that ends early leaves the rest zero (header), no-value (samples) or never in
    // force (change entries); a longer one is skipped behind what the counts give.
    bool shortBlock = false;
    // A null array takes nothing from the stream. Once one part has come up short, the later ones
    // are filled without reading, so leftover bytes are not mistaken for their data.
    auto part = [&](void* data, uint64_t words, DWORD fill) {
        if (!data) return;
        const uint64_t got = shortBlock ? 0 : take(data, words, 4);
        if (got < words) {
            shortBlock = true;
            fillWords(data, got, words, fill);
        }
    };
    const uint64_t header = take(m_pBlock, m_dwHeaderSize, 1);
    if (header < m_dwHeaderSize) shortBlock = true;
    // The rest of a short header and the bytes that align the samples are zero.
    std::memset(m_pBlock + header, 0,
                static_cast<size_t>(reinterpret_cast<BYTE*>(m_pValues) - m_pBlock - header));
    // These calls follow the write order in StoreBlock; swapping two of them would load one
    // array's words into another.
    part(m_pValues, n, (m_dwFlags & PH_VAL_BITS) ? 0 : noValue);
    part(m_pValues2, n, noValue);
    part(m_pAddValues, m, noValue);
    part(m_pAddPos, m, kNoChangePos);
    // Leaves the archive at the end of the stored block, where the next object begins. With 100
    // bytes stored, no header and 20 samples as the only array, 80 are read and 20 skipped here.
    Skip(ar, left);
}
