#pragma once
// CGrVal: a value of a previous-generation graph. Read only while the upgrade level is set, and
// turned into a CPhValue by CPhValue::Upgrade; the class name and record belong to the old files.
//
// Record at every upgrade level but 3 (also the store form), 78-byte head:
//   0 count u32 | 4 scale index i16 | 6 flags u32 | 10 spare u32 | 14 name char[8] |
//   22 unit char[8] | 30 reserved 16 bytes | 46 comment char[32]
//   then count x f32 samples, and count x f32 second samples with kSecond (none when count is 0)
// Record at upgrade level 3 (earliest generation), 50-byte head:
//   0 count u32 | 4 scale index i16 | 6 flags u16 | 8 skipped u16 | 10 name char[8] |
//   18 comment char[32]
//   then count x u16 samples (0xFFFF = no value, else the number as a float), and count x f32
//   second samples with kSecond

#include "framework/core/Object.h"
#include "framework/core/WinTypes.h"

#include <cstdint>
#include <vector>

class CArchive;

class CGrVal : public CObject {
    DECLARE_SERIAL(CGrVal)
public:
    static constexpr DWORD kPowerFactor = 0x0004;
    static constexpr DWORD kSecond = 0x0010;
    static constexpr DWORD kBits = 0x0800;
    static constexpr DWORD kVisible = 0x4000;

    static constexpr int kNameSize = 8;
    static constexpr int kUnitSize = 8;
    static constexpr int kReservedSize = 16;
    static constexpr int kCommentSize = 32;
    static constexpr unsigned kHeadSize = 78;
    static constexpr unsigned kEarliestHeadSize = 50;

    CGrVal() = default;

    // Sample arrays for `count` (the second one with kSecond), replacing earlier ones; returns
    // the samples. Throws CMemoryException when they cannot be had.
    float* Set(DWORD count);
    void Free();
    void Serialize(CArchive& ar) override;

    DWORD m_dwFlags = 0;
    DWORD m_dwCount = 0;
    int16_t m_nScale = 0;
    char m_szName[kNameSize] = {};
    char m_szUnit[kUnitSize] = {};
    BYTE m_reserved[kReservedSize] = {};
    char m_szComment[kCommentSize] = {};
    // Absolute offset of the stored comment in the file.
    uint64_t m_dwCmtFilePos = 0;
    DWORD m_dwSpare = 0;
    // m_dwCount entries each once Set or loaded; the second only with kSecond.
    std::vector<float> m_values;
    std::vector<float> m_values2;

private:
    void Store(CArchive& ar) const;
    void Load(CArchive& ar);
    void LoadEarliest(CArchive& ar);
};

// The value class of an old value or scale name (`scaleTable` != 0: the scale table) into
// `classId` (room for 16 bytes); empty when the name's stem is in no entry. The stem is the name
// without one leading digit, cut before its next digit ("1U2" -> "U"); compared case-sensitively.
void SetValClassViaName(char* classId, const char* name, int scaleTable);
