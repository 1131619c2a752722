#pragma once
// CGrScale: a scale of a previous-generation graph. Read only while the upgrade level is set, and
// turned into a CPhScale by CPhScale::Upgrade; the class name and record belong to the old files.
//
// Record at every upgrade level but 3 (also the store form), 36 bytes:
//   0 flags u16 | 2 decimal order i16 | 4 range min f32 | 8 range max f32 | 12 zone min f32 |
//   16 zone max f32 | 20 name char[8] | 28 unit char[8]
// Record at upgrade level 3 (earliest generation), 36 bytes:
//   0 flags u16 | 2 decimal order i16 (17..20 stand for -1..-4) | 4 offset f32 | 8 factor f32 |
//   12 range min, 14 range max, 16 zone min, 18 zone max: raw u16 each, worth
//      (raw x factor + offset) x 10^(3 x order) | 20 name char[8] | 28 unit char[8]
// After either, a range maximum equal to the minimum is raised by 1 and the display range is the
// range.

#include "framework/core/Object.h"
#include "framework/core/WinTypes.h"

#include <cstdint>

class CArchive;

class CGrScale : public CObject {
    DECLARE_SERIAL(CGrScale)
public:
    static constexpr WORD kPowerFactor = 0x0004;
    static constexpr WORD kBipolar = 0x2000;
    static constexpr WORD kVisible = 0x4000;

    static constexpr int kNameSize = 8;
    static constexpr int kUnitSize = 8;
    static constexpr unsigned kRecordSize = 36;

    CGrScale() = default;
    // Name and unit cut to their fields.
    CGrScale(const char* name, const char* unit, WORD flags);

    void Serialize(CArchive& ar) override;

    char m_szName[kNameSize] = {};
    char m_szUnit[kUnitSize] = {};
    WORD m_wFlags = 0;
    int16_t m_nOrder = 0;
    float m_fOffset = 0.0f;
    float m_fFactor = 1.0f;
    float m_fRangeMin = 0.0f;
    float m_fRangeMax = 1.0f;
    float m_fZoneMin = 0.0f;
    float m_fZoneMax = 1.0f;
    float m_fDispMin = 0.0f;
    float m_fDispMax = 1.0f;
};
