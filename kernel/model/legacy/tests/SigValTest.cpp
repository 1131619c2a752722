/*
 * Builds records of the old signal value byte by byte, loads them into CSigVal, and checks the
 * fields, the refusals and the conversion to CPhValue. SignalValueRecord writes the form used at
 * every level but 3, and EarliestRecord the form of level 3. Both consist of a head, which ends in
 * the length of the block, and the block itself with header area, comment, samples and changes.
 * The damaged cases cut these records or alter a count or length in them. The upgrade tests load
 * an old value or fill one in memory and hand it to CPhValue::Upgrade.
 */
#include "kernel/model/legacy/SigVal.h"

#include "framework/core/Exceptions.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/model/PhValue.h"
#include "kernel/model/legacy/tests/GrLegacyTestSupport.h"
#include "kernel/testsupport/PhArchiveBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using phtest::ByteBuilder;
using phtest::Bytes;
using phtest::kLeadBytes;
using phtest::LoadAtLevel;

// Size of the header area at the start of the block. It is part of every block length below and
// shifts the place where the comment begins.
constexpr uint16_t kHeader = 4;

// Header area, comment and the 8 bit names of a bit-set value.
void LeadingBlock(ByteBuilder& b) {
    // Four different bytes, so that reading Header()[3] as 0x44 proves the position as well as the
    // size. The whole lead takes 4 + 32 + 8 x 32 = 292 bytes.
    b.U8(0x11).U8(0x22).U8(0x33).U8(0x44);
    b.Text("signal note", 32);
    for (int i = 0; i < 8; ++i) b.Text(("input " + std::to_string(i + 1)).c_str(), 32);
}

// The record at every level but 3: bit sets with 8 names, n = 2, m = 2.
Bytes SignalValueRecord(uint32_t total = kHeader + 32 + 256 + 8 + 16) {
    // The head takes 78 bytes, with the bit count at offset 14 and the block length at offset 74.
    // Other tests patch bytes at these offsets, so a change to the head must be carried over
    // there. The default length is 4 + 32 + 256 + 8 + 16 = 316.
    ByteBuilder b;
    b.U32(2).U16(2).U16(1).U16(0xFFFF).U32(0x4820).U16(12).U16(kHeader);
    b.Text("D1", 8).Text("-", 8).Text("", 16).Text("Hz", 8).Text("", 16);
    b.U32(total);
    LeadingBlock(b);
    b.F32(1.0f).F32(2.0f);
    b.U32(10).U32(20);            // change positions
    b.F32(50.0f).F32(PH_NOVALUE); // change values
    return b.bytes;
}

TEST(SigVal, LoadsTheRecordAtLevelsOtherThan3) {
    CSigVal value;
    LoadAtLevel(value, 1, SignalValueRecord());
    EXPECT_EQ(value.m_dwFlags, 0x4820u);
    EXPECT_EQ(value.m_dwCount, 2u);
    EXPECT_EQ(value.m_wChanges, 2u);
    EXPECT_EQ(value.m_nScale, 1);
    EXPECT_EQ(value.m_nAddScale, -1);
    EXPECT_EQ(value.m_nBitCount, 12);
    EXPECT_EQ(value.m_wHeaderSize, kHeader);
    EXPECT_STREQ(value.m_szName, "D1");
    EXPECT_STREQ(value.m_szUnit, "-");
    EXPECT_STREQ(value.m_szAddUnit, "Hz");
    EXPECT_EQ(value.Header()[3], 0x44);
    EXPECT_STREQ(value.Comment(), "signal note");
    ASSERT_EQ(value.GetBitNameCount(), 8);
    EXPECT_STREQ(value.BitName(7), "input 8");
    EXPECT_EQ(value.GetSample(1), 2.0f);
    EXPECT_EQ(value.GetChangePos(1), 20u);
    EXPECT_EQ(value.GetChangeValue(0), 50.0f);
    // Where the comment begins in the file: after the head and the header area.
    EXPECT_EQ(value.m_dwCmtFilePos, kLeadBytes + CSigVal::kHeadSize + kHeader);

    // Storing must give back the very bytes that were loaded, so the writer and the reader are
    // held to one layout.
    EXPECT_EQ(phtest::StoreSerialized(value), SignalValueRecord());
}

// The earliest record: n = 3 samples of `wide` ? 2 : 1 bytes, m = 2, no bit names.
Bytes EarliestRecord(bool wide, int totalDelta = 0) {
    // The width shows in the head only as bit 0x40 of the flags and in the block length, which is
    // 4 + 32 + 3 + 12 = 51 for narrow samples and 54 for wide ones. The 12 bytes are two positions
    // of 4 and two values of 2, whatever the sample width.
    const uint32_t w = wide ? 2 : 1;
    ByteBuilder b;
    b.U32(3).U16(2).U16(0).U16(1).U16(wide ? 0x4040 : 0x4000).U16(0xBEEF).U16(0).U16(kHeader);
    b.Text("U1", 8).U32(kHeader + 32 + 3 * w + 12 + totalDelta);
    b.U8(1).U8(2).U8(3).U8(4).Text("early", 32);
    if (wide)
        b.U16(0xFFFF).U16(0xFF).U16(1000);
    else
        b.U8(0xFF).U8(0x7F).U8(0);
    b.U32(5).U32(9);
    b.U16(230).U16(0xFFFF);
    return b.bytes;
}

TEST(SigVal, LoadsTheEarliestRecordOfEitherWidth) {
    // All bits set means no value, but only at the sample's own width: 0xFF is PH_NOVALUE in one
    // byte and plain 255 in two.
    const struct {
        bool wide;
        float samples[3];
    } cases[] = {
        {false, {PH_NOVALUE, 127.0f, 0.0f}},
        {true, {PH_NOVALUE, 255.0f, 1000.0f}},
    };
    for (const auto& c : cases) {
        CSigVal value;
        LoadAtLevel(value, 3, EarliestRecord(c.wide));
        // Loading adds bit 0x20 to the flags of the record: 0x4000 becomes 0x4020, and 0x4040
        // becomes 0x4060.
        EXPECT_EQ(value.m_dwFlags, (c.wide ? 0x4060u : 0x4020u)) << c.wide;
        EXPECT_EQ(value.m_nAddScale, 1);
        EXPECT_STREQ(value.m_szName, "U1");
        EXPECT_STREQ(value.m_szUnit, "");
        EXPECT_STREQ(value.Comment(), "early");
        EXPECT_EQ(value.m_dwCmtFilePos, kLeadBytes + CSigVal::kEarliestHeadSize + kHeader);
        for (DWORD i = 0; i < 3; ++i) EXPECT_EQ(value.GetSample(i), c.samples[i]) << c.wide << i;
        EXPECT_EQ(value.GetChangePos(0), 5u);
        EXPECT_EQ(value.GetChangePos(1), 9u);
        EXPECT_EQ(value.GetChangeValue(0), 230.0f);
        EXPECT_EQ(value.GetChangeValue(1), PH_NOVALUE);
    }
}

TEST(SigVal, RefusesDamagedRecords) {
    const Bytes full = SignalValueRecord();
    const Bytes earliest = EarliestRecord(true);
    Bytes huge = SignalValueRecord(0);
    // n = 0x10000002 with a total that agrees with it, far beyond the bytes there
    huge[3] = 0x10;
    const uint32_t hugeTotal = kHeader + 32 + 256 + 4 * 0x10000002u + 16;
    for (int i = 0; i < 4; ++i) huge[74 + i] = static_cast<uint8_t>(hugeTotal >> (8 * i));
    const struct {
        const char* what;
        int level;
        Bytes bytes;
    } cases[] = {
        {"total too small", 1, SignalValueRecord(100)},
        {"total too large", 1, SignalValueRecord(kHeader + 32 + 256 + 24 + 4)},
        {"block cut", 1, Bytes(full.begin(), full.end() - 1)},
        {"huge count", 1, huge},
        {"head cut", 1, Bytes(full.begin(), full.begin() + 60)},
        {"earliest total off", 3, EarliestRecord(false, 1)},
        {"earliest total of the other width", 3, EarliestRecord(false, 3)},
        {"earliest cut", 3, Bytes(earliest.begin(), earliest.end() - 2)},
    };
    for (const auto& c : cases) {
        CSigVal value;
        EXPECT_THROW(LoadAtLevel(value, c.level, c.bytes), CArchiveException) << c.what;
    }
}

TEST(SigValUpgrade, MapsFlagsAndTakesTheValueOver) {
    // The pen width takes over the bit count where it lies in 1 to 16. Anything else, such as 20,
    // 0 or -3, becomes 16.
    const struct {
        int16_t bitCount;
        int penWidth;
    } cases[] = {{20, 16}, {0, 16}, {-3, 16}, {12, 12}, {16, 16}, {1, 1}};
    for (const auto& c : cases) {
        CSigVal old;
        Bytes record = SignalValueRecord();
        record[14] = static_cast<uint8_t>(c.bitCount);
        // The cast to unsigned keeps the shift clear of the sign: -3 is 0xFFFD, so the bytes are
        // 0xFD and 0xFF.
        record[15] = static_cast<uint8_t>(static_cast<uint16_t>(c.bitCount) >> 8);
        LoadAtLevel(old, 1, record);
        CPhValue value;
        // The new header size of 6 is the caller's choice and differs from the 4 bytes in the old
        // block. Samples, changes and comment must still be found at their old places.
        value.Upgrade(&old, 6);
        EXPECT_EQ(value.m_dwFlags, PH_VAL_SHOWN | PH_VAL_CHANGES | PH_VAL_BITS) << c.bitCount;
        EXPECT_EQ(value.m_nPenWidth, c.penWidth) << c.bitCount;
        EXPECT_STREQ(value.m_szClass, "Bits");
        EXPECT_EQ(value.m_dwFirstPos, 0u);
        EXPECT_EQ(value.m_nScale, 1);
        EXPECT_EQ(value.m_nAddScale, -1);
        EXPECT_STREQ(value.m_szName, "D1");
        EXPECT_STREQ(value.m_szAddUnit, "Hz");
        EXPECT_STREQ(value.m_szComment, "signal note");
        // The inputs keep their names.
        EXPECT_STREQ(value.m_szBitNames[0], "input 1");
        EXPECT_STREQ(value.m_szBitNames[7], "input 8");
        EXPECT_STREQ(value.m_szBitNames[8], "");
        EXPECT_EQ(value.GetHeaderSize(), 6u);
        ASSERT_EQ(value.GetSampleCount(), 2u);
        ASSERT_EQ(value.GetChangeCount(), 2u);
        EXPECT_EQ(value.m_pValues[1], 2.0f);
        EXPECT_EQ(value.m_pAddValues[0], 50.0f);
        EXPECT_EQ(value.m_pAddValues[1], PH_NOVALUE);
        EXPECT_EQ(value.m_pAddPos[1], 20u);
    }
}

TEST(SigValUpgrade, AnalogueValueWithoutChanges) {
    CSigVal old;
    std::strcpy(old.m_szName, "2PF1");
    old.m_dwFlags = 0;
    // Gives the value room for 2 samples, with no header area and no changes, so it has to come
    // before SetSample.
    old.Set(0, 2, 0);
    old.SetSample(0, 0.9f);
    old.SetSample(1, PH_NOVALUE);
    CPhValue value;
    value.Upgrade(&old, 0);
    EXPECT_EQ(value.m_dwFlags, 0u);
    // The class follows from the name, and the digit in front of "PF" does not get in the way.
    EXPECT_STREQ(value.m_szClass, "PwFactor");
    EXPECT_EQ(value.m_nPenWidth, 1);
    ASSERT_EQ(value.GetSampleCount(), 2u);
    EXPECT_EQ(value.m_pValues[0], 0.9f);
    EXPECT_EQ(value.GetChangeCount(), 0u);
}

} // namespace
