/*
 * Checks how an old scale is read in its two layouts and converted into a CPhScale. ScaleRecord
 * builds the layout of levels 0 and 1, which holds finished range and zone limits, while the level
 * 3 test writes raw limits that loading must convert. The conversion tests then fill a CGrScale
 * directly, so they do not depend on the reading.
 */
#include "kernel/model/legacy/GrScale.h"

#include "framework/core/Exceptions.h"
#include "kernel/model/PhScale.h"
#include "kernel/model/legacy/tests/GrLegacyTestSupport.h"
#include "kernel/testsupport/PhArchiveBytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using phtest::ByteBuilder;
using phtest::Bytes;
using phtest::LoadAtLevel;

// Builds 36 bytes: flags, order, four floats and two 8-byte texts. The order -1 is written as
// 0xFFFF.
Bytes ScaleRecord(float min, float max) {
    ByteBuilder b;
    b.U16(0x4004).U16(static_cast<uint16_t>(-1)).F32(min).F32(max).F32(0.2f).F32(0.8f);
    b.Text("cfi", 8).Text("-", 8);
    return b.bytes;
}

TEST(GrScale, LoadsTheRecordAtLevelsOtherThan3) {
    for (int level : {0, 1}) {
        CGrScale scale;
        LoadAtLevel(scale, level, ScaleRecord(-1.0f, 2.0f));
        EXPECT_EQ(scale.m_wFlags, 0x4004);
        EXPECT_EQ(scale.m_nOrder, -1);
        EXPECT_EQ(scale.m_fRangeMin, -1.0f);
        EXPECT_EQ(scale.m_fRangeMax, 2.0f);
        EXPECT_EQ(scale.m_fZoneMin, 0.2f);
        EXPECT_EQ(scale.m_fZoneMax, 0.8f);
        // The record has no display limits; they are taken from the range.
        EXPECT_EQ(scale.m_fDispMin, -1.0f);
        EXPECT_EQ(scale.m_fDispMax, 2.0f);
        EXPECT_STREQ(scale.m_szName, "cfi");
        EXPECT_STREQ(scale.m_szUnit, "-");
        EXPECT_EQ(phtest::StoreSerialized(scale), ScaleRecord(-1.0f, 2.0f));
    }
}

// Equal limits would leave a range of zero width, so 5 .. 5 becomes 5 .. 6 and the display range
// follows.
TEST(GrScale, AnEmptyRangeIsWidenedByOne) {
    CGrScale scale;
    LoadAtLevel(scale, 1, ScaleRecord(5.0f, 5.0f));
    EXPECT_EQ(scale.m_fRangeMin, 5.0f);
    EXPECT_EQ(scale.m_fRangeMax, 6.0f);
    EXPECT_EQ(scale.m_fDispMax, 6.0f);
}

TEST(GrScale, LoadsTheEarliestRecord) {
    const struct {
        uint16_t storedOrder;
        int order;
        double coef;
    } cases[] = {{0, 0, 1.0}, {1, 1, 1e3}, {17, -1, 1e-3}, {18, -2, 1e-6}, {20, -4, 1e-12}};
    for (const auto& c : cases) {
        ByteBuilder b;
        // Offset 2 comes before factor 0.5. The raw range 0 .. 100 becomes 0 * 0.5 + 2 = 2 and 100
        // * 0.5 + 2 = 52, the raw zone limit 10 becomes 7, and each is then multiplied by 1000 to
        // the power of the order. Stored orders above 16 are negative ones: 18 means 16 - 18 = -2,
        // hence 1e-6.
        b.U16(0x4000).U16(c.storedOrder).F32(2.0f).F32(0.5f);
        b.U16(0).U16(100).U16(10).U16(10).Text("U", 8).Text("V", 8);
        CGrScale scale;
        LoadAtLevel(scale, 3, b.bytes);
        EXPECT_EQ(scale.m_nOrder, c.order);
        EXPECT_EQ(scale.m_fOffset, 2.0f);
        EXPECT_EQ(scale.m_fFactor, 0.5f);
        EXPECT_FLOAT_EQ(scale.m_fRangeMin, static_cast<float>(2.0 * c.coef)) << c.storedOrder;
        EXPECT_FLOAT_EQ(scale.m_fRangeMax, static_cast<float>(52.0 * c.coef)) << c.storedOrder;
        EXPECT_FLOAT_EQ(scale.m_fZoneMin, static_cast<float>(7.0 * c.coef)) << c.storedOrder;
        // zone 10 .. 10 stays as stored: only the range is widened
        EXPECT_FLOAT_EQ(scale.m_fZoneMax, static_cast<float>(7.0 * c.coef)) << c.storedOrder;
        EXPECT_FLOAT_EQ(scale.m_fDispMax, scale.m_fRangeMax);
        EXPECT_STREQ(scale.m_szUnit, "V");
    }
}

TEST(GrScale, RefusesACutRecord) {
    // Both layouts are 36 bytes long, so the same record, one byte short, serves for either level.
    for (int level : {1, 3}) {
        Bytes cut = ScaleRecord(0, 1);
        cut.pop_back();
        CGrScale scale;
        EXPECT_THROW(LoadAtLevel(scale, level, cut), CArchiveException) << level;
        EXPECT_STREQ(scale.m_szName, "");
    }
}

TEST(GrScaleUpgrade, MapsFlagsAndClass) {
    const struct {
        const char* name;
        WORD oldFlags;
        uint32_t flags;
        const char* classId;
    } cases[] = {
        {"cfi", 0x4004, 0x4030 | PH_SCALE_BIPOLAR, "PwFactor"},
        {"PQS", 0x0000, PH_SCALE_BIPOLAR, "Power"},
        {"U1", 0x4000, 0x4000, "Voltage"},
        {"A", 0x2000, 0x0000, "Work"},
        {"x", 0x0004, 0x0030, ""},
    };
    // In the table, old bit 0x0004 turns into 0x0030, 0x4000 is kept and 0x2000 is dropped. Every
    // row has the range -3 .. 4, yet U1 is not bipolar, so a negative minimum alone does not set
    // that flag.
    for (const auto& c : cases) {
        CGrScale old(c.name, "kV", c.oldFlags);
        old.m_nOrder = -2;
        old.m_fRangeMin = -3.0f;
        old.m_fRangeMax = 4.0f;
        old.m_fZoneMin = 1.0f;
        old.m_fZoneMax = 2.0f;
        CPhScale scale;
        scale.Upgrade(&old);
        EXPECT_EQ(scale.m_dwFlags, c.flags) << c.name;
        EXPECT_STREQ(scale.m_szClass, c.classId) << c.name;
        EXPECT_STREQ(scale.m_szName, c.name);
        EXPECT_STREQ(scale.m_szUnit, "kV");
        EXPECT_EQ(scale.m_nOrder, -2);
        // The limits arrive unchanged although the order is -2: the upgrade does not multiply by
        // it.
        EXPECT_EQ(scale.m_fRangeMin, -3.0f);
        EXPECT_EQ(scale.m_fRangeMax, 4.0f);
        EXPECT_EQ(scale.m_fDispMin, -3.0f);
        EXPECT_EQ(scale.m_fDispMax, 4.0f);
        EXPECT_EQ(scale.m_fZoneMin, 1.0f);
        EXPECT_EQ(scale.m_fZoneMax, 2.0f);
    }
}

} // namespace
