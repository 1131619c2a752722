#pragma once
// The stored description of a KVT record: KVTINFO, and the two records of the record's
// information block (a voltage group record, an outlet record). All three are little-endian and
// stored as laid out here; each has one encoder and one decoder. The two 32-bit link slots of
// KVTINFO (4 and 12) held pointers into the information block when the record was in memory:
// they are written 0 and ignored on reading.
//
// KVTINFO (184 bytes):
//    0 u32 voltage group records (0 or 1)   4 link     8 u32 outlet records (0 or 1)   12 link
//   16 u32 first current scale   20 u32 current scales
//   24 i32 frequencies   28 i32 their value kind   32 i32 their first channel
//   36 i32 temperatures  40 i32 their value kind   44 i32 their first channel
//   48 i64 begin time (ms)   56 i64 interval (ms)
//   64 u32 samples   68 u32 capacity in rows   72 u32 row written next
//   76 u32 status byte 3 bit 0   80 u32 1 when status byte 36 was 0
//   84 u16 serial number (2 padding)   88 i32 channel comments read
//   92 u32 contact recorded   96 i32 contact channel
//  100 u16 status byte 13 (2 padding)   104 u32 status byte 14   108 i32 older-file value
//  112 u8 sampling mode   113 u8 power kind   114 2 unused
//  116 u32 more than 16 outages   120 u32 harmonics word
//  124 i32 temperature calibration at raw 40   128 i32 at raw 200 (tenths of a degree)
//  132 u32 connection (1 two voltages, 2 delta, else star)   136 u32 status byte 13 bit 1
//  140 44 unused
//
// Voltage group record (56 bytes, 32-bit fields):
//    0 voltages   4 first channel   8 value kind   12 VT primary (V)   16 through a VT
//   20 f32 voltage factor   24 harmonic phases   28 first THD channel   32 harmonic orders
//   36 first harmonic channel   40 VT secondary (V)   44 12 unused
//
// Outlet record (128 bytes, 32-bit fields):
//    0 unused   4 currents   8 first channel   12 value kind   16 neutral current (4th)
//   20 power factors recorded   24 their first channel   28 their value kind
//   32/36/40 computed active/reactive/apparent power present   44/48/52 their value indexes
//   56 CT primary (A; bit 31: 5 A secondary)   60 neutral CT primary   64 f32 nominal power (kW)
//   68 notebook word   72 f32 phase-current factor   76 f32 neutral-current factor
//   80 powers   84 first power channel   88 power flags   92 unused   96 harmonic phases
//   100 first THD channel   104 harmonic orders   108 first harmonic channel   112 16 unused
//
// Unused bytes are kept as read, so that a record loaded and stored again keeps its bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr size_t KVTINFO_SIZE = 184;
inline constexpr size_t KVT_VOLTGROUP_SIZE = 56;
inline constexpr size_t KVT_OUTLET_SIZE = 128;
// A received record's information block: one voltage group record and one outlet record.
inline constexpr size_t KVT_INFOBLOCK_SIZE = KVT_VOLTGROUP_SIZE + KVT_OUTLET_SIZE;

// Value kinds.
inline constexpr int KVT_KIND_AVERAGE = 0;
inline constexpr int KVT_KIND_MINIMUM = 1;
inline constexpr int KVT_KIND_MAXIMUM = 2;
inline constexpr int KVT_KIND_SAMPLE = 3;

// Power kinds.
inline constexpr int KVT_POWER_ACTIVE = 0;
inline constexpr int KVT_POWER_REACTIVE = 1;
inline constexpr int KVT_POWER_APPARENT = 2;

// Power flags of the outlet record.
inline constexpr int32_t KVT_POWER_TOTAL_ONLY = 0x1; // one three-phase power
inline constexpr int32_t KVT_POWER_PAIRS = 0x2;      // consumption and delivery, each recorded

// Connections.
inline constexpr uint32_t KVT_CONNECTION_TWO_VOLTAGES = 1;
inline constexpr uint32_t KVT_CONNECTION_DELTA = 2;

struct KVTINFO {
    uint32_t voltGroups = 0;
    uint32_t outlets = 0;
    uint32_t firstCurrScale = 0;
    uint32_t currScales = 0;
    int32_t freqs = 0;
    int32_t freqKind = 0;
    int32_t firstFreq = 0;
    int32_t temps = 0;
    int32_t tempKind = 0;
    int32_t firstTemp = 0;
    int64_t begin = 0;
    int64_t interval = 0;
    uint32_t samples = 0;
    uint32_t capacity = 0;
    uint32_t writeRow = 0;
    uint32_t status3Bit0 = 0;
    uint32_t status36Zero = 0;
    uint16_t serial = 0;
    int32_t comments = 0;
    uint32_t contact = 0;
    int32_t contactChannel = 0;
    uint16_t status13 = 0;
    uint32_t status14 = 0;
    int32_t olderValue = 0;
    uint8_t sampleMode = 0;
    uint8_t powerKind = 0;
    uint32_t moreOutages = 0;
    uint32_t harmWord = 0;
    int32_t tempCal40 = 0;
    int32_t tempCal200 = 0;
    uint32_t connection = 0;
    uint32_t status13Bit1 = 0;
    std::array<uint8_t, 2> unused114{};
    std::array<uint8_t, 44> unused140{};
};

struct KvtVoltGroup {
    int32_t voltages = 0;
    int32_t firstChannel = 0;
    int32_t kind = 0;
    int32_t vtPrimary = 0;
    int32_t viaVt = 0;
    float factor = 1.0f;
    int32_t harmPhases = 0;
    int32_t firstThd = 0;
    int32_t harmOrders = 0;
    int32_t firstHarm = 0;
    int32_t vtSecondary = 100;
    std::array<uint8_t, 12> unused44{};
};

struct KvtOutlet {
    std::array<uint8_t, 4> unused0{};
    int32_t currents = 0;
    int32_t firstCurrent = 0;
    int32_t currKind = 0;
    int32_t neutral = 0;
    int32_t pfOn = 0;
    int32_t firstPf = 0;
    int32_t pfKind = 0;
    std::array<int32_t, 3> computed{};      // active, reactive, apparent
    std::array<int32_t, 3> computedIndex{}; // their value indexes
    uint32_t ctPrimary = 0;
    uint32_t neutralPrimary = 0;
    float nominalPower = 0.0f;
    int32_t notebookWord = 0;
    float phaseFactor = 0.0f;
    float neutralFactor = 0.0f;
    int32_t powers = 0;
    int32_t firstPower = 0;
    int32_t powerFlags = 0;
    std::array<uint8_t, 4> unused92{};
    int32_t harmPhases = 0;
    int32_t firstThd = 0;
    int32_t harmOrders = 0;
    int32_t firstHarm = 0;
    std::array<uint8_t, 16> unused112{};
};

namespace kvt {

void EncodeKvtInfo(const KVTINFO& info, std::span<uint8_t, KVTINFO_SIZE> out);
KVTINFO DecodeKvtInfo(std::span<const uint8_t, KVTINFO_SIZE> in);
void EncodeVoltGroup(const KvtVoltGroup& group, std::span<uint8_t, KVT_VOLTGROUP_SIZE> out);
KvtVoltGroup DecodeVoltGroup(std::span<const uint8_t, KVT_VOLTGROUP_SIZE> in);
void EncodeOutlet(const KvtOutlet& outlet, std::span<uint8_t, KVT_OUTLET_SIZE> out);
KvtOutlet DecodeOutlet(std::span<const uint8_t, KVT_OUTLET_SIZE> in);

// Where the records lie in the information block: the voltage group record first, the outlet
// record after the voltage group records.
inline size_t OutletOffset(const KVTINFO& info) {
    return info.voltGroups * KVT_VOLTGROUP_SIZE;
}
// Bytes the records of the counts take (the block may be longer).
inline size_t InfoBlockNeeds(const KVTINFO& info) {
    return OutletOffset(info) + info.outlets * KVT_OUTLET_SIZE;
}
// Counts the record can have: at most one record of each kind.
inline bool InfoCountsValid(const KVTINFO& info) {
    return info.voltGroups <= 1 && info.outlets <= 1;
}

} // namespace kvt
