/*
 * Checks the panel record: its initial values, class matching, copying, index validation and
 * archive form. A panel has room for four value indexes, and its value count says how many of them
 * are valid. FillCurrent() and CurrentBytes() describe the same panel as an object and as bytes,
 * so storing and loading can each be compared with the other. Damaged records must be refused
 * without changing the panel.
 */
#include "kernel/model/PhPanel.h"

#include "framework/core/Archive.h"
#include "framework/core/File.h"
#include "kernel/testsupport/PhArchiveBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using phtest::ByteBuilder;

// The "Current" panel of feeder 2 with three values.
CPhPanel& FillCurrent(CPhPanel& p) {
    p.m_dwFlags = 0x4000 | 0x0002;
    std::strcpy(p.m_szName, "Current 2");
    std::strcpy(p.m_szClass, "Current");
    p.m_nNumber = 2;
    p.m_nValues = 3;
    p.m_nLastNumber = 0;
    p.m_nValIdx[0] = 4;
    p.m_nValIdx[1] = 5;
    p.m_nValIdx[2] = 6;
    p.m_nValIdx[3] = 77; // past the count
    return p;
}

// The count can be set freely to make damaged records. The fourth index is 0 although
// FillCurrent() puts 77 there, because storing writes zeros for entries past the count. The record
// is 4 + 32 + 32 + 3 * 4 + 4 * 4 = 96 bytes.
std::vector<uint8_t> CurrentBytes(uint32_t count = 3) {
    ByteBuilder r;
    r.U32(0x4002).Text("Current 2", 32).Text("Current", 32).U32(2).U32(count).U32(0);
    r.U32(4).U32(5).U32(6).U32(0);
    return r.bytes;
}

} // namespace

TEST(PhPanel, ConstructionValues) {
    CPhPanel p;
    EXPECT_EQ(p.m_dwFlags, 0u);
    EXPECT_EQ(p.m_nNumber, 0);
    EXPECT_EQ(p.m_nValues, 0);
    EXPECT_EQ(p.m_nLastNumber, -1);
    EXPECT_EQ(p.GetRuntimeClass()->m_wSchema, 0u);
    // a new panel stores -1 as its last number and zeros for unused indexes
    ByteBuilder r;
    // One text of 64 zero bytes stands for the two empty 32-byte fields, name and class.
    r.U32(0).Text("", 64).U32(0).U32(0).U32(0xFFFFFFFF).U32(0).U32(0).U32(0).U32(0);
    EXPECT_EQ(phtest::StoreSerialized(p), r.bytes);
}

TEST(PhPanel, ClassMembership) {
    CPhPanel p;
    std::strcpy(p.m_szClass, "Power.Jal");
    // A class matches by its full name or by the part before the dot, without regard to case. A
    // mere beginning such as "Pow" does not match, nor does another subclass of the same group.
    struct Case {
        const char* classId;
        int result;
    } const cases[] = {{"power", 1},     {"Power.Jal", 1}, {"POWER.JAL", 1},
                       {"Power.Cin", 0}, {"Pow", 0},       {"Current", 0}};
    for (const Case& c : cases) EXPECT_EQ(p.IsFromClass(c.classId), c.result) << c.classId;
}

TEST(PhPanel, CreateCopiesOnlyTheValidIndexes) {
    CPhPanel source;
    FillCurrent(source);
    source.m_nValues = 2;
    CPhPanel copy;
    // These markers lie past the source's count of 2, and have to survive the copy.
    copy.m_nValIdx[2] = 30;
    copy.m_nValIdx[3] = 31;
    copy.Create(&source);
    EXPECT_STREQ(copy.m_szName, "Current 2");
    EXPECT_STREQ(copy.m_szClass, "Current");
    EXPECT_EQ(copy.m_dwFlags, 0x4002u);
    EXPECT_EQ(copy.m_nNumber, 2);
    EXPECT_EQ(copy.m_nValues, 2);
    EXPECT_EQ(copy.m_nLastNumber, 0);
    EXPECT_EQ(copy.m_nValIdx[0], 4);
    EXPECT_EQ(copy.m_nValIdx[1], 5);
    EXPECT_EQ(copy.m_nValIdx[2], 30);
    EXPECT_EQ(copy.m_nValIdx[3], 31);
    // a damaged count copies at most four
    source.m_nValues = 1000;
    // The copy stops at the size of the array, so the fourth entry now receives 77 in place of the
    // marker 31.
    copy.Create(&source);
    EXPECT_EQ(copy.m_nValIdx[3], 77);
}

TEST(PhPanel, IndexesCheckedAgainstTheValueList) {
    CPhPanel p;
    FillCurrent(p);
    // The argument is the length of the value list, so valid indexes run from 0 to one less. The
    // largest index here is 6, which fits a list of 7 but not one of 6.
    EXPECT_TRUE(p.AreIndexesWithin(7));
    EXPECT_FALSE(p.AreIndexesWithin(6));
    p.m_nValIdx[1] = -1;
    EXPECT_FALSE(p.AreIndexesWithin(7));
    p.m_nValues = 1; // entries past the count are not looked at
    EXPECT_TRUE(p.AreIndexesWithin(7));
    p.m_nValues = 5;
    EXPECT_FALSE(p.AreIndexesWithin(100));
}

TEST(PhPanelArchive, RecordBytesAndRoundTrip) {
    CPhPanel p;
    const std::vector<uint8_t> bytes = phtest::StoreSerialized(FillCurrent(p));
    ASSERT_EQ(bytes.size(), CPhPanel::kRecordSize);
    EXPECT_EQ(bytes, CurrentBytes());

    CPhPanel loaded;
    phtest::LoadSerialized(loaded, bytes);
    EXPECT_EQ(phtest::StoreSerialized(loaded), bytes);
    EXPECT_STREQ(loaded.m_szName, "Current 2");
    EXPECT_EQ(loaded.m_nValues, 3);
    EXPECT_EQ(loaded.m_nValIdx[2], 6);

    // Reading by class name needs the class registered; the plain record above did not, as it
    // carries no name.
    fw::RegisterClasses({RUNTIME_CLASS(CPhPanel)});
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.WriteObject(&p);
        ar.Close();
    }
    ByteBuilder head;
    // New-class tag, schema 0 and name length 8, each as two bytes with the low byte first. With
    // the name this makes the 14 bytes compared below.
    head.bytes = {0xFF, 0xFF, 0x00, 0x00, 0x08, 0x00};
    head.Text("CPhPanel", 8);
    EXPECT_EQ(std::vector<uint8_t>(file.Data().begin(), file.Data().begin() + 14), head.bytes);
    // Detach takes the data out of the file, so the comparison of the header has to come before
    // it.
    CMemFile in(file.Detach());
    CArchive ar(&in, CArchive::load);
    bool created = false;
    std::unique_ptr<CObject> ob(ar.ReadObject(RUNTIME_CLASS(CPhPanel), &created));
    ASSERT_TRUE(created);
    EXPECT_EQ(phtest::StoreSerialized(*static_cast<CPhPanel*>(ob.get())), bytes);
}

TEST(PhPanelArchive, DamagedRecordsAreRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        CArchiveException::Cause cause;
    } cases[] = {
        {"value count above 4", CurrentBytes(5), CArchiveException::generic},
        {"negative value count", CurrentBytes(0xFFFFFFFF), CArchiveException::generic},
        {"short record", CurrentBytes(), CArchiveException::endOfFile},
    };
    // Dropping one byte leaves 95 of 96, so the error comes at the very end, after the texts and
    // the count were read.
    cases[2].bytes.pop_back();
    for (const Case& c : cases) {
        CPhPanel p;
        try {
            phtest::LoadSerialized(p, c.bytes);
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause) << c.what;
        }
        // nothing of the bad record was taken
        EXPECT_STREQ(p.m_szName, "") << c.what;
        EXPECT_EQ(p.m_nValues, 0) << c.what;
    }
    // the four values of a full panel are valid; texts filled to their ends are cut
    std::vector<uint8_t> full = CurrentBytes(4);
    // Bytes 4 to 67 are the two text fields, here without a closing zero. Loading must end each at
    // 31 characters to keep room for the terminator.
    std::fill(full.begin() + 4, full.begin() + 68, 'x');
    CPhPanel p;
    phtest::LoadSerialized(p, full);
    EXPECT_EQ(p.m_nValues, 4);
    EXPECT_EQ(std::strlen(p.m_szName), 31u);
    EXPECT_EQ(std::strlen(p.m_szClass), 31u);
}
