/*
 * Holds an old signal value in two byte blocks and reads or writes its record. The first block has
 * the header, comment, bit names and 32-bit float samples in that order; the second has all change
 * positions, then all change values. Set sizes both from the counts, header size and flags, and
 * the accessors compute their offsets from those same fields, so these must not change while the
 * blocks are in use. Both loaders check the stored total before calling Set. Load reads the blocks
 * as they stand, while LoadEarliest widens smaller samples into the same layout.
 */
#include "kernel/model/legacy/SigVal.h"

#include "framework/core/Archive.h"
#include "framework/core/Exceptions.h"
#include "framework/core/File.h"
#include "framework/core/ByteFields.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/base/PhUpgradeLevel.h"

#include <cstring>
#include <new>

IMPLEMENT_SERIAL(CSigVal, CObject, 0)

namespace {

using namespace fw::le;

// Offsets in the head of the record at every level but 3.
constexpr unsigned kCount = 0, kChangeCount = 4, kScale = 6, kAddScale = 8, kFlags = 10,
                   kBitCount = 14, kHeaderSize = 16, kName = 18, kUnit = 26, kReserved = 34,
                   kAddUnit = 50, kReserved2 = 58, kTotal = 74;
// Ties the offsets to the head size: the total is the last field, 4 bytes at 74, so the head must
// be 78 bytes. Moving a field without the others fails to compile.
static_assert(kReserved2 + CSigVal::kReservedSize == kTotal && kTotal + 4 == CSigVal::kHeadSize);
// Offsets in the head of the earliest record.
constexpr unsigned kEFlags = 10, kEBitCount = 14, kEHeaderSize = 16, kEName = 18, kETotal = 26;
static_assert(kETotal + 4 == CSigVal::kEarliestHeadSize);

// The archive reads ahead into its buffer, so it is flushed first to make the file's position
// match what has been consumed.
uint64_t Position(CArchive& ar) {
    ar.Flush();
    return ar.GetFile()->GetPosition();
}

// Space for no names, 8 or 16, depending on kBits and kWide. The flags are a parameter because the
// loaders need the size before they change the object.
uint64_t BitNameBytes(DWORD flags) {
    if (!(flags & CSigVal::kBits)) return 0;
    return uint64_t{(flags & CSigVal::kWide) ? 16u : 8u} * CSigVal::kBitNameSize;
}

[[noreturn]] void ThrowBadSize() {
    throw CArchiveException(CArchiveException::generic,
                            "An old signal value's stored size does not match its counts");
}

} // namespace

int CSigVal::GetBitNameCount() const {
    return static_cast<int>(BitNameBytes(m_dwFlags) / kBitNameSize);
}

size_t CSigVal::SampleOffset() const {
    return size_t{m_wHeaderSize} + kCommentSize + static_cast<size_t>(BitNameBytes(m_dwFlags));
}

uint64_t CSigVal::GetSampleBlockSize() const {
    return SampleOffset() + uint64_t{m_dwCount} * 4;
}

// The flags must already hold kBits and kWide, since they decide the room for bit names. If memory
// runs out, both blocks and counts are cleared before the exception leaves, so the counts never
// describe blocks that do not exist.
BYTE* CSigVal::Set(WORD headerSize, DWORD count, WORD changes) {
    Free();
    m_wHeaderSize = headerSize;
    m_dwCount = count;
    m_wChanges = changes;
    try {
        m_block.assign(static_cast<size_t>(GetSampleBlockSize()), 0);
        if (changes) m_changeBlock.assign(size_t{changes} * 8, 0);
    } catch (const std::bad_alloc&) {
        Free();
        throw CMemoryException("Not enough memory for the samples of an old signal value");
    }
    if (changes) m_dwFlags |= kChanges;
    return m_block.data();
}

// Header size and flags are kept; only the blocks and their counts are cleared.
void CSigVal::Free() {
    m_block = {};
    m_changeBlock = {};
    m_dwCount = 0;
    m_wChanges = 0;
}

// The index is not checked: it must be below m_dwCount, with the block allocated by Set.
float CSigVal::GetSample(DWORD i) const {
    return GetF32(m_block.data() + SampleOffset() + 4 * i);
}

void CSigVal::SetSample(DWORD i, float v) {
    PutF32(m_block.data() + SampleOffset() + 4 * i, v);
}

DWORD CSigVal::GetChangePos(DWORD i) const {
    return GetU32(m_changeBlock.data() + 4 * i);
}

float CSigVal::GetChangeValue(DWORD i) const {
    // The values start after all positions. With 3 changes the positions take bytes 0 to 11 and
    // the values 12 to 23, so the value of change 1 is at 16.
    return GetF32(m_changeBlock.data() + 4 * (size_t{m_wChanges} + i));
}

void CSigVal::SetChange(DWORD i, DWORD position, float v) {
    PutU32(m_changeBlock.data() + 4 * i, position);
    PutF32(m_changeBlock.data() + 4 * (size_t{m_wChanges} + i), v);
}

// The upgrade level matters only for reading; storing uses the longer record at every level.
void CSigVal::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        Store(ar);
    else if (IsUpgrade() == 3)
        LoadEarliest(ar);
    else
        Load(ar);
}

void CSigVal::Store(CArchive& ar) const {
    const uint64_t sampleBytes = GetSampleBlockSize();
    const uint64_t changeBytes = uint64_t{m_wChanges} * 8;
    // The blocks must match the counts written in the head, or a reader would expect a different
    // number of bytes. The combined size must also fit the 32-bit total field.
    if (m_block.size() != sampleBytes || m_changeBlock.size() != changeBytes ||
        sampleBytes + changeBytes > 0xFFFFFFFFu)
        throw CArchiveException(CArchiveException::generic,
                                "An old signal value without its blocks cannot be stored");
    uint8_t head[kHeadSize] = {};
    PutU32(head + kCount, m_dwCount);
    PutU16(head + kChangeCount, m_wChanges);
    PutU16(head + kScale, static_cast<uint16_t>(m_nScale));
    PutU16(head + kAddScale, static_cast<uint16_t>(m_nAddScale));
    PutU32(head + kFlags, m_dwFlags);
    PutU16(head + kBitCount, static_cast<uint16_t>(m_nBitCount));
    PutU16(head + kHeaderSize, m_wHeaderSize);
    PutText(head + kName, m_szName, kNameSize);
    PutText(head + kUnit, m_szUnit, kUnitSize);
    std::memcpy(head + kReserved, m_reserved, kReservedSize);
    PutText(head + kAddUnit, m_szAddUnit, kUnitSize);
    std::memcpy(head + kReserved2, m_reserved2, kReservedSize);
    PutU32(head + kTotal, static_cast<uint32_t>(sampleBytes + changeBytes));
    ar.Write(head, kHeadSize);
    ar.Write(m_block.data(), static_cast<unsigned>(sampleBytes));
    if (changeBytes) ar.Write(m_changeBlock.data(), static_cast<unsigned>(changeBytes));
}

void CSigVal::Load(CArchive& ar) {
    uint8_t head[kHeadSize];
    ar.Read(head, kHeadSize);
    const uint64_t afterHead = Position(ar);
    const DWORD flags = GetU32(head + kFlags);
    const DWORD count = GetU32(head + kCount);
    const WORD changes = GetU16(head + kChangeCount);
    const WORD headerSize = GetU16(head + kHeaderSize);
    const uint64_t total = GetU32(head + kTotal);
    // Summed in 64 bits so that a damaged count cannot wrap to a matching total: 0x40000000
    // samples need 4294967296 bytes, which is 0 in 32 bits.
    const uint64_t expected = uint64_t{headerSize} + kCommentSize + BitNameBytes(flags) +
                              uint64_t{count} * 4 + uint64_t{changes} * 8;
    if (total != expected) ThrowBadSize();
    // Comes before Set, so the stored size is checked against the archive before memory is taken
    // for it.
    ar.CheckBytesLeft(total);

    // Set works out the block size from the flags, so they go in first.
    m_dwFlags = flags;
    Set(headerSize, count, changes);
    m_nScale = GetI16(head + kScale);
    m_nAddScale = GetI16(head + kAddScale);
    m_nBitCount = GetI16(head + kBitCount);
    GetText(m_szName, head + kName, kNameSize);
    GetText(m_szUnit, head + kUnit, kUnitSize);
    std::memcpy(m_reserved, head + kReserved, kReservedSize);
    GetText(m_szAddUnit, head + kAddUnit, kUnitSize);
    std::memcpy(m_reserved2, head + kReserved2, kReservedSize);
    // The comment follows the header inside the block: with the head ending at offset 500 and a
    // header of 20 bytes, it is at 520.
    m_dwCmtFilePos = afterHead + headerSize;
    ar.Read(m_block.data(), static_cast<unsigned>(m_block.size()));
    if (!m_changeBlock.empty())
        ar.Read(m_changeBlock.data(), static_cast<unsigned>(m_changeBlock.size()));
    // The stored comment may fill its field; ending it here lets readers treat it as a C string.
    Comment()[kCommentSize - 1] = 0;
}

void CSigVal::LoadEarliest(CArchive& ar) {
    uint8_t head[kEarliestHeadSize];
    ar.Read(head, kEarliestHeadSize);
    const uint64_t afterHead = Position(ar);
    const DWORD flags = GetU16(head + kEFlags);
    const DWORD count = GetU32(head + kCount);
    const WORD changes = GetU16(head + kChangeCount);
    const WORD headerSize = GetU16(head + kEHeaderSize);
    const uint64_t total = GetU32(head + kETotal);
    // Samples take 2 bytes each with kWide, otherwise 1. Each change takes 6: a 32-bit position
    // and a 16-bit value. Ten wide samples and 2 changes thus add 20 + 12 = 32 bytes to the
    // leading part.
    const uint64_t width = (flags & kWide) ? 2 : 1;
    const uint64_t leading = uint64_t{headerSize} + kCommentSize + BitNameBytes(flags);
    const uint64_t expected = leading + width * count + uint64_t{changes} * 6;
    if (total != expected) ThrowBadSize();
    ar.CheckBytesLeft(total);

    m_dwFlags = flags;
    // The block is made for 4-byte samples, so it can be larger than the stored data, up to four
    // times for the sample part.
    Set(headerSize, count, changes);
    m_nScale = GetI16(head + kScale);
    m_nAddScale = GetI16(head + kAddScale);
    m_nBitCount = GetI16(head + kEBitCount);
    GetText(m_szName, head + kEName, kNameSize);
    // The earliest record has none of these four fields, so they are cleared rather than left from
    // earlier use of the object.
    std::memset(m_szUnit, 0, sizeof m_szUnit);
    std::memset(m_reserved, 0, sizeof m_reserved);
    std::memset(m_szAddUnit, 0, sizeof m_szAddUnit);
    std::memset(m_reserved2, 0, sizeof m_reserved2);
    m_dwCmtFilePos = afterHead + headerSize;
    // Only the header, comment and bit names have the same form in both layouts; the samples must
    // be read one by one and widened.
    ar.Read(m_block.data(), static_cast<unsigned>(leading));
    Comment()[kCommentSize - 1] = 0;
    for (DWORD i = 0; i < count; ++i) {
        float v = 0.0f;
        if (width == 2) {
            uint16_t raw = 0;
            ar >> raw;
            // The largest raw number means no value, so it must not become 65535.0; in the
            // one-byte form below, 0xFF plays the same part.
            v = raw == 0xFFFF ? PH_NOVALUE : static_cast<float>(raw);
        } else {
            uint8_t raw = 0;
            ar >> raw;
            v = raw == 0xFF ? PH_NOVALUE : static_cast<float>(raw);
        }
        SetSample(i, v);
    }
    // The file holds all positions before the first value, but SetChange writes a pair at once, so
    // the positions wait here until their values are read.
    std::vector<DWORD> positions(changes);
    for (DWORD& p : positions) ar >> p;
    for (DWORD i = 0; i < changes; ++i) {
        uint16_t raw = 0;
        ar >> raw;
        SetChange(i, positions[i], raw == 0xFFFF ? PH_NOVALUE : static_cast<float>(raw));
    }
}
