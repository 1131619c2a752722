#pragma once
// CPhPanel: up to four values of one value class under one feeder or phase number. The values are
// named by their indexes in the presentation's value list.

#include "framework/core/Object.h"
#include "framework/core/Resources.h"

#include <cstdint>
#include <span>

// Panel names the recorder plug-ins build their graphs' panels with.
inline constexpr unsigned IDS_PANEL_VOLTAGE = 22032;
inline constexpr unsigned IDS_PANEL_CURRENT = 22033;
inline constexpr unsigned IDS_PANEL_POWER_FACTOR = 22034;
inline constexpr unsigned IDS_PANEL_FREQUENCY = 22035;
inline constexpr unsigned IDS_PANEL_TEMPERATURE = 22036;
inline constexpr unsigned IDS_PANEL_ACTIVE_POWER = 22037;
inline constexpr unsigned IDS_PANEL_REACTIVE_POWER = 22038;
inline constexpr unsigned IDS_PANEL_APPARENT_POWER = 22039;
inline constexpr unsigned IDS_PANEL_OTHERS = 22040;
inline constexpr unsigned IDS_PANEL_ALL = 22041;
inline constexpr unsigned IDS_PANEL_THD = 22042;
inline constexpr unsigned IDS_PANEL_HARMONICS = 22043;
inline constexpr unsigned IDS_PANEL_SPECTRUM = 22044;
inline constexpr unsigned IDS_PANEL_PHASE = 22045;
inline constexpr unsigned IDS_PANEL_ACTIVE_ENERGY = 22046;
inline constexpr unsigned IDS_PANEL_REACTIVE_ENERGY = 22047;
inline constexpr unsigned IDS_PANEL_DEMAND_LIMIT = 22048;
inline constexpr unsigned IDS_PANEL_METER = 22049;
std::span<const fw::StringResource> PhPanelNameStrings();

// Panel flags (the other bits are kept and stored as they are).
inline constexpr uint32_t PH_PANEL_VISIBLE = 0x4000;
inline constexpr uint32_t PH_PANEL_SELECTED = 0x8000;

// Schema 0. Archive record, 96 bytes, little-endian, no padding:
//   0 flags u32 | 4 name char[32] | 36 class char[32] | 68 number i32 | 72 value count i32 |
//   76 last number field i32 | 80 value indexes i32[4] (entries past the count written as 0)
class CPhPanel : public CObject {
    DECLARE_SERIAL(CPhPanel)
public:
    static constexpr int kMaxValues = 4;
    static constexpr int kNameSize = 32;
    static constexpr int kClassSize = 32;
    static constexpr unsigned kRecordSize = 96;

    CPhPanel() = default;

    // Copies flags, texts, number, value count, last number field and the first value-count
    // indexes (at most 4); the other index entries of this panel stay as they are.
    void Create(const CPhPanel* source);
    // IsEqualValClass of the panel's class and `classId`: "Power.Jal" is of "power".
    int IsFromClass(const char* classId) const;
    // Stores the record; loading takes the fields as stored, except that a value count outside
    // 0..4 is a CArchiveException and the texts are always terminated.
    void Serialize(CArchive& ar) override;
    // Fills this new panel from a previous-generation CGrPanel (PhPanelUpgrade); other objects
    // change nothing.
    virtual void Upgrade(CObject* old);

    // True when the valid indexes all lie in a value list of `valueCount` entries.
    bool AreIndexesWithin(int valueCount) const;

    uint32_t m_dwFlags = 0;
    char m_szName[kNameSize] = {};
    char m_szClass[kClassSize] = {};
    int32_t m_nNumber = 0;
    int32_t m_nValues = 0;
    // Kept, copied and stored; the power computations set it to 0.
    int32_t m_nLastNumber = -1;
    int32_t m_nValIdx[kMaxValues] = {};
};
