#pragma once
// One sample row of a KVT record and its decoding into the record's channels (the indexes of
// the values of its time graph). A row holds, in this order: voltages (2 bytes on QDB and QDC,
// else 1), per outlet its currents (2 bytes) and power factors (1 byte, at most 3), frequencies,
// temperatures, the contact byte, per outlet its powers (4 bytes big-endian, a second set after
// them when the outlet records pairs), then on QDB and QDC the voltage THD and harmonics and the
// current THD and harmonics (1 byte each). A missing sample is the no-value marker.

#include "plugins/kvt/model/KvtInfo.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kvt {

// --- One field, raw to value (the no-value marker where the raw value marks none).
// 8-bit voltage (KVT, QDA): 0xFF none; through a voltage transformer raw x 0.5 x factor, doubled
// with the two-voltage connection; directly 0 for 0, else raw + 50, or 2 x raw with two voltages.
float DecodeVoltage8(uint8_t raw, bool viaVt, float factor, uint32_t connection);
// 16-bit voltage (QDB, QDC): 0xFFFF none; raw x 0.1, x factor through a voltage transformer.
float DecodeVoltage16(uint16_t raw, bool viaVt, float factor);
// Current `index` of an outlet (0-based). From firmware 80 the first three are signed with
// 0x7FFF none, a further one has 0xFFFF none and is signed in a record, unsigned in a profile;
// before, all are unsigned with 0xFFFF none. A further current of a record takes the neutral
// factor, every other the phase factor.
float DecodeCurrent(uint16_t raw, int index, uint16_t firmware, bool profile, float phaseFactor,
                    float neutralFactor);
// Power factor (signed byte): beyond +-100 none; -100 is 2.0 on the recorders that say so by
// their type word, else 0.0; otherwise c / 100 = f gives 1 - f, or -1 - f below 0.
float DecodePowerFactor(int8_t c, uint16_t typeWord);
// Frequency: 0xFF none; from firmware 64 a byte above 178 counts in fives above it;
// b x 0.1 + 37.2 Hz.
float DecodeFrequency(uint8_t b, uint16_t firmware);
// Temperature: on QDB and QDC 0xFF none, else the calibration line through raw 40 and 200
// (tenths of a degree); without calibration (below firmware 96) none. Other models: a signed
// byte in degrees, 0x7F none.
float DecodeTemperature(uint8_t b, uint16_t typeWord, uint16_t firmware, int32_t cal40,
                        int32_t cal200);
// Contact: 0xFF none, else the byte is the bit set.
inline constexpr uint8_t kContactNone = 0xFF;
// Power (32 bits): from firmware 80 signed with 0x7FFFFFFF none, before unsigned with
// 0xFFFFFFFE and 0xFFFFFFFF none; x 0.01 except at firmware 80 to 85; x voltage factor x
// phase-current factor.
float DecodePower(uint32_t raw, uint16_t firmware, float voltageFactor, float currentFactor);
// THD: 0xFF none; steps of 1 to 100, of 5 to 200, of 20 above, in half percents.
float DecodeThd(uint8_t b);
// Harmonic (signed byte, magnitude): 0x7F none; a spectrum count as it is, else steps of 1 to
// 50, 5 to 70, 25 to 90, 50 above, in tenths of a percent.
float DecodeHarmonic(int8_t c, bool spectrum);

// --- Factors of the record's channels.
// The voltage factor: primary / secondary through a voltage transformer whose primary is not
// 100 (a secondary outside 50 .. 500 counts as 100), else 1.
float VoltageFactor(const KvtVoltGroup& group);
// The phase- and neutral-current factors of an outlet by the model of the type word.
struct CurrentFactors {
    float phase = 0.0f;
    float neutral = 0.0f;
};
CurrentFactors CurrentFactorsOf(uint16_t typeWord, uint32_t ctPrimary, uint32_t neutralPrimary);

// --- A whole row. The layout of a record: its description, its records and its recorder.
struct RecordLayout {
    KVTINFO info;
    std::optional<KvtVoltGroup> group; // when the record has one
    std::optional<KvtOutlet> outlet;
    uint16_t typeWord = 0;
    uint16_t firmware = 0;
    bool profile = false; // record kinds 1 and 2
};

// The row size of a layout, as the recorder sends it.
int RowSize(const RecordLayout& layout);

class RowDecoder {
public:
    explicit RowDecoder(const RecordLayout& layout);

    int RowSize() const { return rowSize_; }
    // One more than the highest channel a row fills.
    int Channels() const { return channels_; }
    // The contact channel, or -1.
    int ContactChannel() const { return contactChannel_; }
    // Decodes `row` (RowSize() bytes) into `out` (Channels() entries). The contact channel
    // receives its bit set as the float's bits, or the no-value marker.
    void Decode(std::span<const uint8_t> row, std::span<float> out) const;

private:
    enum class Kind : uint8_t {
        Voltage8,
        Voltage16,
        Current,
        PowerFactor,
        Frequency,
        Temperature,
        Contact,
        Power,
        Thd,
        Harmonic
    };
    struct Field {
        Kind kind;
        int channel;
        int index; // a current's index in its outlet
    };
    struct Total {
        int first; // first phase channel
        int count; // phases
        int channel;
    };
    void Add(Kind kind, int width, int channel, int index = 0);

    RecordLayout layout_;
    std::vector<Field> fields_;
    std::vector<Total> totals_;
    int rowSize_ = 0;
    int channels_ = 0;
    int contactChannel_ = -1;
    float voltageFactor_ = 1.0f;
    bool viaVt_ = false;
    bool spectrum_ = false;
};

} // namespace kvt
