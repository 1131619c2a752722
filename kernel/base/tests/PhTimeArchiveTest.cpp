/*
 * Writes CPhTime values into an archive in memory and reads them back, comparing raw bytes on one
 * side and m_time on the other. Store and Load each build their own file and archive, so the tests
 * share nothing but the upgrade flag. That flag changes what loading reads: eight bytes of
 * milliseconds at level 0, four bytes of old seconds at levels 1 and 3. The fixture therefore sets
 * it back to 0 after each test.
 */
#include "kernel/base/PhTime.h"

#include "framework/core/Archive.h"
#include "framework/core/File.h"
#include "kernel/base/PhUpgradeLevel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::vector<uint8_t> Store(const CPhTime& time, bool asObject) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    if (asObject)
        ar.WriteObject(&time);
    else
        const_cast<CPhTime&>(time).Serialize(ar);
    // The archive is closed before the file gives up its bytes, so that anything still buffered
    // has been written.
    ar.Close();
    return file.Detach();
}

int64_t Load(std::vector<uint8_t> bytes) {
    CMemFile file(std::move(bytes));
    CArchive ar(&file, CArchive::load);
    // Starting from -1 makes a load that leaves the time untouched show up as a wrong value.
    CPhTime time(-1);
    time.Serialize(ar);
    return time.m_time;
}

class UpgradeLevelFixture : public testing::Test {
protected:
    void TearDown() override { SetUpgradeFlag(0); }
};

// 18 September 2005 14:30:00.250
constexpr int64_t kTime = 63295569000250;
const std::vector<uint8_t> kTimeBytes = {0x3A, 0xF7, 0xE7, 0x25, 0x91, 0x39, 0x00, 0x00};

} // namespace

TEST_F(UpgradeLevelFixture, StoresEightBytesLittleEndian) {
    SYSTEMTIME f{2005, 9, 0, 18, 14, 30, 0, 250};
    ASSERT_EQ(OurMktime(f), kTime);
    EXPECT_EQ(Store(CPhTime(kTime), false), kTimeBytes);
    EXPECT_EQ(Load(kTimeBytes), kTime);
    // storing ignores the upgrade level
    SetUpgradeFlag(1);
    EXPECT_EQ(Store(CPhTime(kTime), false), kTimeBytes);
}

TEST_F(UpgradeLevelFixture, LoadsOldSecondsUnderTheUpgradeLevel) {
    for (const int level : {1, 3}) {
        SetUpgradeFlag(level);
        // 86400 + 1 seconds: 4 January 1900 00:00:01
        EXPECT_EQ(Load({0x81, 0x51, 0x01, 0x00}), UpgradeTime(86401)) << level;
        // The highest count must be read as unsigned; as a signed number it would be -1 and give a
        // time before the old starting point.
        EXPECT_EQ(Load({0xFF, 0xFF, 0xFF, 0xFF}), UpgradeTime(0xFFFFFFFF)) << level;
    }
}

TEST_F(UpgradeLevelFixture, TruncatedTimeThrows) {
    // Four bytes would be a complete old time, but at level 0 eight are needed. At level 1 below,
    // three bytes are one short.
    EXPECT_THROW(Load({0x3A, 0xF7, 0xE7, 0x25}), CArchiveException);
    SetUpgradeFlag(1);
    EXPECT_THROW(Load({0x81, 0x51, 0x01}), CArchiveException);
}

TEST(CPhTimeArchive, ObjectByClassName) {
    // Reading an object by its class name needs the class registered first.
    fw::RegisterClasses({RUNTIME_CLASS(CPhTime)});
    // The header of an object whose class is new to the archive: the tag 0xFFFF, a schema of 0 and
    // the name length 7, each a 16-bit word, then the name without a final zero. The eight time
    // bytes follow.
    std::vector<uint8_t> expected = {0xFF, 0xFF, 0x00, 0x00, 0x07, 0x00, 'C',
                                     'P',  'h',  'T',  'i',  'm',  'e'};
    expected.insert(expected.end(), kTimeBytes.begin(), kTimeBytes.end());
    EXPECT_EQ(Store(CPhTime(kTime), true), expected);

    CMemFile file(expected);
    CArchive ar(&file, CArchive::load);
    // ReadObject returns a new object that the caller owns, hence the unique_ptr.
    std::unique_ptr<CObject> object(ar.ReadObject(RUNTIME_CLASS(CPhTime)));
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(object->IsKindOf(RUNTIME_CLASS(CPhTime)));
    EXPECT_EQ(static_cast<CPhTime*>(object.get())->m_time, kTime);
}
