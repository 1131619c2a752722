// The KVT recorder's answers and sample rows decoded without a window: type names, field values
// raw to value under their firmware gates, the status and notebook, the power-off list, the
// request for a block of rows and the ring it walks.

#include "kernel/base/PhHelpers.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/testsupport/LocalTime.h"
#include "plugins/kvt/model/KvtAnswers.h"
#include "plugins/kvt/model/KvtComments.h"
#include "plugins/kvt/model/KvtRow.h"
#include "plugins/kvt/model/KvtTypeWord.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The tests compare results with this marker by == and EXPECT_EQ, which needs a marker that is
// equal to itself; a NaN would fail them all.
constexpr float kNone = PH_NOVALUE;

int64_t At(int year, int month, int day, int hour, int minute, int second = 0) {
    return phtest::LocalTime(year, month, day, hour, minute, second);
}

// Packs two decimal digits into one byte, the tens in the high half, so 31 becomes 0x31. It holds
// for 0 to 99.
uint8_t Bcd(int v) {
    return static_cast<uint8_t>((v / 10) << 4 | (v % 10));
}

// The last two words of the table have bit 13 set along with bit 8. Masked with 0x3900 they give
// 0x2100, which is none of the three listed models, so they are named as KVT and still get their
// interface.
TEST(KvtTypeWord, NamesOfTheSubTypesAndOfInterfaceWords) {
    const struct {
        uint16_t word;
        const char* name;
    } cases[] = {
        {0x0007, "KVT 130/P"},
        {0x0047, "KVT 130/N"},
        {0x000F, "KVT 330/P"},
        {0x004F, "KVT 330/N"},
        {0x002F, "KVT 331/P"},
        {0x006F, "KVT 331/N"},
        {0x001F, "KVT 2-330/P"},
        {0x005F, "KVT 2-330/N"},
        {0x003F, "KVT 2-331/P"},
        {0x007F, "KVT 2-331/N"},
        {0x0102, "QDA 01"},
        {0x0101, "QDA 34"},
        {0x0302, "QDA 01/CAN"},
        {0x0301, "QDA 34/CAN"},
        {0x0900, "QDB 33"},
        {0x0902, "QDB 33R"},
        {0x0903, "QDB 33RT"},
        {0x1100, "QDC 33"},
        {0x1102, "QDC 33R"},
        {0x1703, "QDC 33RT/232"},
        {0x1107, "QDC 33ERT"},
        {0x1307, "QDC 33ERT/CAN"},
        {0x1507, "QDC 33ERT/485"},
        {0x1707, "QDC 33ERT/232"},
        {0x2100 | 0x600, "KVT 000/P/232"},
        {0x237F, "KVT 2-331/N/CAN"},
    };
    for (const auto& c : cases) {
        const CString name = kvt::TypeName(c.word);
        EXPECT_EQ(std::string(name), c.name) << std::hex << c.word;
        // "KVT 2-331/N/CAN" has 15 characters and so reaches the limit exactly.
        EXPECT_LE(name.GetLength(), kvt::kMaxTypeName);
    }
    // This runs over the menu's own list, so a sub-type added there is held to the length limit
    // even before it has a name in the table above.
    for (int32_t word : kvt::kSubTypes)
        EXPECT_LE(kvt::TypeName(static_cast<uint16_t>(word)).GetLength(), kvt::kMaxTypeName);
    EXPECT_TRUE(kvt::IsLongU(0x0903));
    EXPECT_TRUE(kvt::IsLongU(0x1707));
    EXPECT_FALSE(kvt::IsLongU(0x0102));
    EXPECT_FALSE(kvt::IsLongU(0x006F));
}

// Raw values are decoded on both sides of a gate where there is one, such as firmware 63 and 64 or
// 95 and 96, so that a gate moved by one shows up.
TEST(KvtRowFields, RawToValueUnderTheFirmwareGates) {
    // Voltages.
    EXPECT_FLOAT_EQ(kvt::DecodeVoltage8(180, false, 1.0f, 0), 230.0f);
    EXPECT_FLOAT_EQ(kvt::DecodeVoltage8(180, false, 1.0f, KVT_CONNECTION_TWO_VOLTAGES), 360.0f);
    EXPECT_FLOAT_EQ(kvt::DecodeVoltage8(0, false, 1.0f, 0), 0.0f);
    // The transformer path is 180 x 0.5 x 220 = 19800, and the two-voltage connection below
    // doubles it. The 50 volt offset of the direct path plays no part here.
    EXPECT_FLOAT_EQ(kvt::DecodeVoltage8(180, true, 220.0f, 0), 19800.0f);
    EXPECT_FLOAT_EQ(kvt::DecodeVoltage8(180, true, 220.0f, KVT_CONNECTION_TWO_VOLTAGES), 39600.0f);
    // The factor of 220 is passed in but must have no effect without a transformer: 2301 x 0.1 =
    // 230.1.
    EXPECT_FLOAT_EQ(kvt::DecodeVoltage16(2301, false, 220.0f), 230.1f);
    EXPECT_FLOAT_EQ(kvt::DecodeVoltage16(2301, true, 2.0f), 460.2f);
    // Power factors: -100 by the type word, the sign, beyond the range.
    EXPECT_FLOAT_EQ(kvt::DecodePowerFactor(-100, 0x006F), 0.0f);
    // 0x0903 has bits 8 and 11 set, which are bits 0 and 3 of its high byte, so -100 reads 2.0.
    // The high byte of 0x006F is 0.
    EXPECT_FLOAT_EQ(kvt::DecodePowerFactor(-100, 0x0903), 2.0f);
    EXPECT_NEAR(kvt::DecodePowerFactor(10, 0x006F), 0.90f, 1e-6);
    EXPECT_NEAR(kvt::DecodePowerFactor(-10, 0x006F), -0.90f, 1e-6);
    EXPECT_FLOAT_EQ(kvt::DecodePowerFactor(0, 0x006F), 1.0f);
    // Frequency in fives above 178 from firmware 64.
    EXPECT_NEAR(kvt::DecodeFrequency(200, 64), 66.0f, 1e-4);
    EXPECT_NEAR(kvt::DecodeFrequency(200, 63), 57.2f, 1e-4);
    EXPECT_NEAR(kvt::DecodeFrequency(128, 112), 50.0f, 1e-4);
    // Temperatures: signed degrees, or the calibration line on QDB and QDC from firmware 96.
    EXPECT_FLOAT_EQ(kvt::DecodeTemperature(0xF6, 0x006F, 112, 0, 0), -10.0f);
    EXPECT_NEAR(kvt::DecodeTemperature(120, 0x0903, 112, 200, 360), 28.0f, 1e-4);
    EXPECT_EQ(kvt::DecodeTemperature(120, 0x0903, 95, 200, 360), kNone);
    // THD and harmonics by their steps.
    EXPECT_FLOAT_EQ(kvt::DecodeThd(150), 175.0f);
    EXPECT_FLOAT_EQ(kvt::DecodeThd(80), 40.0f);
    EXPECT_FLOAT_EQ(kvt::DecodeThd(210), 400.0f);
    EXPECT_FLOAT_EQ(kvt::DecodeHarmonic(60, false), 10.0f);
    EXPECT_FLOAT_EQ(kvt::DecodeHarmonic(-60, false), 10.0f);
    EXPECT_FLOAT_EQ(kvt::DecodeHarmonic(80, false), 40.0f);
    // 95 lies in the last range: 650 + 5 x 50 = 900 tenths, so 90 %. The value 60 counts 50 + 10 x
    // 5 = 100 and 80 counts 150 + 10 x 25 = 400.
    EXPECT_FLOAT_EQ(kvt::DecodeHarmonic(95, false), 90.0f);
    EXPECT_FLOAT_EQ(kvt::DecodeHarmonic(12, true), 12.0f);
}

TEST(KvtRowFields, CurrentsAndPowersAtFirmware79To86) {
    // The two factors differ tenfold, so a current scaled with the wrong one misses its expected
    // value clearly.
    const float phase = 0.01f, neutral = 0.1f;
    const struct {
        uint16_t firmware;
        uint16_t raw;
        int index;
        bool profile;
        float value;
    } currents[] = {
        {79, 0xFFF6, 0, false, 65526 * 0.01f}, // unsigned before 80
        {80, 0xFFF6, 0, false, -10 * 0.01f},   // signed from 80
        {86, 0xFFF6, 3, false, -10 * 0.1f},    // a fourth current: signed, neutral factor
        {86, 0xFFF6, 3, true, 65526 * 0.01f},  // ... unsigned in a profile, phase factor
        {79, 0x7FFF, 0, false, 32767 * 0.01f}, {80, 0x7FFF, 0, false, kNone},
        {80, 0xFFFF, 3, false, kNone},         {79, 0xFFFF, 0, false, kNone},
    };
    for (const auto& c : currents) {
        // Raw 0x7FFF gives 327.67 at firmware 79 and no value at 80, because the marker changes
        // together with the sign.
        const float v = kvt::DecodeCurrent(c.raw, c.index, c.firmware, c.profile, phase, neutral);
        if (c.value == kNone)
            EXPECT_EQ(v, kNone) << c.firmware << " " << c.raw;
        else
            EXPECT_NEAR(v, c.value, 1e-3) << c.firmware << " " << c.raw << " " << c.index;
    }
    // The factors passed below are 4 and 0.5, so each expected value is the raw one, with or
    // without the 0.01, times 2. Raw 12345 gives 24690 at firmware 85 and 246.9 at 86.
    const struct {
        uint16_t firmware;
        uint32_t raw;
        float value;
    } powers[] = {
        {79, 0xFFFFFF9Cu, 4294967196.0 * 0.01 * 2},
        {79, 0xFFFFFFFEu, kNone},
        {79, 0xFFFFFFFFu, kNone},
        {80, 0xFFFFFF9Cu, -100 * 2.0f},
        {85, 12345, 12345 * 2.0f},
        {86, 12345, 123.45f * 2},
        {80, 0x7FFFFFFFu, kNone},
        {86, 0xFFFFFFFFu, -0.01f * 2},
    };
    for (const auto& c : powers) {
        // The tolerance grows with the value because the expected powers run from -0.02 to about
        // 86 million, and a float keeps only some seven digits.
        const float v = kvt::DecodePower(c.raw, c.firmware, 4.0f, 0.5f);
        if (c.value == kNone)
            EXPECT_EQ(v, kNone) << c.firmware << " " << c.raw;
        else
            EXPECT_NEAR(v, c.value, std::abs(c.value) * 1e-6 + 1e-6) << c.firmware << " " << c.raw;
    }
}

TEST(KvtRowFields, EveryMissingMarker) {
    EXPECT_EQ(kvt::DecodeVoltage8(0xFF, false, 1, 0), kNone);
    // The marker has to be caught before the scaling; otherwise 0xFF would come out as 255 x 0.5 x
    // 220 = 28050.
    EXPECT_EQ(kvt::DecodeVoltage8(0xFF, true, 220, 1), kNone);
    EXPECT_EQ(kvt::DecodeVoltage16(0xFFFF, false, 1), kNone);
    EXPECT_EQ(kvt::DecodePowerFactor(101, 0x006F), kNone);
    // The type word changes the meaning of -100 alone; -101 is out of range on this recorder as
    // well.
    EXPECT_EQ(kvt::DecodePowerFactor(-101, 0x0903), kNone);
    EXPECT_EQ(kvt::DecodeFrequency(0xFF, 112), kNone);
    EXPECT_EQ(kvt::DecodeTemperature(0x7F, 0x006F, 112, 0, 0), kNone);
    EXPECT_EQ(kvt::DecodeTemperature(0xFF, 0x0903, 112, 0, 0), kNone);
    EXPECT_EQ(kvt::DecodeThd(0xFF), kNone);
    EXPECT_EQ(kvt::DecodeHarmonic(0x7F, false), kNone);
    // A spectrum is no exception: 0x7F is tested before the plain count is returned, so it does
    // not read as 127.
    EXPECT_EQ(kvt::DecodeHarmonic(0x7F, true), kNone);
}

TEST(KvtFactors, VoltageTransformerAndCurrentTransformersByModel) {
    KvtVoltGroup g;
    // Without a transformer the factor is 1 even though the primary is set to 22000.
    g.viaVt = 0;
    g.vtPrimary = 22000;
    EXPECT_FLOAT_EQ(kvt::VoltageFactor(g), 1.0f);
    g.viaVt = 1;
    g.vtSecondary = 100;
    EXPECT_FLOAT_EQ(kvt::VoltageFactor(g), 220.0f);
    g.vtSecondary = 110;
    EXPECT_FLOAT_EQ(kvt::VoltageFactor(g), 200.0f);
    g.vtSecondary = 20; // nonsense: 100
    EXPECT_FLOAT_EQ(kvt::VoltageFactor(g), 220.0f);
    // The secondary is still 20 here. A primary of 100 returns 1 before the secondary is looked
    // at.
    g.vtPrimary = 100;
    EXPECT_FLOAT_EQ(kvt::VoltageFactor(g), 1.0f);

    // The QDB word 0x0903 takes the same path as a KVT, with the factor of 5. On the QDA the low
    // byte decides: with 2 the phase primary is halved and the neutral kept, otherwise they are
    // scaled by 0.1 and 0.5.
    const struct {
        uint16_t word;
        uint32_t ct, neutral;
        float phase, neutralFactor;
    } cases[] = {
        {0x006F, 400, 400, 400 * 5 * 0.0000625f, 400 * 0.0000625f},
        {0x006F, 400 | 0x80000000u, 0, 400 * 0.0000625f, 0},
        {0x0903, 1000, 0, 1000 * 5 * 0.0000625f, 0},
        {0x0102, 400, 100, 400 * 0.5f * 0.0000625f, 100 * 0.0000625f},
        {0x0101, 400, 100, 400 * 0.1f * 0.0000625f, 100 * 0.5f * 0.0000625f},
    };
    for (const auto& c : cases) {
        const kvt::CurrentFactors f = kvt::CurrentFactorsOf(c.word, c.ct, c.neutral);
        EXPECT_FLOAT_EQ(f.phase, c.phase) << std::hex << c.word;
        EXPECT_FLOAT_EQ(f.neutral, c.neutralFactor) << std::hex << c.word;
    }
}

// 3 U, 3 I with power factors, f, T (14 bytes), and a three-phase active power with its total.
kvt::RecordLayout SmallLayout(bool powers) {
    kvt::RecordLayout c;
    c.typeWord = 0x006F;
    // Firmware 112 lies above all the gates of the decoder: currents and powers are signed, and
    // powers are scaled by 0.01.
    c.firmware = 112;
    KvtVoltGroup g;
    g.voltages = 3;
    g.firstChannel = 0;
    g.factor = 1.0f;
    c.group = g;
    KvtOutlet o;
    o.currents = 3;
    o.firstCurrent = 3;
    o.pfOn = 1;
    o.firstPf = 6;
    o.phaseFactor = 0.01f;
    // Channels are handed out from 9 on. The powers take four of them, three phases and the total,
    // which moves f and T from 9 and 10 to 13 and 14. The row keeps the powers at its end all the
    // same, so channel order and byte order differ here.
    int next = 9;
    if (powers) {
        o.powers = 3;
        o.firstPower = next;
        next += 4;
    }
    c.outlet = o;
    c.info.freqs = 1;
    c.info.firstFreq = next++;
    c.info.temps = 1;
    c.info.firstTemp = next++;
    return c;
}

TEST(KvtRowDecoder, ARowInTheRecordersOrderGoesToItsChannels) {
    const kvt::RecordLayout c = SmallLayout(true);
    const kvt::RowDecoder decoder(c);
    // The powers add three times four bytes. Their total takes a channel but no bytes, so there
    // are 15 channels for 14 fields.
    EXPECT_EQ(decoder.RowSize(), 14 + 12);
    EXPECT_EQ(kvt::RowSize(c), decoder.RowSize());
    EXPECT_EQ(decoder.Channels(), 15);
    // The currents are 0x03E8 = 1000 and 0x07D0 = 2000, each x 0.01, and then the marker. Power
    // factor 246 is -10 as a signed byte, and 101 is out of range. The frequency is 128 x 0.1 +
    // 37.2 = 50.0. The last power, four times 0xFF, is the valid value -1 and not a marker at this
    // firmware.
    const Bytes row = {180,  181,  0xFF,                   // U
                       0x03, 0xE8, 0x07, 0xD0, 0x7F, 0xFF, // I: 10 A, 20 A, none
                       10,   246,  101,                    // PF
                       128,  20,                           // f, T
                       0,    0,    0x27, 0x10,             // P1 100 x 0.01 x 0.01
                       0,    0,    0x4E, 0x20, 0xFF, 0xFF, 0xFF, 0xFF};
    // The -1 fill tells a channel that was not written from one that was written as missing.
    std::vector<float> out(static_cast<size_t>(decoder.Channels()), -1.0f);
    decoder.Decode(row, out);
    EXPECT_FLOAT_EQ(out[0], 230.0f);
    EXPECT_FLOAT_EQ(out[1], 231.0f);
    EXPECT_EQ(out[2], kNone);
    EXPECT_FLOAT_EQ(out[3], 10.0f);
    EXPECT_FLOAT_EQ(out[4], 20.0f);
    EXPECT_EQ(out[5], kNone);
    EXPECT_NEAR(out[6], 0.9f, 1e-6);
    EXPECT_NEAR(out[7], -0.9f, 1e-6);
    EXPECT_EQ(out[8], kNone);
    EXPECT_NEAR(out[9], 1.0f, 1e-6);
    EXPECT_NEAR(out[10], 2.0f, 1e-6);
    EXPECT_NEAR(out[11], -0.0001f, 1e-8);
    EXPECT_NEAR(out[12], 3.0f - 0.0001f, 1e-5); // the total of the three phases
    EXPECT_NEAR(out[13], 50.0f, 1e-4);
    EXPECT_FLOAT_EQ(out[14], 20.0f);

    // A missing phase makes the total missing.
    Bytes second = row;
    // Bytes 22 to 25 are the third power: 14 bytes of other fields and two powers of four come
    // before it. 0x7FFFFFFF is its marker.
    second[22] = 0x7F;
    second[23] = second[24] = second[25] = 0xFF;
    // The same decoder and the same output serve a second row, so the old values of channels 11
    // and 12 have to be overwritten by the marker.
    decoder.Decode(second, out);
    EXPECT_EQ(out[11], kNone);
    EXPECT_EQ(out[12], kNone);
}

TEST(KvtRowDecoder, PairsHarmonicsAndTheContact) {
    kvt::RecordLayout c;
    c.typeWord = 0x0903; // QDB: 16-bit voltages
    c.firmware = 112;
    // Bit 25 is clear in this word, so the harmonic bytes are percent steps and not a spectrum
    // count.
    c.info.harmWord = 0x30000006u;
    KvtVoltGroup g;
    g.voltages = 1;
    g.harmPhases = 1;
    g.harmOrders = 2;
    g.firstThd = 6;
    g.firstHarm = 7;
    c.group = g;
    KvtOutlet o;
    o.currents = 1;
    o.firstCurrent = 1;
    o.phaseFactor = 1.0f;
    // One power in each set means no total, so the second set follows directly in channel 3.
    o.powers = 1;
    o.firstPower = 2;
    o.powerFlags = KVT_POWER_PAIRS;
    c.outlet = o;
    c.info.contact = 1;
    c.info.contactChannel = 4;
    // One more channel between: the decoder fills only what the row holds.
    const kvt::RowDecoder decoder(c);
    // In row order these are the voltage, the current, the contact byte, two powers of four bytes
    // each, and the THD with its two harmonics.
    EXPECT_EQ(decoder.RowSize(), 2 + 2 + 1 + 8 + 3);
    EXPECT_EQ(kvt::RowSize(c), decoder.RowSize());
    EXPECT_EQ(decoder.ContactChannel(), 4);
    // 0x08FD is 2301, so 230.1 V. The current is 5 and the contact byte is 5 too. The powers are
    // 0x03E8 = 1000 and 0x07D0 = 2000, each x 0.01. THD 150 reads 175 %, harmonic 60 reads 10 %,
    // and 0x7F is missing.
    const Bytes row = {0x08, 0xFD, 0x00, 0x05, 0x05, 0,   0,  0x03,
                       0xE8, 0,    0,    0x07, 0xD0, 150, 60, 0x7F};
    std::vector<float> out(static_cast<size_t>(decoder.Channels()), -1.0f);
    decoder.Decode(row, out);
    EXPECT_FLOAT_EQ(out[0], 230.1f);
    EXPECT_FLOAT_EQ(out[1], 5.0f);
    EXPECT_FLOAT_EQ(out[2], 10.0f); // consumption
    EXPECT_FLOAT_EQ(out[3], 20.0f); // delivery
    // Taken as a number this float would be next to zero, so the test looks at its bits.
    EXPECT_EQ(std::bit_cast<uint32_t>(out[4]), 5u);
    EXPECT_FLOAT_EQ(out[5], -1.0f); // no field of the row
    EXPECT_FLOAT_EQ(out[6], 175.0f);
    EXPECT_FLOAT_EQ(out[7], 10.0f);
    EXPECT_EQ(out[8], kNone);
    // A short row leaves what it lacks as no value.
    decoder.Decode(std::span<const uint8_t>(row).first(3), out);
    EXPECT_FLOAT_EQ(out[0], 230.1f);
    EXPECT_EQ(out[1], kNone);
    EXPECT_EQ(out[7], kNone);
}

// Composes an answer byte by byte, with bit groups shifted into place: byte 3 is 1 + 4 + 64 =
// 0x45, byte 5 is 0x0B and byte 6 is 0x9B.
Bytes StatusAnswer() {
    Bytes s(kvt::kStatusSize, 0);
    s[2] = 3;
    s[3] = 0x01 | (2 << 1) | (1 << 6);
    s[4] = 0xAA; // not used
    s[5] = 0x03 | (1 << 3);
    s[6] = 0x0B | (1 << 4) | (2 << 6);
    s[10] = 0x03 | (3 << 4);
    s[11] = 0x11;
    s[12] = 0x22;
    s[13] = 0x17;
    s[14] = 0x40;
    const uint32_t capacity = 50000, samples = 43200, write = 43200;
    // Writes the three counts with their highest byte first: 50000 is 0x0000C350, so bytes 16 to
    // 19 become 00 00 C3 50.
    for (int i = 0; i < 4; ++i) {
        s[16 + i] = static_cast<uint8_t>(capacity >> (24 - 8 * i));
        s[20 + i] = static_cast<uint8_t>(samples >> (24 - 8 * i));
        s[24 + i] = static_cast<uint8_t>(write >> (24 - 8 * i));
    }
    const uint8_t end[6] = {Bcd(25), Bcd(3), Bcd(31), Bcd(0), Bcd(0), Bcd(0)};
    std::memcpy(&s[28], end, 6);
    s[40] = Bcd(15);
    s[41] = Bcd(30);
    s[42] = 0x12;
    s[43] = 0x67;
    s[44] = 8;
    s[48] = 0x30;
    s[51] = 0x06;
    return s;
}

TEST(KvtAnswers, StatusFieldsBigEndianAndBcd) {
    const Bytes raw = StatusAnswer();
    // A span of fixed size needs a vector of exactly that many bytes; StatusAnswer allocates
    // kStatusSize.
    const kvt::KvtStatus s = kvt::DecodeStatus(std::span<const uint8_t, kvt::kStatusSize>(raw));
    EXPECT_EQ(s.powerOffs, 3);
    EXPECT_EQ(s.mode, 0x45);
    EXPECT_EQ(s.powerConfig, 0x0B);
    EXPECT_EQ(s.currents, 0x9B);
    EXPECT_EQ(s.voltages, 0x33);
    EXPECT_EQ(s.capacity, 50000u);
    EXPECT_EQ(s.samples, 43200u);
    EXPECT_EQ(s.writeRow, 43200u);
    EXPECT_EQ(s.end, At(2025, 3, 31, 0, 0));
    // Bytes 40 and 41 are minutes and seconds in BCD, and the interval comes out in milliseconds:
    // 930 s give 930000.
    EXPECT_EQ(s.interval, (15 * 60 + 30) * 1000);
    EXPECT_EQ(s.serial, 0x1267);
    EXPECT_EQ(s.pages, 8);
    EXPECT_EQ(s.harmWord, 0x30000006u);
}

TEST(KvtAnswers, NotebookPageZeroAndObjectCodes) {
    // The fill with 'x' leaves no zeros by chance, so a terminator found in the decoded texts does
    // not come from padding in the page.
    Bytes page(kvt::kPageSize, 'x');
    // The text has 14 characters; the fifteenth byte copied is its terminator.
    std::memcpy(&page[0], "Rozvodna Horni", 15);
    std::memcpy(&page[32], "ABCDEFGHIJ", 10); // no terminator: 8 characters count
    // Numbers of this page have their lowest byte first, unlike those of the status: 90 01 00 80
    // reads 0x80000190, which is 400 with bit 31 set.
    const uint8_t ct[4] = {0x90, 0x01, 0x00, 0x80};
    std::memcpy(&page[64], ct, 4);
    page[82] = 0x34;
    page[83] = 0xF2;
    page[90] = 0x18;
    page[91] = 0xFC; // -1000
    page[98] = 0xF0;
    page[99] = 0x55;
    page[100] = page[101] = 0;
    const kvt::KvtNotebookPage0 p =
        kvt::DecodeNotebookPage0(std::span<const uint8_t, kvt::kPageSize>(page));
    EXPECT_STREQ(p.name, "Rozvodna Horni");
    // Byte 31 of the page is an 'x' and byte 41 a 'J', yet both fields have to end in a zero.
    EXPECT_EQ(p.name[31], 0);
    EXPECT_EQ(p.objectCode[9], 0);
    EXPECT_EQ(std::string(kvt::ObjectCodeOf(p)), "ABCDEFGH");
    EXPECT_EQ(p.ctPrimary, 0x80000190u);
    EXPECT_EQ(p.word82, 0xF234);
    EXPECT_EQ(p.nominalPower, -1000);
    EXPECT_EQ(p.vtPrimary, 22000u);
    // The comparison ignores case and what follows the eighth character, but a shorter code does
    // not match a longer one that begins with it.
    EXPECT_TRUE(kvt::SameObjectCode("abcdefgh", "ABCDEFGHxyz"));
    EXPECT_TRUE(kvt::SameObjectCode("A12", "a12"));
    EXPECT_FALSE(kvt::SameObjectCode("A12", "A123"));
    EXPECT_FALSE(kvt::SameObjectCode("A12", "B12"));
}

TEST(KvtAnswers, InstallationInBothSizesAndProfileMemory) {
    Bytes inst(kvt::kInstallationSize, 0);
    inst[10] = 0x20; // delta, through a VT (bit 6 clear)
    inst[19] = 0x00;
    inst[20] = 110;
    inst[24] = 0x00;
    inst[25] = 200;
    inst[26] = 0x01;
    inst[27] = 0x68;
    const kvt::KvtInstallation l = kvt::DecodeInstallation(inst);
    EXPECT_TRUE(l.longForm);
    EXPECT_EQ(l.Connection(), KVT_CONNECTION_DELTA);
    EXPECT_TRUE(l.ViaVt());
    EXPECT_EQ(l.vtSecondary, 110);
    EXPECT_EQ(l.cal40, 200);
    EXPECT_EQ(l.cal200, 360);
    // 0x50 has bit 6 set, so the voltage is measured directly.
    inst[10] = 0x50;
    const kvt::KvtInstallation s =
        kvt::DecodeInstallation(std::span<const uint8_t>(inst).first(16));
    EXPECT_FALSE(s.longForm);
    EXPECT_EQ(s.Connection(), KVT_CONNECTION_TWO_VOLTAGES);
    EXPECT_FALSE(s.ViaVt());
    // The short form ends after 16 bytes. Byte 20 still holds 110 in the buffer, but it lies
    // outside the span and the secondary has to stay 0.
    EXPECT_EQ(s.vtSecondary, 0);

    Bytes m(kvt::kProfileMemorySize, 0);
    const uint8_t one[6] = {Bcd(25), Bcd(2), Bcd(9), 0, 0, 0};
    std::memcpy(&m[1], one, 6);
    m[7] = 0xFF;
    const kvt::KvtProfileMemory pm =
        kvt::DecodeProfileMemory(std::span<const uint8_t, kvt::kProfileMemorySize>(m));
    EXPECT_TRUE(pm.complete[0]);
    EXPECT_EQ(pm.begin[0], At(2025, 2, 9, 0, 0));
    EXPECT_FALSE(pm.complete[1]);
}

// An entry is eight numbers: month, day, hour and minute of the start, then the same of the end,
// each as one BCD byte. Unused space stays zero. The entries have to fit into kPowerOffListSize
// bytes, as the loop does not check it.
Bytes OutageList(const std::vector<std::vector<int>>& pairs) {
    Bytes b(kvt::kPowerOffListSize, 0);
    size_t at = 0;
    for (const auto& p : pairs) {
        for (int v : p) b[at++] = Bcd(v);
    }
    return b;
}

TEST(KvtAnswers, PowerOffListOldestFirstWithTheYearBefore) {
    // Clock 10 February 2025: December is of 2024.
    const Bytes list = OutageList({{1, 15, 8, 0, 1, 15, 8, 30},
                                   {2, 1, 10, 0, 2, 1, 10, 5},
                                   {12, 30, 22, 15, 12, 30, 23, 5},
                                   {0, 0, 0, 0, 0, 0, 0, 0}});
    // Four entries are announced but the fourth is all zeros and is left out, so three remain. The
    // arguments 2025 and 2 are the year and month of the clock.
    std::vector<kvt::KvtOutage> o =
        kvt::DecodePowerOffList(std::span<const uint8_t, kvt::kPowerOffListSize>(list), 4, 2025, 2);
    ASSERT_EQ(o.size(), 3u);
    // The entries stand as January, February, December; ordering works in place and brings
    // December of the year before to the front.
    kvt::OrderOutages(o);
    EXPECT_EQ(o[0].start, At(2024, 12, 30, 22, 15));
    EXPECT_EQ(o[0].end, At(2024, 12, 30, 23, 5));
    EXPECT_EQ(o[1].start, At(2025, 1, 15, 8, 0));
    EXPECT_EQ(o[2].start, At(2025, 2, 1, 10, 0));
    EXPECT_EQ(o[2].end, At(2025, 2, 1, 10, 5));

    // Times that never fall stay as they are; the count bounds the list, at most 16.
    std::vector<std::vector<int>> many;
    for (int i = 0; i < 17; ++i) many.push_back({1, 1 + i, 1, 0, 1, 1 + i, 2, 0});
    // There are 17 outages, but the list is built from the first 16. The count of 17 below must
    // not make the decoder go past them.
    const Bytes full = OutageList(std::vector(many.begin(), many.begin() + 16));
    o = kvt::DecodePowerOffList(std::span<const uint8_t, kvt::kPowerOffListSize>(full), 17, 2025,
                                2);
    ASSERT_EQ(o.size(), 16u);
    kvt::OrderOutages(o);
    EXPECT_EQ(o[0].start, At(2025, 1, 1, 1, 0));
    o = kvt::DecodePowerOffList(std::span<const uint8_t, kvt::kPowerOffListSize>(full), 2, 2025, 2);
    EXPECT_EQ(o.size(), 2u);
}

TEST(KvtRequests, RowBlocksAndTheirRequestBytes) {
    // The month's first block: 8 rows of 14 bytes, 50 blocks to come in packet mode.
    kvt::RowBlock b = kvt::NextRowBlock(50000, 0, 8);
    EXPECT_EQ(b.rows, 8);
    EXPECT_EQ(b.blocks, 50);
    // Byte 4 is the block length, 8 x 14 = 112 = 0x70, byte 5 is the number of blocks less one, 49
    // = 0x31, and byte 6 is the number of rows.
    EXPECT_EQ(kvt::EncodeRowRequest(0, 0, b.rows, 14, b.blocks),
              (std::array<uint8_t, 7>{0x00, 0x00, 0x00, 0x00, 0x70, 0x31, 0x08}));
    // A full ring of 1000 rows read from row 996: 4 rows to its end, then from row 0.
    b = kvt::NextRowBlock(1000, 996, 8);
    EXPECT_EQ(b.rows, 4);
    EXPECT_EQ(b.blocks, 1);
    // Row 996 is 0x03E4 and stands in the first four bytes, highest byte first. One block is sent
    // as 0.
    EXPECT_EQ(kvt::EncodeRowRequest(996, 0, b.rows, 14, b.blocks),
              (std::array<uint8_t, 7>{0x00, 0x00, 0x03, 0xE4, 0x38, 0x00, 0x04}));
    b = kvt::NextRowBlock(1000, 0, 8);
    EXPECT_EQ(b.blocks, 50);
    // Far from the end fewer than 50 full blocks remain.
    b = kvt::NextRowBlock(1000, 960, 8);
    EXPECT_EQ(b.rows, 8);
    // From row 960 to the end at 1000 there are 40 rows, which make 5 blocks of 8.
    EXPECT_EQ(b.blocks, 5);
    // A QDB profile of kind 2: rows of 17 bytes, 7 to a block.
    b = kvt::NextRowBlock(1450, 0, 120 / 17);
    // The kind goes into the top two bits of the first byte: 2 gives 0x80, and 1 in the last check
    // gives 0x40. The length is 7 x 17 = 119 = 0x77.
    EXPECT_EQ(kvt::EncodeRowRequest(0, 2, b.rows, 17, b.blocks),
              (std::array<uint8_t, 7>{0x80, 0x00, 0x00, 0x00, 0x77, 0x31, 0x07}));
    EXPECT_EQ(kvt::EncodeRowRequest(5, 1, 1, 121, 1)[0], 0x40);
}

TEST(KvtComments, TheSettingsListOfCommentedValues) {
    kvt::CommentLayout l;
    l.voltages = 3;
    l.phaseCurrents = 3;
    l.powerFactors = true;
    l.powers = 3;
    l.powerLetter = 'Q';
    l.frequency = true;
    l.temperatures = 2;
    std::string labels;
    for (const kvt::CommentSlot& s : kvt::CommentList(l)) labels += std::string(s.label) + " ";
    EXPECT_EQ(labels, "U1 U2 U3 I1 I2 I3 cfi1 cfi2 cfi3 Q1 Q2 Q3 f1 T1 T2 ");
    // With the total alone a single power is listed, and its label changes from "Q1" to "3Q". The
    // power factors are switched off as well, so their three labels go.
    l.totalOnly = true;
    l.powers = 1;
    l.powerFactors = false;
    // The loop below appends, so the first list has to be cleared away.
    labels.clear();
    for (const kvt::CommentSlot& s : kvt::CommentList(l)) labels += std::string(s.label) + " ";
    EXPECT_EQ(labels, "U1 U2 U3 I1 I2 I3 3Q f1 T1 T2 ");
}

} // namespace
