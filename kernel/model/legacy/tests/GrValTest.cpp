/*
 * Checks the old graph value from its bytes to the converted CPhValue. The first tests load both
 * record layouts, store one back and refuse damaged input; the next read objects through the class
 * name in the stream, as an old file would have it. The last ones cover the choice of a value
 * class from its name and the upgrade itself, which they run on values built in memory. Loads need
 * the upgrade level set, either by LoadAtLevel or by hand around LoadObject.
 */
#include "kernel/model/legacy/GrVal.h"

#include "kernel/model/legacy/GrPanel.h"
#include "kernel/model/legacy/GrScale.h"
#include "kernel/model/legacy/SigVal.h"

#include "framework/core/Exceptions.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/model/PhValue.h"
#include "kernel/model/legacy/tests/GrLegacyTestSupport.h"
#include "kernel/testsupport/PhArchiveBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using phtest::ByteBuilder;
using phtest::Bytes;
using phtest::kLeadBytes;
using phtest::LoadAtLevel;

// The record at every level but 3: 2 samples, a second array, power factor and visible.
Bytes GraphValueRecord() {
    // The head is 78 bytes: 14 of numbers, 8 of name, 8 of unit, 16 reserved and 32 of comment. In
    // the flags 0x4014, bit 0x0010 announces the second array, so four floats follow rather than
    // two.
    ByteBuilder b;
    b.U32(2).U16(0xFFFF).U32(0x4014).U32(0xA5A5A5A5);
    b.Text("1PF2", 8).Text("-", 8);
    for (int i = 0; i < 16; ++i) b.U8(static_cast<uint8_t>(i));
    b.Text("old comment", 32);
    b.F32(0.5f).F32(-0.25f);
    b.F32(7.0f).F32(8.0f);
    return b.bytes;
}

TEST(GrVal, LoadsTheRecordAtLevelsOtherThan3) {
    for (int level : {0, 1}) {
        CGrVal value;
        LoadAtLevel(value, level, GraphValueRecord());
        EXPECT_EQ(value.m_dwCount, 2u);
        EXPECT_EQ(value.m_nScale, -1);
        EXPECT_EQ(value.m_dwFlags, 0x4014u);
        EXPECT_EQ(value.m_dwSpare, 0xA5A5A5A5u);
        EXPECT_STREQ(value.m_szName, "1PF2");
        EXPECT_STREQ(value.m_szUnit, "-");
        EXPECT_EQ(value.m_reserved[15], 15);
        EXPECT_STREQ(value.m_szComment, "old comment");
        // The comment starts 14 + 8 + 8 + 16 = 46 bytes into the record; with the 3 leading bytes
        // the position in the file is 49.
        EXPECT_EQ(value.m_dwCmtFilePos, kLeadBytes + 46u);
        EXPECT_EQ(value.m_values, (std::vector<float>{0.5f, -0.25f}));
        EXPECT_EQ(value.m_values2, (std::vector<float>{7.0f, 8.0f}));
    }
}

TEST(GrVal, StoresTheSameRecord) {
    CGrVal value;
    LoadAtLevel(value, 1, GraphValueRecord());
    EXPECT_EQ(phtest::StoreSerialized(value), GraphValueRecord());

    CGrVal empty; // no samples: the head only
    EXPECT_EQ(phtest::StoreSerialized(empty).size(), CGrVal::kHeadSize);
}

TEST(GrVal, LoadsTheEarliestRecord) {
    ByteBuilder b;
    // This layout has no unit, and 0xBEEF is a word the loader skips. The comment follows 10 bytes
    // of numbers and 8 of name, hence offset 18.
    b.U32(3).U16(2).U16(0x0810).U16(0xBEEF).Text("U1", 8).Text("first", 32);
    // Samples are raw u16 here: 0xFFFF means no value, while 1234 and 0 become plain floats
    // without any scaling. The second array is already stored as floats.
    b.U16(0xFFFF).U16(1234).U16(0);
    b.F32(1.5f).F32(2.5f).F32(3.5f);
    CGrVal value;
    LoadAtLevel(value, 3, b.bytes);
    EXPECT_EQ(value.m_dwFlags, 0x0810u);
    EXPECT_EQ(value.m_nScale, 2);
    EXPECT_STREQ(value.m_szName, "U1");
    EXPECT_STREQ(value.m_szUnit, "");
    EXPECT_STREQ(value.m_szComment, "first");
    EXPECT_EQ(value.m_dwCmtFilePos, kLeadBytes + 18u);
    EXPECT_EQ(value.m_values, (std::vector<float>{PH_NOVALUE, 1234.0f, 0.0f}));
    EXPECT_EQ(value.m_values2, (std::vector<float>{1.5f, 2.5f, 3.5f}));
}

TEST(GrVal, RefusesDamagedRecords) {
    const Bytes full = GraphValueRecord();
    Bytes head = full;
    head.resize(CGrVal::kHeadSize);
    Bytes huge = head;
    // Numbers are stored low byte first, so byte 3 is the top byte of the count and turns 2 into
    // 0x40000002.
    huge[3] = 0x40; // count 0x40000002
    // A complete 50-byte head, so only the samples it promises are absent.
    Bytes earliest = ByteBuilder().U32(0x7FFFFFFF).U16(0).U16(0).U16(0).Text("", 40).bytes;
    const struct {
        const char* what;
        int level;
        Bytes bytes;
    } cases[] = {
        {"samples missing", 1, head},
        {"second samples cut", 1, Bytes(full.begin(), full.end() - 1)},
        {"huge count", 1, huge},
        {"head cut", 1, Bytes(head.begin(), head.begin() + 40)},
        {"earliest huge count", 3, earliest},
        {"earliest head cut", 3, Bytes(earliest.begin(), earliest.begin() + 20)},
    };
    for (const auto& c : cases) {
        CGrVal value;
        EXPECT_THROW(LoadAtLevel(value, c.level, c.bytes), CArchiveException) << c.what;
    }
}

TEST(GrVal, IsReadByItsClassName) {
    fw::RegisterClasses({RUNTIME_CLASS(CGrVal)});
    ByteBuilder b;
    b.NewClass("CGrVal").Raw(GraphValueRecord());
    // LoadObject does not set the level, so the test does it and puts it back to 0 for the tests
    // that follow.
    SetUpgradeFlag(1);
    auto value = phtest::LoadObject<CGrVal>(RUNTIME_CLASS(CGrVal), b.bytes);
    SetUpgradeFlag(0);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->m_values2.size(), 2u);
}

// The old files name these classes; each is found by its stored name and reads its record.
TEST(LegacyClasses, AreReadByTheirStoredNames) {
    fw::RegisterClasses({RUNTIME_CLASS(CGrVal), RUNTIME_CLASS(CSigVal), RUNTIME_CLASS(CGrScale),
                         RUNTIME_CLASS(CGrPanel)});
    const struct {
        const char* name;
        const CRuntimeClass* cls;
        Bytes record;
    } cases[] = {
        {"CGrVal", RUNTIME_CLASS(CGrVal), ByteBuilder().U32(0).Text("", 74).bytes},
        {"CSigVal", RUNTIME_CLASS(CSigVal),
         ByteBuilder().U32(0).Text("", 70).U32(32).Text("", 32).bytes},
        {"CGrScale", RUNTIME_CLASS(CGrScale), Bytes(CGrScale::kRecordSize, 0)},
        {"CGrPanel", RUNTIME_CLASS(CGrPanel), Bytes(CGrPanel::kRecordSize, 0)},
    };
    for (const auto& c : cases) {
        ByteBuilder b;
        b.NewClass(c.name).Raw(c.record);
        // Level 1 selects the later layouts, which the records above follow.
        SetUpgradeFlag(1);
        std::unique_ptr<CObject> object;
        EXPECT_NO_THROW(object = phtest::LoadObject<CObject>(c.cls, b.bytes)) << c.name;
        SetUpgradeFlag(0);
        ASSERT_TRUE(object) << c.name;
        EXPECT_TRUE(object->IsKindOf(c.cls)) << c.name;
    }
}

// One digit before the stem and digits after it are ignored, so 2PF1 is looked up as PF, but 12U
// finds nothing. Case matters: pf has no class. The last argument changes the result for some
// names: PQS and a bare A are found only with 1.
TEST(SetValClassViaName, FindsTheClassOfTheStem) {
    const struct {
        const char* name;
        int scaleTable;
        const char* expected;
    } cases[] = {
        {"2PF1", 0, "PwFactor"}, {"pf", 0, ""},         {"PQS", 0, ""},
        {"PQS", 1, "Power"},     {"1U2", 0, "Voltage"}, {"AP3", 0, "Work.Cin"},
        {"Amax", 0, "Work"},     {"A", 1, "Work"},      {"A", 0, ""},
        {"P1", 0, "Power.Cin"},  {"P", 1, ""},          {"12U", 0, ""},
        {"f", 1, "Freq"},        {"", 0, ""},           {"cfi", 1, "PwFactor"},
    };
    for (const auto& c : cases) {
        char classId[CPhValue::kClassSize];
        // The buffer starts full of x, so a name without a class passes only if an empty string is
        // really written.
        std::memset(classId, 'x', sizeof classId);
        SetValClassViaName(classId, c.name, c.scaleTable);
        EXPECT_STREQ(classId, c.expected) << c.name << " " << c.scaleTable;
    }
}

TEST(GrValUpgrade, MapsFlagsAndTakesTheValueOver) {
    const struct {
        DWORD oldFlags;
        const char* name;
        DWORD flags;
        int penWidth;
        const char* classId;
    } cases[] = {
        {0x0000, "U1", 0x0401, 1, "Voltage"},
        {0x4004, "1PF2", 0x4431, 1, "PwFactor"},
        {0x0800, "D", 0x0405, 3, "Bits"},
        {0x0010, "X", 0x0401, 1, ""},
    };
    // Each result contains 0x0401, even for old flags of 0. Old bit 0x0004 adds 0x0030 and 0x4000
    // is kept, so 0x4004 gives 0x4431. Bit 0x0800 adds 0x0004, widens the pen to 3 and sets the
    // class Bits whatever the name; 0x0010 leaves no trace.
    for (const auto& c : cases) {
        CGrVal old;
        old.m_dwFlags = c.oldFlags;
        std::strcpy(old.m_szName, c.name);
        std::strcpy(old.m_szUnit, "kV");
        std::strcpy(old.m_szComment, "note");
        old.m_nScale = 3;
        float* samples = old.Set(2);
        samples[0] = 1.0f;
        samples[1] = PH_NOVALUE;
        CPhValue value;
        value.Upgrade(&old, 8);
        EXPECT_EQ(value.m_dwFlags, c.flags) << c.name;
        EXPECT_EQ(value.m_nPenWidth, c.penWidth) << c.name;
        EXPECT_STREQ(value.m_szClass, c.classId) << c.name;
        EXPECT_STREQ(value.m_szName, c.name);
        EXPECT_STREQ(value.m_szUnit, "kV");
        EXPECT_STREQ(value.m_szComment, "note");
        EXPECT_EQ(value.m_nScale, 3);
        // The first sample belongs to position 1, not 0, which is why a converted graph needs one
        // position more than it has samples.
        EXPECT_EQ(value.m_dwFirstPos, 1u);
        EXPECT_EQ(value.GetHeaderSize(), 8u);
        ASSERT_EQ(value.GetSampleCount(), 2u);
        // Comparing the 8 bytes of both floats requires the no-value sample to arrive with the
        // same bits.
        EXPECT_EQ(std::memcmp(value.m_pValues, samples, 8), 0) << c.name;
        // A converted value has no place of its own in a file.
        EXPECT_EQ(value.m_dwCmtFilePos, 0u);
    }
}

// An object of another class and a null pointer are both ignored: not even the 0x0401 that a
// converted value gets is set.
TEST(GrValUpgrade, OtherObjectsChangeNothing) {
    CPhValue other;
    CPhValue value;
    value.Upgrade(&other, 4);
    value.Upgrade(nullptr, 4);
    EXPECT_EQ(value.m_dwFlags, 0u);
    EXPECT_FALSE(value.HasBlock());
}

} // namespace
