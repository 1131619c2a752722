#pragma once
// CPhScale: a value axis of a presentation: the quantity it measures (class, name, unit), the
// decimal order of its numbers, the range the values are expected to cover, a tolerance zone, the
// display range currently drawn, its colour and the grid step chosen for the plot's height.
// Painting (SetSize, GetSize, Paint, PaintRaster, PaintPasy) is in PhScalePaint.h/.cpp, the
// properties dialog (SetProperties) in PhSclpropsDlg.h/.cpp.

#include "framework/core/Object.h"
#include "framework/core/String.h"
#include "framework/core/WinTypes.h"

#include <cstdint>

class CDC;
class CFont;
struct PHPAINTSCL;
struct PhScaleGdi;

// Scale flags (the other bits are kept and stored as they are).
inline constexpr uint32_t PH_SCALE_POWERFACTOR = 0x0010; // labels 1 - v or v + 1 with "L"/"C"
inline constexpr uint32_t PH_SCALE_LC = 0x0020;          // labels |v| with "L"/"C"
inline constexpr uint32_t PH_SCALE_BIPOLAR = 0x2000;     // may be shown bipolar
inline constexpr uint32_t PH_SCALE_SHOWN = 0x4000;
inline constexpr uint32_t PH_SCALE_SELECTED = 0x8000;
inline constexpr uint32_t PH_SCALE_AUTODISPLAY = 0x40000; // automatic display range in force
inline constexpr uint32_t PH_SCALE_AUTORANGE = 0x80000;   // range sized from the values

// Schema 0. Archive record, 104 bytes, little-endian, no padding:
//   0 flags u32 | 4 name char[16] | 20 unit char[16] | 36 class char[32] | 68 decimal order i32 |
//   72 range min f32 | 76 range max f32 | 80 zone min f32 | 84 zone max f32 |
//   88 setting word 1 | 92 setting word 3 | 96 setting word 2 | 100 colour COLORREF
// The display range, grid step and wide-label flag are not stored; loading sets the display
// range to the range.
class CPhScale : public CObject {
    DECLARE_SERIAL(CPhScale)
public:
    static constexpr int kNameSize = 16;
    static constexpr int kUnitSize = 16;
    static constexpr int kClassSize = 32;
    static constexpr unsigned kRecordSize = 104;

    CPhScale() = default;

    // Sets the three texts (cut to their fields).
    void InitNames(const char* classId, const char* name, const char* unit);
    // Copies every field of the source, display range, grid step and wide-label flag included.
    void Create(const CPhScale* source);
    // 1 when class, decimal order, name and unit are equal (case matters), else 0.
    int IsEqualWith(const CPhScale* other) const;
    // IsEqualValClass of the scale's class and `classId`.
    int IsFromClass(const char* classId) const;
    // Decimal order from the magnitude of the range maximum.
    void SetWeightViaMax();
    // v in the scale's decimal order (GetFloatStr, three digits) followed by the unit.
    CString GetStringVal(float v) const;
    // Fits range, decimal order and display range to data from min to max (1-2-5 steps;
    // no-value markers give 0 .. 10 and leave the display range).
    void SetRangeViaMinMax(float min, float max);
    void Serialize(CArchive& ar) override;
    // Fills this new scale from a previous-generation CGrScale (PhScaleUpgrade); other objects
    // change nothing.
    virtual void Upgrade(CObject* old);

    // The decimal order in use: the stored one bounded to the prefix table (-6 .. 4).
    int GetOrder() const;
    // 10^(3 x decimal order).
    float GetOrderCoef() const;
    // The prefix text of the decimal order followed by the unit ("kV").
    CString GetPrefixUnit() const;
    // The title "%s[%s%s]": name, prefix, unit.
    CString GetTitle() const;
    // The grid step as text for signal strips: "0.5kV/d".
    CString GetRasterStr() const;

    // --- PhScalePaint.cpp. Texts are measured in `font0` (the shared graph font 0 of the
    // device; null: the font selected in the context).
    // Chooses the grid step and the wide-label flag for a plot `height` pixels high.
    void SetSize(CDC* dc, int height, CFont* font0);
    // The strip width the scale needs: the wider of its sample label and its title, plus 2.
    int GetSize(CDC* dc, CFont* font0) const;
    // Axis, ticks, labels and title; returns the width labels and title take beside the axis.
    int Paint(CDC* dc, const PHPAINTSCL* paint, const PhScaleGdi& gdi) const;
    // Horizontal grid lines across the plot at the ticks, the zero line in its own colour.
    void PaintRaster(CDC* dc, const RECT* plot, COLORREF grid, COLORREF zero, CFont* font0) const;
    // The tolerance zone as a filled band (bar non-zero) or two dashed lines.
    void PaintPasy(CDC* dc, const RECT* plot, COLORREF colour, int bar) const;

    // --- PhSclpropsDlg.cpp. Runs the properties dialog; 1 when it ended with "Set".
    int SetProperties();

    uint32_t m_dwFlags = 0;
    char m_szName[kNameSize] = {};
    char m_szUnit[kUnitSize] = {};
    char m_szClass[kClassSize] = {};
    int32_t m_nOrder = 0;
    float m_fRangeMin = 0.0f;
    float m_fRangeMax = 1.0f;
    float m_fZoneMin = 0.0f;
    float m_fZoneMax = 1.0f;
    // Kept, copied and stored; no operation of this library reads them.
    uint32_t m_dwSetting1 = 0;
    uint32_t m_dwSetting2 = 0;
    uint32_t m_dwSetting3 = 0;
    COLORREF m_crColor = 0;
    float m_fDispMin = 0.0f;
    float m_fDispMax = 1.0f;
    float m_fGridStep = 1.0f;
    int m_bWideLabels = 0;
};
