/*
 * Checks that an old panel record loads the same at the upgrade levels tried, stores back byte for
 * byte, is refused when damaged, and converts into a CPhPanel. PanelRecord supplies the bytes, and
 * LoadAtLevel sets and resets the level around each load.
 */
#include "kernel/model/legacy/GrPanel.h"

#include "framework/core/Exceptions.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/legacy/tests/GrLegacyTestSupport.h"
#include "kernel/testsupport/PhArchiveBytes.h"

#include <gtest/gtest.h>

namespace {

using phtest::ByteBuilder;
using phtest::Bytes;
using phtest::LoadAtLevel;

// Builds 44 bytes: flags, count, four index slots and a 32-byte name. The slots are written
// whatever the count, and 0xFFFF reads back as -1.
Bytes PanelRecord(int16_t count) {
    ByteBuilder b;
    b.U16(0x4001).U16(static_cast<uint16_t>(count)).U16(3).U16(0).U16(7).U16(0xFFFF);
    b.Text("Feeder 1", 32);
    return b.bytes;
}

TEST(GrPanel, LoadsAndStoresTheRecordAtEveryLevel) {
    for (int level : {0, 1, 3}) {
        CGrPanel panel;
        LoadAtLevel(panel, level, PanelRecord(3));
        EXPECT_EQ(panel.m_wFlags, 0x4001);
        EXPECT_EQ(panel.m_nValues, 3);
        EXPECT_EQ(panel.m_nValIdx[0], 3);
        EXPECT_EQ(panel.m_nValIdx[2], 7);
        EXPECT_EQ(panel.m_nValIdx[3], -1);
        EXPECT_STREQ(panel.m_szName, "Feeder 1");
        EXPECT_EQ(phtest::StoreSerialized(panel), PanelRecord(3));
    }
}

// A count of 5 exceeds the four slots; after a refusal the count must still be 0.
TEST(GrPanel, RefusesDamagedRecords) {
    Bytes cut = PanelRecord(2);
    cut.pop_back();
    for (const Bytes& bytes : {PanelRecord(5), PanelRecord(-1), cut}) {
        CGrPanel panel;
        EXPECT_THROW(LoadAtLevel(panel, 1, bytes), CArchiveException);
        EXPECT_EQ(panel.m_nValues, 0);
    }
}

TEST(GrPanelUpgrade, TakesCountIndexesAndName) {
    CGrPanel old;
    LoadAtLevel(old, 1, PanelRecord(2));
    CPhPanel panel;
    panel.m_nValIdx[2] = 9;
    panel.Upgrade(&old);
    EXPECT_EQ(panel.m_dwFlags, PH_PANEL_VISIBLE);
    EXPECT_EQ(panel.m_nValues, 2);
    EXPECT_EQ(panel.m_nValIdx[0], 3);
    EXPECT_EQ(panel.m_nValIdx[1], 0);
    EXPECT_EQ(panel.m_nValIdx[2], 9); // past the count: left alone
    EXPECT_STREQ(panel.m_szName, "Feeder 1");

    CPhPanel hidden;
    // Without bit 0x4000 the panel converts to hidden, and bit 0x0001 has no counterpart.
    old.m_wFlags = 0x0001;
    hidden.Upgrade(&old);
    EXPECT_EQ(hidden.m_dwFlags, 0u);
}

} // namespace
