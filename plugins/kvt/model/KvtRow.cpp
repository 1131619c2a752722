/*
 * Turns the raw bytes of one sample row into float channel values. The RowDecoder constructor
 * walks a RecordLayout once and, through Add, lists the fields in byte order; Decode then runs
 * along that list with a moving offset, passes each field to its decoding function and stores the
 * result under the field's channel. Totals of power sets come last, as they are summed from
 * channels already stored. The free RowSize works out the byte count separately from the same
 * layout, so a change of the row format has to be made there and in the constructor.
 */
#include "plugins/kvt/model/KvtRow.h"

#include "framework/core/ByteFields.h"
#include "kernel/base/PhHelpers.h"
#include "plugins/kvt/model/KvtTypeWord.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace kvt {

namespace {

constexpr uint16_t kFirmwareSteppedFrequency = 64;
constexpr uint16_t kFirmwareSigned = 80;
constexpr uint16_t kFirmwareUnscaledPowerLast = 85;
constexpr int kMaxPowerFactors = 3;
constexpr int kPhaseCurrents = 3;

float None() {
    return PH_NOVALUE;
}

// Four currents with pfOn set still give three bytes. RowSize and the constructor both ask here,
// which keeps the byte count and the field list in step.
int PowerFactorCount(const KvtOutlet& o) {
    return o.pfOn ? std::clamp(o.currents, 0, kMaxPowerFactors) : 0;
}

// Channels of a power set: the phases, and their total when there are more than two.
int PowerSetChannels(int powers) {
    return powers + (powers > 2 ? 1 : 0);
}

// Each phase sends its THD byte besides its orders, hence the + 1: one phase with 2 orders takes 3
// bytes. When both parts exist, the voltage group's order count serves the outlet too.
int HarmonicBytes(const RecordLayout& c) {
    const int phases = (c.group ? c.group->harmPhases : 0) + (c.outlet ? c.outlet->harmPhases : 0);
    const int orders = c.group ? c.group->harmOrders : (c.outlet ? c.outlet->harmOrders : 0);
    return std::max(phases, 0) * (std::max(orders, 0) + 1);
}

} // namespace

float DecodeVoltage8(uint8_t raw, bool viaVt, float factor, uint32_t connection) {
    if (raw == 0xFF) return None();
    const bool doubled = connection == KVT_CONNECTION_TWO_VOLTAGES;
    if (viaVt) return static_cast<float>(raw * 0.5 * factor * (doubled ? 2.0 : 1.0));
    // Directly measured: raw + 50 volts, or twice the raw with two voltages.
    if (raw == 0) return 0.0f;
    // The test for 0 has to come first, or raw 0 would read as 50 volts.
    return static_cast<float>(doubled ? 2.0 * raw : raw + 50.0);
}

float DecodeVoltage16(uint16_t raw, bool viaVt, float factor) {
    if (raw == 0xFFFF) return None();
    const double v = raw * 0.1;
    return static_cast<float>(viaVt ? v * factor : v);
}

float DecodeCurrent(uint16_t raw, int index, uint16_t firmware, bool profile, float phaseFactor,
                    float neutralFactor) {
    const bool further = index >= kPhaseCurrents;
    const float factor = further && !profile ? neutralFactor : phaseFactor;
    double v = 0.0;
    if (firmware >= kFirmwareSigned) {
        if (!further) {
            if (raw == 0x7FFF) return None();
            v = static_cast<int16_t>(raw);
        } else {
            if (raw == 0xFFFF) return None();
            v = profile ? raw : static_cast<int16_t>(raw);
        }
    } else {
        if (raw == 0xFFFF) return None();
        v = raw;
    }
    return static_cast<float>(v * factor);
}

float DecodePowerFactor(int8_t c, uint16_t typeWord) {
    if (c > 100 || c < -100) return None();
    // This case needs its own line, since the formula below gives -1 - (-1) = 0 for -100 under any
    // type word.
    if (c == -100) return PfMinusHundredIsTwo(typeWord) ? 2.0f : 0.0f;
    const double f = c * 0.01;
    return static_cast<float>(f >= 0 ? 1.0 - f : -1.0 - f);
}

float DecodeFrequency(uint8_t b, uint16_t firmware) {
    if (b == 0xFF) return None();
    int counted = b;
    // Byte 200 counts as 178 + 22 x 5 = 288 and gives 66.0 Hz, with older firmware 57.2. At 178
    // both rules agree, so the scale has no jump.
    if (firmware >= kFirmwareSteppedFrequency && b > 178) counted = 178 + (b - 178) * 5;
    return static_cast<float>(counted * 0.1 + 37.2);
}

float DecodeTemperature(uint8_t b, uint16_t typeWord, uint16_t firmware, int32_t cal40,
                        int32_t cal200) {
    if (IsLongU(typeWord)) {
        if (b == 0xFF || firmware < 96) return None();
        // 0.00625 is 1 / 160, the distance from raw 40 to raw 200. With cal40 = 200 and cal200 =
        // 360, byte 120 gives 0.1 x (200 + 80 x 160 x 0.00625) = 28.0 degrees; bytes outside 40 to
        // 200 follow the same line.
        return static_cast<float>(0.1 * (cal40 + (b - 40) * double(cal200 - cal40) * 0.00625));
    }
    if (b == 0x7F) return None();
    return static_cast<float>(static_cast<int8_t>(b));
}

float DecodePower(uint32_t raw, uint16_t firmware, float voltageFactor, float currentFactor) {
    double v = 0.0;
    if (firmware >= kFirmwareSigned) {
        if (raw == 0x7FFFFFFF) return None();
        v = static_cast<int32_t>(raw);
    } else {
        if (raw == 0xFFFFFFFE || raw == 0xFFFFFFFF) return None();
        v = raw;
    }
    if (firmware < kFirmwareSigned || firmware > kFirmwareUnscaledPowerLast) v *= 0.01;
    return SETRNG(v * voltageFactor * currentFactor);
}

float DecodeThd(uint8_t b) {
    if (b == 0xFF) return None();
    // Byte 150 counts 100 + 50 x 5 = 350 half percents, so 175 %; byte 210 counts 600 + 10 x 20 =
    // 800, so 400 %.
    int g = b;
    if (b > 200)
        g = 600 + (b - 200) * 20;
    else if (b > 100)
        g = 100 + (b - 100) * 5;
    return static_cast<float>(g * 0.5);
}

float DecodeHarmonic(int8_t c, bool spectrum) {
    if (c == 0x7F) return None();
    const int a = std::abs(int{c});
    if (spectrum) return static_cast<float>(a);
    int v = a;
    if (a > 90)
        v = 650 + (a - 90) * 50;
    else if (a > 70)
        v = 150 + (a - 70) * 25;
    else if (a > 50)
        v = 50 + (a - 50) * 5;
    return static_cast<float>(v * 0.1);
}

// RowDecoder does not call this; it reads the group's factor field, which has to be filled before
// the decoder is built.
float VoltageFactor(const KvtVoltGroup& group) {
    if (!group.viaVt || group.vtPrimary == 100) return 1.0f;
    // The replacement also keeps a secondary of 0 out of the division: 22000 over 110 is 200,
    // while 20 counts as 100 and gives 220.
    const int32_t secondary =
        group.vtSecondary < 50 || group.vtSecondary > 500 ? 100 : group.vtSecondary;
    return static_cast<float>(static_cast<double>(group.vtPrimary) / secondary);
}

CurrentFactors CurrentFactorsOf(uint16_t typeWord, uint32_t ctPrimary, uint32_t neutralPrimary) {
    // Bit 31 is masked off both primaries; in ctPrimary it is a flag. Outside the QDA a clear flag
    // means a factor of 5: 400 gives 400 x 5 x 0.0000625 = 0.125, with the flag set 0.025.
    double p = ctPrimary & 0x7FFFFFFFu;
    double n = neutralPrimary & 0x7FFFFFFFu;
    if (ModelOf(typeWord) == Model::Qda) {
        if ((typeWord & 0xFF) == 2) {
            p *= 0.5;
        } else {
            p *= 0.1;
            n *= 0.5;
        }
    } else if (!(ctPrimary & 0x80000000u)) {
        p *= 5.0;
    }
    return {static_cast<float>(p * 0.0000625), static_cast<float>(n * 0.0000625)};
}

int RowSize(const RecordLayout& c) {
    int size = 0;
    if (c.group) size += std::max(c.group->voltages, 0) * (IsLongU(c.typeWord) ? 2 : 1);
    if (c.outlet) {
        const KvtOutlet& o = *c.outlet;
        const int powers = std::max(o.powers, 0);
        size += std::max(o.currents, 0) * 2 + PowerFactorCount(o) + powers * 4;
        if (o.powerFlags & KVT_POWER_PAIRS) size += powers * 4;
    }
    size += c.info.contact ? 1 : 0;
    size += std::max(c.info.temps, 0) + std::max(c.info.freqs, 0);
    size += HarmonicBytes(c);
    return size;
}

// Works on its own copy of the layout. The order of the Add calls is the order of the bytes in a
// row, so moving one shifts the fields after it; channels come from the layout and follow no such
// order.
RowDecoder::RowDecoder(const RecordLayout& layout) : layout_(layout) {
    const RecordLayout& c = layout_;
    const bool longU = IsLongU(c.typeWord);
    if (c.group) {
        viaVt_ = c.group->viaVt != 0;
        voltageFactor_ = c.group->factor;
        for (int i = 0; i < c.group->voltages; ++i)
            Add(longU ? Kind::Voltage16 : Kind::Voltage8, longU ? 2 : 1, c.group->firstChannel + i);
    }
    if (c.outlet) {
        const KvtOutlet& o = *c.outlet;
        for (int i = 0; i < o.currents; ++i) Add(Kind::Current, 2, o.firstCurrent + i, i);
        for (int i = 0; i < PowerFactorCount(o); ++i) Add(Kind::PowerFactor, 1, o.firstPf + i);
    }
    for (int i = 0; i < c.info.freqs; ++i) Add(Kind::Frequency, 1, c.info.firstFreq + i);
    for (int i = 0; i < c.info.temps; ++i) Add(Kind::Temperature, 1, c.info.firstTemp + i);
    if (c.info.contact) {
        contactChannel_ = c.info.contactChannel;
        Add(Kind::Contact, 1, contactChannel_);
    }
    if (c.outlet) {
        const KvtOutlet& o = *c.outlet;
        const int sets = (o.powerFlags & KVT_POWER_PAIRS) ? 2 : 1;
        for (int set = 0; set < sets && o.powers > 0; ++set) {
            // With three powers from channel 9 the sets begin at 9 and 13, and their totals go to
            // 12 and 16.
            const int first = o.firstPower + set * PowerSetChannels(o.powers);
            for (int i = 0; i < o.powers; ++i) Add(Kind::Power, 4, first + i);
            if (o.powers > 2) {
                // A total has no bytes in the row, so it stays out of fields_ and channels_ has to
                // be raised here by hand.
                totals_.push_back({first, o.powers, first + o.powers});
                channels_ = std::max(channels_, first + o.powers + 1);
            }
        }
    }
    spectrum_ = (c.info.harmWord & (1u << 25)) != 0;
    const int orders = c.group ? c.group->harmOrders : (c.outlet ? c.outlet->harmOrders : 0);
    if (c.group) {
        for (int i = 0; i < c.group->harmPhases; ++i) Add(Kind::Thd, 1, c.group->firstThd + i);
        for (int i = 0; i < c.group->harmPhases * orders; ++i)
            Add(Kind::Harmonic, 1, c.group->firstHarm + i);
    }
    if (c.outlet) {
        for (int i = 0; i < c.outlet->harmPhases; ++i) Add(Kind::Thd, 1, c.outlet->firstThd + i);
        for (int i = 0; i < c.outlet->harmPhases * orders; ++i)
            Add(Kind::Harmonic, 1, c.outlet->firstHarm + i);
    }
}

void RowDecoder::Add(Kind kind, int width, int channel, int index) {
    rowSize_ += width;
    // A field of a negative channel is read over and goes nowhere.
    fields_.push_back({kind, channel, index});
    channels_ = std::max(channels_, channel + 1);
}

void RowDecoder::Decode(std::span<const uint8_t> row, std::span<float> out) const {
    const RecordLayout& c = layout_;
    // A field that the row does not hold in full is missing (a short row never reads past it).
    size_t at = 0;
    // The offset moves on even when a field does not fit, so once one is missing all later ones
    // are missing too, and none is read from a wrong place.
    const auto take = [&](size_t width) -> const uint8_t* {
        const uint8_t* p = at + width <= row.size() ? row.data() + at : nullptr;
        at += width;
        return p;
    };
    for (const Field& f : fields_) {
        // A missing field is stored as well, so its channel does not keep the value of an earlier
        // row.
        float v = None();
        switch (f.kind) {
        case Kind::Voltage8:
            if (const uint8_t* p = take(1))
                v = DecodeVoltage8(p[0], viaVt_, voltageFactor_, c.info.connection);
            break;
        case Kind::Voltage16:
            if (const uint8_t* p = take(2))
                v = DecodeVoltage16(fw::be::GetU16(p), viaVt_, voltageFactor_);
            break;
        // Current and Power fields are listed only when the layout has an outlet, so the optional
        // holds a value here.
        case Kind::Current:
            if (const uint8_t* p = take(2))
                v = DecodeCurrent(fw::be::GetU16(p), f.index, c.firmware, c.profile,
                                  c.outlet->phaseFactor, c.outlet->neutralFactor);
            break;
        case Kind::PowerFactor:
            if (const uint8_t* p = take(1))
                v = DecodePowerFactor(static_cast<int8_t>(p[0]), c.typeWord);
            break;
        case Kind::Frequency:
            if (const uint8_t* p = take(1)) v = DecodeFrequency(p[0], c.firmware);
            break;
        case Kind::Temperature:
            if (const uint8_t* p = take(1))
                v = DecodeTemperature(p[0], c.typeWord, c.firmware, c.info.tempCal40,
                                      c.info.tempCal200);
            break;
        case Kind::Contact:
            // The byte becomes the bit pattern of the float, not its value, and has to be read
            // back with bit_cast.
            if (const uint8_t* p = take(1); p && p[0] != kContactNone)
                v = std::bit_cast<float>(uint32_t{p[0]});
            break;
        case Kind::Power:
            if (const uint8_t* p = take(4))
                v = DecodePower(fw::be::GetU32(p), c.firmware, voltageFactor_,
                                c.outlet->phaseFactor);
            break;
        case Kind::Thd:
            if (const uint8_t* p = take(1)) v = DecodeThd(p[0]);
            break;
        case Kind::Harmonic:
            if (const uint8_t* p = take(1))
                v = DecodeHarmonic(static_cast<int8_t>(p[0]), spectrum_);
            break;
        }
        if (f.channel >= 0 && static_cast<size_t>(f.channel) < out.size())
            out[static_cast<size_t>(f.channel)] = v;
    }
    for (const Total& t : totals_) {
        if (static_cast<size_t>(t.channel) >= out.size()) continue;
        double sum = 0.0;
        bool missing = false;
        for (int i = 0; i < t.count; ++i) {
            const size_t ch = static_cast<size_t>(t.first + i);
            const float v = ch < out.size() ? out[ch] : None();
            // One missing phase voids the total, since the sum of the others would pass for the
            // whole.
            if (ISPWOFF(v)) missing = true;
            sum += v;
        }
        out[static_cast<size_t>(t.channel)] = missing ? None() : static_cast<float>(sum);
    }
}

} // namespace kvt
