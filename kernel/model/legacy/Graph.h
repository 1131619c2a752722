#pragma once

// CGraph: a time graph of the previous file generations, with its values (CGrVal), scales
// (CGrScale) and panels (CGrPanel), each list owning its elements. Only read, and only with the
// upgrade level set; never stored.
// CPhPresentation::Upgrade turns it into a presentation; plug-in subclasses take part through
// UpgradeVals and UpgradeGraph.
//
// Record (every upgrade level), 38 bytes then three objects:
//   0 flags u16 | 2 position count u32 | 6 start u32 (old seconds) | 10 step u32 (s) |
//   14 six u16 skipped | 26 word u16 | 28 shown panel count i16 | 30 shown panel indexes 4 x i16 |
//   38 value list | scale list | panel list (CObArray by reference, or null)
// After reading, the last visible position is the position count; at upgrade level 3 the raw
// samples are rescaled through their scales. A position count beyond the longest value by more
// than one is refused.

#include "framework/core/Object.h"
#include "framework/core/WinTypes.h"

#include <cstdint>

class CArchive;
class CObArray;
class CGrVal;
class CGrScale;

class CGraph : public CObject {
    DECLARE_SERIAL(CGraph)
public:
    static constexpr int kMaxShownPanels = 4;
    static constexpr unsigned kRecordSize = 38;

    CGraph() = default;
    ~CGraph() override;
    CGraph(const CGraph&) = delete;
    CGraph& operator=(const CGraph&) = delete;

    void Serialize(CArchive& ar) override;
    // Hooks for the plug-ins; the base does nothing. At upgrade level 3 UpgradeVals runs once per
    // value with a valid scale, after its rescaling, and UpgradeGraph once after all values.
    virtual void UpgradeVals(CGrVal* value, CGrScale* scale);
    virtual void UpgradeGraph();

    int GetValueCount() const;
    int GetScaleCount() const;
    int GetPanelCount() const;
    CGrVal* GetValue(int index) const;
    CGrScale* GetScale(int index) const; // null outside the list
    CObject* GetPanelObject(int index) const;

    WORD m_wFlags = 0;
    CObArray* m_pValues = nullptr;
    CObArray* m_pScales = nullptr;
    CObArray* m_pPanels = nullptr;
    DWORD m_dwCount = 0;
    DWORD m_dwFirst = 0;
    DWORD m_dwLast = 0;
    DWORD m_dwStart = 0;
    DWORD m_dwStep = 0;
    WORD m_wSpare = 0;
    int16_t m_nShownPanels = 0;
    int16_t m_nShownIdx[kMaxShownPanels] = {};

private:
    void Rescale();
};

namespace fw {
// The old graph and signal exist only in older files: at upgrade level 0 their class is refused
// (badClass, "<what> ...").
void CheckLegacyLevel(const char* what);
// A count of positions beyond the longest value by more than one is refused (generic), unless no
// value holds samples; `longest` is that value's sample count.
void CheckLegacyCount(DWORD count, bool anySamples, DWORD longest, const char* what);
// ((raw x factor) + offset) x 10^(3 x order), each step rounded to a float.
float RescaleLegacySample(float raw, float factor, float offset, int order);
} // namespace fw
