/*
 * Checks that a trace document writes its connection object and its device name to an archive and
 * reads both back unchanged. Expected or damaged archives are put together byte by byte, then
 * compared with what the document stores or given to it to load. The same document also has to
 * read an older form, which only happens while a global upgrade flag is set, and to leave itself
 * untouched when a load fails. The fixture registers the classes the archives name and resets the
 * global state around each test.
 */
#include "kernel/records/TraseDoc.h"

#include "framework/core/Exceptions.h"
#include "framework/testsupport/MemorySettings.h"
#include "kernel/base/PhProfile.h"
#include "kernel/base/PhUpgradeLevel.h"
#include "kernel/comm/HwCanInfo.h"
#include "kernel/comm/HwCardInfo.h"
#include "kernel/comm/HwComInfo.h"
#include "kernel/comm/HwInfo.h"
#include "kernel/comm/HwModemInfo.h"
#include "kernel/comm/HwPalmInfo.h"
#include "kernel/look/PhPrintHeader.h"
#include "kernel/records/DeviceType.h"
#include "kernel/records/EmeItem.h"
#include "kernel/testsupport/PhArchiveBytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using phtest::ByteBuilder;
using phtest::Bytes;

class TraseDocTest : public ::testing::Test {
protected:
    TraseDocTest() {
        // An archive names the class of a stored object as text, so the load can only create
        // classes registered here. CHwModemInfo is left to the one test that needs it.
        fw::RegisterClasses({RUNTIME_CLASS(CHwInfo), RUNTIME_CLASS(CHwRemoteInfo),
                             RUNTIME_CLASS(CHwComInfo), RUNTIME_CLASS(CHwCanInfo),
                             RUNTIME_CLASS(CHwCardInfo), RUNTIME_CLASS(CHwPalmInfo),
                             RUNTIME_CLASS(CEmeItem), RUNTIME_CLASS(CTraseDoc)});
        fw::test::ClearDeviceTypes();
    }
    ~TraseDocTest() override {
        // The flag is global and the old-archive tests set it to 1. Left set, it would carry over
        // into later tests that load archives of the current form.
        SetUpgradeFlag(0);
        fw::test::ClearDeviceTypes();
    }

    fw::test::MemorySettings settings_;
};

// The serial-port object's stored block: port, rate, node, repeat count, shared word, zeros.
ByteBuilder& ComBlock(ByteBuilder& b, int port, int rate, int node, int repeat, int shared) {
    // Five values of four bytes make 20 bytes, and the zeros fill the block up to its fixed size.
    // The builder is returned so that a caller can append the device name straight away.
    b.I32(port).I32(rate).I32(node).I32(repeat).I32(shared);
    return b.Raw(Bytes(hw::kStoredBlockSize - 20, 0));
}

// An old archive's connection record (not extended) behind the class tag of CHwInfo.
Bytes OldArchive(uint16_t wayCode, int serialPort, int cardDrive) {
    ByteBuilder b;
    b.NewClass("CHwInfo");
    // The words are the way code, a zero, then the serial port, rate and repeat count. The rate
    // 4800 differs from the 2400 further down, so a test can tell which group was read.
    b.U16(wayCode).U16(0).U16(static_cast<uint16_t>(serialPort)).U16(4800).U16(2);
    b.U8(3).Raw({'1', '2', '3'}); // telephone number
    // The first three words are the modem's port, rate and repeat count; the last is the card
    // drive as a number, where 3 stands for C:. No device name follows the record.
    b.U16(1).U16(2400).U16(5).U16(0).U16(0).U16(0).U16(static_cast<uint16_t>(cardDrive));
    return b.bytes;
}

TEST_F(TraseDocTest, StoresTheObjectWithItsClassThenTheNameAndReadsThemBack) {
    CTraseDoc doc;
    auto* com = new CHwComInfo;
    com->m_nPort = 2;
    com->m_nBaudRate = 19200;
    com->m_nNode = 7;
    com->m_nRepeat = 3;
    com->SetSharedWord(5);
    // The document takes over the object, so the test never deletes it.
    doc.SetHwInfo(com);
    doc.SetDeviceName("Feeder 1");

    ByteBuilder expected;
    expected.NewClass("CHwComInfo");
    ComBlock(expected, 2, 19200, 7, 3, 5).Text("Feeder 1", TRASE_DEVNAME_SIZE);
    const Bytes stored = phtest::StoreSerialized(doc);
    // A new class costs 6 bytes before its name (tag, schema and name length, two bytes each), and
    // "CHwComInfo" adds 10. The block and the name field have fixed sizes, so a short name does
    // not shorten the archive.
    ASSERT_EQ(stored.size(), 6u + 10u + hw::kStoredBlockSize + TRASE_DEVNAME_SIZE);
    EXPECT_EQ(stored, expected.bytes);

    CTraseDoc back;
    phtest::LoadSerialized(back, stored);
    auto* read = dynamic_cast<CHwComInfo*>(back.m_pHwInfo);
    ASSERT_NE(read, nullptr);
    // The cast alone would also accept a derived class; this comparison demands exactly the stored
    // one.
    EXPECT_EQ(read->GetRuntimeClass(), RUNTIME_CLASS(CHwComInfo));
    EXPECT_EQ(read->m_nPort, 2);
    EXPECT_EQ(read->m_nBaudRate, 19200);
    EXPECT_EQ(read->m_nNode, 7);
    EXPECT_EQ(read->m_nRepeat, 3);
    EXPECT_EQ(read->GetSharedWord(), 5);
    EXPECT_STREQ(back.GetDeviceName(), "Feeder 1");
    // Storing the loaded document again must give the same bytes, which covers anything the single
    // checks above leave out.
    EXPECT_EQ(phtest::StoreSerialized(back), stored);
}

TEST_F(TraseDocTest, MemoryCardObjectComesBackAsMemoryCard) {
    CTraseDoc doc;
    auto* card = new CHwCardInfo;
    card->m_strFileName = "G:\\TRACDATA.JVQ";
    card->m_bCard = 0;
    doc.SetHwInfo(card);
    CTraseDoc back;
    phtest::LoadSerialized(back, phtest::StoreSerialized(doc));
    auto* read = dynamic_cast<CHwCardInfo*>(back.m_pHwInfo);
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->m_strFileName, "G:\\TRACDATA.JVQ");
    EXPECT_EQ(read->m_bCard, 0);
    CString name;
    back.GetCommName(name);
    EXPECT_STREQ(name, "G:\\TRACDATA.JVQ");
}

TEST_F(TraseDocTest, WithoutObjectStoresSerialPortWithRegistryDefaults) {
    PhWriteProfileInt("Communication\\Com", "Port", 1);
    PhWriteProfileInt("Communication\\Com", "Baud rate", 4800);
    PhWriteProfileInt("Communication\\Com", "Node number", 9);
    PhWriteProfileInt("Communication\\Com", "Repeat count", 2);
    CTraseDoc doc;
    const Bytes stored = phtest::StoreSerialized(doc);
    EXPECT_EQ(doc.m_pHwInfo, nullptr); // the stand-in was the store's own

    ByteBuilder expected;
    expected.NewClass("CHwComInfo");
    // The final 1 is the shared word, which no profile value above sets, so it comes from the
    // object's own default.
    ComBlock(expected, 1, 4800, 9, 2, 1).Text("", TRASE_DEVNAME_SIZE);
    EXPECT_EQ(stored, expected.bytes);

    CTraseDoc back;
    phtest::LoadSerialized(back, stored);
    auto* read = dynamic_cast<CHwComInfo*>(back.m_pHwInfo);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_nPort, 1);
    EXPECT_EQ(read->m_nBaudRate, 4800);
    EXPECT_EQ(read->m_nNode, 9);
    EXPECT_EQ(read->m_nRepeat, 2);
}

TEST_F(TraseDocTest, NullObjectGivesDocumentWithoutConnection) {
    ByteBuilder b;
    b.U16(0).Text("Unit", TRASE_DEVNAME_SIZE); // null object tag, then the name
    CTraseDoc doc;
    // The document starts with a connection, so the null pointer below shows that the load removed
    // it and did not merely leave an empty document empty.
    doc.SetHwInfo(new CHwComInfo);
    phtest::LoadSerialized(doc, b.bytes);
    EXPECT_EQ(doc.m_pHwInfo, nullptr);
    EXPECT_STREQ(doc.GetDeviceName(), "Unit");
    CString name;
    doc.GetCommName(name);
    EXPECT_STREQ(name, "NULL");
    EXPECT_EQ(doc.OnGetNewHwInfo(), nullptr);
}

TEST_F(TraseDocTest, NameWithoutItsZeroKeepsSeventyNineBytes) {
    ByteBuilder b;
    b.NewClass("CHwComInfo");
    // All 80 bytes of the field are 'A', with no terminator among them. The last byte has to give
    // way to the zero, which leaves 79 characters.
    ComBlock(b, 0, 9600, 1, 4, 1).Raw(Bytes(TRASE_DEVNAME_SIZE, 'A'));
    CTraseDoc doc;
    phtest::LoadSerialized(doc, b.bytes);
    EXPECT_EQ(std::string(doc.GetDeviceName()), std::string(TRASE_DEVNAME_SIZE - 1, 'A'));
}

TEST_F(TraseDocTest, DamagedArchivesAreErrorsAndChangeNothing) {
    ByteBuilder other;
    // A registered class that can be created from its name, but is no connection, must be refused
    // as well.
    other.NewClass("CEmeItem").Raw(Bytes(200, 0));
    ByteBuilder shortName;
    shortName.NewClass("CHwComInfo");
    // Here the connection can be read completely and only the name, 20 bytes long where 80 are
    // due, fails. The load may therefore replace the document's members only after both parts have
    // been read.
    ComBlock(shortName, 0, 9600, 1, 4, 1).Text("Cut", 20);
    ByteBuilder reference;
    reference.U16(0x8001).Text("Ref", TRASE_DEVNAME_SIZE); // an object read before: none is
    ByteBuilder shortBlock;
    shortBlock.NewClass("CHwComInfo").I32(0);

    for (const Bytes& bytes : {other.bytes, shortName.bytes, reference.bytes, shortBlock.bytes}) {
        CTraseDoc doc;
        auto* own = new CHwCardInfo;
        doc.SetHwInfo(own);
        doc.SetDeviceName("Kept");
        EXPECT_THROW(phtest::LoadSerialized(doc, bytes), CArchiveException);
        // Comparing the address shows that the document still holds its original object, not an
        // equal one made anew.
        EXPECT_EQ(doc.m_pHwInfo, own);
        EXPECT_STREQ(doc.GetDeviceName(), "Kept");
    }
}

TEST_F(TraseDocTest, ReadInsideAnotherLoadAFailureFreesTheConnectionOnce) {
    // Read by reference, the document is itself a load: its connection, read whole, must go
    // once when the name after it is cut short.
    ByteBuilder b;
    // The document's own class tag comes first because ReadObject creates the document itself; the
    // connection is then an object nested inside that load.
    b.NewClass("CTraseDoc").NewClass("CHwComInfo");
    ComBlock(b, 0, 9600, 1, 4, 1).Text("Cut", 20);
    CMemFile file(b.bytes);
    CArchive ar(&file, CArchive::load);
    EXPECT_THROW(ar.ReadObject(RUNTIME_CLASS(CTraseDoc)), CArchiveException);
}

TEST_F(TraseDocTest, OldArchiveWayCodePicksTheClass) {
    struct Case {
        uint16_t flags;
        const CRuntimeClass* cls;
    };
    // The low part of the way code decides: 3 and 4 give the memory card, while 0, 2 and 7 give
    // the serial port. 0x0204 still gives the card, so the bit 0x0200 has no say in the choice.
    const Case cases[] = {
        {0, RUNTIME_CLASS(CHwComInfo)},  {2, RUNTIME_CLASS(CHwComInfo)},
        {7, RUNTIME_CLASS(CHwComInfo)},  {3, RUNTIME_CLASS(CHwCardInfo)},
        {4, RUNTIME_CLASS(CHwCardInfo)}, {0x0204, RUNTIME_CLASS(CHwCardInfo)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        SetUpgradeFlag(1);
        CTraseDoc doc;
        doc.SetDeviceName("Old");
        phtest::LoadSerialized(doc, OldArchive(c.flags, 2, 3));
        ASSERT_NE(doc.m_pHwInfo, nullptr);
        EXPECT_EQ(doc.m_pHwInfo->GetRuntimeClass(), c.cls);
        EXPECT_EQ(doc.m_pHwInfo->GetUpgradeInfo(), nullptr); // the old object is gone
        // The old form brings no device name, so the earlier "Old" must be emptied and not kept
        // beside the new connection.
        EXPECT_STREQ(doc.GetDeviceName(), "");
        if (auto* com = dynamic_cast<CHwComInfo*>(doc.m_pHwInfo)) {
            EXPECT_EQ(com->m_nPort, 2);
            EXPECT_EQ(com->m_nBaudRate, 4800);
            EXPECT_EQ(com->m_nRepeat, 2);
        }
        if (auto* card = dynamic_cast<CHwCardInfo*>(doc.m_pHwInfo)) {
            EXPECT_STREQ(card->m_strFileName, "C:\\TRACDATA.JVQ");
        }
    }
}

TEST_F(TraseDocTest, OldArchiveOfTheModemGivesAModemObject) {
    fw::RegisterClasses({RUNTIME_CLASS(CHwModemInfo)});
    // An extended record: the serial node, then three texts behind the telephone number.
    ByteBuilder b;
    b.NewClass("CHwInfo");
    // Bit 0x8000 marks the extended record and the remaining 1 selects the modem. The extended
    // form has one more word ahead of the rate 4800 than the plain one.
    b.U16(0x8001).U16(0).U16(4).U16(9).U16(4800).U16(2);
    // Each text is preceded by its length in one byte: 4, 6 and 1.
    b.U8(4).Raw({'0', '1', '2', '3'}).U8(6).Raw({'A', 'T', 'E', '0', 'V', '0'}).U8(1).Raw({'#'});
    // The modem object takes port 2, rate 19200 and repeat count 5 from here. The serial values 4,
    // 4800 and 2 above differ in every place, so a mix-up of the two groups would show.
    b.U16(2).U16(19200).U16(5).U16(0).U16(0).U16(0).U16(1);
    SetUpgradeFlag(1);
    CTraseDoc doc;
    phtest::LoadSerialized(doc, b.bytes);
    auto* modem = dynamic_cast<CHwModemInfo*>(doc.m_pHwInfo);
    ASSERT_NE(modem, nullptr);
    EXPECT_EQ(modem->GetUpgradeInfo(), nullptr);
    EXPECT_EQ(modem->m_nPort, 2);
    EXPECT_EQ(modem->m_nBaudRate, 19200);
    EXPECT_EQ(modem->m_nRepeat, 5);
    EXPECT_STREQ(modem->m_strTelNumber, "0123");
    EXPECT_STREQ(modem->m_strInitText, "ATE0V0");
    EXPECT_STREQ(modem->m_strMarker, "#");
    CString name;
    doc.GetCommName(name);
    EXPECT_STREQ(name, "Modem->0123");
}

TEST_F(TraseDocTest, NewConnectionIsACopyOfTheOwnObject) {
    CTraseDoc doc;
    auto* card = new CHwCardInfo;
    card->m_strFileName = "H:\\X.JVQ";
    card->SetSharedWord(4);
    doc.SetHwInfo(card);
    // The caller owns the returned object, hence the unique_ptr; the document keeps and later
    // frees its own.
    std::unique_ptr<CHwInfo> copy(doc.OnGetNewHwInfo());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), card);
    ASSERT_EQ(copy->GetRuntimeClass(), RUNTIME_CLASS(CHwCardInfo));
    EXPECT_STREQ(static_cast<CHwCardInfo*>(copy.get())->m_strFileName, "H:\\X.JVQ");
    EXPECT_EQ(copy->GetSharedWord(), 4);
}

TEST_F(TraseDocTest, DefaultNamesAndPrintHeader) {
    CTraseDoc doc;
    // The node code is the last path element up to the underscore, so "04711_02" gives "04711".
    doc.m_strNodePath = "C:\\Data\\04711_02";
    doc.m_strObjName = "Substation";
    doc.SetDeviceName("Recorder A");
    CString name;
    EXPECT_EQ(doc.OnDefaultName(name, KEXAL_NAME_NODE_CODE), 1);
    EXPECT_STREQ(name, "04711");
    EXPECT_EQ(doc.OnDefaultName(name, KEXAL_NAME_OBJECT), 1);
    EXPECT_STREQ(name, "Substation");
    // A return of 0 tells the caller that the document has no name of this kind to offer.
    EXPECT_EQ(doc.OnDefaultName(name, KEXAL_NAME_RECORD_NUMBER), 0);

    CDeviceType type;
    type.m_nTypeId = DEVTYPE_KVT;
    type.m_pszName = "KVT";
    CPhPrintHeader header;
    // The old text makes sure that an unknown device type clears the field and does not just skip
    // it.
    header.m_strDevTypeName = "stale";
    doc.OnAssignHeader(&header);
    EXPECT_STREQ(header.m_strNodeCode, "04711");
    EXPECT_STREQ(header.m_strNodeName, "Substation");
    EXPECT_STREQ(header.m_strRecordTitle, "Recorder A");
    EXPECT_STREQ(header.m_strDevTypeName, ""); // the document's type (-1) is not registered

    // Creating the CDeviceType above was enough for the lookup to find it; only the document's
    // type number has to match now.
    doc.m_nDevType = DEVTYPE_KVT;
    doc.OnAssignHeader(&header);
    EXPECT_STREQ(header.m_strDevTypeName, "KVT");
}

} // namespace
