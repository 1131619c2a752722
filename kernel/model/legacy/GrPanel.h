#pragma once
// CGrPanel: a panel of a previous-generation graph (up to four value indexes under a name). Read
// only while the upgrade level is set, and turned into a CPhPanel by CPhPanel::Upgrade; the class
// name and record belong to the old files.
//
// Record, the same at every level and when storing, 44 bytes:
//   0 flags u16 | 2 value count i16 | 4 value indexes i16[4] | 12 name char[32]
// A stored value count outside 0..4 is refused.

#include "framework/core/Object.h"
#include "framework/core/WinTypes.h"

#include <cstdint>

class CArchive;

class CGrPanel : public CObject {
    DECLARE_SERIAL(CGrPanel)
public:
    static constexpr WORD kVisible = 0x4000;
    static constexpr int kMaxValues = 4;
    static constexpr int kNameSize = 32;
    static constexpr unsigned kRecordSize = 44;

    CGrPanel() = default;
    void Serialize(CArchive& ar) override;

    char m_szName[kNameSize] = {};
    int16_t m_nValues = 0;
    int16_t m_nValIdx[kMaxValues] = {};
    WORD m_wFlags = 0;
};
