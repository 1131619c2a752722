/*
 * Reads a graph scale from one of two 36-byte layouts, chosen by the upgrade level, and stores it
 * in the later one only. Flags, order, name and unit sit at the same offsets in both; the bytes
 * between them differ. Either way the members end up holding a finished range and zone, from which
 * the display range is set last.
 */
#include "kernel/model/legacy/GrScale.h"

#include "framework/core/Archive.h"
#include "framework/core/ByteFields.h"
#include "kernel/base/PhUpgradeLevel.h"

#include <cmath>

IMPLEMENT_SERIAL(CGrScale, CObject, 0)

namespace {

using namespace fw::le;

constexpr unsigned kFlags = 0, kOrder = 2, kRangeMin = 4, kRangeMax = 8, kZoneMin = 12,
                   kZoneMax = 16, kName = 20, kUnit = 28;
// The earliest record: offset and factor, then four raw numbers.
constexpr unsigned kEOffset = 4, kEFactor = 8, kERaw = 12;
static_assert(kUnit + CGrScale::kUnitSize == CGrScale::kRecordSize);

// The earliest generation stored negative orders -1..-4 as 17..20.
int16_t EarliestOrder(int16_t stored) {
    // 17 gives 16 - 17 = -1 and 20 gives -4; other orders pass through unchanged.
    return stored >= 17 && stored <= 20 ? static_cast<int16_t>(16 - stored) : stored;
}

} // namespace

CGrScale::CGrScale(const char* name, const char* unit, WORD flags) : m_wFlags(flags) {
    PutText(reinterpret_cast<uint8_t*>(m_szName), name, kNameSize);
    PutText(reinterpret_cast<uint8_t*>(m_szUnit), unit, kUnitSize);
    // Ends both texts even when the source fills its field, so at most 7 characters remain.
    m_szName[kNameSize - 1] = m_szUnit[kUnitSize - 1] = 0;
}

void CGrScale::Serialize(CArchive& ar) {
    uint8_t rec[kRecordSize] = {};
    if (ar.IsStoring()) {
        PutU16(rec + kFlags, m_wFlags);
        PutU16(rec + kOrder, static_cast<uint16_t>(m_nOrder));
        PutF32(rec + kRangeMin, m_fRangeMin);
        PutF32(rec + kRangeMax, m_fRangeMax);
        PutF32(rec + kZoneMin, m_fZoneMin);
        PutF32(rec + kZoneMax, m_fZoneMax);
        PutText(rec + kName, m_szName, kNameSize);
        PutText(rec + kUnit, m_szUnit, kUnitSize);
        ar.Write(rec, kRecordSize);
        return;
    }
    ar.Read(rec, kRecordSize);
    m_wFlags = GetU16(rec + kFlags);
    GetText(m_szName, rec + kName, kNameSize);
    GetText(m_szUnit, rec + kUnit, kUnitSize);
    if (IsUpgrade() == 3) {
        m_nOrder = EarliestOrder(GetI16(rec + kOrder));
        m_fOffset = GetF32(rec + kEOffset);
        m_fFactor = GetF32(rec + kEFactor);
        // The order counts in thousands. A stored 17 becomes -1 and the coefficient 0.001, so with
        // factor 2 and offset 10 a raw 500 yields (1000 + 10) x 0.001 = 1.01.
        const double coef = std::pow(10.0, 3.0 * m_nOrder);
        float* targets[] = {&m_fRangeMin, &m_fRangeMax, &m_fZoneMin, &m_fZoneMax};
        for (int i = 0; i < 4; ++i) {
            const double raw = GetU16(rec + kERaw + 2 * i);
            *targets[i] = static_cast<float>((raw * m_fFactor + m_fOffset) * coef);
        }
    } else {
        m_nOrder = GetI16(rec + kOrder);
        m_fRangeMin = GetF32(rec + kRangeMin);
        m_fRangeMax = GetF32(rec + kRangeMax);
        m_fZoneMin = GetF32(rec + kZoneMin);
        m_fZoneMax = GetF32(rec + kZoneMax);
    }
    // Keeps the range from having zero width: 5 to 5 becomes 5 to 6. It must come before the
    // display limits are copied, or they would keep the equal pair.
    if (m_fRangeMax == m_fRangeMin) m_fRangeMax = m_fRangeMin + 1.0f;
    m_fDispMin = m_fRangeMin;
    m_fDispMax = m_fRangeMax;
}
