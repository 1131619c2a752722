#pragma once
// CPhValue: one recorded quantity of a presentation (a voltage, a current, a power factor, a set
// of digital inputs): its names and value class, display settings, a comment, 32 bit names and
// its samples, read through positions on the presentation's axis (PHCURPOS).
//
// The samples live in one block owned by the value, laid out as it is archived:
//   header area   header size bytes, owned by the presentation class that made the value
//   samples       n x f32, or n x u32 bit sets with PH_VAL_BITS
//   second array  n x f32, only with PH_VAL_SECOND
//   change list   m x f32 values, then m x u32 axis positions, only with PH_VAL_CHANGES
// Sample i stands at axis position m_dwFirstPos + i. A missing sample is the no-value marker
// (ISPWOFF, stored as PH_NOVALUE); bit sets have no marker.
// Painting lives in its own file; this one holds the data, the texts and the archive form.

#include "framework/core/Object.h"
#include "framework/core/String.h"
#include "framework/core/WinTypes.h"
#include "kernel/base/PhHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

class CArchive;
class CDC;
class CFile;
class CPhScale;
struct PHPAINTVAL;

// A position on a presentation's axis: an index and a fraction of the way toward the next index.
struct PHCURPOS {
    DWORD dwPos = 0;
    float fPart = 0.0f;
};

// The text of a missing sample.
inline constexpr const char* PH_NOVALUE_TEXT = "PwOff";

// Value flags; other bits are kept and stored as they are.
inline constexpr DWORD PH_VAL_STEPS = 0x0001;       // holds its level over an interval
inline constexpr DWORD PH_VAL_COLUMNS = 0x0002;     // drawn as columns
inline constexpr DWORD PH_VAL_BITS = 0x0004;        // samples are 32-bit sets of digital inputs
inline constexpr DWORD PH_VAL_POWERFACTOR = 0x0010; // sample = signed deviation of cos phi from 1
inline constexpr DWORD PH_VAL_LC = 0x0020;          // texts carry "L" or "C" by the sign
inline constexpr DWORD PH_VAL_CHANGES = 0x0040;     // the block holds a change list
inline constexpr DWORD PH_VAL_SECOND = 0x0200;      // the block holds a second sample array
inline constexpr DWORD PH_VAL_ENDSTAMP = 0x0400;    // sample p stands for the interval p-1 .. p
inline constexpr DWORD PH_VAL_PRECISE = 0x1000;     // numbers with GetFloatStr's precise flag
inline constexpr DWORD PH_VAL_BIPOLAR = 0x2000;     // negative samples keep their sign
inline constexpr DWORD PH_VAL_SHOWN = 0x4000;
inline constexpr DWORD PH_VAL_SELECTED = 0x8000;

// Schema 0. The archive record is described in PhValueRecord.h.
class CPhValue : public CObject {
    DECLARE_SERIAL(CPhValue)
public:
    static constexpr int kNameSize = 16;
    static constexpr int kUnitSize = 16;
    static constexpr int kClassSize = 32;
    static constexpr int kCommentSize = 32;
    static constexpr int kBitCount = 32;
    static constexpr int kBitNameSize = 32;
    // Blocks are at most this large: the archive stores the block size in 32 bits.
    static constexpr uint64_t kMaxBlockSize = 0xFFFFFFFFu;

    CPhValue() = default;
    ~CPhValue() override = default;

    // --- The sample block
    // A zeroed block for the current flags (PH_VAL_CHANGES and PH_VAL_SECOND decide its size);
    // counts and capacities become `samples` and `changes`. A block already there is replaced.
    // 1 on success; 0 when the block cannot be allocated or would exceed kMaxBlockSize (the
    // value then has no block and counts 0).
    int AllocMem(DWORD samples, DWORD changes, DWORD headerBytes, DWORD reserve1, DWORD reserve2);
    // Room for `moreSamples` and `moreChanges` beyond the counts; contents and counts kept.
    // 0 without a block or when the new block cannot be had (the old one stays).
    int ReAllocMem(DWORD moreSamples, DWORD moreChanges);
    // Becomes a copy of the source: factor >= 2 repeats each sample `factor` times (first
    // position x factor; not for a value with a second array); start = count = 0 copies the
    // whole block; otherwise the axis positions start .. start + count - 1, renumbered from 0,
    // the change positions with them (- start, at least 0). A whole or repeated copy keeps the
    // change positions. On a failed allocation the value keeps the settings and has no block.
    void Create(const CPhValue* source, DWORD start, DWORD count, int factor);
    // Appends `gap` no-value samples, then the other value's samples and change entries.
    // 1 when appended; 0 (nothing changed) when the block cannot be enlarged or the counts would
    // overflow.
    int InflateAndCopy(const CPhValue* other, DWORD gap);
    // Every stored sample becomes v.
    void InitValues(float v);
    // Name, unit and class from the scale, into the additional ones when `additional` != 0.
    void SetViaScale(const CPhScale* scale, int additional);

    bool HasBlock() const { return m_block != nullptr; }
    // Bytes of the header area at the start of the block.
    DWORD GetHeaderSize() const { return m_dwHeaderSize; }
    DWORD GetSampleCapacity() const { return m_dwMaxCount; }
    DWORD GetChangeCapacity() const { return m_dwMaxAddCount; }

    // --- Samples by axis position (outside first .. first + n - 1: ignored)
    void Set(DWORD position, float v);
    void SetBits(DWORD position, DWORD bits);
    void Increase(DWORD position, float v);
    // The sample at a position, interpolated by the fraction; PH_NOVALUE outside or missing.
    // Absolute unless bipolar, power-factor coded or of class "Temp". A power-factor sample above
    // 1 gives -1 (GetStr then shows "0.0C").
    float Get(const PHCURPOS& pos) const;
    float Get(DWORD position) const {
        // One straight path for the common case: the sample, its marker test, then the rule,
        // whose class test (a call) comes last and only for a class beginning with "T".
        const uint64_t i = uint64_t{position} - m_dwFirstPos; // below the first: huge
        if (i >= GetSampleCount()) return PH_NOVALUE;
        const float v = m_pValues[i];
        if (std::fabs(v) >= PH_NOVALUE_LIMIT) return PH_NOVALUE;
        if (m_dwFlags & (PH_VAL_BIPOLAR | PH_VAL_POWERFACTOR))
            return (m_dwFlags & PH_VAL_POWERFACTOR) && v > 1.0f ? -1.0f : v;
        if ((m_szClass[0] | 0x20) == 't') [[unlikely]]
            return IsFromClass("Temp") ? v : std::fabs(v);
        return std::fabs(v);
    }
    // The bit set at a position; 0 outside and on the last position with a fraction.
    DWORD GetBits(const PHCURPOS& pos) const;
    DWORD GetBits(DWORD position) const { return GetBits(PHCURPOS{position, 0.0f}); }
    // The bit set at sample index i (no check against n; use below GetSampleCount()).
    DWORD GetBitsAt(DWORD i) const;
    // The change-list value in force at a position (the last entry strictly below the index);
    // PH_NOVALUE without a change list or entry.
    float GetAdd(const PHCURPOS& pos) const;
    float GetAdd(DWORD position) const { return GetAdd(PHCURPOS{position, 0.0f}); }
    // The smallest and largest sample (absolute unless bipolar), markers skipped; 0 with
    // 1e16 / -1e16 when no sample counted.
    int GetMinMax(float* min, float* max) const;

    // --- Texts. `order` is a prefix index -6 .. 4, or above 80 for one chosen from the number.
    // The sample with its prefix and unit; "PwOff" for a missing one, "0.0C" for a power factor
    // beyond 1; a bit set as its bit-count digits, bit 0 first, grouped by four.
    void GetStr(CString& text, const PHCURPOS& pos, int order) const;
    void GetStr(CString& text, DWORD position, int order) const {
        GetStr(text, PHCURPOS{position, 0.0f}, order);
    }
    // Bits from .. to - 1 (bounded to 0 .. 32) as digits; the text is left alone for a value
    // that is not a bit set.
    void GetBitStr(CString& text, const PHCURPOS& pos, int from, int to) const;
    void GetBitStr(CString& text, DWORD position, int from, int to) const {
        GetBitStr(text, PHCURPOS{position, 0.0f}, from, to);
    }
    // The upper (`upper` != 0) or lower half of the bit count as digits.
    void GetHalfStr(CString& text, const PHCURPOS& pos, int upper) const;
    void GetHalfStr(CString& text, DWORD position, int upper) const {
        GetHalfStr(text, PHCURPOS{position, 0.0f}, upper);
    }
    // The change-list value in force with the additional unit, "PwOff" for none.
    void GetAddStr(CString& text, const PHCURPOS& pos, int order) const;
    void GetAddStr(CString& text, DWORD position, int order) const {
        GetAddStr(text, PHCURPOS{position, 0.0f}, order);
    }

    // IsEqualValClass of the value's class and `classId`.
    [[gnu::pure]] int IsFromClass(const char* classId) const;

    // Get over many positions of one value, with the absolute-value rule decided once when the
    // reader is made: for scans, during which the value's flags and class stay as they are.
    class Reader {
    public:
        explicit Reader(const CPhValue& value) : m_value(value), m_absolute(value.IsAbsolute()) {}
        float Get(DWORD position) const { return m_value.GetWhole(position, m_absolute); }
        float Get(const PHCURPOS& pos) const { return m_value.GetPart(pos, m_absolute); }
        // f(Get(p)) for every position p of from .. to - 1 that holds a sample, in order; the
        // positions outside the samples (where Get gives the no-value marker) are left out, as
        // scans that skip missing samples would skip them.
        // The lowest and highest of the samples ForStored gives (markers left out), each the
        // first of its equals in position order; `any` false, with lowest 1e16 and highest
        // -1e16, when there is none.
        struct Range {
            float lowest = 1e16f;
            float highest = -1e16f;
            bool any = false;
        };
        Range RangeOf(DWORD from, DWORD to) const;
        template <class F> void ForStored(DWORD from, DWORD to, F f) const {
            const int64_t first = m_value.m_dwFirstPos;
            const int64_t lo = std::max<int64_t>(int64_t{from} - first, 0);
            const int64_t hi = std::min<int64_t>(int64_t{to} - first, m_value.GetSampleCount());
            const float* x = m_value.m_pValues;
            for (int64_t i = lo; i < hi; ++i) f(m_value.Single(x[i], m_absolute, nullptr));
        }

    private:
        const CPhValue& m_value;
        bool m_absolute;
    };

    // --- Comment rewritten in place in the object file
    // Shifts the comment's file position; a result below 0 becomes 0. 0 (not in a file) stays.
    void MovedOnDisk(int64_t distance);
    // Writes the comment (and, for a bit set, the bit names behind it) at the comment's file
    // position; nothing when that position is 0. File errors come as CFileException.
    void SaveCmtsToDisk(CFile* file) const;
    // The comment's file position (0: not in a file) and how many bytes SaveCmtsToDisk writes.
    uint64_t GetCmtFilePos() const { return m_dwCmtFilePos; }
    size_t GetCmtDiskSize() const;

    // --- Painting (PhValuePaint.h/.cpp) into paint->rect. `schemeValue` is the current colour
    // scheme's "Value" colour (GetPhColor(33)); bit lines always use it, the others with the
    // display flag PH_DISPLAY_SIGNALSCHEME. A pen width below 1 becomes 1.
    void Paint(CDC* dc, PHPAINTVAL* paint, COLORREF schemeValue);
    void PaintAsCont(CDC* dc, PHPAINTVAL* paint, COLORREF schemeValue);
    void PaintAsSteps(CDC* dc, PHPAINTVAL* paint, COLORREF schemeValue);
    void PaintAsColumns(CDC* dc, PHPAINTVAL* paint, COLORREF schemeValue);
    void PaintAsBits(CDC* dc, PHPAINTVAL* paint, COLORREF schemeValue);
    // --- The "Curve properties" dialog (PhValpropsDlg.h/.cpp): pen width and colour, changed
    // only when it ends with OK; 1 then, else 0.
    int SetProperties();

    void Serialize(CArchive& ar) override;
    // Fills this new, empty value from a previous-generation CGrVal or CSigVal (PhValueUpgrade);
    // the sample block gets a header area of `headerSize` bytes. Other objects change nothing.
    virtual void Upgrade(CObject* old, DWORD headerSize);

    // The counts bounded by the block's room (what every operation here reads). Change entries
    // exist only where m_pAddValues does.
    DWORD GetSampleCount() const { return m_dwCount < m_dwMaxCount ? m_dwCount : m_dwMaxCount; }
    DWORD GetChangeCount() const {
        return m_dwAddCount < m_dwMaxAddCount ? m_dwAddCount : m_dwMaxAddCount;
    }
    // Bytes of the block in its archived form for the current counts (64 bits: it may not fit
    // the archive's 32).
    uint64_t GetBlockSize() const;

    DWORD m_dwFlags = 0;
    char m_szName[kNameSize] = {};
    char m_szUnit[kUnitSize] = {};
    char m_szClass[kClassSize] = {};
    char m_szAddName[kNameSize] = {};
    char m_szAddUnit[kUnitSize] = {};
    char m_szAddClass[kClassSize] = {};
    // Samples stored (n) and change entries stored (m); never above the capacities.
    DWORD m_dwCount = 0;
    DWORD m_dwAddCount = 0;
    // Axis position of sample 0.
    DWORD m_dwFirstPos = 0;
    // Into the block; null without one. The header area, the samples (bit sets: GetBitsAt,
    // SetBits), the second array (PH_VAL_SECOND), change values and positions (PH_VAL_CHANGES).
    BYTE* m_pBlock = nullptr;
    float* m_pValues = nullptr;
    float* m_pValues2 = nullptr;
    float* m_pAddValues = nullptr;
    DWORD* m_pAddPos = nullptr;
    char m_szComment[kCommentSize] = {};
    char m_szBitNames[kBitCount][kBitNameSize] = {};
    // Absolute offset of the stored comment in the object file; 0 = not in a file.
    uint64_t m_dwCmtFilePos = 0;
    // Line width in pixels; for a bit set the number of bits shown.
    int32_t m_nPenWidth = 1;
    // Index into the presentation's scale list; -1 or any index outside it: no scale.
    int32_t m_nScale = 0;
    int32_t m_nAddScale = 0;
    DWORD m_dwSpare = 0;
    COLORREF m_crColor = 0;
    // Reserve sizes of AllocMem: kept, copied and stored, never used to size anything.
    DWORD m_dwReserve1 = 0;
    DWORD m_dwReserve2 = 0;

private:
    // AllocMem; `zeroed` false leaves the block's contents to the caller, who fills all of it.
    int Allocate(DWORD samples, DWORD changes, DWORD headerBytes, DWORD reserve1, DWORD reserve2,
                 bool zeroed);
    // Replaces the block by one with room for exactly `samples` and `changes` (the arrays that
    // `second` and `changes` ask for), zeroed or not; false, with nothing changed, when it cannot
    // be had.
    bool NewBlock(DWORD samples, DWORD changes, DWORD headerBytes, bool second, bool withChanges,
                  bool zeroed);
    // ReAllocMem; `zeroed` false leaves the samples and change entries beyond the counts to the
    // caller, who writes all of them.
    int Grow(DWORD moreSamples, DWORD moreChanges, bool zeroed);
    // Gives the block room for `samples` and `changes` (at least the counts' room now), keeping
    // the header, the counted samples and change entries; false, with nothing changed, when the
    // larger block cannot be had.
    bool GrowRoom(uint64_t samples, uint64_t changes);
    // The array pointers into `raw` for the room given.
    void LayOut(BYTE* raw, DWORD roomSamples, DWORD roomChanges, bool second, bool withChanges);
    void FreeBlock();
    // Whether Get returns samples as their absolute value. The flags decide first; only a class
    // beginning with "T" can be "Temp".
    bool IsAbsolute() const {
        if (m_dwFlags & (PH_VAL_BIPOLAR | PH_VAL_POWERFACTOR)) return false;
        if (m_szClass[0] != 'T' && m_szClass[0] != 't') return true;
        return !IsFromClass("Temp");
    }
    // Get at a whole position and at any position, with the absolute-value rule given.
    // `overflow` (may be null) is set when a power-factor sample beyond 1 gave -1. Nothing is
    // stored in the value: a scan reads it without writing to it.
    float GetWhole(DWORD position, bool absolute, bool* overflow = nullptr) const {
        const int64_t i = int64_t{position} - m_dwFirstPos;
        return i >= 0 && i < GetSampleCount() ? Single(m_pValues[i], absolute, overflow)
                                              : PH_NOVALUE;
    }
    // A sample on its own: marker, power-factor overflow, absolute-value rule.
    float Single(float v, bool absolute, bool* overflow) const {
        if (std::fabs(v) >= PH_NOVALUE_LIMIT) return PH_NOVALUE;
        if ((m_dwFlags & PH_VAL_POWERFACTOR) && v > 1.0f) {
            if (overflow) *overflow = true;
            return -1.0f;
        }
        return absolute ? std::fabs(v) : v;
    }
    float GetPart(const PHCURPOS& pos, bool absolute, bool* overflow = nullptr) const;
    void Store(CArchive& ar);
    void Load(CArchive& ar);
    void StoreBlock(CArchive& ar, DWORD samples, DWORD changes) const;
    // Reads what fits of a stored block of `stored` bytes, skips the rest and fills a shortfall.
    void LoadBlock(CArchive& ar, uint64_t stored);

    struct BlockFree {
        void operator()(BYTE* block) const noexcept;
    };
    std::unique_ptr<BYTE, BlockFree> m_block;
    DWORD m_dwHeaderSize = 0;
    // The capacities callers see: exactly what AllocMem and ReAllocMem asked for.
    DWORD m_dwMaxCount = 0;
    DWORD m_dwMaxAddCount = 0;
    // The room the block has, at least the capacities: ReAllocMem grows it by half again when it
    // must grow, so that appending one record after another copies each sample a few times only.
    DWORD m_dwRoomCount = 0;
    DWORD m_dwRoomAddCount = 0;
};

namespace ph {

// The archived block size: header + 4n (8n with PH_VAL_SECOND) + 8m with PH_VAL_CHANGES.
uint64_t ValueBlockSize(DWORD flags, uint64_t samples, uint64_t changes, uint64_t headerBytes);

} // namespace ph
