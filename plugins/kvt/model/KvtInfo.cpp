/*
 * Converts the three stored KVT records between their in-memory structs and fixed little-endian
 * byte layouts. Every field is written and read through a named offset, so the struct's member
 * order and padding have no influence on the stored form. Each encoder and its decoder use the
 * same offsets and must change together, or stored records would be misread. The functions keep no
 * state and check no values; a caller cuts the information block into records with the helpers of
 * the header.
 */
#include "plugins/kvt/model/KvtInfo.h"

#include "framework/core/ByteFields.h"

#include <algorithm>

namespace kvt {

namespace {

using namespace fw::le;

// KVTINFO
constexpr size_t kVoltGroups = 0;
constexpr size_t kVoltLink = 4;
constexpr size_t kOutlets = 8;
constexpr size_t kOutletLink = 12;
constexpr size_t kFirstCurrScale = 16;
constexpr size_t kCurrScales = 20;
constexpr size_t kFreqs = 24;
constexpr size_t kFreqKind = 28;
constexpr size_t kFirstFreq = 32;
constexpr size_t kTemps = 36;
constexpr size_t kTempKind = 40;
constexpr size_t kFirstTemp = 44;
// The two 64-bit times take 8 bytes each, so the 32-bit fields resume at 64.
constexpr size_t kBegin = 48;
constexpr size_t kInterval = 56;
constexpr size_t kSamples = 64;
constexpr size_t kCapacity = 68;
constexpr size_t kWriteRow = 72;
constexpr size_t kStatus3Bit0 = 76;
constexpr size_t kStatus36Zero = 80;
// Two bytes wide in a four-byte slot; the next field starts at 88.
constexpr size_t kSerial = 84;
constexpr size_t kComments = 88;
constexpr size_t kContact = 92;
constexpr size_t kContactChannel = 96;
constexpr size_t kStatus13 = 100;
constexpr size_t kStatus14 = 104;
constexpr size_t kOlderValue = 108;
// This and the power kind are single bytes; with the two unused bytes behind them they fill one
// 32-bit slot.
constexpr size_t kSampleMode = 112;
constexpr size_t kPowerKind = 113;
constexpr size_t kUnused114 = 114;
constexpr size_t kMoreOutages = 116;
constexpr size_t kHarmWord = 120;
constexpr size_t kTempCal40 = 124;
constexpr size_t kTempCal200 = 128;
constexpr size_t kConnection = 132;
constexpr size_t kStatus13Bit1 = 136;
// 44 bytes from 140 end exactly at KVTINFO_SIZE.
constexpr size_t kUnused140 = 140;

// Voltage group record
constexpr size_t kgVoltages = 0;
constexpr size_t kgFirstChannel = 4;
constexpr size_t kgKind = 8;
constexpr size_t kgVtPrimary = 12;
constexpr size_t kgViaVt = 16;
constexpr size_t kgFactor = 20;
constexpr size_t kgHarmPhases = 24;
constexpr size_t kgFirstThd = 28;
constexpr size_t kgHarmOrders = 32;
constexpr size_t kgFirstHarm = 36;
constexpr size_t kgVtSecondary = 40;
// 12 bytes from 44 end exactly at KVT_VOLTGROUP_SIZE.
constexpr size_t kgUnused44 = 44;

// Outlet record
constexpr size_t koUnused0 = 0;
constexpr size_t koCurrents = 4;
constexpr size_t koFirstCurrent = 8;
constexpr size_t koCurrKind = 12;
constexpr size_t koNeutral = 16;
constexpr size_t koPfOn = 20;
constexpr size_t koFirstPf = 24;
constexpr size_t koPfKind = 28;
// Two arrays of three 32-bit values lie one after the other: the flags at 32, 36 and 40, the
// indexes at 44, 48 and 52.
constexpr size_t koComputed = 32;      // three flags
constexpr size_t koComputedIndex = 44; // three value indexes
constexpr size_t koCtPrimary = 56;
constexpr size_t koNeutralPrimary = 60;
constexpr size_t koNominalPower = 64;
constexpr size_t koNotebookWord = 68;
constexpr size_t koPhaseFactor = 72;
constexpr size_t koNeutralFactor = 76;
constexpr size_t koPowers = 80;
constexpr size_t koFirstPower = 84;
constexpr size_t koPowerFlags = 88;
constexpr size_t koUnused92 = 92;
constexpr size_t koHarmPhases = 96;
constexpr size_t koFirstThd = 100;
constexpr size_t koHarmOrders = 104;
constexpr size_t koFirstHarm = 108;
// 16 bytes from 112 end exactly at KVT_OUTLET_SIZE.
constexpr size_t koUnused112 = 112;

// The length comes from the array's type, so the member's declared size decides how many bytes are
// copied; it must match the gap in the layout, or a neighbouring field is overwritten.
template <size_t N> void PutRaw(uint8_t* p, const std::array<uint8_t, N>& bytes) {
    std::copy(bytes.begin(), bytes.end(), p);
}
template <size_t N> void GetRaw(std::array<uint8_t, N>& bytes, const uint8_t* p) {
    std::copy(p, p + N, bytes.begin());
}

} // namespace

void EncodeKvtInfo(const KVTINFO& info, std::span<uint8_t, KVTINFO_SIZE> out) {
    uint8_t* p = out.data();
    // Clears the padding after the serial number (86-87) and after status byte 13 (102-103), which
    // no Put call below touches. Without it those bytes would keep whatever the caller's buffer
    // held.
    std::fill(out.begin(), out.end(), uint8_t{0});
    PutU32(p + kVoltGroups, info.voltGroups);
    // KVTINFO has no member for the link slots; an address would mean nothing once the record is
    // stored.
    PutU32(p + kVoltLink, 0);
    PutU32(p + kOutlets, info.outlets);
    PutU32(p + kOutletLink, 0);
    PutU32(p + kFirstCurrScale, info.firstCurrScale);
    PutU32(p + kCurrScales, info.currScales);
    PutI32(p + kFreqs, info.freqs);
    PutI32(p + kFreqKind, info.freqKind);
    PutI32(p + kFirstFreq, info.firstFreq);
    PutI32(p + kTemps, info.temps);
    PutI32(p + kTempKind, info.tempKind);
    PutI32(p + kFirstTemp, info.firstTemp);
    PutI64(p + kBegin, info.begin);
    PutI64(p + kInterval, info.interval);
    PutU32(p + kSamples, info.samples);
    PutU32(p + kCapacity, info.capacity);
    PutU32(p + kWriteRow, info.writeRow);
    PutU32(p + kStatus3Bit0, info.status3Bit0);
    PutU32(p + kStatus36Zero, info.status36Zero);
    PutU16(p + kSerial, info.serial);
    PutI32(p + kComments, info.comments);
    PutU32(p + kContact, info.contact);
    PutI32(p + kContactChannel, info.contactChannel);
    PutU16(p + kStatus13, info.status13);
    PutU32(p + kStatus14, info.status14);
    PutI32(p + kOlderValue, info.olderValue);
    p[kSampleMode] = info.sampleMode;
    p[kPowerKind] = info.powerKind;
    // Raw bytes are put back as they were read, so content this code does not interpret survives a
    // load and store.
    PutRaw(p + kUnused114, info.unused114);
    PutU32(p + kMoreOutages, info.moreOutages);
    PutU32(p + kHarmWord, info.harmWord);
    PutI32(p + kTempCal40, info.tempCal40);
    PutI32(p + kTempCal200, info.tempCal200);
    PutU32(p + kConnection, info.connection);
    PutU32(p + kStatus13Bit1, info.status13Bit1);
    PutRaw(p + kUnused140, info.unused140);
}

// The link slots and the padding are skipped, so whatever they held becomes 0 when the record is
// encoded again. Counts are taken as stored: a voltGroups of 5 decodes as 5, and InfoCountsValid
// has to be asked before the counts are used to find records in the information block.
KVTINFO DecodeKvtInfo(std::span<const uint8_t, KVTINFO_SIZE> in) {
    const uint8_t* p = in.data();
    KVTINFO info;
    info.voltGroups = GetU32(p + kVoltGroups);
    info.outlets = GetU32(p + kOutlets);
    info.firstCurrScale = GetU32(p + kFirstCurrScale);
    info.currScales = GetU32(p + kCurrScales);
    info.freqs = GetI32(p + kFreqs);
    info.freqKind = GetI32(p + kFreqKind);
    info.firstFreq = GetI32(p + kFirstFreq);
    info.temps = GetI32(p + kTemps);
    info.tempKind = GetI32(p + kTempKind);
    info.firstTemp = GetI32(p + kFirstTemp);
    info.begin = GetI64(p + kBegin);
    info.interval = GetI64(p + kInterval);
    info.samples = GetU32(p + kSamples);
    info.capacity = GetU32(p + kCapacity);
    info.writeRow = GetU32(p + kWriteRow);
    info.status3Bit0 = GetU32(p + kStatus3Bit0);
    info.status36Zero = GetU32(p + kStatus36Zero);
    info.serial = GetU16(p + kSerial);
    info.comments = GetI32(p + kComments);
    info.contact = GetU32(p + kContact);
    info.contactChannel = GetI32(p + kContactChannel);
    // Stored as 16 bits; reading 32 here would take in the padding as well.
    info.status13 = GetU16(p + kStatus13);
    info.status14 = GetU32(p + kStatus14);
    info.olderValue = GetI32(p + kOlderValue);
    info.sampleMode = p[kSampleMode];
    info.powerKind = p[kPowerKind];
    GetRaw(info.unused114, p + kUnused114);
    info.moreOutages = GetU32(p + kMoreOutages);
    info.harmWord = GetU32(p + kHarmWord);
    info.tempCal40 = GetI32(p + kTempCal40);
    info.tempCal200 = GetI32(p + kTempCal200);
    info.connection = GetU32(p + kConnection);
    info.status13Bit1 = GetU32(p + kStatus13Bit1);
    GetRaw(info.unused140, p + kUnused140);
    return info;
}

// No clearing is needed first: eleven 32-bit fields cover bytes 0-43 and the raw bytes 44-55, so
// the whole record is written. A new field has to be taken out of the unused bytes to keep this
// true and the size unchanged.
void EncodeVoltGroup(const KvtVoltGroup& g, std::span<uint8_t, KVT_VOLTGROUP_SIZE> out) {
    uint8_t* p = out.data();
    PutI32(p + kgVoltages, g.voltages);
    PutI32(p + kgFirstChannel, g.firstChannel);
    PutI32(p + kgKind, g.kind);
    PutI32(p + kgVtPrimary, g.vtPrimary);
    PutI32(p + kgViaVt, g.viaVt);
    PutF32(p + kgFactor, g.factor);
    PutI32(p + kgHarmPhases, g.harmPhases);
    PutI32(p + kgFirstThd, g.firstThd);
    PutI32(p + kgHarmOrders, g.harmOrders);
    PutI32(p + kgFirstHarm, g.firstHarm);
    PutI32(p + kgVtSecondary, g.vtSecondary);
    PutRaw(p + kgUnused44, g.unused44);
}

// The struct's defaults, factor 1 and VT secondary 100, do not survive decoding: a stored 0 stays
// 0, and a caller that divides by such a field must handle it.
KvtVoltGroup DecodeVoltGroup(std::span<const uint8_t, KVT_VOLTGROUP_SIZE> in) {
    const uint8_t* p = in.data();
    KvtVoltGroup g;
    g.voltages = GetI32(p + kgVoltages);
    g.firstChannel = GetI32(p + kgFirstChannel);
    g.kind = GetI32(p + kgKind);
    g.vtPrimary = GetI32(p + kgVtPrimary);
    g.viaVt = GetI32(p + kgViaVt);
    g.factor = GetF32(p + kgFactor);
    g.harmPhases = GetI32(p + kgHarmPhases);
    g.firstThd = GetI32(p + kgFirstThd);
    g.harmOrders = GetI32(p + kgHarmOrders);
    g.firstHarm = GetI32(p + kgFirstHarm);
    g.vtSecondary = GetI32(p + kgVtSecondary);
    GetRaw(g.unused44, p + kgUnused44);
    return g;
}

// Fields and unused areas together cover all 128 bytes, so nothing of the buffer's earlier content
// remains.
void EncodeOutlet(const KvtOutlet& o, std::span<uint8_t, KVT_OUTLET_SIZE> out) {
    uint8_t* p = out.data();
    PutRaw(p + koUnused0, o.unused0);
    PutI32(p + koCurrents, o.currents);
    PutI32(p + koFirstCurrent, o.firstCurrent);
    PutI32(p + koCurrKind, o.currKind);
    PutI32(p + koNeutral, o.neutral);
    PutI32(p + koPfOn, o.pfOn);
    PutI32(p + koFirstPf, o.firstPf);
    PutI32(p + koPfKind, o.pfKind);
    // Each pass writes one flag and its index 12 bytes further on: for i = 1, the reactive power,
    // these are bytes 36 and 48.
    for (size_t i = 0; i < 3; ++i) {
        PutI32(p + koComputed + 4 * i, o.computed[i]);
        PutI32(p + koComputedIndex + 4 * i, o.computedIndex[i]);
    }
    // Handled as unsigned because bit 31 is a flag for the 5 A secondary; as a signed number such
    // a value would turn negative.
    PutU32(p + koCtPrimary, o.ctPrimary);
    PutU32(p + koNeutralPrimary, o.neutralPrimary);
    PutF32(p + koNominalPower, o.nominalPower);
    PutI32(p + koNotebookWord, o.notebookWord);
    PutF32(p + koPhaseFactor, o.phaseFactor);
    PutF32(p + koNeutralFactor, o.neutralFactor);
    PutI32(p + koPowers, o.powers);
    PutI32(p + koFirstPower, o.firstPower);
    PutI32(p + koPowerFlags, o.powerFlags);
    PutRaw(p + koUnused92, o.unused92);
    PutI32(p + koHarmPhases, o.harmPhases);
    PutI32(p + koFirstThd, o.firstThd);
    PutI32(p + koHarmOrders, o.harmOrders);
    PutI32(p + koFirstHarm, o.firstHarm);
    PutRaw(p + koUnused112, o.unused112);
}

// The span must begin at OutletOffset: byte 56 of the information block when a voltage group
// record precedes it, byte 0 when there is none.
KvtOutlet DecodeOutlet(std::span<const uint8_t, KVT_OUTLET_SIZE> in) {
    const uint8_t* p = in.data();
    KvtOutlet o;
    GetRaw(o.unused0, p + koUnused0);
    o.currents = GetI32(p + koCurrents);
    o.firstCurrent = GetI32(p + koFirstCurrent);
    o.currKind = GetI32(p + koCurrKind);
    o.neutral = GetI32(p + koNeutral);
    o.pfOn = GetI32(p + koPfOn);
    o.firstPf = GetI32(p + koFirstPf);
    o.pfKind = GetI32(p + koPfKind);
    // Mirrors the encoder's loop, with the same stride of 4 in both arrays.
    for (size_t i = 0; i < 3; ++i) {
        o.computed[i] = GetI32(p + koComputed + 4 * i);
        o.computedIndex[i] = GetI32(p + koComputedIndex + 4 * i);
    }
    o.ctPrimary = GetU32(p + koCtPrimary);
    o.neutralPrimary = GetU32(p + koNeutralPrimary);
    o.nominalPower = GetF32(p + koNominalPower);
    o.notebookWord = GetI32(p + koNotebookWord);
    o.phaseFactor = GetF32(p + koPhaseFactor);
    o.neutralFactor = GetF32(p + koNeutralFactor);
    o.powers = GetI32(p + koPowers);
    o.firstPower = GetI32(p + koFirstPower);
    o.powerFlags = GetI32(p + koPowerFlags);
    // Both inner gaps and the tail are read into their own arrays, so that EncodeOutlet can return
    // them to the same places.
    GetRaw(o.unused92, p + koUnused92);
    o.harmPhases = GetI32(p + koHarmPhases);
    o.firstThd = GetI32(p + koFirstThd);
    o.harmOrders = GetI32(p + koHarmOrders);
    o.firstHarm = GetI32(p + koFirstHarm);
    GetRaw(o.unused112, p + koUnused112);
    return o;
}

} // namespace kvt
