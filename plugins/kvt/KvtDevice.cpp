/*
 * Reads, holds and writes the settings of the KVT device type and turns their registry texts into
 * numbers and back. The constructor fills in defaults, InitDevice replaces them from the registry
 * section, and SaveDevice writes the same values under the same names, so a value added to one
 * needs its match in the other. Other code gets the settings through KvtSettings, which also
 * answers while no device is registered.
 */
#include "plugins/kvt/KvtDevice.h"

#include "framework/core/Archive.h"
#include "framework/core/Numbers.h"
#include "kernel/base/PhProfile.h"
#include "kernel/look/PhValClass.h"
#include "kernel/records/TraseDoc.h"
#include "plugins/kvt/KvtDoc.h"
#include "plugins/kvt/SetKvtRngPage.h"
#include "plugins/kvt/model/KvtTypeWord.h"

#include <string_view>

IMPLEMENT_SERIAL(CKvtDevice, CDeviceType, 0)

namespace {

constexpr const char* kBeginOfDay = "Begin of day";
constexpr const char* kPayBands = "Pay bands";
constexpr const char* kPredefRanges = "Predef Ranges";
constexpr const char* kSwitchCurrent = "Switch Current";
constexpr const char* kDefaultPayBands = "111111111111111111111111";

constexpr ValueClassDef kValueClasses[] = {
    {"Voltage", "U", "V", 22002, "U", "V"},
    {"Current", "I", "A", 22003, "I", "A"},
    {"PwFactor", "PF", " ", 22004, "PF", " "},
    {"Power", "P", "W", 22005, "PQS", " "},
    {"Power.Cin", "P", "W", 22006},
    {"Power.Jal", "Q", "var", 22007},
    {"Power.Zdan", "S", "VA", 22008},
    {"Temp", "T", "C", 22009, "T", "C"},
    {"Freq", "f", "Hz", 22010, "f", "Hz"},
    {"THD", "THD", "%", 22012, "THD", "%"},
    {"Harm", "H", "%", 22013, "H(N)", "%"},
    {"Spectrum", "N", "", 22014, "N(H)", ""},
};

// The defaults, before the registry is read.
KvtRangeSettings DefaultSettings() {
    KvtRangeSettings s;
    // The default text is passed as its own fallback. Only the stored pairs 0 to 7 are filled;
    // pairs 8 to 11 stay at 0, 0.
    for (int i = 0; i < KVT_STORED_RANGES; ++i)
        s.ranges[static_cast<size_t>(i)] =
            kvt::ParseRangePair(kvt::kRangeValues[i].defaultText, kvt::kRangeValues[i].defaultText);
    s.payBands = kvt::ParsePayBands(kDefaultPayBands);
    return s;
}

} // namespace

namespace kvt {

KvtRangePair ParseRangePair(const char* text, const char* defaultText) {
    // The pair is assigned only after both numbers are read, so a text such as "180" never mixes
    // its one number with the default. The second read starts where the first stopped: for "180
    // 260" it gets " 260".
    const auto read = [](const char* s, KvtRangePair* pair) {
        std::string_view rest(s ? s : "");
        size_t used = 0;
        const auto a = fw::ParseDoubleC(rest, &used);
        if (!a) return false;
        rest.remove_prefix(used);
        const auto b = fw::ParseDoubleC(rest, &used);
        if (!b) return false;
        *pair = {static_cast<float>(*a), static_cast<float>(*b)};
        return true;
    };
    KvtRangePair pair;
    if (!read(text, &pair)) read(defaultText, &pair);
    return pair;
}

// One decimal is kept, so a limit of 207.26 is stored as 207.3 and comes back as that after the
// next InitDevice.
CString RangePairText(const KvtRangePair& pair) {
    CString text;
    text.Format("%.1f %.1f", static_cast<double>(pair.min), static_cast<double>(pair.max));
    return text;
}

std::array<int32_t, KVT_HOURS> ParsePayBands(const char* text) {
    std::array<int32_t, KVT_HOURS> bands{};
    const std::string_view s(text ? text : "");
    // Stops at the shorter of the 24 hours and the text: "132" gives bands 0, 2, 1 for hours 0 to
    // 2, and the zeroed array supplies the rest.
    for (size_t h = 0; h < bands.size() && h < s.size(); ++h)
        bands[h] = s[h] >= '1' && s[h] <= '3' ? s[h] - '1' : 0;
    return bands;
}

CString PayBandsText(const std::array<int32_t, KVT_HOURS>& bands) {
    CString text;
    // Writes one character for each hour, with '1' for a band outside 0 to 2, so ParsePayBands can
    // read the result back hour by hour.
    for (int32_t band : bands) text += static_cast<char>('1' + (band >= 0 && band <= 2 ? band : 0));
    return text;
}

} // namespace kvt

CKvtDevice::CKvtDevice() {
    m_nTypeId = DEVTYPE_KVT;
    m_pDocClass = RUNTIME_CLASS(CKvtDoc);
    // Until the family's own view and settings document: the kernel's.
    m_pSettingsDocClass = RUNTIME_CLASS(CTraseDoc);
    m_pSettingsPageClass = RUNTIME_CLASS(CSetKvtRngPage);
    m_nTemplateId = IDR_KVT_RECORD;
    m_nRecordIcon = IDI_KVT_RECORD;
    m_nDeviceIcon = IDI_KVT_DEVICE;
    m_bInstallation = 1;
    m_bProfiles = 1;
    m_pszName = "KV...";
    m_pVariants = kvt::kSubTypes.data();
    // Gives the object usable settings before InitDevice has read the registry.
    m_settings = DefaultSettings();
}

int CKvtDevice::InitDevice() {
    SetValueClasses(kValueClasses);
    CString section;
    GetSettingsRegs(section);
    for (int i = 0; i < KVT_STORED_RANGES; ++i) {
        const kvt::RangeValue& value = kvt::kRangeValues[i];
        const CString text = PhGetProfileString(section, value.name, value.defaultText);
        m_settings.ranges[static_cast<size_t>(i)] = kvt::ParseRangePair(text, value.defaultText);
    }
    // Held as unsigned, so a negative number in the registry turns into a huge one and falls to 0
    // with the other values above 23.
    const unsigned begin = PhGetProfileInt(section, kBeginOfDay, 0);
    m_settings.beginOfDay = begin > 23 ? 0 : static_cast<int32_t>(begin);
    m_settings.payBands =
        kvt::ParsePayBands(PhGetProfileString(section, kPayBands, kDefaultPayBands));
    m_settings.predefRanges = static_cast<int32_t>(PhGetProfileInt(section, kPredefRanges, 0));
    m_bSwitchCurrent = static_cast<int32_t>(PhGetProfileInt(section, kSwitchCurrent, 1));
    return 1;
}

void CKvtDevice::SaveDevice() {
    CString section;
    GetSettingsRegs(section);
    // The batch is opened before the first write and committed after the last; a further value has
    // to be written between the two.
    PhProfileBatch batch;
    for (int i = 0; i < KVT_STORED_RANGES; ++i)
        PhWriteProfileString(section, kvt::kRangeValues[i].name,
                             kvt::RangePairText(m_settings.ranges[static_cast<size_t>(i)]));
    PhWriteProfileInt(section, kBeginOfDay, m_settings.beginOfDay);
    PhWriteProfileString(section, kPayBands, kvt::PayBandsText(m_settings.payBands));
    PhWriteProfileInt(section, kPredefRanges, m_settings.predefRanges);
    PhWriteProfileInt(section, kSwitchCurrent, m_bSwitchCurrent);
    batch.Commit();
}

void CKvtDevice::GetDeviceTypeName(CString& name, int32_t variant) const {
    // Only the low 16 bits of the variant count: they are the type word.
    name = kvt::TypeName(static_cast<uint16_t>(variant));
}

int CKvtDevice::GetDeviceTypeLen() const {
    return static_cast<int>(kvt::kSubTypes.size());
}

int CKvtDevice::IsLongU(uint16_t typeWord, uint16_t /*firmware*/) {
    return kvt::IsLongU(typeWord) ? 1 : 0;
}

CKvtDevice* GetKvtDevice() {
    // The cast gives null for a missing type and for one of another class, so callers have to test
    // the result.
    return dynamic_cast<CKvtDevice*>(GetDeviceType(DEVTYPE_KVT));
}

const KvtRangeSettings& KvtSettings() {
    if (const CKvtDevice* device = GetKvtDevice()) return device->m_settings;
    // Built once, on the first call without a device. With a device the reference leads to its
    // live settings, and later changes to them show through it.
    static const KvtRangeSettings defaults = DefaultSettings();
    return defaults;
}
