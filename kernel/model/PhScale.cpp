/*
 * Holds the state of a value axis and turns it into texts and archive records. Range fitting and
 * the raster text are delegated to the ph functions, and the results are kept in fields that
 * sizing and painting read later. Texts go through GetOrder, which bounds the stored decimal
 * order, so an odd order from an archive still gives a usable prefix and divisor.
 */
#include "kernel/model/PhScale.h"

#include "framework/core/Archive.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/model/PhScaleTicks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

IMPLEMENT_SERIAL(CPhScale, CObject, 0)

namespace {

template <size_t N> void SetField(char (&field)[N], const char* text) {
    // Clearing the whole field first leaves no old bytes behind a shorter text, and these bytes
    // are archived. Copying at most N - 1 characters keeps the terminator: a 16-byte field holds
    // 15 characters. Null gives an empty text.
    std::memset(field, 0, N);
    if (text) std::memcpy(field, text, strnlen(text, N - 1));
}

} // namespace

void CPhScale::InitNames(const char* classId, const char* name, const char* unit) {
    SetField(m_szClass, classId);
    SetField(m_szName, name);
    SetField(m_szUnit, unit);
}

// The source must not be null. A new field has to be added here by hand, or copies will miss it.
void CPhScale::Create(const CPhScale* source) {
    m_dwFlags = source->m_dwFlags;
    std::memcpy(m_szName, source->m_szName, sizeof m_szName);
    std::memcpy(m_szUnit, source->m_szUnit, sizeof m_szUnit);
    std::memcpy(m_szClass, source->m_szClass, sizeof m_szClass);
    m_nOrder = source->m_nOrder;
    m_fRangeMin = source->m_fRangeMin;
    m_fRangeMax = source->m_fRangeMax;
    m_fZoneMin = source->m_fZoneMin;
    m_fZoneMax = source->m_fZoneMax;
    m_dwSetting1 = source->m_dwSetting1;
    m_dwSetting2 = source->m_dwSetting2;
    m_dwSetting3 = source->m_dwSetting3;
    m_crColor = source->m_crColor;
    m_fDispMin = source->m_fDispMin;
    m_fDispMax = source->m_fDispMax;
    m_fGridStep = source->m_fGridStep;
    m_bWideLabels = source->m_bWideLabels;
}

int CPhScale::IsEqualWith(const CPhScale* other) const {
    // Ranges, zone, colour and flags are not compared, so two scales that differ only in these
    // count as equal.
    return std::strncmp(m_szClass, other->m_szClass, kClassSize) == 0 &&
                   m_nOrder == other->m_nOrder &&
                   std::strncmp(m_szName, other->m_szName, kNameSize) == 0 &&
                   std::strncmp(m_szUnit, other->m_szUnit, kUnitSize) == 0
               ? 1
               : 0;
}

int CPhScale::IsFromClass(const char* classId) const {
    return IsEqualValClass(m_szClass, classId);
}

void CPhScale::SetWeightViaMax() {
    m_nOrder = GetWeightNoFromLog(GetLogFloat(m_fRangeMax));
}

CString CPhScale::GetStringVal(float v) const {
    return GetFloatStr(v, 0, GetOrder()) + CString(m_szUnit);
}

void CPhScale::SetRangeViaMinMax(float min, float max) {
    const ph::ScaleRange r = ph::FitScaleRange(min, max);
    m_fRangeMin = r.min;
    m_fRangeMax = r.max;
    // For no-value markers only the range becomes 0 .. 10; the order and the display range stay as
    // they were.
    if (!r.fitted) return;
    m_nOrder = r.order;
    m_fDispMin = r.min;
    m_fDispMax = r.max;
}

int CPhScale::GetOrder() const {
    // Only the result is bounded; m_nOrder keeps its value and is archived unchanged.
    return std::clamp<int>(m_nOrder, PH_WEIGHT_MIN, PH_WEIGHT_MAX);
}

float CPhScale::GetOrderCoef() const {
    return static_cast<float>(std::pow(10.0, GetWeightCoef(GetOrder())));
}

CString CPhScale::GetPrefixUnit() const {
    return GetWeightStr(GetOrder()) + CString(m_szUnit);
}

CString CPhScale::GetTitle() const {
    CString title;
    // Name "U", unit "V" and order 1 give "U[kV]".
    title.Format("%s[%s]", m_szName, GetPrefixUnit().c_str());
    return title;
}

CString CPhScale::GetRasterStr() const {
    // The step is kept in plain units and divided here: 500 at order 1 is 500 / 1000, shown as
    // "0.5kV/d".
    return ph::RasterText(m_fGridStep / GetOrderCoef(), GetPrefixUnit());
}

void CPhScale::Serialize(CArchive& ar) {
    // The sequence and widths of the writes are the file format, and the loading branch must
    // mirror them. They add up to kRecordSize: 4 + 64 for the texts + 4 + 16 + 12 + 4 = 104.
    if (ar.IsStoring()) {
        ar << m_dwFlags;
        ar.Write(m_szName, kNameSize);
        ar.Write(m_szUnit, kUnitSize);
        ar.Write(m_szClass, kClassSize);
        ar << m_nOrder << m_fRangeMin << m_fRangeMax << m_fZoneMin << m_fZoneMax;
        // the file keeps the setting words in the order 1, 3, 2
        ar << m_dwSetting1 << m_dwSetting3 << m_dwSetting2;
        ar << static_cast<uint32_t>(m_crColor);
        return;
    }
    // The whole record or nothing: a short one leaves the scale as it was.
    ar.CheckBytesLeft(kRecordSize);
    ar >> m_dwFlags;
    ar.Read(m_szName, kNameSize);
    ar.Read(m_szUnit, kUnitSize);
    ar.Read(m_szClass, kClassSize);
    // A field filled to its end is cut by one character rather than read past.
    m_szName[kNameSize - 1] = m_szUnit[kUnitSize - 1] = m_szClass[kClassSize - 1] = 0;
    ar >> m_nOrder >> m_fRangeMin >> m_fRangeMax >> m_fZoneMin >> m_fZoneMax;
    ar >> m_dwSetting1 >> m_dwSetting3 >> m_dwSetting2;
    uint32_t colour = 0;
    ar >> colour;
    m_crColor = colour;
    // The display range is not in the record, so it starts as the full range. Grid step and label
    // width keep their old values until SetSize runs again.
    m_fDispMin = m_fRangeMin;
    m_fDispMax = m_fRangeMax;
}
