// The CAN way: settings kept and stored, a transport that exchanges nothing and always succeeds.

#include "HwTestSupport.h"

#include "framework/core/Archive.h"
#include "framework/core/File.h"
#include "kernel/base/PhProfile.h"
#include "kernel/comm/HwCanInfo.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Fixture that registers CHwCanInfo before each test, because loading creates the object from the
// class name found in the stream.
class HwCanInfoTest : public hwtest::CommTest {
protected:
    HwCanInfoTest() { fw::RegisterClasses({RUNTIME_CLASS(CHwCanInfo)}); }
};

// Builds the bytes an archive puts before the first object of a class: 0xFFFF, a schema of 0, the
// name's length as a 16-bit word, then the name without a terminator. For "CHwCanInfo" that is 6 +
// 10 = 16 bytes.
Bytes ClassTag(const char* name) {
    const size_t n = std::strlen(name);
    Bytes b = {0xFF, 0xFF, 0x00, 0x00, uint8_t(n), 0x00};
    b.resize(6 + n);
    std::memcpy(b.data() + 6, name, n);
    return b;
}

// Expected image of one stored object: the tag, then each word as 32 bits, lowest byte first, so
// 125000 becomes 48 E8 01 00. The zero filler brings five words to 20 + 1004 = 1024 bytes behind
// the tag.
Bytes Block(std::initializer_list<uint32_t> words) {
    Bytes b = ClassTag("CHwCanInfo");
    for (uint32_t v : words) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    }
    b.resize(b.size() + 1004, 0);
    return b;
}

Bytes Store(const CObject* object) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar.WriteObject(object);
    // Closing flushes what the archive still buffers, so it has to come before the file's bytes
    // are taken.
    ar.Close();
    return file.Data();
}

// Asks for the base class, so the class name in the stream decides what is created. The caller
// owns the result, which is null when the object is no CHwCanInfo.
std::unique_ptr<CHwCanInfo> Load(const Bytes& bytes) {
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    bool created = false;
    std::unique_ptr<CObject> object(ar.ReadObject(RUNTIME_CLASS(CHwInfo), &created));
    EXPECT_TRUE(created);
    auto* can = dynamic_cast<CHwCanInfo*>(object.get());
    // Ownership moves only after the cast has worked; otherwise `object` still deletes what was
    // read.
    if (can) object.release();
    return std::unique_ptr<CHwCanInfo>(can);
}

TEST_F(HwCanInfoTest, BlockStoresNodeAsSharedWordAndReadsNodeFromIt) {
    CHwCanInfo can;
    can.m_nPort = 1;
    can.m_nBaudRate = 125000;
    can.m_nNode = 7;
    can.m_nRepeat = 4;
    can.SetSharedWord(3); // overwritten by the node before writing
    const Bytes stored = Store(&can);
    EXPECT_EQ(stored, Block({1, 125000, 7, 4, 7}));
    EXPECT_EQ(can.GetSharedWord(), 7);

    auto back = Load(stored);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_nPort, 1);
    EXPECT_EQ(back->m_nBaudRate, 125000);
    EXPECT_EQ(back->m_nNode, 7);
    EXPECT_EQ(back->m_nRepeat, 4);
    EXPECT_EQ(back->GetSharedWord(), 7);

    // A block whose shared word differs from its node field: the shared word wins.
    auto odd = Load(Block({0, 9600, 7, 1, 9}));
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->m_nNode, 9);
    EXPECT_EQ(odd->GetSharedWord(), 9);
}

TEST_F(HwCanInfoTest, DefaultsRegistryAndCopy) {
    CHwCanInfo fresh;
    EXPECT_EQ(fresh.m_nPort, 0);
    EXPECT_EQ(fresh.m_nBaudRate, 0);
    EXPECT_EQ(fresh.m_nNode, 1);
    EXPECT_EQ(fresh.m_nRepeat, 1);

    CHwCanInfo can;
    // Init differs from the constructor in two fields: rate 9600 instead of 0 and repeat count 3
    // instead of 1.
    can.Init(); // nothing stored yet: the registry defaults
    EXPECT_EQ(can.m_nPort, 0);
    EXPECT_EQ(can.m_nBaudRate, 9600);
    EXPECT_EQ(can.m_nNode, 1);
    EXPECT_EQ(can.m_nRepeat, 3);

    can.m_nPort = 2;
    can.m_nBaudRate = 50000;
    can.m_nNode = 12;
    can.m_nRepeat = 6;
    can.SaveToRegs("Communication\\CAN");
    EXPECT_EQ(PhGetProfileInt("Communication\\CAN", "Port", -1), 2u);
    EXPECT_EQ(PhGetProfileInt("Communication\\CAN", "Baud rate", -1), 50000u);
    EXPECT_EQ(PhGetProfileInt("Communication\\CAN", "Node number", -1), 12u);
    EXPECT_EQ(PhGetProfileInt("Communication\\CAN", "Repeat count", -1), 6u);
    CHwCanInfo again;
    // Init gets no section name, so this shows that it reads the section written above.
    again.Init();
    EXPECT_EQ(again.m_nPort, 2);
    EXPECT_EQ(again.m_nBaudRate, 50000);
    EXPECT_EQ(again.m_nNode, 12);
    EXPECT_EQ(again.m_nRepeat, 6);

    CHwCanInfo copy;
    copy.Create(&again);
    EXPECT_EQ(copy.m_nPort, 2);
    EXPECT_EQ(copy.m_nBaudRate, 50000);
    EXPECT_EQ(copy.m_nNode, 12);
    EXPECT_EQ(copy.m_nRepeat, 6);

    CString text;
    copy.GetCommIdent(text);
    EXPECT_STREQ(text, "CAN");
    // The port counts from 0, so port 2 is shown as CAN3.
    copy.GetCommName(text);
    EXPECT_STREQ(text, "CAN3");
}

TEST_F(HwCanInfoTest, OpensWithoutHardwareAndEveryRequestSucceedsUnchanged) {
    CHwCanInfo can;
    EXPECT_EQ(can.Open(), 1);
    EXPECT_TRUE(can.IsOpened());

    uint8_t buffer[16];
    // A known pattern makes any byte written by the requests below show up.
    std::memset(buffer, 0xA5, sizeof buffer);
    EXPECT_EQ(can.Rac(40, buffer, 4, 12), 1);
    EXPECT_EQ(can.RemoteRac(41, buffer, 0, 16), 1);
    for (uint8_t b : buffer) EXPECT_EQ(b, 0xA5);
    EXPECT_EQ(can.GetStatus(), hw::kStatusOk);

    EXPECT_EQ(can.CaptureDevice(1), 1);
    EXPECT_TRUE(can.IsCaptured());
    // Identification has no answer data: an all-zero identification, nothing exchanged.
    TRACTYPE type;
    // A non-zero start value proves that the identification is cleared and not just left alone.
    type.dwDevType = 77;
    EXPECT_EQ(can.AskForDeviceEx(&type), 1);
    EXPECT_EQ(type.dwDevType, 0u);
    EXPECT_EQ(type.wObjNumber, 0);

    can.Close();
    EXPECT_FALSE(can.IsOpened());
    EXPECT_FALSE(can.IsCaptured());
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(HwCanInfoTest, SetBaudRateKeepsTheStoredRate) {
    CHwCanInfo can;
    can.m_nBaudRate = 9600;
    ASSERT_EQ(can.Open(), 1);
    // The new rate is dropped without an error, and GetBaudRate goes on returning the setting even
    // while the way is open.
    can.SetBaudRate(19200);
    EXPECT_EQ(can.GetBaudRate(), 9600);
    can.Close();
}

} // namespace
