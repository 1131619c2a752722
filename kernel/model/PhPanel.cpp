/*
 * Copies, checks and archives a panel and lists the built-in panel names. The value count decides
 * how many index entries are valid, so copying, checking and storing each limit themselves by it.
 * Whether the indexes fit a presentation is not decided on loading; AreIndexesWithin answers that
 * once the number of values is known.
 */
#include "kernel/model/PhPanel.h"

#include "framework/core/Archive.h"
#include "framework/core/Numbers.h"
#include "kernel/base/PhHelpers.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_SERIAL(CPhPanel, CObject, 0)

namespace {

constexpr fw::StringResource kPanelNames[] = {
    {IDS_PANEL_VOLTAGE, "Voltage"},
    {IDS_PANEL_CURRENT, "Current"},
    {IDS_PANEL_POWER_FACTOR, "Power factor"},
    {IDS_PANEL_FREQUENCY, "Frequency"},
    {IDS_PANEL_TEMPERATURE, "Temperature"},
    {IDS_PANEL_ACTIVE_POWER, "Active power"},
    {IDS_PANEL_REACTIVE_POWER, "Reactive power"},
    {IDS_PANEL_APPARENT_POWER, "Apparent power"},
    {IDS_PANEL_OTHERS, "Others"},
    {IDS_PANEL_ALL, "All"},
    {IDS_PANEL_THD, "THD"},
    {IDS_PANEL_HARMONICS, "Harmonics"},
    {IDS_PANEL_SPECTRUM, "Spectrum N(H)"},
    {IDS_PANEL_PHASE, "Phase"},
    {IDS_PANEL_ACTIVE_ENERGY, "Active energy"},
    {IDS_PANEL_REACTIVE_ENERGY, "Reactive energy"},
    {IDS_PANEL_DEMAND_LIMIT, "Demand limit"},
    {IDS_PANEL_METER, "El. meter"},
};

} // namespace

std::span<const fw::StringResource> PhPanelNameStrings() {
    // The table has static storage, so the span stays valid for the whole run.
    return kPanelNames;
}

// `source` must not be null.
void CPhPanel::Create(const CPhPanel* source) {
    m_dwFlags = source->m_dwFlags;
    std::memcpy(m_szName, source->m_szName, sizeof m_szName);
    std::memcpy(m_szClass, source->m_szClass, sizeof m_szClass);
    m_nNumber = source->m_nNumber;
    m_nValues = source->m_nValues;
    m_nLastNumber = source->m_nLastNumber;
    // The count itself is copied unchanged, but the clamp keeps the index copy inside both arrays.
    // AreIndexesWithin refuses a panel whose count is out of range.
    const int n = std::clamp<int>(source->m_nValues, 0, kMaxValues);
    std::copy_n(source->m_nValIdx, n, m_nValIdx);
}

int CPhPanel::IsFromClass(const char* classId) const {
    return IsEqualValClass(m_szClass, classId);
}

bool CPhPanel::AreIndexesWithin(int valueCount) const {
    // The count is tested before it is used as an array bound. A panel with no values passes for
    // any list; indexes 0 and 2 fail for a list of 2 values.
    if (m_nValues < 0 || m_nValues > kMaxValues) return false;
    return std::all_of(m_nValIdx, m_nValIdx + m_nValues,
                       [valueCount](int32_t i) { return i >= 0 && i < valueCount; });
}

void CPhPanel::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_dwFlags;
        ar.Write(m_szName, kNameSize);
        ar.Write(m_szClass, kClassSize);
        ar << m_nNumber << m_nValues << m_nLastNumber;
        // entries past the count are written as 0, never as stale memory
        for (int i = 0; i < kMaxValues; ++i) ar << (i < m_nValues ? m_nValIdx[i] : int32_t{0});
        return;
    }
    // The whole record is checked first: a bad one leaves the panel as it was.
    ar.CheckBytesLeft(kRecordSize);
    uint32_t flags = 0;
    char name[kNameSize];
    char classId[kClassSize];
    int32_t number = 0;
    int32_t count = 0;
    int32_t lastNumber = 0;
    int32_t indexes[kMaxValues];
    ar >> flags;
    ar.Read(name, kNameSize);
    ar.Read(classId, kClassSize);
    ar >> number >> count >> lastNumber;
    // All four entries are read whatever the count, because the record has a fixed size: 4 + 32 +
    // 32 + 12 + 16 = 96 bytes.
    for (int32_t& i : indexes) ar >> i;
    // This test stands after the last read and before the first member is assigned, so neither a
    // short archive nor a bad count leaves a half-loaded panel.
    if (count < 0 || count > kMaxValues)
        throw CArchiveException(CArchiveException::generic,
                                fw::FormatC("panel value count %d out of range", count));
    m_dwFlags = flags;
    std::memcpy(m_szName, name, kNameSize);
    std::memcpy(m_szClass, classId, kClassSize);
    // A field filled to its end is cut by one character rather than read past.
    m_szName[kNameSize - 1] = m_szClass[kClassSize - 1] = 0;
    m_nNumber = number;
    m_nValues = count;
    m_nLastNumber = lastNumber;
    std::copy_n(indexes, kMaxValues, m_nValIdx);
}
