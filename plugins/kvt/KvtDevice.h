#pragma once
// CKvtDevice: the device type of the KVT family (type number 48), the one the library's start
// creates. It serves four models (KVT, QDA, QDB, QDC, told apart by the type word), registers
// their value classes and holds the type's display ranges, the begin of the official day and the
// hourly pay bands, kept in the registry section "Settings\KV...":
//   "Volts" "Amps" "Freqs" "Temps" "VBand1" "VBand2" "FBand" "TBand"  pairs 0-7, "%.1f %.1f"
//   "Begin of day" integer 0-23   "Pay bands" 24 characters '1'-'3', hour 0 first
//   "Predef Ranges", "Switch Current" integers

#include "kernel/records/DeviceType.h"

#include <array>
#include <cstdint>

// The record window (menu and icon) and the entry icons.
inline constexpr unsigned IDR_KVT_RECORD = 10000;
inline constexpr unsigned IDI_KVT_RECORD = 188;
inline constexpr unsigned IDI_KVT_DEVICE = 187;
inline constexpr unsigned IDI_KVT_PROFILE_1 = 10005; // record of kind 1
inline constexpr unsigned IDI_KVT_PROFILE_2 = 10006; // record of kind 2

// The range pairs.
enum KvtRange : int {
    KVT_RANGE_VOLTS = 0, // voltage graph
    KVT_RANGE_AMPS,      // currents
    KVT_RANGE_FREQS,     // frequency graph
    KVT_RANGE_TEMPS,     // temperature graph
    KVT_RANGE_VBAND1,    // voltage band 1: the voltage scale's zone
    KVT_RANGE_VBAND2,
    KVT_RANGE_FBAND, // the frequency scale's zone
    KVT_RANGE_TBAND, // the temperature scale's zone
    KVT_RANGE_POWER, // derived on the ranges page
    KVT_RANGES = 12, // pairs 9-11 are carried along
};
inline constexpr int KVT_STORED_RANGES = 8;
inline constexpr int KVT_HOURS = 24;

struct KvtRangePair {
    float min = 0.0f;
    float max = 0.0f;
    bool operator==(const KvtRangePair&) const = default;
};

struct KvtRangeSettings {
    std::array<KvtRangePair, KVT_RANGES> ranges{};
    std::array<int32_t, KVT_HOURS> payBands{}; // 0, 1 or 2 per clock hour
    int32_t beginOfDay = 0;
    int32_t predefRanges = 0;
    bool operator==(const KvtRangeSettings&) const = default;
};

namespace kvt {

// The registry texts of the stored pairs and their defaults.
struct RangeValue {
    const char* name;
    const char* defaultText;
};
inline constexpr RangeValue kRangeValues[KVT_STORED_RANGES] = {
    {"Volts", "180 260"},  {"Amps", "0 500"},     {"Freqs", "40 60"}, {"Temps", "-20 70"},
    {"VBand1", "207 253"}, {"VBand2", "219 242"}, {"FBand", "49 51"}, {"TBand", "0 50"},
};
// A pair as "%f %f" reads it (C locale); the default text's pair when fewer than two numbers
// are read.
KvtRangePair ParseRangePair(const char* text, const char* defaultText);
CString RangePairText(const KvtRangePair& pair);
// Band of each hour from a "Pay bands" text: '1' to '3' give 0 to 2; any other character, and
// hours beyond the text, give band 0.
std::array<int32_t, KVT_HOURS> ParsePayBands(const char* text);
CString PayBandsText(const std::array<int32_t, KVT_HOURS>& bands);

} // namespace kvt

class CKvtDevice : public CDeviceType {
    DECLARE_SERIAL(CKvtDevice)
public:
    CKvtDevice();

    // Registers the twelve value classes and reads the registry section; 1.
    int InitDevice() override;
    // Writes the registry section from the fields.
    void SaveDevice() override;
    void GetDeviceTypeName(CString& name, int32_t variant) const override;
    int GetDeviceTypeLen() const override;

    // 1 for a QDB or QDC type word (16-bit voltage samples); the firmware does not matter.
    static int IsLongU(uint16_t typeWord, uint16_t firmware);

    KvtRangeSettings m_settings;
    int32_t m_bSwitchCurrent = 1;
};

// The registered KVT type, or null while the library is not started.
CKvtDevice* GetKvtDevice();
// Its settings, or the defaults of a type that has read no registry.
const KvtRangeSettings& KvtSettings();
