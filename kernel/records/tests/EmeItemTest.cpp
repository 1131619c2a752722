/*
 * Checks the directory entry CEmeItem in its stored, derived and displayed forms. An entry is
 * written as a fixed-size record, filled from the head of a data block and turned back into one,
 * and gets a display text built from its fields and the registered device types. Expected bytes
 * are put together by hand with ByteBuilder, so a matching mistake in storing and loading cannot
 * hide. The last cases read records of the previous generation, which needs the global upgrade
 * flag set before loading.
 */
#include "kernel/records/EmeItem.h"

#include "framework/core/Archive.h"
#include "framework/core/Exceptions.h"
#include "framework/core/File.h"
#include "kernel/base/PhProfile.h"
#include "kernel/base/PhTime.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/base/PhUpgradeLevel.h"
#include "kernel/records/tests/EmeItemTestSupport.h"
#include "kernel/testsupport/LocalTime.h"
#include "kernel/testsupport/PhArchiveBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using phtest::ByteBuilder;
using phtest::Bytes;

// Takes local time, so the hours and minutes given here are the ones expected in the display
// texts, whatever the time zone of the machine.
int64_t TimeOf(int year, int month, int day, int hour, int minute, int second) {
    return phtest::LocalTime(year, month, day, hour, minute, second);
}

class EmeItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An archive creates objects from the class names it reads, so these classes must be
        // registered before loading. CPhTime is needed for the extra object in old records.
        fw::RegisterClasses({RUNTIME_CLASS(CEmeItem), RUNTIME_CLASS(CPhTime)});
    }
    // The flag is global and the cases for old records leave it at 1; entries loaded in later
    // tests would then be read in the old layout.
    void TearDown() override { SetUpgradeFlag(0); }
    emetest::DeviceTypesFixture types_;
};

// The plain values of one entry, from which both the item and its expected bytes are made.
struct Entry {
    WORD flags;
    DWORD offset, size;
    int depth, type;
    int64_t begin;
    WORD objNum, subKind;
    DWORD version, icon;
    const char* name;
    const char* conn;
};

void Fill(CEmeItem& item, const Entry& e) {
    item.m_wFlags = e.flags;
    item.m_dwOffset = e.offset;
    item.m_dwSize = e.size;
    item.m_nDepth = e.depth;
    item.m_nDevType = e.type;
    item.m_tBegin = e.begin;
    item.m_wObjNum = e.objNum;
    item.m_wSubKind = e.subKind;
    item.m_dwProgVer = e.version;
    item.m_dwIcon = e.icon;
    item.SetName(e.name);
    item.SetConnection(e.conn);
}

// Writes the expected record field by field: 40 bytes of numbers, the name at offset 40 with 64
// bytes and the connection at 104 with 32, 136 bytes together. Changing the order or a width
// changes the file format.
Bytes Golden(const Entry& e) {
    ByteBuilder b;
    // Bit 0x0100 is masked out because the selection is not stored: 0x0300 is written as 0x0200.
    b.U16(static_cast<uint16_t>(e.flags & ~0x0100)).U32(e.offset).U32(e.size).I32(e.depth);
    b.I32(e.type).I64(e.begin).U16(e.objNum).U16(e.subKind);
    // The first two characters of the connection are stored a second time, at offsets 30 and 31.
    // For "X" the second one is its ending zero. For an empty text the check keeps conn[1], which
    // lies past the end, from being read.
    b.U8(static_cast<uint8_t>(e.conn[0])).U8(e.conn[0] ? static_cast<uint8_t>(e.conn[1]) : 0);
    b.U32(e.version).U32(e.icon).Text(e.name, 64).Text(e.conn, 32);
    return b.bytes;
}

TEST_F(EmeItemTest, EachKindOfEntryStoresItsRecordAndReadsBack) {
    const int64_t begin = TimeOf(2024, 3, 5, 14, 7, 9);
    // The cases cover headings, a device with a connection, a selected record and a profile with
    // object number 0xFFFE, which must not be taken for a signed value.
    const Entry cases[] = {
        {0x13, 0, 0, 0, 0, 0, 0, 0, 0x00010002, 136, "Devices", ""},
        {0x12, 0, 0, 0, 0, 0, 0, 0, 0x00010002, 135, "Records", ""},
        {0x01, 364, 2000, 1, 48, 0, 7, 3, 0x00010002, 137, "Trafo Jih", "COM2"},
        {0x0100 | 0x0200, 2364, 9000, 1, 24, begin, 12, 0, 0x00020010, 138, "Zaznam", ""},
        {0xA000, 11364, 500, 2, 32, begin, 0xFFFE, 5, 0x00010002, 140, "Profil", "X"},
        {0x10, 0, 0, 1, 0, 0, 0, 0, 0x00010002, 20065, "Heading", ""},
    };
    for (const Entry& e : cases) {
        SCOPED_TRACE(e.name);
        CEmeItem item;
        Fill(item, e);
        const Bytes bytes = phtest::StoreSerialized(item);
        ASSERT_EQ(bytes.size(), EME_RECORD_SIZE);
        EXPECT_EQ(bytes, Golden(e));

        // Loads into a new item, so a field that the reader skips shows its default and not the
        // value stored before.
        CEmeItem back;
        phtest::LoadSerialized(back, bytes);
        EXPECT_EQ(back.m_wFlags, e.flags & ~0x0100); // never read back as selected
        EXPECT_EQ(back.m_dwOffset, e.offset);
        EXPECT_EQ(back.m_dwSize, e.size);
        EXPECT_EQ(back.m_nDepth, e.depth);
        EXPECT_EQ(back.m_nDevType, e.type);
        EXPECT_EQ(back.m_tBegin, e.begin);
        EXPECT_EQ(back.m_wObjNum, e.objNum);
        EXPECT_EQ(back.m_wSubKind, e.subKind);
        EXPECT_EQ(back.m_dwProgVer, e.version);
        EXPECT_EQ(back.m_dwIcon, e.icon);
        EXPECT_STREQ(back.GetName(), e.name);
        EXPECT_STREQ(back.GetConnection(), e.conn);
        // The display text is not part of the 136 bytes, so loading has to build it from the other
        // fields.
        EXPECT_STRNE(back.GetWorkName(), ""); // rebuilt on load
    }
}

TEST_F(EmeItemTest, EntryByReferenceCarriesItsClassName) {
    CEmeItem first, second;
    first.SetName("A");
    second.SetName("B");
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // WriteObject puts a class tag before the record, unlike StoreSerialized, which gives the
        // bare record. The first entry brings the class name along; the second only refers back to
        // it.
        ar.WriteObject(&first);
        ar.WriteObject(&second);
        // Closing writes out what the archive still buffers; the file's bytes are compared only
        // after that.
        ar.Close();
    }
    Bytes expected = ByteBuilder().NewClass("CEmeItem").bytes;
    const Bytes a = phtest::StoreSerialized(first);
    const Bytes b = phtest::StoreSerialized(second);
    expected.insert(expected.end(), a.begin(), a.end());
    // The tag is 0x8001, the class bit with index 1, stored low byte first.
    expected.push_back(0x01); // class seen before as index 1
    expected.push_back(0x80);
    expected.insert(expected.end(), b.begin(), b.end());
    EXPECT_EQ(file.Data(), expected);
}

TEST_F(EmeItemTest, TruncatedRecordIsAnArchiveError) {
    CEmeItem item;
    Bytes bytes = phtest::StoreSerialized(item);
    // One byte short is enough: the reader must not accept a record with its last text cut off.
    bytes.resize(EME_RECORD_SIZE - 1);
    CEmeItem back;
    EXPECT_THROW(phtest::LoadSerialized(back, bytes), CArchiveException);
}

TEST_F(EmeItemTest, UnterminatedTextsAreCutToTheirFields) {
    CEmeItem item;
    Bytes bytes = phtest::StoreSerialized(item);
    // Fills the whole name field, leaving no ending zero. The reader keeps 63 characters and ends
    // the text itself; in the connection field of 32 bytes it keeps 31.
    std::memset(bytes.data() + 40, 'n', 64);
    std::memset(bytes.data() + 104, 'c', 32);
    CEmeItem back;
    phtest::LoadSerialized(back, bytes);
    EXPECT_EQ(std::string(back.GetName()), std::string(63, 'n'));
    EXPECT_EQ(std::string(back.GetConnection()), std::string(31, 'c'));

    // Setting a name from code has the same limit of 63 characters as loading one.
    back.SetName(std::string(80, 'x').c_str());
    EXPECT_EQ(std::strlen(back.GetName()), 63u);
}

TEST_F(EmeItemTest, BlockHeadAndEntryConvertBothWays) {
    struct Case {
        const char* what;
        int64_t begin;
        uint32_t version;
        WORD flags; // of the entry made from the head
    };
    // A begin time of 0 or less marks a device. In a record, the top four bits of the version word
    // hold the profile kind; if it is not 0, the flags become 0x8000 plus the kind shifted left by
    // 12. Kind 2 gives 0x8000 + 0x2000 = 0xA000.
    const Case cases[] = {
        {"device", 0, 0x00010002, 0x0001},
        {"device, negative time", -5, 0x00010002, 0x0001},
        {"plain record", 1000, 0x00010002, 0x0000},
        {"profile kind 1", 1000, 0x00010002 | (1u << 28), 0x9000},
        {"profile kind 2", 1000, 0x00010002 | (2u << 28), 0xA000},
        {"profile kind 3", 1000, 0x00010002 | (3u << 28), 0xB000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EMEDOCLIP clip;
        std::strcpy(clip.name, "Name");
        std::strcpy(clip.connection, "COM1");
        clip.deviceType = 48;
        clip.blockSize = 4096;
        clip.objectNumber = 3;
        clip.subKind = 2;
        clip.version = c.version;
        clip.icon = 150;
        clip.beginTime = c.begin;

        CEmeItem item;
        // Set before Create to show that it leaves both alone: the block head knows neither where
        // the block lies nor how deep its entry sits in the tree.
        item.m_dwOffset = 777;
        item.m_nDepth = 4;
        item.Create(clip);
        EXPECT_EQ(item.m_wFlags, c.flags);
        // The profile kind has moved into the flags, so the version of the entry is free of those
        // four bits.
        EXPECT_EQ(item.m_dwProgVer, 0x00010002u);
        EXPECT_EQ(item.m_dwSize, 4096u);
        EXPECT_EQ(item.m_dwOffset, 777u); // left to the caller
        EXPECT_EQ(item.m_nDepth, 4);
        EXPECT_STREQ(item.GetName(), "Name");
        EXPECT_STREQ(item.GetConnection(), "COM1");
        EXPECT_EQ(item.m_nDevType, 48);
        EXPECT_EQ(item.m_wObjNum, 3);
        EXPECT_EQ(item.m_wSubKind, 2);
        EXPECT_EQ(item.m_dwIcon, 150u);
        EXPECT_EQ(item.m_tBegin, c.begin);

        EMEDOCLIP again;
        // The way back must put the profile kind into the version again. Comparing encoded bytes
        // covers every stored field of the head, including padding between fields.
        item.SetEclip(again);
        uint8_t a[EMEDOCLIP_SIZE], b[EMEDOCLIP_SIZE];
        EncodeEmeDocClip(clip, a);
        EncodeEmeDocClip(again, b);
        EXPECT_EQ(0, std::memcmp(a, b, EMEDOCLIP_SIZE));
    }
}

TEST_F(EmeItemTest, BlockHeadHasItsLayout) {
    EMEDOCLIP clip;
    std::strcpy(clip.name, "Rec");
    std::strcpy(clip.connection, "Modem");
    clip.deviceType = EMEDOCLIP_DELETED;
    clip.blockSize = 0x11223344;
    clip.objectNumber = 0x5566;
    clip.subKind = 0x7788;
    clip.version = 0x20010002;
    clip.icon = 138;
    clip.beginTime = 0x0102030405060708;
    // The head takes 128 bytes: two texts of 96 bytes in all, numbers up to offset 116, then four
    // zero bytes that bring the 8-byte begin time to offset 120.
    const Bytes expected = ByteBuilder()
                               .Text("Rec", 64)
                               .Text("Modem", 32)
                               .I32(-1)
                               .U32(0x11223344)
                               .U16(0x5566)
                               .U16(0x7788)
                               .U32(0x20010002)
                               .U32(138)
                               .U32(0)
                               .I64(0x0102030405060708)
                               .bytes;
    uint8_t out[EMEDOCLIP_SIZE];
    EncodeEmeDocClip(clip, out);
    EXPECT_EQ(Bytes(out, out + EMEDOCLIP_SIZE), expected);

    // Decodes the bytes built by hand and not the encoder's output, so each direction is checked
    // on its own.
    const EMEDOCLIP back =
        DecodeEmeDocClip(std::span<const uint8_t, EMEDOCLIP_SIZE>(expected.data(), EMEDOCLIP_SIZE));
    EXPECT_STREQ(back.name, "Rec");
    EXPECT_STREQ(back.connection, "Modem");
    EXPECT_EQ(back.deviceType, -1);
    EXPECT_EQ(back.blockSize, 0x11223344u);
    EXPECT_EQ(back.version, 0x20010002u);
    EXPECT_EQ(back.beginTime, 0x0102030405060708);
}

TEST_F(EmeItemTest, DisplayTextOfEachKind) {
    types_.Add(48, "KVT");
    types_.Add(24, "BRIXO");
    const int64_t begin = TimeOf(2024, 3, 5, 14, 7, 9);
    struct Case {
        WORD flags;
        int type;
        WORD subKind;
        const char* name;
        const char* conn;
        const char* expected;
    };
    // A variant of 0 shows the type's own name, another number the variant's name such as "Var4",
    // and an unregistered type shows "?" for both. Flags 0x8000 and 0x9000 read as S-Profile,
    // 0xA000 as M and 0xB000 as O. Day and month have no leading zeros, while the time and the
    // object number are padded. Devices show number and connection in place of a time.
    const Case cases[] = {
        {0x13, 0, 0, "Devices", "", "Devices"},
        {0x10, 0, 0, "My heading", "", "My heading"},
        {0x00, 48, 0, "Rec", "", "5.3.2024, 14:07:09  Rec  ( Record KVT )"},
        {0x00, 48, 4, "Rec", "", "5.3.2024, 14:07:09  Rec  ( Record Var4 )"},
        {0x00, 99, 4, "Rec", "", "5.3.2024, 14:07:09  Rec  ( Record ? )"},
        {0x8000, 24, 0, "P", "", "5.3.2024, 14:07:09  P  ( S-Profile BRIXO )"},
        {0x9000, 24, 0, "P", "", "5.3.2024, 14:07:09  P  ( S-Profile BRIXO )"},
        {0xA000, 24, 0, "P", "", "5.3.2024, 14:07:09  P  ( M-Profile BRIXO )"},
        {0xB000, 24, 0, "P", "", "5.3.2024, 14:07:09  P  ( O-Profile BRIXO )"},
        {0x01, 48, 0, "Station", "COM2", "Station  ( Device KVT no. 00042 -> COM2 )"},
        {0x01, 99, 1, "Station", "Modem", "Station  ( Device ? no. 00042 -> Modem )"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        CEmeItem item;
        item.m_wFlags = c.flags;
        item.m_nDevType = c.type;
        item.m_wSubKind = c.subKind;
        item.m_wObjNum = 42;
        item.m_tBegin = (c.flags & 0x0001) ? 0 : begin;
        item.SetName(c.name);
        item.SetConnection(c.conn);
        // Must come after the fields are filled, since the text is put together from their values
        // at the time of the call.
        item.CreateWorkName();
        EXPECT_STREQ(item.GetWorkName(), c.expected);
    }
}

TEST_F(EmeItemTest, LongDisplayTextIsCutAt127Characters) {
    types_.Add(48, "KVT");
    CEmeItem item;
    item.m_wFlags = EMEF_DEVICE;
    item.m_nDevType = 48;
    item.SetName(std::string(63, 'n').c_str());
    item.SetConnection(std::string(31, 'c').c_str());
    item.CreateWorkName();
    const std::string full =
        std::string(63, 'n') + "  ( Device KVT no. 00000 -> " + std::string(31, 'c') + " )";
    EXPECT_EQ(std::string(item.GetWorkName()), full.substr(0, 127));
}

TEST_F(EmeItemTest, SetCopiesEverythingButTheTreeItem) {
    types_.Add(48, "KVT");
    CEmeItem source;
    source.m_wFlags = EMEF_DEVICE | EMEF_MARKED;
    source.m_dwOffset = 1;
    source.m_dwSize = 2;
    source.m_nDepth = 3;
    source.m_nDevType = 48;
    source.m_wObjNum = 5;
    source.m_wSubKind = 6;
    source.m_dwProgVer = 7;
    source.m_dwIcon = 8;
    source.SetName("N");
    source.SetConnection("C");
    // The addresses serve only as recognizable values for the two pointers; nothing here may
    // follow them, as no tree item or document lies behind them.
    source.m_hTreeItem = reinterpret_cast<fw::TreeItemHandle*>(&source);
    source.m_pDoc = reinterpret_cast<CDocument*>(&source);

    CEmeItem copy;
    copy.Set(source);
    // Comparing the encoded records checks the stored fields in one go. The two pointers are not
    // part of a record and are checked separately below.
    uint8_t a[EME_RECORD_SIZE], b[EME_RECORD_SIZE];
    source.EncodeRecord(a);
    copy.EncodeRecord(b);
    EXPECT_EQ(0, std::memcmp(a, b, EME_RECORD_SIZE));
    EXPECT_EQ(copy.m_pDoc, source.m_pDoc);
    // A tree item belongs to one entry in the window. A copy that took over the handle would act
    // on the line of its source.
    EXPECT_EQ(copy.m_hTreeItem, nullptr);
    // No CreateWorkName is called in this test, yet the copy has its text, with the name of
    // variant 6.
    EXPECT_STREQ(copy.GetWorkName(), "N  ( Device Var6 no. 00005 -> C )");
}

TEST_F(EmeItemTest, SameRecordForLoadingNeedsNumberTypeExactNameAndProfileBits) {
    CEmeItem base;
    base.m_wObjNum = 7;
    base.m_nDevType = 48;
    // Of the flags only bits 12 to 15 count for the comparison. Adding 0x0301 keeps 0xA000 in them
    // and still matches; 0xB000 and 0x2000 differ there by one bit each.
    base.m_wFlags = 0xA000;
    base.SetName("Rec");
    struct Case {
        const char* what;
        void (*change)(CEmeItem&);
        int expected;
    };
    const Case cases[] = {
        {"same", [](CEmeItem&) {}, 1},
        {"other flags below bit 12", [](CEmeItem& i) { i.m_wFlags |= 0x0301; }, 1},
        {"other block", [](CEmeItem& i) { i.m_dwOffset = 99; }, 1},
        {"object number", [](CEmeItem& i) { i.m_wObjNum = 8; }, 0},
        {"device type", [](CEmeItem& i) { i.m_nDevType = 24; }, 0},
        {"name case", [](CEmeItem& i) { i.SetName("REC"); }, 0},
        {"profile kind", [](CEmeItem& i) { i.m_wFlags = 0xB000; }, 0},
        {"not a profile", [](CEmeItem& i) { i.m_wFlags = 0x2000; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CEmeItem other;
        // Every case starts from an equal copy, so the single change made next decides the result.
        other.Set(base);
        c.change(other);
        EXPECT_EQ(base.IsEqualForLoad(other), c.expected);
    }
}

TEST_F(EmeItemTest, NewEntryHasTheStatedDefaults) {
    CEmeItem item;
    EXPECT_EQ(item.m_wFlags, 0);
    // A new entry takes the version of the running program, so the expected value is asked for and
    // not written as a number.
    EXPECT_EQ(item.m_dwProgVer, GetProgVersion());
    EXPECT_EQ(item.m_dwIcon, EME_ICON_RECORD);
    EXPECT_STREQ(item.GetName(), "");
    EXPECT_EQ(item.m_pDoc, nullptr);
}

// Previous generation: u32 offset, u32 size, i16 depth, i16 type, u32 seconds, u16 object
// number, u16 icon, string name.
ByteBuilder& OldRecord(ByteBuilder& b, uint16_t objNum, const char* name) {
    // Depth and type are 16 bits wide here: 0xFFFF stands for -1 and 0xFFF0 for -16. The begin
    // time is 86400 seconds, stored in 32 bits.
    b.U32(5000).U32(600).U16(0xFFFF).U16(0xFFF0).U32(86400).U16(objNum).U16(138);
    // The length is a single byte, which is enough for the short names used here. The characters
    // follow without an ending zero.
    b.U8(static_cast<uint8_t>(std::strlen(name)));
    for (const char* p = name; *p; ++p) b.U8(static_cast<uint8_t>(*p));
    return b;
}

TEST_F(EmeItemTest, OldRecordWithObjectNumberFFFFSkipsItsExtraObject) {
    ByteBuilder b;
    OldRecord(b, 0xFFFF, "First");
    b.NewClass("CPhTime").U32(123); // the extra object (old 4-byte time), read and dropped
    // The 70 characters do not fit the 64-byte name of today's entry, so this also checks the cut
    // to 63 on conversion.
    OldRecord(b, 12, std::string(70, 's').c_str());

    // Serialize picks the record layout by this flag, so it must be set before the first entry is
    // read.
    SetUpgradeFlag(1);
    CMemFile file(b.bytes);
    CArchive ar(&file, CArchive::load);
    CEmeItem first, second;
    first.Serialize(ar);
    second.Serialize(ar);
    // Nothing may be left over. If the extra object were skipped by the wrong number of bytes, the
    // second entry would start in the wrong place.
    EXPECT_EQ(ar.GetBytesLeft(), 0u);

    EXPECT_EQ(first.m_dwOffset, 5000u);
    EXPECT_EQ(first.m_dwSize, 600u);
    EXPECT_EQ(first.m_nDepth, -1);    // widened with its sign
    EXPECT_EQ(first.m_nDevType, -16); // likewise
    // The old seconds are not taken over as they are but go through the same conversion as other
    // old times.
    EXPECT_EQ(first.m_tBegin, UpgradeTime(86400));
    EXPECT_EQ(first.m_wObjNum, 0xFFFF);
    EXPECT_EQ(first.m_dwIcon, 138u);
    EXPECT_EQ(first.m_wFlags, 0);
    EXPECT_STREQ(first.GetName(), "First");
    EXPECT_STREQ(first.GetWorkName(), ""); // made by the conversion later

    EXPECT_EQ(second.m_wObjNum, 12);
    EXPECT_EQ(std::string(second.GetName()), std::string(63, 's'));
}

TEST_F(EmeItemTest, OldEntryListFailingAfterAnExtraObjectFreesItOnce) {
    // An entry list of two old entries: the first with its extra object, the second cut short.
    fw::RegisterFrameworkClasses();
    ByteBuilder b;
    // The array's class, the array itself and the entry class take the archive's indexes 1, 2 and
    // 3, in the order they are read.
    b.NewClass("CObArray").U16(2).NewClass("CEmeItem");
    OldRecord(b, 0xFFFF, "First");
    b.NewClass("CPhTime").U32(123);
    // The tag 0x8003 is the class bit with index 3, a second CEmeItem. Only the 4 bytes of its
    // offset follow, so reading stops inside this entry, after the first one and its extra object
    // have been read.
    b.U16(0x8003).U32(5000);
    SetUpgradeFlag(1);
    CMemFile file(b.bytes);
    CArchive ar(&file, CArchive::load);
    // The array, the first entry and the half-read second one are given up while the exception
    // passes through, so what an entry frees on failure is exercised here.
    EXPECT_THROW(ar.ReadObject(nullptr), CArchiveException);
}

TEST_F(EmeItemTest, OldRecordWithAnUnknownExtraClassIsAnArchiveError) {
    ByteBuilder b;
    OldRecord(b, 0xFFFF, "First");
    // The name is not registered, so the archive cannot create the object and does not know how
    // many bytes to skip. Going on would misread everything behind it.
    b.NewClass("CNoSuchClass").I64(0);
    SetUpgradeFlag(1);
    CEmeItem item;
    EXPECT_THROW(phtest::LoadSerialized(item, b.bytes), CArchiveException);
}

} // namespace
