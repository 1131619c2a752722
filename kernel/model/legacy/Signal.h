#pragma once

// CSignal: a sampled signal of the previous file generations (a ripple-control telegram when the
// kind is 2, else a waveform), with its values (CSigVal), scales (CGrScale) and optionally panels
// (CGrPanel), each list owning its elements. Only read, and only with the upgrade level set;
// never stored. CPhPresentation::Upgrade turns
// it into a presentation; plug-in subclasses take part through InitialSetup, UpgradeVals and
// UpgradeGraph.
//
// Record (every upgrade level), 34 bytes then two or three objects:
//   0 flags u16 | 2 word D u16 | 4 position count u32 | 8 word A u16 | 10 word B u32 |
//   14 sample period u32 (us) | 18 kind u16 (bit 15: a panel list follows) | 20 word C u32 |
//   24 zoom divisor i16 | 26 code char[8] |
//   34 value list | scale list | [panel list] (CObArray by reference, or null)
// After reading, the last visible position is the position count and bit 15 of the kind is
// cleared; at upgrade level 3 the raw samples are rescaled through their scales. A position count
// beyond the longest value by more than one is refused.

#include "framework/core/Object.h"
#include "framework/core/WinTypes.h"

#include <cstdint>

class CArchive;
class CObArray;
class CSigVal;
class CGrScale;

class CSignal : public CObject {
    DECLARE_SERIAL(CSignal)
public:
    static constexpr WORD kTelegram = 2;
    static constexpr WORD kHasPanels = 0x8000;
    static constexpr int kCodeSize = 8;
    static constexpr unsigned kRecordSize = 34;

    CSignal() = default;
    ~CSignal() override;
    CSignal(const CSignal&) = delete;
    CSignal& operator=(const CSignal&) = delete;

    void Serialize(CArchive& ar) override;
    // First visible 0, last visible = position count / zoom divisor (a divisor below 1 counts
    // as 1). Overrides call the base first.
    virtual void InitialSetup();
    // Hooks for the plug-ins; the base does nothing. At upgrade level 3 UpgradeVals runs once per
    // value with a valid scale, after its rescaling, and UpgradeGraph once after all values.
    virtual void UpgradeVals(CSigVal* value, CGrScale* scale);
    virtual void UpgradeGraph();

    int GetValueCount() const;
    int GetScaleCount() const;
    int GetPanelCount() const;
    CSigVal* GetValue(int index) const;
    CGrScale* GetScale(int index) const; // null outside the list
    CObject* GetPanelObject(int index) const;

    WORD m_wFlags = 0x30;
    CObArray* m_pValues = nullptr;
    CObArray* m_pScales = nullptr;
    CObArray* m_pPanels = nullptr;
    DWORD m_dwCount = 0;
    DWORD m_dwFirst = 0;
    DWORD m_dwLast = 0;
    WORD m_wWordA = 0;
    DWORD m_dwWordB = 0;
    DWORD m_dwWordC = 0;
    DWORD m_dwPeriod = 0; // microseconds
    WORD m_wWordD = 0;
    int16_t m_nZoomDivisor = 5;
    char m_szCode[kCodeSize] = {};
    DWORD m_dwSub1 = 0;
    DWORD m_dwSub2 = 0;
    WORD m_wKind = kTelegram;
    WORD m_wWordE = 0;

private:
    void Rescale();
};
