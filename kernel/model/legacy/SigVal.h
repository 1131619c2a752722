#pragma once
// CSigVal: a value of a previous-generation signal. Read only while the upgrade level is set, and
// turned into a CPhValue by CPhValue::Upgrade; the class name and record belong to the old files.
//
// Sample block: header area (header size bytes) | comment char[32] | bit names (only with kBits:
// 16 x char[32] with kWide, else 8 x char[32]) | samples n x f32.
// Change block: m x u32 positions, then m x f32 values.
//
// Record at every upgrade level but 3 (also the store form), 78-byte head:
//   0 n u32 | 4 m u16 | 6 scale index i16 | 8 additional scale index i16 | 10 flags u32 |
//   14 bit count i16 | 16 header size h u16 | 18 name char[8] | 26 unit char[8] |
//   34 reserved 16 | 50 additional unit char[8] | 66 reserved 16 | 74 total size t u32
//   then the sample block (t - 8m bytes) and the change block (8m bytes)
// Record at upgrade level 3 (earliest generation), 30-byte head:
//   0 n u32 | 4 m u16 | 6 scale index i16 | 8 additional scale index i16 | 10 flags u16 |
//   12 skipped u16 | 14 bit count i16 | 16 header size h u16 | 18 name char[8] | 26 t u32
//   then header area, comment and bit names; n samples of w bytes (w = 2 with kWide, else 1;
//   all bits set = no value); m u32 positions; m u16 change values (0xFFFF = no value)
//   t = h + 32 + bit-name bytes + w x n + 6m
// A stored total size that does not match the counts is refused.

#include "framework/core/Object.h"
#include "framework/core/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CArchive;

class CSigVal : public CObject {
    DECLARE_SERIAL(CSigVal)
public:
    static constexpr DWORD kChanges = 0x0020;
    static constexpr DWORD kWide = 0x0040;
    static constexpr DWORD kBits = 0x0800;
    static constexpr DWORD kVisible = 0x4000;

    static constexpr int kNameSize = 8;
    static constexpr int kUnitSize = 8;
    static constexpr int kReservedSize = 16;
    static constexpr int kCommentSize = 32;
    static constexpr int kBitNameSize = 32;
    static constexpr unsigned kHeadSize = 78;
    static constexpr unsigned kEarliestHeadSize = 30;

    CSigVal() = default;

    // Both blocks for these sizes and the current flags (kBits, kWide), the change block only
    // when `changes` != 0 (which sets kChanges); zeroed. Returns the sample block. Throws
    // CMemoryException when they cannot be had.
    BYTE* Set(WORD headerSize, DWORD count, WORD changes);
    void Free();
    void Serialize(CArchive& ar) override;

    // Bit names in the block for the current flags: 0, 8 or 16.
    int GetBitNameCount() const;
    // Bytes of the sample block for the current sizes and flags.
    uint64_t GetSampleBlockSize() const;

    // Into the sample block (valid after Set or a load).
    BYTE* Header() { return m_block.data(); }
    char* Comment() { return reinterpret_cast<char*>(m_block.data() + m_wHeaderSize); }
    const char* Comment() const {
        return reinterpret_cast<const char*>(m_block.data() + m_wHeaderSize);
    }
    const char* BitName(int i) const { return Comment() + kCommentSize + i * kBitNameSize; }
    // Samples and change entries by index below m_dwCount / m_wChanges (read unaligned).
    float GetSample(DWORD i) const;
    void SetSample(DWORD i, float v);
    DWORD GetChangePos(DWORD i) const;
    float GetChangeValue(DWORD i) const;
    void SetChange(DWORD i, DWORD position, float v);

    DWORD m_dwFlags = 0;
    DWORD m_dwCount = 0;
    WORD m_wChanges = 0;
    int16_t m_nScale = 0;
    int16_t m_nAddScale = 0;
    int16_t m_nBitCount = 0;
    char m_szName[kNameSize] = {};
    char m_szUnit[kUnitSize] = {};
    BYTE m_reserved[kReservedSize] = {};
    char m_szAddUnit[kUnitSize] = {};
    BYTE m_reserved2[kReservedSize] = {};
    // Absolute offset of the stored comment in the file.
    uint64_t m_dwCmtFilePos = 0;
    WORD m_wHeaderSize = 0;
    std::vector<BYTE> m_block;
    std::vector<BYTE> m_changeBlock;

private:
    // Offset of the samples in the sample block.
    size_t SampleOffset() const;
    void Store(CArchive& ar) const;
    void Load(CArchive& ar);
    void LoadEarliest(CArchive& ar);
};
