/*
 * Checks how a CPhValue keeps samples, bit words and a change list in one block, and how it reads
 * them back as numbers, texts, ranges and copies. Small helpers build a value by allocating the
 * block and then writing straight into its arrays, so a test controls the stored data without
 * going through the setters. Table-driven tests then run one call over many cases and print the
 * case on failure. Positions given to the readers are axis positions, so the sample index is the
 * position minus m_dwFirstPos. Calls that report success return 1, and the refused ones must
 * return 0 and leave the value as it was.
 */
#include "kernel/model/PhValue.h"

#include "kernel/base/PhHelpers.h"
#include "kernel/model/PhScale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Marks a missing sample. Its negative also turns up in the tests, as the maximum reported when no
// sample counts.
constexpr float kNo = PH_NOVALUE;

// A value with the given flags, class and samples from axis position `first`.
std::unique_ptr<CPhValue> MakeValue(DWORD flags, DWORD first, const std::vector<float>& samples,
                                    const char* valClass = "") {
    auto value = std::make_unique<CPhValue>();
    // The flags must be in place before AllocMem, which lays out the second array and the change
    // list only if their flags are set.
    value->m_dwFlags = flags;
    std::strncpy(value->m_szClass, valClass, sizeof value->m_szClass - 1);
    // EXPECT is used because ASSERT returns without a value and does not compile in a function
    // that returns one. The change count is 0 here, so a value made with PH_VAL_CHANGES starts
    // with an empty list.
    EXPECT_EQ(value->AllocMem(static_cast<DWORD>(samples.size()), 0, 0, 128, 16), 1);
    value->m_dwFirstPos = first;
    for (size_t i = 0; i < samples.size(); ++i) value->m_pValues[i] = samples[i];
    return value;
}

// A value with a change list of (position, value) entries; samples are 0.
std::unique_ptr<CPhValue>
MakeChanges(DWORD samples, const std::vector<std::pair<DWORD, float>>& changes, DWORD header = 0) {
    auto value = std::make_unique<CPhValue>();
    value->m_dwFlags = PH_VAL_CHANGES;
    EXPECT_EQ(value->AllocMem(samples, static_cast<DWORD>(changes.size()), header, 128, 16), 1);
    value->InitValues(0.0f);
    // Entries are stored in the order given and nothing sorts them, so a test that looks entries
    // up has to pass ascending positions.
    for (size_t k = 0; k < changes.size(); ++k) {
        value->m_pAddPos[k] = changes[k].first;
        value->m_pAddValues[k] = changes[k].second;
    }
    return value;
}

// Comparing patterns instead of floats tells -0 from +0 and lets a NaN equal itself, which == does
// not. The memcpy reads the float's bytes without breaking the aliasing rules.
uint32_t Bits(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return bits;
}

// Copies up to the count, not the capacity, so spare room left by ReAllocMem stays invisible until
// m_dwCount is raised.
std::vector<float> Samples(const CPhValue& value) {
    return {value.m_pValues, value.m_pValues + value.GetSampleCount()};
}

std::vector<std::pair<DWORD, float>> Changes(const CPhValue& value) {
    std::vector<std::pair<DWORD, float>> out;
    for (DWORD k = 0; k < value.GetChangeCount(); ++k)
        out.emplace_back(value.m_pAddPos[k], value.m_pAddValues[k]);
    return out;
}

} // namespace

// A value without a block must still answer every read here: numbers give the marker, bits give 0,
// and no call may follow a null array pointer.
TEST(CPhValue, ConstructedEmpty) {
    CPhValue value;
    EXPECT_FALSE(value.HasBlock());
    EXPECT_EQ(value.m_nPenWidth, 1);
    EXPECT_EQ(value.m_dwCmtFilePos, 0u);
    EXPECT_EQ(value.GetSampleCount(), 0u);
    EXPECT_EQ(value.Get(0u), kNo);
    EXPECT_EQ(value.GetBits(0u), 0u);
    EXPECT_EQ(value.GetAdd(5u), kNo);
    // Both start at 0 to show that GetMinMax writes its outputs even when it returns 0 for having
    // found no sample.
    float lo = 0, hi = 0;
    EXPECT_EQ(value.GetMinMax(&lo, &hi), 0);
    EXPECT_EQ(lo, kNo);
    EXPECT_EQ(hi, -kNo);
}

// Covers how a fraction selects the reading. By default two neighbours are interpolated, an
// end-stamped value takes the later sample of the interval, and a stepwise one holds the earlier
// sample.
TEST(CPhValue, GetAtPositionsAndFractions) {
    constexpr DWORD steps = PH_VAL_STEPS;
    constexpr DWORD end = PH_VAL_STEPS | PH_VAL_ENDSTAMP;
    constexpr DWORD pf = PH_VAL_POWERFACTOR;
    struct Case {
        const char* what;
        DWORD flags;
        DWORD first;
        std::vector<float> samples;
        const char* valClass;
        DWORD pos;
        float frac;
        float expected;
    };
    // With first position 5 and samples 7 and 8, position 4.3 lies in the interval that ends at 5,
    // so the end-stamped reading is 7, while 5.3 gives 8 and 6.3 has no later sample. The sign
    // rule comes before interpolation: 2 and -4 at 0.5 give (2 + 4) / 2 = 3, but -1 when bipolar.
    // A power factor of 1.2 read directly becomes -1, whereas interpolating 1.2 and 1.4 passes 1.3
    // through.
    const Case cases[] = {
        {"before the first position", 0, 5, {1, 2, 3}, "", 4, 0, kNo},
        {"on the first position", 0, 5, {1, 2, 3}, "", 5, 0, 1},
        {"on the last position", 0, 5, {1, 2, 3}, "", 7, 0, 3},
        {"past the last position", 0, 5, {1, 2, 3}, "", 8, 0, kNo},
        {"a marker sample", 0, 0, {1e15f}, "", 0, 0, kNo},
        {"absolute by default", 0, 0, {-2}, "", 0, 0, 2},
        {"bipolar keeps the sign", PH_VAL_BIPOLAR, 0, {-2}, "", 0, 0, -2},
        {"Temp keeps the sign", 0, 0, {-2}, "tEMP.Out", 0, 0, -2},
        {"another class does not", 0, 0, {-2}, "Temperature", 0, 0, 2},
        {"Temp in capitals keeps the sign", 0, 0, {-2}, "TEMP", 0, 0, -2},
        {"a class of another initial does not", 0, 0, {-2}, "Voltage", 0, 0, 2},
        {"a short T class does not", 0, 0, {-2}, "T", 0, 0, 2},
        {"interpolated between absolutes", 0, 0, {2, -4}, "", 0, 0.5f, 3},
        {"interpolated bipolar", PH_VAL_BIPOLAR, 0, {2, -4}, "", 0, 0.5f, -1},
        {"interpolated next to a marker", 0, 0, {2, kNo}, "", 0, 0.5f, kNo},
        {"interpolated past the last pair", 0, 0, {2, 4}, "", 1, 0.5f, kNo},
        {"interpolation has no overflow test", pf, 0, {1.2f, 1.4f}, "", 0, 0.5f, 1.3f},
        {"end-stamped before the first position", end, 5, {7, 8}, "", 4, 0.3f, 7},
        {"end-stamped within", end, 5, {7, 8}, "", 5, 0.3f, 8},
        {"end-stamped past the last interval", end, 5, {7, 8}, "", 6, 0.3f, kNo},
        {"end-stamped two before the first", end, 5, {7, 8}, "", 3, 0.3f, kNo},
        {"end-stamped columns", PH_VAL_COLUMNS | PH_VAL_ENDSTAMP, 0, {7, -8}, "", 0, 0.5f, 8},
        {"end-stamped overflow", end | pf, 0, {0, 1.5f}, "", 0, 0.5f, -1},
        {"stepwise holds its level", steps, 5, {7, 8}, "", 5, 0.5f, 7},
        {"stepwise on its last sample", steps, 5, {7, 8}, "", 6, 0.5f, 8},
        {"stepwise before the first", steps, 5, {7, 8}, "", 4, 0.5f, kNo},
        {"stepwise has no overflow test", steps | pf, 0, {1.5f}, "", 0, 0.5f, 1.5f},
        {"power factor beyond 1", pf, 0, {1.2f}, "", 0, 0, -1},
        {"power factor keeps the sign", pf, 0, {-0.05f}, "", 0, 0, -0.05f},
    };
    for (const Case& c : cases) {
        const auto value = MakeValue(c.flags, c.first, c.samples, c.valClass);
        const CPhValue::Reader reader(*value);
        // Get may differ from the literal by the few units in the last place that FLOAT_EQ allows;
        // the Reader has to match it bit for bit.
        EXPECT_FLOAT_EQ(value->Get(PHCURPOS{c.pos, c.frac}), c.expected) << c.what;
        EXPECT_EQ(Bits(reader.Get(PHCURPOS{c.pos, c.frac})), Bits(c.expected)) << c.what;
        // The overloads taking a bare position have no fraction, so they can only be held to the
        // cases where it is 0.
        if (c.frac == 0.0f) {
            EXPECT_FLOAT_EQ(value->Get(c.pos), c.expected) << c.what;
            EXPECT_EQ(Bits(reader.Get(c.pos)), Bits(c.expected)) << c.what;
        }
    }
}

// The absolute-value rule is decided on every call: writing the flags or the class straight
// into the value takes effect at the next Get.
TEST(CPhValue, GetFollowsFlagsAndClassWrittenDirectly) {
    const auto value = MakeValue(0, 0, {-2.0f, -4.0f});
    EXPECT_EQ(value->Get(0u), 2.0f);
    std::strcpy(value->m_szClass, "Temp.In");
    EXPECT_EQ(value->Get(0u), -2.0f);
    // Interpolation follows the sign rule too: halfway between -2 and -4 is -3, where the absolute
    // rule would give 3.
    EXPECT_EQ(value->Get(PHCURPOS{0, 0.5f}), -3.0f);
    // Starts with T but is not Temp, so the reading falls back to absolute.
    std::strcpy(value->m_szClass, "Tmp");
    EXPECT_EQ(value->Get(0u), 2.0f);
    value->m_dwFlags = PH_VAL_BIPOLAR;
    EXPECT_EQ(value->Get(1u), -4.0f);
    value->m_dwFlags = PH_VAL_POWERFACTOR;
    value->m_pValues[1] = 1.5f;
    CString text;
    value->GetStr(text, 1u, 0);
    EXPECT_EQ(text, "0.0C");
    // The overflow replaces only the reading, not the sample: once the power factor flag is gone,
    // the stored 1.5 comes back.
    value->m_dwFlags = 0;
    EXPECT_EQ(value->Get(1u), 1.5f);
}

// A scan that takes the absolute-value decision once reads what Get gives position by
// position, and a range is what one walk over those samples keeps (the first of equals, NaN
// never): on a table of data shapes and of the kinds of value the decision depends on, over
// spans inside, across and outside the stored samples.
TEST(CPhValue, ScansReadWhatGetGives) {
    // Builds n samples of the named shape. The generator is seeded with n, so the data is the same
    // for each kind of value and a failure can be repeated.
    const auto shape = [](const std::string& name, size_t n) {
        std::vector<float> v(n);
        std::mt19937 rng(static_cast<unsigned>(n));
        std::uniform_real_distribution<float> any(-100.0f, 100.0f);
        for (size_t i = 0; i < n; ++i) {
            const float smooth = 60.0f * std::sin(static_cast<float>(i) * 0.05f);
            if (name == "smooth") v[i] = smooth;
            if (name == "noisy") v[i] = any(rng);
            if (name == "flat") v[i] = -42.0f;
            // Every 37th sample is a spike whose sign alternates with the parity of the index:
            // -1e9 at 0, +1e9 at 37, -1e9 at 74.
            if (name == "spikes") v[i] = i % 37 == 0 ? (i % 2 ? 1e9f : -1e9f) : smooth;
            // Gaps come as blocks and as single samples: indices 40 to 59 of each hundred, and
            // every multiple of 53.
            if (name == "gaps") v[i] = (i / 20) % 5 == 2 || i % 53 == 0 ? kNo : smooth;
            // Every seventh sample is 1.25, beyond 1, so that with the power factor flag the scan
            // has to turn it into -1 just as Get does.
            if (name == "power factor") v[i] = i % 7 ? smooth / 100.0f : 1.25f;
            if (name == "zeros") // both zeros in turn, -0 first, and a NaN now and then
                v[i] = i % 5 == 3    ? ((i / 5) % 2 ? 0.0f : -0.0f)
                       : i % 11 == 0 ? std::numeric_limits<float>::quiet_NaN()
                                     : 1.0f + static_cast<float>(i % 7);
        }
        return v;
    };
    struct Kind {
        const char* what;
        DWORD flags;
        const char* valClass;
    };
    const Kind kinds[] = {
        {"absolute", 0, ""},
        {"bipolar", PH_VAL_BIPOLAR, ""},
        {"of class Temp", 0, "Temp.Out"},
        {"of a T class that is not Temp", 0, "Tension"},
        {"power factor", PH_VAL_POWERFACTOR, ""},
        {"stepwise of class temp", PH_VAL_STEPS, "temp"},
    };
    constexpr DWORD first = 100;
    constexpr size_t n = 400;
    // Half-open spans over stored positions 100 to 499: exactly those, a wider one and one inside.
    // The last three hold no stored sample: one stops where the data begins, one starts just past
    // its end, and one runs backwards.
    const std::pair<DWORD, DWORD> spans[] = {{first, first + n}, {0, 1000},        {150, 320},
                                             {0, first},         {first + n, 900}, {300, 200}};
    for (const char* name :
         {"smooth", "noisy", "flat", "spikes", "gaps", "power factor", "zeros"}) {
        for (const Kind& k : kinds) {
            const auto value = MakeValue(k.flags, first, shape(name, n), k.valClass);
            const CPhValue::Reader reader(*value);
            for (const auto& [from, to] : spans) {
                std::vector<uint32_t> scanned, got;
                reader.ForStored(from, to, [&](float v) { scanned.push_back(Bits(v)); });
                for (DWORD p = from; p < to; ++p) {
                    // Get would answer the marker outside the stored samples, but ForStored skips
                    // those positions, so they must not enter the comparison.
                    if (p >= first && p < first + n) got.push_back(Bits(value->Get(p)));
                }
                EXPECT_EQ(scanned, got) << name << ", " << k.what << ", " << from << " .. " << to;

                // These start values are part of what is checked: for a span with nothing to
                // count, RangeOf must return them unchanged with any false.
                float lowest = 1e16f, highest = -1e16f;
                bool any = false;
                for (uint32_t bits : got) {
                    const float v = std::bit_cast<float>(bits);
                    if (ISPWOFF(v)) continue;
                    // The running value has to be the first argument. min and max return their
                    // first argument when the comparison is false, so a NaN is never taken and, of
                    // -0 and +0, the one met first stays.
                    lowest = std::min(lowest, v);
                    highest = std::max(highest, v);
                    any = true;
                }
                const CPhValue::Reader::Range range = reader.RangeOf(from, to);
                // Compared as bits, since == would accept the wrong one of the two zeros.
                EXPECT_EQ(Bits(range.lowest), Bits(lowest))
                    << name << ", " << k.what << ", " << from;
                EXPECT_EQ(Bits(range.highest), Bits(highest))
                    << name << ", " << k.what << ", " << from;
                EXPECT_EQ(range.any, any) << name << ", " << k.what << ", " << from;
            }
        }
    }
}

TEST(CPhValue, SampleTexts) {
    constexpr DWORD pf = PH_VAL_POWERFACTOR;
    constexpr DWORD lc = PH_VAL_LC;
    struct Case {
        DWORD flags;
        const char* unit;
        float sample;
        int order;
        const char* expected;
    };
    // A power factor is stored as its distance from 1, with the sign giving the side: 0.05 prints
    // as 1 - 0.05 = 0.95 with L, and -0.05 as 0.95 with C. Exactly 0 belongs to neither side and
    // gets a blank instead of the letter. A sample of 1.2 reads as -1 and prints the fixed text
    // "0.0C", whatever the unit. In other values order 1 scales by a thousand, so 1234 W becomes
    // 1.23 kW.
    const Case cases[] = {
        {pf | lc, "", 0.05f, 0, "0.95L "},
        {pf | lc, "", -0.05f, 0, "0.95C "},
        {pf | lc, "", 0.0f, 0, "1.00  "},
        {pf, "", 0.05f, 0, "0.95 "},
        {pf | lc, "x", 1.2f, 0, "0.0C"},
        {0, "V", kNo, 0, "PwOff"},
        {0, "V", 1.5f, 0, "1.50 V"},
        {PH_VAL_PRECISE, "V", 1.5f, 0, "1.500 V"},
        {0, "W", 1234.0f, 1, "1.23 kW"},
        {0, "W", 1234.0f, PH_WEIGHT_AUTO + 20, "1.23 kW"},
        {lc | PH_VAL_BIPOLAR, "var", -0.5f, 0, "0.50C var"},
        // not bipolar: the sample comes back absolute, so it is inductive
        {lc, "var", -0.5f, 0, "0.50L var"},
        {lc | PH_VAL_BIPOLAR, "var", 1500.0f, 1, "1.50  kvar"},
    };
    for (const Case& c : cases) {
        auto value = MakeValue(c.flags, 0, {c.sample});
        std::strcpy(value->m_szUnit, c.unit);
        // Old content shows that GetStr replaces the text instead of appending to it.
        CString text = "old";
        value->GetStr(text, 0u, c.order);
        EXPECT_EQ(text.str(), c.expected) << c.sample;
    }
}

TEST(CPhValue, SampleTextUsesAFullUnitFieldWithoutOverrun) {
    auto value = MakeValue(0, 0, {1.5f});
    std::memset(value->m_szUnit, 'u', sizeof value->m_szUnit); // no terminating zero
    CString text;
    value->GetStr(text, 0u, 0);
    // The whole 16-byte field appears and nothing behind it, so the text must be bounded by the
    // field size and not by a search for a zero.
    EXPECT_EQ(text.str(), "1.50 " + std::string(16, 'u'));
}

TEST(CPhValue, BitTexts) {
    auto value = MakeValue(PH_VAL_BITS, 5, {0, 0});
    // 0x205 has bits 0, 2 and 9 set. Texts run from the lowest bit upwards in groups of four, so
    // ten bits print as "1010 0000 01".
    value->SetBits(5, 0x205);
    value->SetBits(6, 0xFFFFFFFF);
    struct Case {
        int penWidth;
        DWORD pos;
        const char* text;  // GetStr
        const char* lower; // GetHalfStr
        const char* upper;
    };
    // For bit values the pen width is the number of bits shown: zero or less gives empty text, and
    // 40 is cut to 32. The halves split at half the width rounded down, so a width of 1 leaves the
    // lower half empty. Groups break at multiples of four in the whole word, not in the half: bits
    // 5 to 9 print as "000 01". Position 4 has no sample and reads as a zero word.
    const Case cases[] = {
        {10, 5, "1010 0000 01", "1010 0", "000 01"},
        {0, 5, "", "", ""},
        {-3, 5, "", "", ""},
        {1, 5, "1", "", "1"},
        {40, 6, "1111 1111 1111 1111 1111 1111 1111 1111", "1111 1111 1111 1111",
         "1111 1111 1111 1111"},
        {10, 4, "0000 0000 00", "0000 0", "000 00"},
    };
    for (const Case& c : cases) {
        value->m_nPenWidth = c.penWidth;
        CString text, lower, upper;
        value->GetStr(text, c.pos, 0);
        value->GetHalfStr(lower, c.pos, 0);
        value->GetHalfStr(upper, c.pos, 1);
        EXPECT_EQ(text.str(), c.text) << c.penWidth;
        EXPECT_EQ(lower.str(), c.lower) << c.penWidth;
        EXPECT_EQ(upper.str(), c.upper) << c.penWidth;
    }
    CString text;
    // The end bit is exclusive: bits 2 to 9 are printed, and the first group is short because
    // groups are counted from bit 0.
    value->GetBitStr(text, 5u, 2, 10);
    EXPECT_EQ(text.str(), "10 0000 01");
    // An empty range must clear the text left by the call before.
    value->GetBitStr(text, 5u, 3, 3);
    EXPECT_EQ(text.str(), "");
    // An end beyond the word is cut to 32, which leaves bits 28 to 31.
    value->GetBitStr(text, 6u, 28, 99);
    EXPECT_EQ(text.str(), "1111");

    // A value of floats leaves the text as it was.
    auto floats = MakeValue(0, 0, {1});
    text = "kept";
    floats->GetBitStr(text, 0u, 0, 8);
    EXPECT_EQ(text.str(), "kept");
}

TEST(CPhValue, BitsAtPositions) {
    auto value = MakeValue(PH_VAL_BITS, 5, {0, 0});
    value->SetBits(5, 0xA);
    value->SetBits(6, 0xB);
    value->SetBits(7, 0xC); // outside: ignored
    EXPECT_EQ(value->GetBits(4u), 0u);
    EXPECT_EQ(value->GetBits(5u), 0xAu);
    // A fraction holds the word of the earlier position, but only while another sample follows; at
    // 6.5 the result is 0 because 6 is the last position.
    EXPECT_EQ(value->GetBits(PHCURPOS{5, 0.5f}), 0xAu);
    EXPECT_EQ(value->GetBits(6u), 0xBu);
    EXPECT_EQ(value->GetBits(PHCURPOS{6, 0.5f}), 0u);
    EXPECT_EQ(value->GetBits(7u), 0u);
    // GetBitsAt takes a sample index, not an axis position: index 1 is position 6 here.
    EXPECT_EQ(value->GetBitsAt(1), 0xBu);
}

TEST(CPhValue, ChangeListEntryInForce) {
    auto value = MakeChanges(4, {{10, 1.0f}, {20, 2.0f}, {30, 3.0f}});
    std::strcpy(value->m_szAddUnit, "Hz");
    // An entry applies from the position after its own, so the lookup finds the last entry whose
    // position is strictly smaller: 20 still gives the first entry's 1.0 and 21 gives 2.0. At or
    // before the first entry there is no value.
    const std::pair<DWORD, float> cases[] = {{0, kNo},   {10, kNo},  {11, 1.0f},
                                             {20, 1.0f}, {21, 2.0f}, {1000, 3.0f}};
    for (const auto& [pos, expected] : cases) {
        EXPECT_EQ(value->GetAdd(pos), expected) << pos;
        // The fraction is ignored: 20.9 still gives 1.0, although the second entry sits at 20.
        EXPECT_EQ(value->GetAdd(PHCURPOS{pos, 0.9f}), expected) << pos;
    }
    CString text;
    value->GetAddStr(text, 21u, 0);
    EXPECT_EQ(text.str(), "2.00 Hz");
    value->GetAddStr(text, 5u, 0);
    EXPECT_EQ(text.str(), "PwOff");

    // Clearing the flag alone switches the lookup off; the entries are still in the block.
    value->m_dwFlags &= ~PH_VAL_CHANGES;
    EXPECT_EQ(value->GetAdd(21u), kNo);
}

TEST(CPhValue, MinMax) {
    struct Case {
        DWORD flags;
        std::vector<float> samples;
        int result;
        float min, max;
    };
    // Markers of either sign are skipped, and the remaining samples are taken after the sign rule:
    // -5 and 3 give 3 to 5 when absolute, but -5 to 3 when bipolar.
    const Case cases[] = {
        {0, {kNo, -1e15f}, 0, kNo, -kNo},
        {0, {-5, 3, kNo}, 1, 3, 5},
        {PH_VAL_BIPOLAR, {-5, 3, kNo}, 1, -5, 3},
        {0, {}, 0, kNo, -kNo},
    };
    for (const Case& c : cases) {
        const auto value = MakeValue(c.flags, 0, c.samples);
        float lo = 0, hi = 0;
        EXPECT_EQ(value->GetMinMax(&lo, &hi), c.result);
        EXPECT_EQ(lo, c.min);
        EXPECT_EQ(hi, c.max);
    }
}

TEST(CPhValue, SetAndIncreaseInsideTheStoredSpanOnly) {
    // The stored span is positions 3 and 4, so the writes to 2 and 5 below fall just outside on
    // either side and must be ignored.
    auto value = MakeValue(PH_VAL_BIPOLAR, 3, {0, 0});
    value->InitValues(1.0f);
    value->Set(3, 5.0f);
    value->Set(2, 9.0f);
    value->Set(5, 9.0f);
    value->Increase(4, -3.0f);
    // The largest 32-bit position must be turned away too, without wrapping round into the span.
    value->Increase(0xFFFFFFFF, 1.0f);
    EXPECT_EQ(Samples(*value), (std::vector<float>{5.0f, -2.0f}));
}

TEST(CPhValue, AllocMemLaysOutEveryArray) {
    CPhValue value;
    value.m_dwFlags = PH_VAL_CHANGES | PH_VAL_SECOND;
    ASSERT_EQ(value.AllocMem(3, 2, 6, 128, 16), 1);
    EXPECT_EQ(value.m_dwCount, 3u);
    EXPECT_EQ(value.m_dwAddCount, 2u);
    EXPECT_EQ(value.GetSampleCapacity(), 3u);
    EXPECT_EQ(value.GetChangeCapacity(), 2u);
    EXPECT_EQ(value.GetHeaderSize(), 6u);
    EXPECT_EQ(value.m_dwReserve1, 128u);
    EXPECT_EQ(value.m_dwReserve2, 16u);
    // The header takes 6 bytes, each sample 8 for its two floats, and each change entry 8 for a
    // float and a position: 6 + 24 + 16 = 46.
    EXPECT_EQ(value.GetBlockSize(), 6u + 3 * 8 + 2 * 8);
    ASSERT_NE(value.m_pValues2, nullptr);
    ASSERT_NE(value.m_pAddValues, nullptr);
    ASSERT_NE(value.m_pAddPos, nullptr);
    // Every array can be written whole without touching another (the sanitizer checks bounds).
    std::memset(value.m_pBlock, 0x11, 6);
    for (int i = 0; i < 3; ++i) value.m_pValues[i] = 1.0f, value.m_pValues2[i] = 2.0f;
    for (int k = 0; k < 2; ++k) value.m_pAddValues[k] = 3.0f, value.m_pAddPos[k] = 4;
    // Checks the edges between neighbouring arrays after each has been filled with its own value:
    // an overlap would show in the last header byte, the last sample or the first change value.
    EXPECT_EQ(value.m_pBlock[5], 0x11);
    EXPECT_EQ(value.m_pValues[2], 1.0f);
    EXPECT_EQ(value.m_pAddValues[0], 3.0f);

    // The same counts without the flags: the two change entries asked for get no room, leaving 3
    // samples of 4 bytes.
    CPhValue plain;
    ASSERT_EQ(plain.AllocMem(3, 2, 0, 128, 16), 1);
    EXPECT_EQ(plain.m_pValues2, nullptr);
    EXPECT_EQ(plain.m_pAddValues, nullptr);
    EXPECT_EQ(plain.GetBlockSize(), 12u);
}

TEST(CPhValue, AllocMemRefusesBlocksTheArchiveCannotHold) {
    // 4 GiB and 16 GiB: a 32-bit size computation would wrap to 0 and allocate nothing.
    CPhValue value;
    // 0x40000000 samples of 4 bytes make exactly 2^32 bytes. The refusal must leave count and
    // block untouched, so the value still reads as empty.
    EXPECT_EQ(value.AllocMem(0x40000000, 0, 0, 128, 16), 0);
    EXPECT_FALSE(value.HasBlock());
    EXPECT_EQ(value.m_dwCount, 0u);
    value.m_dwFlags = PH_VAL_SECOND | PH_VAL_CHANGES;
    EXPECT_EQ(value.AllocMem(0x80000000, 0x80000000, 0, 128, 16), 0);
    EXPECT_FALSE(value.HasBlock());
    EXPECT_EQ(value.m_pValues, nullptr);
}

TEST(CPhValue, ReAllocMemKeepsContentsAndCounts) {
    CPhValue none;
    // There is nothing to grow without a block, so the call fails instead of making a first one.
    EXPECT_EQ(none.ReAllocMem(5, 5), 0);

    auto value = MakeChanges(2, {{7, 1.5f}}, 4);
    value->m_dwFlags |= PH_VAL_BITS;
    std::memcpy(value->m_pBlock, "\x01\x02\x03\x04", 4);
    // Bit words share the 4-byte slots of the samples, so growing the block has to move them as
    // raw bytes to keep these patterns.
    value->SetBits(0, 0xDEADBEEF);
    value->SetBits(1, 0x12345678);
    // The arguments are room on top of the counts, not new totals: 2 + 3 = 5 samples and 1 + 2 = 3
    // entries. The counts stay until someone fills the new room.
    ASSERT_EQ(value->ReAllocMem(3, 2), 1);
    EXPECT_EQ(value->m_dwCount, 2u);
    EXPECT_EQ(value->m_dwAddCount, 1u);
    EXPECT_EQ(value->GetSampleCapacity(), 5u);
    EXPECT_EQ(value->GetChangeCapacity(), 3u);
    EXPECT_EQ(std::memcmp(value->m_pBlock, "\x01\x02\x03\x04", 4), 0);
    EXPECT_EQ(value->GetBitsAt(0), 0xDEADBEEFu);
    EXPECT_EQ(value->GetBitsAt(1), 0x12345678u);
    EXPECT_EQ(Changes(*value), (std::vector<std::pair<DWORD, float>>{{7, 1.5f}}));

    // Counts that would pass 32 bits are refused and the block stays.
    EXPECT_EQ(value->ReAllocMem(0xFFFFFFFF, 0), 0);
    EXPECT_EQ(value->GetSampleCapacity(), 5u);
    EXPECT_EQ(value->GetBitsAt(1), 0x12345678u);
}

// Beyond the counts a grown block reads as zero, as a new one does, also where the counts were
// set below what the block held (a join undone) and the block grows within its room.
TEST(CPhValue, ReAllocMemGivesZerosBeyondTheCounts) {
    auto value = MakeValue(PH_VAL_SECOND | PH_VAL_CHANGES, 0, {1, 2, 3, 4, 5, 6});
    for (int i = 0; i < 6; ++i) value->m_pValues2[i] = 10.0f + i;
    ASSERT_EQ(value->ReAllocMem(20, 4), 1);
    // Fills the whole capacity, 6 + 20 = 26 samples and 4 entries, so that stale data lies beyond
    // the counts set next.
    for (int i = 0; i < 26; ++i) value->m_pValues[i] = value->m_pValues2[i] = 7.0f;
    for (int k = 0; k < 4; ++k) value->m_pAddValues[k] = 8.0f, value->m_pAddPos[k] = 9;
    value->m_dwCount = 3;
    value->m_dwAddCount = 1;
    // The new capacities, 3 + 2 = 5 and 1 + 1 = 2, fit in the room already held, so the old sevens
    // at index 3 and 4 are still there unless they are cleared.
    ASSERT_EQ(value->ReAllocMem(2, 1), 1);
    EXPECT_EQ(value->GetSampleCapacity(), 5u);
    EXPECT_EQ(value->GetChangeCapacity(), 2u);
    // Raising the counts brings the spare slots into the view of Samples and Changes.
    value->m_dwCount = 5;
    value->m_dwAddCount = 2;
    EXPECT_EQ(Samples(*value), (std::vector<float>{7, 7, 7, 0, 0}));
    EXPECT_EQ(std::vector<float>(value->m_pValues2, value->m_pValues2 + 5),
              (std::vector<float>{7, 7, 7, 0, 0}));
    EXPECT_EQ(Changes(*value), (std::vector<std::pair<DWORD, float>>{{9, 8.0f}, {0, 0.0f}}));
}

TEST(CPhValue, CreateCopiesSettingsAndSamples) {
    auto source = MakeChanges(4, {{2, 1.0f}, {8, 2.0f}}, 4);
    source->m_dwFlags |= PH_VAL_BIPOLAR | PH_VAL_SHOWN;
    source->m_dwFirstPos = 2;
    for (int i = 0; i < 4; ++i) source->m_pValues[i] = 10.0f + i;
    std::memcpy(source->m_pBlock, "HEAD", 4);
    std::strcpy(source->m_szName, "U1");
    std::strcpy(source->m_szUnit, "V");
    std::strcpy(source->m_szClass, "Voltage");
    std::strcpy(source->m_szAddName, "f");
    std::strcpy(source->m_szAddUnit, "Hz");
    std::strcpy(source->m_szAddClass, "Freq");
    std::strcpy(source->m_szComment, "note");
    std::strcpy(source->m_szBitNames[31], "last");
    source->m_nPenWidth = 3;
    source->m_nScale = 2;
    source->m_nAddScale = -1;
    source->m_dwSpare = 9;
    source->m_crColor = RGB(1, 2, 3);

    struct Case {
        const char* what;
        DWORD start, count;
        int factor;
        DWORD first;
        std::vector<float> samples;
        std::vector<std::pair<DWORD, float>> changes;
    };
    // The source holds 10 to 13 at positions 2 to 5. A count of 0 copies everything. A factor of 3
    // ignores the window, writes each sample three times and moves the first position to 2 * 3 =
    // 6, but leaves change positions alone. A window starting at 3 with count 2 takes 11 and 12,
    // and change positions drop by 3: 8 becomes 5, while 2 stops at 0 instead of going negative.
    // Entries beyond the window's end are kept.
    const Case cases[] = {
        {"whole", 0, 0, 1, 2, {10, 11, 12, 13}, {{2, 1.0f}, {8, 2.0f}}},
        {"repeated",
         7,
         1,
         3,
         6,
         {10, 10, 10, 11, 11, 11, 12, 12, 12, 13, 13, 13},
         {{2, 1.0f}, {8, 2.0f}}},
        {"window from inside", 3, 2, 1, 0, {11, 12}, {{0, 1.0f}, {5, 2.0f}}},
        {"window past the end", 4, 10, 1, 0, {12, 13}, {{0, 1.0f}, {4, 2.0f}}},
        {"window behind the samples", 6, 3, 1, 0, {}, {{0, 1.0f}, {2, 2.0f}}},
        {"window from before", 0, 4, 1, 2, {10, 11}, {{2, 1.0f}, {8, 2.0f}}},
        {"window ending before the samples", 0, 2, 1, 2, {}, {{2, 1.0f}, {8, 2.0f}}},
        {"window around the samples", 1, 10, 1, 1, {10, 11, 12, 13}, {{1, 1.0f}, {7, 2.0f}}},
    };
    for (const Case& c : cases) {
        CPhValue copy;
        copy.Create(source.get(), c.start, c.count, c.factor);
        // Even a window that meets no sample yields a block, since header and change list are
        // still copied.
        ASSERT_TRUE(copy.HasBlock()) << c.what;
        EXPECT_EQ(copy.m_dwFirstPos, c.first) << c.what;
        EXPECT_EQ(Samples(copy), c.samples) << c.what;
        EXPECT_EQ(Changes(copy), c.changes) << c.what;
        EXPECT_EQ(std::memcmp(copy.m_pBlock, "HEAD", 4), 0) << c.what;
        EXPECT_EQ(copy.m_dwFlags, source->m_dwFlags);
        EXPECT_STREQ(copy.m_szName, "U1");
        EXPECT_STREQ(copy.m_szUnit, "V");
        EXPECT_STREQ(copy.m_szClass, "Voltage");
        EXPECT_STREQ(copy.m_szAddName, "f");
        EXPECT_STREQ(copy.m_szAddUnit, "Hz");
        EXPECT_STREQ(copy.m_szAddClass, "Freq");
        EXPECT_STREQ(copy.m_szComment, "note");
        EXPECT_STREQ(copy.m_szBitNames[31], "last");
        EXPECT_EQ(copy.m_nPenWidth, 3);
        EXPECT_EQ(copy.m_nScale, 2);
        EXPECT_EQ(copy.m_nAddScale, -1);
        EXPECT_EQ(copy.m_dwSpare, 9u);
        EXPECT_EQ(copy.m_crColor, RGB(1, 2, 3));
        EXPECT_EQ(copy.m_dwReserve1, 128u);
        EXPECT_EQ(copy.m_dwReserve2, 16u);
    }
}

TEST(CPhValue, CreateCopiesTheSecondArray) {
    auto source = MakeValue(PH_VAL_SECOND, 0, {1, 2, 3});
    for (int i = 0; i < 3; ++i) source->m_pValues2[i] = 20.0f + i;
    CPhValue whole, window, repeated;
    whole.Create(source.get(), 0, 0, 1);
    // The window must cut both arrays at the same indices, or the pairs would no longer belong
    // together.
    window.Create(source.get(), 1, 2, 1);
    // no repetition of a value with a second array: a whole copy instead
    repeated.Create(source.get(), 0, 0, 2);
    EXPECT_EQ(std::vector<float>(whole.m_pValues2, whole.m_pValues2 + 3),
              (std::vector<float>{20, 21, 22}));
    EXPECT_EQ(std::vector<float>(window.m_pValues2, window.m_pValues2 + 2),
              (std::vector<float>{21, 22}));
    EXPECT_EQ(Samples(repeated), (std::vector<float>{1, 2, 3}));
}

TEST(CPhValue, CreateReplacesTheOldBlock) {
    auto source = MakeValue(0, 0, {1, 2});
    auto copy = MakeValue(PH_VAL_CHANGES, 9, {5, 5, 5, 5, 5});
    // The flags come from the source as well, so the change list that the old block was laid out
    // for must be gone afterwards.
    copy->Create(source.get(), 0, 0, 1);
    EXPECT_EQ(Samples(*copy), (std::vector<float>{1, 2}));
    EXPECT_EQ(copy->m_pAddValues, nullptr);
    // Releasing the old block before reading the source would destroy the very data to be copied
    // here.
    copy->Create(copy.get(), 0, 0, 1); // onto itself: nothing changes
    EXPECT_EQ(Samples(*copy), (std::vector<float>{1, 2}));
}

TEST(CPhValue, InflateAndCopyAppendsAGapAndTheOtherValue) {
    auto value = MakeChanges(2, {{1, 5.0f}});
    value->m_pValues[0] = 1;
    value->m_pValues[1] = 2;
    auto other = MakeChanges(1, {{0, 6.0f}});
    other->m_pValues[0] = 3;

    // The gap is filled with markers so that it reads as missing instead of 0. The other value's
    // change entries are appended with their positions unshifted, so the joined list need not be
    // ascending: 0 follows 1 here. The capacity ends up exact, 2 + 2 + 1 = 5.
    ASSERT_EQ(value->InflateAndCopy(other.get(), 2), 1);
    EXPECT_EQ(Samples(*value), (std::vector<float>{1, 2, kNo, kNo, 3}));
    EXPECT_EQ(Changes(*value), (std::vector<std::pair<DWORD, float>>{{1, 5.0f}, {0, 6.0f}}));
    EXPECT_EQ(value->GetSampleCapacity(), 5u);

    ASSERT_EQ(value->InflateAndCopy(other.get(), 0), 1);
    EXPECT_EQ(Samples(*value), (std::vector<float>{1, 2, kNo, kNo, 3, 3}));
}

TEST(CPhValue, InflateAndCopyFillsTheSecondArray) {
    auto value = MakeValue(PH_VAL_SECOND, 0, {1});
    value->m_pValues2[0] = 10;
    auto other = MakeValue(PH_VAL_SECOND, 0, {2});
    other->m_pValues2[0] = 20;
    // The gap has to be marked in the second array too, to keep both arrays the same length and
    // aligned.
    ASSERT_EQ(value->InflateAndCopy(other.get(), 1), 1);
    EXPECT_EQ(std::vector<float>(value->m_pValues2, value->m_pValues2 + 3),
              (std::vector<float>{10, kNo, 20}));
}

TEST(CPhValue, InflateAndCopyReportsFailureAndChangesNothing) {
    auto other = MakeChanges(1, {{0, 6.0f}});
    CPhValue empty;
    EXPECT_EQ(empty.InflateAndCopy(other.get(), 1), 0);
    EXPECT_FALSE(empty.HasBlock());

    auto value = MakeValue(0, 0, {1, 2});
    struct Case {
        const char* what;
        const CPhValue* other;
        DWORD gap;
    };
    auto plain = MakeValue(0, 0, {3});
    // Each case must be turned down before anything is touched. For the oversized gap, 2 +
    // 0xFFFFFFFF + 1 would wrap to 2 in 32 bits and look as if it fitted.
    const Case cases[] = {
        {"change entries without a change list here", other.get(), 0},
        {"a gap past 32 bits", plain.get(), 0xFFFFFFFF},
        {"no other value", nullptr, 1},
        {"itself", value.get(), 1},
    };
    // The same value goes through all cases, so damage done by one would show up in the next as
    // well.
    for (const Case& c : cases) {
        EXPECT_EQ(value->InflateAndCopy(c.other, c.gap), 0) << c.what;
        EXPECT_EQ(Samples(*value), (std::vector<float>{1, 2})) << c.what;
        EXPECT_EQ(value->GetSampleCapacity(), 2u) << c.what;
    }
}

TEST(CPhValue, SetViaScaleFillsTheMainOrAdditionalTexts) {
    CPhScale scale;
    scale.InitNames("Voltage.Phase", "U", "V");
    CPhValue value;
    // The second argument picks the target: 0 fills the main texts and 1 the additional ones, each
    // leaving the other set alone.
    value.SetViaScale(&scale, 0);
    EXPECT_STREQ(value.m_szName, "U");
    EXPECT_STREQ(value.m_szUnit, "V");
    EXPECT_STREQ(value.m_szClass, "Voltage.Phase");
    EXPECT_STREQ(value.m_szAddName, "");
    // Reusing the scale also shows that the value holds its own copies: its name is still "U"
    // after the scale has been renamed.
    scale.InitNames("Freq", "f", "Hz");
    value.SetViaScale(&scale, 1);
    EXPECT_STREQ(value.m_szAddName, "f");
    EXPECT_STREQ(value.m_szAddUnit, "Hz");
    EXPECT_STREQ(value.m_szAddClass, "Freq");
    EXPECT_STREQ(value.m_szName, "U");
    // The class test ignores case and accepts a leading part of the value's class, but a different
    // second part does not match.
    EXPECT_EQ(value.IsFromClass("voltage"), 1);
    EXPECT_EQ(value.IsFromClass("Voltage.Line"), 0);
}

TEST(CPhValue, MovedOnDiskShiftsAndClampsTheCommentPosition) {
    struct Case {
        uint64_t pos;
        int64_t distance;
        uint64_t expected;
    };
    // Position 0 stands for no place in a file, so a shift must not turn it into one. 500 - 600
    // stops at 0 instead of wrapping to a huge unsigned number, and the last case needs 64-bit
    // arithmetic: 500 is 0x1F4, added above bit 32.
    const Case cases[] = {
        {0, 100, 0}, // not in a file: stays so
        {500, -100, 400},
        {500, -600, 0},
        {500, 0x100000000, 0x1000001F4},
    };
    for (const Case& c : cases) {
        CPhValue value;
        value.m_dwCmtFilePos = c.pos;
        value.MovedOnDisk(c.distance);
        EXPECT_EQ(value.m_dwCmtFilePos, c.expected) << c.pos << " " << c.distance;
    }
}
