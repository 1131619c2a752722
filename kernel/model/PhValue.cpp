/*
 * Keeps a value's samples in one memory block and copies, grows, reads and formats them. The block
 * holds the header, the samples, an optional second series, then the change values and their
 * positions. The flags PH_VAL_SECOND and PH_VAL_CHANGES must be set before allocation, because
 * they decide which arrays exist. NewBlock and GrowRoom obtain the memory and LayOut points the
 * arrays into it, so array pointers taken earlier are stale after either succeeds. Readers
 * subtract m_dwFirstPos from an axis position to get a sample index.
 */
#include "kernel/model/PhValue.h"

#include "framework/core/Archive.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/model/PhScale.h"
#include "kernel/model/PhValueRecord.h"
#include "kernel/model/SampleBlock.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

static_assert(std::endian::native == std::endian::little,
              "sample blocks are kept in their little-endian file form");

IMPLEMENT_SERIAL(CPhValue, CObject, 0)

namespace {

// The samples start 4-aligned whatever the header size; the archived block has no such gap.
constexpr uint64_t AlignedHeader(uint64_t headerBytes) {
    // Rounds up to a multiple of 4: 5 gives 8, while 4 and 0 stay as they are.
    return (headerBytes + 3) & ~uint64_t{3};
}

// Tests the magnitude, so the negated marker and both infinities also count as no value.
inline bool IsNoValue(float v) {
    return std::fabs(v) >= PH_NOVALUE_LIMIT;
}

// memcpy of 32-bit words that accepts null pointers for an empty range.
void CopyWords(void* dst, const void* src, uint64_t words) {
    if (words) std::memcpy(dst, src, static_cast<size_t>(words) * 4);
}

// A field filled to its last byte has no terminator, so the length search stops at the field's
// size.
CString FieldText(const char* field, size_t size) {
    return CString(field, static_cast<int>(strnlen(field, size)));
}

} // namespace

// Counts the archived form, without the alignment gap. A 5-byte header, 100 samples in two series
// and 10 changes make 5 + 800 + 80 = 885 bytes, where the block in memory takes 888.
uint64_t ph::ValueBlockSize(DWORD flags, uint64_t samples, uint64_t changes, uint64_t header) {
    return header + samples * ((flags & PH_VAL_SECOND) ? 8 : 4) +
           ((flags & PH_VAL_CHANGES) ? changes * 8 : 0);
}

// --- The sample block

void CPhValue::BlockFree::operator()(BYTE* block) const noexcept {
    ph::SampleBlockFree(block);
}

void CPhValue::LayOut(BYTE* raw, DWORD roomSamples, DWORD roomChanges, bool second,
                      bool withChanges) {
    // Only sets pointers and room counts, moving no data, and needs m_dwHeaderSize to be set
    // already. With a 4-byte header, room for 10 samples in two series and 3 changes, the arrays
    // start at bytes 4, 44, 84 and 96, and the block ends at 108.
    const uint64_t header = AlignedHeader(m_dwHeaderSize);
    m_pBlock = raw;
    m_pValues = reinterpret_cast<float*>(raw + header);
    m_pValues2 = second ? m_pValues + roomSamples : nullptr;
    BYTE* changeArea = raw + header + uint64_t{roomSamples} * (second ? 8 : 4);
    m_pAddValues = withChanges ? reinterpret_cast<float*>(changeArea) : nullptr;
    m_pAddPos = withChanges ? reinterpret_cast<DWORD*>(changeArea) + roomChanges : nullptr;
    m_dwRoomCount = roomSamples;
    m_dwRoomAddCount = roomChanges;
}

bool CPhValue::NewBlock(DWORD samples, DWORD changes, DWORD headerBytes, bool second,
                        bool withChanges, bool zeroed) {
    const uint64_t header = AlignedHeader(headerBytes);
    const uint64_t bytes =
        header + uint64_t{samples} * (second ? 8 : 4) + (withChanges ? uint64_t{changes} * 8 : 0);
    // The archived size (without the alignment gap) must fit the record's 32-bit word.
    if (bytes - header + headerBytes > kMaxBlockSize) return false;
    // At least one byte is requested, so that even an empty value owns a block; Grow and
    // InflateAndCopy refuse to work without one.
    const size_t size = static_cast<size_t>(std::max<uint64_t>(bytes, 1));
    auto* raw = static_cast<BYTE*>(ph::SampleBlockNew(size, zeroed));
    // No member has changed up to here, so a failure leaves the object as the caller had it.
    if (!raw) return false;
    m_block.reset(raw);
    // Must come before LayOut, which works out the start of the samples from it.
    m_dwHeaderSize = headerBytes;
    LayOut(raw, samples, changes, second, withChanges);
    m_dwMaxCount = samples;
    m_dwMaxAddCount = changes;
    return true;
}

// The counts go to 0 together with the pointers, so loops over samples and changes find nothing.
// The header size stays, which is why code reading the header must check m_pBlock as well.
void CPhValue::FreeBlock() {
    m_block.reset();
    m_pBlock = nullptr;
    m_pValues = m_pValues2 = m_pAddValues = nullptr;
    m_pAddPos = nullptr;
    m_dwMaxCount = m_dwMaxAddCount = 0;
    m_dwRoomCount = m_dwRoomAddCount = 0;
    m_dwCount = m_dwAddCount = 0;
}

int CPhValue::AllocMem(DWORD samples, DWORD changes, DWORD headerBytes, DWORD reserve1,
                       DWORD reserve2) {
    return Allocate(samples, changes, headerBytes, reserve1, reserve2, true);
}

int CPhValue::Allocate(DWORD samples, DWORD changes, DWORD headerBytes, DWORD reserve1,
                       DWORD reserve2, bool zeroed) {
    // The old samples are gone from here on, even if the new allocation fails; the value is then
    // empty and 0 is returned.
    FreeBlock();
    m_dwReserve1 = reserve1;
    m_dwReserve2 = reserve2;
    m_dwHeaderSize = headerBytes;
    if (!NewBlock(samples, changes, headerBytes, (m_dwFlags & PH_VAL_SECOND) != 0,
                  (m_dwFlags & PH_VAL_CHANGES) != 0, zeroed))
        return 0;
    m_dwCount = samples;
    m_dwAddCount = changes;
    return 1;
}

// Both arguments must be at least the current room, since the moves below rely on no array moving
// down. Only the room changes here; the counts and maxima are left to Grow.
bool CPhValue::GrowRoom(uint64_t samples, uint64_t changes) {
    const bool second = m_pValues2 != nullptr;
    const bool withChanges = m_pAddValues != nullptr;
    const uint64_t header = AlignedHeader(m_dwHeaderSize);
    const uint64_t bytes = header + samples * (second ? 8 : 4) + (withChanges ? changes * 8 : 0);
    if (bytes > std::numeric_limits<size_t>::max()) return false;
    // The arrays behind the samples keep their contents: a resize keeps the bytes of the old
    // room, and each array then moves to its new place, the last one first (no array moves
    // down, so none overwrites one still to move).
    const DWORD n = GetSampleCount();
    const DWORD m = GetChangeCount();
    auto* raw =
        static_cast<BYTE*>(ph::SampleBlockResize(m_block.get(), static_cast<size_t>(bytes)));
    // m_block still holds the old block at this point, so Grow can try again with a smaller size.
    if (!raw) return false;
    // The resize has already taken over the old block, so ownership is dropped without freeing; a
    // plain reset would free the old address.
    m_block.release();
    m_block.reset(raw);
    // These offsets describe the old layout and need the old room counts, so they must be computed
    // before LayOut overwrites those.
    const uint64_t oldValues2 = header + uint64_t{m_dwRoomCount} * 4;
    const uint64_t oldChanges = header + uint64_t{m_dwRoomCount} * (second ? 8 : 4);
    const uint64_t oldPos = oldChanges + uint64_t{m_dwRoomAddCount} * 4;
    LayOut(raw, static_cast<DWORD>(samples), static_cast<DWORD>(changes), second, withChanges);
    // With no header, one series and room growing from 4 to 6 samples and from 2 to 3 changes, the
    // change values move from byte 16 to 24 and the positions from 24 to 36. Moving the values
    // first would overwrite the old positions at 24.
    if (withChanges) {
        std::memmove(m_pAddPos, raw + oldPos, size_t{m} * 4);
        std::memmove(m_pAddValues, raw + oldChanges, size_t{m} * 4);
    }
    if (second) std::memmove(m_pValues2, raw + oldValues2, size_t{n} * 4);
    return true;
}

int CPhValue::ReAllocMem(DWORD moreSamples, DWORD moreChanges) {
    return Grow(moreSamples, moreChanges, true);
}

// Makes room for further entries behind those in use. It raises the maxima but not the counts, so
// whoever fills the new entries must raise m_dwCount and m_dwAddCount afterwards.
int CPhValue::Grow(DWORD moreSamples, DWORD moreChanges, bool zeroed) {
    if (!m_block) return 0;
    const DWORD n = GetSampleCount();
    const DWORD m = GetChangeCount();
    const uint64_t samples = uint64_t{n} + moreSamples;
    const uint64_t changes = uint64_t{m} + moreChanges;
    if (samples > 0xFFFFFFFF || changes > 0xFFFFFFFF) return 0;
    const bool second = m_pValues2 != nullptr;
    const bool withChanges = m_pAddValues != nullptr;
    // The archived size must fit the record's 32-bit word.
    if (samples * (second ? 8 : 4) + (withChanges ? changes * 8 : 0) + m_dwHeaderSize >
        kMaxBlockSize)
        return 0;

    if (samples > m_dwRoomCount || changes > m_dwRoomAddCount) {
        // Half as much again as needed, so that a value appended to again and again grows
        // geometrically; the exact size when that much cannot be had.
        auto roomFor = [](uint64_t needed, DWORD room) {
            // With room for 100 and 101 needed, the first try asks for 101 + 50 = 151; if that
            // fails, the second asks for exactly 101. Room that already suffices is kept, so an
            // array never shrinks here.
            return needed <= room ? uint64_t{room}
                                  : std::min<uint64_t>(needed + needed / 2, 0xFFFFFFFF);
        };
        if (!GrowRoom(roomFor(samples, m_dwRoomCount), roomFor(changes, m_dwRoomAddCount)) &&
            !GrowRoom(std::max<uint64_t>(samples, m_dwRoomCount),
                      std::max<uint64_t>(changes, m_dwRoomAddCount)))
            return 0;
    }
    // Room left from earlier growth can hold old data, so the new range is cleared even when the
    // block was not resized. InflateAndCopy passes false because it writes the whole range itself.
    if (zeroed) {
        // What lies beyond the counts reads as zero, as in a newly allocated block.
        std::fill(m_pValues + n, m_pValues + samples, 0.0f);
        if (second) std::fill(m_pValues2 + n, m_pValues2 + samples, 0.0f);
        if (withChanges) {
            std::fill(m_pAddValues + m, m_pAddValues + changes, 0.0f);
            std::fill(m_pAddPos + m, m_pAddPos + changes, DWORD{0});
        }
    }
    m_dwMaxCount = static_cast<DWORD>(samples);
    m_dwMaxAddCount = static_cast<DWORD>(changes);
    m_dwCount = n;
    m_dwAddCount = m;
    return 1;
}

// Copies the properties, then the samples in one of three ways: each repeated `factor` times, all
// of them, or a window of axis positions. Repetition comes first and ignores start and count; it
// is skipped when either side has a second series. If the allocation fails, the properties are
// copied but the value has no samples.
void CPhValue::Create(const CPhValue* source, DWORD start, DWORD count, int factor) {
    if (!source || source == this) return;
    FreeBlock();
    m_dwFlags = source->m_dwFlags;
    std::memcpy(m_szName, source->m_szName, sizeof m_szName);
    std::memcpy(m_szUnit, source->m_szUnit, sizeof m_szUnit);
    std::memcpy(m_szClass, source->m_szClass, sizeof m_szClass);
    std::memcpy(m_szAddName, source->m_szAddName, sizeof m_szAddName);
    std::memcpy(m_szAddUnit, source->m_szAddUnit, sizeof m_szAddUnit);
    std::memcpy(m_szAddClass, source->m_szAddClass, sizeof m_szAddClass);
    std::memcpy(m_szComment, source->m_szComment, sizeof m_szComment);
    std::memcpy(m_szBitNames, source->m_szBitNames, sizeof m_szBitNames);
    m_nPenWidth = source->m_nPenWidth;
    m_nScale = source->m_nScale;
    m_nAddScale = source->m_nAddScale;
    m_dwSpare = source->m_dwSpare;
    m_crColor = source->m_crColor;
    m_dwReserve1 = source->m_dwReserve1;
    m_dwReserve2 = source->m_dwReserve2;
    m_dwHeaderSize = source->m_dwHeaderSize;

    const DWORD sn = source->GetSampleCount();
    const DWORD sm = source->GetChangeCount();
    const DWORD sh = source->m_dwHeaderSize;
    const bool sourceSecond = source->m_pValues2 != nullptr;
    // Copies header and change list; change positions go through `movePos`.
    auto copyHeaderAndChanges = [&](auto movePos) {
        if (sh) std::memcpy(m_pBlock, source->m_pBlock, sh);
        if (m_pAddValues && source->m_pAddValues) {
            CopyWords(m_pAddValues, source->m_pAddValues, sm);
            for (DWORD k = 0; k < sm; ++k) m_pAddPos[k] = movePos(source->m_pAddPos[k]);
        }
    };
    auto alloc = [&](uint64_t n) {
        // A count beyond 32 bits is refused here, because the cast below would cut it to a small
        // number and the copy would overrun the block.
        if (n > 0xFFFFFFFF) return false;
        return AllocMem(static_cast<DWORD>(n), sm, sh, m_dwReserve1, m_dwReserve2) != 0;
    };

    if (factor >= 2 && !sourceSecond && !(m_dwFlags & PH_VAL_SECOND)) {
        // Repetition: every sample `factor` times.
        const uint64_t first = uint64_t{source->m_dwFirstPos} * static_cast<unsigned>(factor);
        // A source starting at position 3 with 5 samples and factor 2 gives a copy starting at 6
        // with 10 samples. In the loop below, samples 0 and 1 come from source sample 0, samples 2
        // and 3 from sample 1.
        m_dwFirstPos = static_cast<DWORD>(std::min<uint64_t>(first, 0xFFFFFFFF));
        if (first > 0xFFFFFFFF || !alloc(uint64_t{sn} * static_cast<unsigned>(factor))) return;
        copyHeaderAndChanges([](DWORD p) { return p; });
        // Word copies: bit sets must keep every bit.
        for (DWORD i = 0; i < m_dwCount; ++i)
            CopyWords(m_pValues + i, source->m_pValues + i / static_cast<unsigned>(factor), 1);
        return;
    }

    // Start 0 with count 0 stands for the whole value and, unlike a window, keeps the first
    // position.
    if (start == 0 && count == 0) {
        m_dwFirstPos = source->m_dwFirstPos;
        if (!alloc(sn)) return;
        copyHeaderAndChanges([](DWORD p) { return p; });
        CopyWords(m_pValues, source->m_pValues, sn);
        if (m_pValues2 && sourceSecond) CopyWords(m_pValues2, source->m_pValues2, sn);
        return;
    }

    // Axis positions start .. start + count - 1 of the source, renumbered from 0.
    const int64_t sourceFirst = source->m_dwFirstPos;
    // Take a source with samples at 10 to 29. A window from 15 with count 10 gives offset 5, 10
    // samples and first position 0. A window from 5 with count 10 begins before the data, so the
    // first position becomes 5 and only the 5 samples at 10 to 14 are copied.
    int64_t offset = 0;
    int64_t n = 0;
    if (int64_t{start} >= sourceFirst) {
        m_dwFirstPos = 0;
        offset = int64_t{start} - sourceFirst;
        n = offset >= sn ? 0 : std::min<int64_t>(count, sn - offset);
    } else {
        m_dwFirstPos = static_cast<DWORD>(sourceFirst - start);
        n = int64_t{count} > m_dwFirstPos ? std::min<int64_t>(count - m_dwFirstPos, sn) : 0;
    }
    // A window without samples still gets a block, so that the header and the change list are
    // copied.
    if (!alloc(static_cast<uint64_t>(n))) return;
    // The change positions follow the renumbering; entries before the window come to 0.
    copyHeaderAndChanges([start](DWORD p) { return p > start ? p - start : 0; });
    // For an empty window `offset` can lie beyond the source's samples, so no pointer may be
    // formed from it.
    if (n == 0) return;
    CopyWords(m_pValues, source->m_pValues + offset, static_cast<uint64_t>(n));
    if (m_pValues2 && sourceSecond)
        CopyWords(m_pValues2, source->m_pValues2 + offset, static_cast<uint64_t>(n));
}

int CPhValue::InflateAndCopy(const CPhValue* other, DWORD gap) {
    // Appending a value to itself is refused: growing can move the block while it is also the
    // source.
    if (!other || other == this || !m_block) return 0;
    const DWORD n = GetSampleCount();
    const DWORD m = GetChangeCount();
    const DWORD on = other->GetSampleCount();
    const DWORD om = other->m_pAddValues ? other->GetChangeCount() : 0;
    // Change entries have nowhere to go in a block without a change list.
    if (om && !m_pAddValues) return 0;
    // The gap belongs to the appended length: 10 samples, a gap of 5 and 20 further samples make
    // 35. The sum is built in 64 bits and checked before it is narrowed for Grow.
    const uint64_t more = uint64_t{gap} + on;
    if (more > 0xFFFFFFFF || uint64_t{n} + more > 0xFFFFFFFF) return 0;
    // Not zeroed: every sample and change entry of the new room is written below.
    if (!Grow(static_cast<DWORD>(more), om, false)) return 0;

    std::fill_n(m_pValues + n, gap, PH_NOVALUE);
    CopyWords(m_pValues + n + gap, other->m_pValues, on);
    // The second series must stay as long as the first, so it is filled with the no-value marker
    // where `other` has none.
    if (m_pValues2) {
        std::fill_n(m_pValues2 + n, gap, PH_NOVALUE);
        if (other->m_pValues2)
            CopyWords(m_pValues2 + n + gap, other->m_pValues2, on);
        else
            std::fill_n(m_pValues2 + n + gap, on, PH_NOVALUE);
    }
    if (om) {
        CopyWords(m_pAddValues + m, other->m_pAddValues, om);
        CopyWords(m_pAddPos + m, other->m_pAddPos, om);
    }
    // The counts are raised last, once the new entries are written; until then the value still
    // reads as before.
    m_dwCount = static_cast<DWORD>(n + more);
    m_dwAddCount = m + om;
    return 1;
}

void CPhValue::InitValues(float v) {
    std::fill_n(m_pValues, GetSampleCount(), v);
}

void CPhValue::SetViaScale(const CPhScale* scale, int additional) {
    if (!scale) return;
    ph::SetField(additional ? m_szAddName : m_szName, kNameSize,
                 FieldText(scale->m_szName, sizeof scale->m_szName));
    ph::SetField(additional ? m_szAddUnit : m_szUnit, kUnitSize,
                 FieldText(scale->m_szUnit, sizeof scale->m_szUnit));
    ph::SetField(additional ? m_szAddClass : m_szClass, kClassSize,
                 FieldText(scale->m_szClass, sizeof scale->m_szClass));
}

// --- Samples

void CPhValue::Set(DWORD position, float v) {
    // The difference is taken in 64 bits: position 3 with first position 5 gives -2 and is
    // ignored, where DWORD arithmetic would wrap to a huge index.
    const int64_t i = int64_t{position} - m_dwFirstPos;
    if (i >= 0 && i < GetSampleCount()) m_pValues[i] = v;
}

void CPhValue::SetBits(DWORD position, DWORD bits) {
    const int64_t i = int64_t{position} - m_dwFirstPos;
    // Copies the bit pattern; assigning the DWORD as a number would convert it to a float and
    // change the bits.
    if (i >= 0 && i < GetSampleCount()) std::memcpy(m_pValues + i, &bits, 4);
}

void CPhValue::Increase(DWORD position, float v) {
    const int64_t i = int64_t{position} - m_dwFirstPos;
    if (i >= 0 && i < GetSampleCount()) m_pValues[i] += v;
}

float CPhValue::Get(const PHCURPOS& pos) const {
    return GetPart(pos, IsAbsolute());
}

float CPhValue::GetPart(const PHCURPOS& pos, bool makeAbsolute, bool* overflow) const {
    if (pos.fPart == 0.0f) return GetWhole(pos.dwPos, makeAbsolute, overflow);
    const int64_t n = GetSampleCount();
    const int64_t i = int64_t{pos.dwPos} - m_dwFirstPos;
    auto absolute = [makeAbsolute](float v) { return makeAbsolute ? std::fabs(v) : v; };
    // A fraction between samples 10 and 20 at 0.25 gives 12.5. For absolute values the sign is
    // removed before interpolating, so -10 and 20 also give 12.5 and not -2.5. A fraction after
    // the last sample has no right neighbour and gives no value.
    if (!(m_dwFlags & (PH_VAL_STEPS | PH_VAL_COLUMNS))) {
        // Continuous: between both neighbours.
        if (i < 0 || i >= n - 1) return PH_NOVALUE;
        const float a = m_pValues[i];
        const float b = m_pValues[i + 1];
        if (IsNoValue(a) || IsNoValue(b)) return PH_NOVALUE;
        const float s0 = absolute(a);
        const float s1 = absolute(b);
        return s0 + (s1 - s0) * pos.fPart;
    }
    // Here a sample stands for the interval before it. With the first position at 10, position 9
    // with fraction 0.5 has i = -1 and reads sample 0, while a fraction after the last sample
    // reads nothing.
    if (m_dwFlags & PH_VAL_ENDSTAMP) {
        // The interval the fraction lies in ends at the next position.
        return i >= -1 && i < n - 1 ? Single(m_pValues[i + 1], makeAbsolute, overflow) : PH_NOVALUE;
    }
    // Otherwise a sample holds for the interval after it, so a fraction behind the last sample
    // still reads that sample.
    if (i < 0 || i >= n) return PH_NOVALUE;
    const float v = m_pValues[i];
    return IsNoValue(v) ? PH_NOVALUE : absolute(v);
}

// Makes no range check; the caller must pass an index below the sample count, as GetBits does.
DWORD CPhValue::GetBitsAt(DWORD i) const {
    DWORD bits;
    std::memcpy(&bits, m_pValues + i, 4);
    return bits;
}

DWORD CPhValue::GetBits(const PHCURPOS& pos) const {
    const int64_t n = GetSampleCount();
    const int64_t i = int64_t{pos.dwPos} - m_dwFirstPos;
    // 0 is also a valid bit set, so callers cannot tell a position without data from one where no
    // bit is set.
    if (i < 0 || i >= n) return 0;
    if (i == n - 1 && pos.fPart > 0.0f) return 0;
    return GetBitsAt(static_cast<DWORD>(i));
}

float CPhValue::GetAdd(const PHCURPOS& pos) const {
    if (!(m_dwFlags & PH_VAL_CHANGES) || !m_pAddValues) return PH_NOVALUE;
    // Searches from the end for the last entry strictly before the position; the fraction plays no
    // part. With changes at 0, 10 and 20, position 20 still reads the entry at 10 and position 21
    // the one at 20.
    for (DWORD k = GetChangeCount(); k-- > 0;)
        if (m_pAddPos[k] < pos.dwPos) return m_pAddValues[k];
    return PH_NOVALUE;
}

int CPhValue::GetMinMax(float* min, float* max) const {
    float lo = PH_NOVALUE;
    float hi = -PH_NOVALUE;
    bool any = false;
    const bool bipolar = (m_dwFlags & PH_VAL_BIPOLAR) != 0;
    const DWORD n = GetSampleCount();
    for (DWORD i = 0; i < n; ++i) {
        float v = m_pValues[i];
        if (IsNoValue(v)) continue;
        // Without PH_VAL_BIPOLAR the magnitudes are compared: samples -5 and 3 give a minimum of 3
        // and a maximum of 5.
        if (!bipolar) v = std::fabs(v);
        if (!any || v < lo) lo = v;
        if (!any || v > hi) hi = v;
        any = true;
    }
    // Without a valid sample the results are PH_NOVALUE and -PH_NOVALUE, a minimum above the
    // maximum, so callers should go by the return value. Either pointer may be null.
    if (min) *min = lo;
    if (max) *max = hi;
    return any ? 1 : 0;
}

// The walk keeps kRangeLanes minima and maxima side by side, each over every kRangeLanes-th
// sample, so that no sample waits on the comparison before it and the compiler can compare a
// row of samples at once. Equal samples are equal bits except for the two zeros, so only a zero
// extreme asks which zero came first.
CPhValue::Reader::Range CPhValue::Reader::RangeOf(DWORD from, DWORD to) const {
    constexpr size_t kRangeLanes = 8;
    constexpr float kNone = Range{}.lowest;
    const int64_t first = m_value.m_dwFirstPos;
    // `to` is exclusive, and both ends are cut to the stored samples. With the first position at 5
    // and 10 samples, 2 to 8 becomes indexes 0 to 2. A range outside the data leaves hi at or
    // below lo, and the loops do not run.
    const int64_t lo = std::max<int64_t>(int64_t{from} - first, 0);
    const int64_t hi = std::min<int64_t>(int64_t{to} - first, m_value.GetSampleCount());
    const float* x = m_value.m_pValues;
    const bool powerFactor = (m_value.m_dwFlags & PH_VAL_POWERFACTOR) != 0;
    const bool absolute = m_absolute;
    float lowest[kRangeLanes];
    float highest[kRangeLanes];
    unsigned counted[kRangeLanes] = {};
    std::fill_n(lowest, kRangeLanes, kNone);
    std::fill_n(highest, kRangeLanes, -kNone);
    // As Single gives the sample: the marker left out, a power factor beyond 1 as -1.
    auto take = [&](size_t lane, float v) {
        const bool stored = std::fabs(v) < PH_NOVALUE_LIMIT;
        float w = absolute ? std::fabs(v) : v;
        w = powerFactor && v > 1.0f ? -1.0f : w;
        // A sample left out enters as kNone or -kNone, the lanes' starting values, so it cannot
        // move an extreme and needs no branch. Whether a lane saw a real sample is kept in
        // `counted`.
        lowest[lane] = std::min(lowest[lane], stored ? w : kNone);
        highest[lane] = std::max(highest[lane], stored ? w : -kNone);
        counted[lane] |= stored ? 1u : 0u;
    };
    int64_t i = lo;
    for (; i + int64_t{kRangeLanes} <= hi; i += kRangeLanes) {
        for (size_t lane = 0; lane < kRangeLanes; ++lane) take(lane, x[i + lane]);
    }
    // Fewer than kRangeLanes samples are left, so `lane` stays in range: 19 samples make two full
    // rows, and the last three go to lanes 0 to 2.
    for (size_t lane = 0; i < hi; ++i, ++lane) take(lane, x[i]);

    Range range;
    for (size_t lane = 0; lane < kRangeLanes; ++lane) {
        range.lowest = std::min(range.lowest, lowest[lane]);
        range.highest = std::max(range.highest, highest[lane]);
        range.any = range.any || counted[lane] != 0;
    }
    // The lanes lose the order of the samples, so a second walk fetches the first zero, and with
    // it the sign, for whichever extreme is zero.
    if (range.lowest == 0.0f || range.highest == 0.0f) {
        float zero = 0.0f;
        for (int64_t k = lo; k < hi; ++k) {
            if (const float v = m_value.Single(x[k], absolute, nullptr); v == 0.0f) {
                zero = v;
                break;
            }
        }
        if (range.lowest == 0.0f) range.lowest = zero;
        if (range.highest == 0.0f) range.highest = zero;
    }
    return range;
}

// --- Texts

void CPhValue::GetStr(CString& text, const PHCURPOS& pos, int order) const {
    text.Empty();
    if (m_dwFlags & PH_VAL_BITS) {
        // For bit sets m_nPenWidth holds the number of bits to show. The lowest bit comes first,
        // with a blank after every four: 6 bits of the value 5 read "1010 00".
        const int count = std::clamp(m_nPenWidth, 0, kBitCount);
        const DWORD bits = GetBits(pos);
        for (int b = 0; b < count; ++b) {
            if (b > 0 && b % 4 == 0) text += ' ';
            text += (bits >> b) & 1 ? '1' : '0';
        }
        return;
    }
    bool overflow = false;
    const float v = GetPart(pos, IsAbsolute(), &overflow);
    if (IsNoValue(v)) {
        text = PH_NOVALUE_TEXT;
        return;
    }
    if (overflow) {
        text = "0.0C";
        return;
    }
    // A power factor is kept as its signed distance from 1, so 0.05 and -0.05 both show as 0.95.
    // The L/C mark below therefore takes its side from v, not from `number`, which has lost the
    // sign.
    float number = v;
    if (m_dwFlags & PH_VAL_POWERFACTOR)
        number = v >= 0.0f ? 1.0f - v : 1.0f + v;
    else if ((m_dwFlags & PH_VAL_LC) && v < 0.0f)
        number = -v;
    text = GetFloatStr(number, (m_dwFlags & PH_VAL_PRECISE) ? 1 : 0, order);
    if (m_dwFlags & PH_VAL_LC) {
        // The mark takes the place of the blank before the prefix.
        const char mark = number >= 1.0f ? ' ' : (v >= 0.0f ? 'L' : 'C');
        const int blank = text.Find(' ');
        text.Insert(blank >= 0 ? blank : text.GetLength(), mark);
    }
    text += FieldText(m_szUnit, sizeof m_szUnit);
}

void CPhValue::GetBitStr(CString& text, const PHCURPOS& pos, int from, int to) const {
    // For a value that is not a bit set the text stays as the caller passed it; it is not emptied.
    if (!(m_dwFlags & PH_VAL_BITS)) return;
    text.Empty();
    from = std::max(from, 0);
    to = std::min(to, kBitCount);
    if (from >= to) return;
    const DWORD bits = GetBits(pos);
    for (int b = from; b < to; ++b) {
        // Groups are counted from bit 0, not from `from`: bits 6 to 11 read as two digits, a blank
        // and four digits.
        if (b != from && b % 4 == 0) text += ' ';
        text += (bits >> b) & 1 ? '1' : '0';
    }
}

void CPhValue::GetHalfStr(CString& text, const PHCURPOS& pos, int upper) const {
    // An odd count gives the extra bit to the upper half: of 7 bits, the lower text has bits 0 to
    // 2 and the upper one bits 3 to 6.
    const int count = std::clamp(m_nPenWidth, 0, kBitCount);
    if (upper)
        GetBitStr(text, pos, count / 2, count);
    else
        GetBitStr(text, pos, 0, count / 2);
}

void CPhValue::GetAddStr(CString& text, const PHCURPOS& pos, int order) const {
    const float v = GetAdd(pos);
    if (IsNoValue(v)) {
        text = PH_NOVALUE_TEXT;
        return;
    }
    text = GetFloatStr(v, (m_dwFlags & PH_VAL_PRECISE) ? 1 : 0, order);
    text += FieldText(m_szAddUnit, sizeof m_szAddUnit);
}

int CPhValue::IsFromClass(const char* classId) const {
    return classId ? IsEqualValClass(m_szClass, classId) : 0;
}

// --- Comment in the object file

void CPhValue::MovedOnDisk(int64_t distance) {
    // Position 0 means there is none to adjust, so it must stay 0 whatever the distance.
    if (m_dwCmtFilePos == 0) return;
    const int64_t moved = static_cast<int64_t>(m_dwCmtFilePos) + distance;
    // A move past the start of the file, such as 500 by -600, ends at 0 instead of wrapping to a
    // huge unsigned offset, and later moves then leave it alone.
    m_dwCmtFilePos = moved < 0 ? 0 : static_cast<uint64_t>(moved);
}
