/*
 * Checks how reception modes travel between the settings, the table in an object file and a
 * CDevModeTable in memory, and how unusable values are treated on the way. A CDevModeTable has an
 * item for each registered device type; loading a file takes the items from the places of the same
 * type and falls back on the settings for the others. Saving finds the places by type again,
 * leaves those of unregistered types alone and adds new ones while there is room. The file
 * functions work at the current position and get the count of used places as a separate value, so
 * the tests rewind the file between calls.
 */
#include "kernel/records/ReceptionModes.h"

#include "framework/core/Exceptions.h"
#include "framework/core/File.h"
#include "framework/testsupport/MemorySettings.h"
#include "kernel/base/PhProfile.h"
#include "kernel/records/tests/EmeItemTestSupport.h"
#include "kernel/testsupport/PhArchiveBytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using phtest::ByteBuilder;
using phtest::Bytes;

EMEMODITEM Mode(WORD type, int newOnly, int store, WORD dayBegin) {
    EMEMODITEM item;
    item.devType = type;
    item.modes = EMEMODITEM::MakeModes(newOnly, store);
    item.dayBegin = dayBegin;
    return item;
}

// A table of 16 places at the start of a memory file.
void PutTable(CMemFile& file, const std::vector<EMEMODITEM>& places) {
    WriteModeTable(file, places);
    // The functions under test start reading at the current position, which the write has left
    // behind the table.
    file.SeekToBegin();
}

class ReceptionModesTest : public ::testing::Test {
protected:
    // The types are sorted neither by number nor by name, so a table that reordered them would
    // fail the checks on positions.
    void AddFiveTypes() {
        types_.Add(24, "BRIXO");
        types_.Add(48, "KVT");
        types_.Add(32, "ZUKOR");
        types_.Add(8, "QUMAR");
        types_.Add(12, "WOLBY");
    }
    fw::test::MemorySettings settings_;
    emetest::DeviceTypesFixture types_;
};

TEST(EmeModItemTest, ItemHasItsEightByteLayout) {
    EMEMODITEM item = Mode(48, 1, EME_STORE_MONTHS, 6);
    uint8_t out[EMEMODITEM_SIZE];
    EncodeEmeModItem(item, out);
    // The four words are type, modes, reserved and hour. The modes word has the receive mode in
    // its low byte and the store mode in its high byte: 1 and months, which is 3, give 0x0301.
    const Bytes expected = ByteBuilder().U16(48).U16(0x0301).U16(0).U16(6).bytes;
    EXPECT_EQ(Bytes(out, out + EMEMODITEM_SIZE), expected);
    const EMEMODITEM back = DecodeEmeModItem(out);
    EXPECT_EQ(back, item);
    EXPECT_TRUE(back.NewOnly());
    EXPECT_EQ(back.StoreMode(), EME_STORE_MONTHS);
}

TEST_F(ReceptionModesTest, RegistryDefaultsRoundTripPerDeviceType) {
    AddFiveTypes();
    CDevModeTable table;
    table.InitDevsViaIni();
    ASSERT_EQ(table.Items().size(), 5u);
    // With no settings written, each type starts with all data, whole records and hour 0.
    for (const EMEMODITEM& item : table.Items()) EXPECT_EQ(item, Mode(item.devType, 0, 0, 0));
    EXPECT_EQ(table.Items()[0].devType, 24); // table order
    EXPECT_EQ(table.Items()[4].devType, 12);

    *table.Find(48) = Mode(48, 1, EME_STORE_YEARS, 23);
    *table.Find(8) = Mode(8, 0, EME_STORE_DAYS, 6);
    table.SaveDevsToIni();
    // The default of -1 would come back if the entry had not been written, so a missing entry
    // cannot pass for a stored value.
    EXPECT_EQ(PhGetProfileInt("Settings\\KVT\\Data mode", "Receive mode", -1), 1u);
    EXPECT_EQ(PhGetProfileInt("Settings\\KVT\\Data mode", "Save mode", -1), 5u);
    EXPECT_EQ(PhGetProfileInt("Settings\\KVT\\Data mode", "Day begin", -1), 23u);

    // A second table has only the settings to read from, so equal items prove that nothing was
    // lost on the way.
    CDevModeTable again;
    again.InitDevsViaIni();
    EXPECT_EQ(again.Items(), table.Items());
}

TEST_F(ReceptionModesTest, RegistryValuesOutOfRangeAreBounded) {
    types_.Add(48, "KVT");
    types_.Add(24, nullptr); // no name: the section "Settings" itself
    PhWriteProfileInt("Settings\\KVT\\Data mode", "Day begin", 30);
    PhWriteProfileInt("Settings\\KVT\\Data mode", "Save mode", 0x0D); // low three bits: 5
    PhWriteProfileInt("Settings\\KVT\\Data mode", "Receive mode", 3);
    PhWriteProfileInt("Settings\\Data mode", "Day begin", 23);
    CDevModeTable table;
    table.InitDevsViaIni();
    // Settings are bounded value by value: hour 30 becomes 0 while store mode 5 stays. In a file's
    // place, a bad hour resets the store mode too.
    EXPECT_EQ(*table.Find(48), Mode(48, 1, 5, 0));
    // 23 is the last valid hour and passes unchanged.
    EXPECT_EQ(*table.Find(24), Mode(24, 0, 0, 23));
}

// Store modes 6 and 7 do not exist: they read as whole records.
TEST_F(ReceptionModesTest, RegistryStoreModesBeyondYearsReadAsWhole) {
    types_.Add(48, "KVT");
    types_.Add(24, "BRIXO");
    PhWriteProfileInt("Settings\\KVT\\Data mode", "Save mode", 6);
    PhWriteProfileInt("Settings\\KVT\\Data mode", "Day begin", 5);
    PhWriteProfileInt("Settings\\BRIXO\\Data mode", "Save mode", 7);
    CDevModeTable table;
    table.InitDevsViaIni();
    // The hour 5 stays although the store mode beside it was replaced, again unlike in a file's
    // place.
    EXPECT_EQ(*table.Find(48), Mode(48, 0, 0, 5));
    EXPECT_EQ(*table.Find(24), Mode(24, 0, 0, 0));
}

// A place with a store mode or an hour that cannot be stores whole records, for the dialog and
// the reception; places the user did not change go back byte for byte.
TEST_F(ReceptionModesTest, UnusablePlacesReadAsWholeRecordsAndStayAsTheyAre) {
    types_.Add(48, "KVT");
    types_.Add(24, "BRIXO");
    types_.Add(32, "ZUKOR");
    EMEMODITEM hour30 = Mode(48, 1, EME_STORE_DAYS, 30);
    hour30.reserved = 0x1234;
    EMEMODITEM store7 = Mode(24, 0, 0, 6);
    // The store mode is set straight in the high byte of the modes word, which was 0 before and so
    // becomes 7.
    store7.modes |= 0x0700; // store mode 7
    const EMEMODITEM fine = Mode(32, 0, EME_STORE_WEEKS, 4);
    CMemFile file;
    PutTable(file, {hour30, store7, fine});
    const Bytes before = file.Data();
    // A bad store mode or a bad hour resets both fields together: store mode 7 with the valid hour
    // 6 reads as whole records with hour 0. The receive mode is kept, as the 1 of type 48 shows.
    const struct {
        WORD type;
        EMEMODITEM usable;
    } cases[] = {{48, Mode(48, 1, 0, 0)}, {24, Mode(24, 0, 0, 0)}, {32, fine}};
    for (const auto& c : cases) {
        file.SeekToBegin();
        EMEMODITEM read = ReadObjectDevMode(file, 3, c.type);
        // Type 48 has 0x1234 in its reserved word; clearing it leaves only the modes and the hour
        // to compare.
        read.reserved = 0;
        EXPECT_EQ(read, c.usable) << c.type;
    }

    file.SeekToBegin();
    CDevModeTable table;
    table.LoadDevsViaFile(file, 3);
    EXPECT_EQ(table.Find(48)->StoreMode(), EME_STORE_WHOLE);
    EXPECT_EQ(table.Find(48)->dayBegin, 0);
    EXPECT_EQ(table.Find(24)->StoreMode(), EME_STORE_WHOLE);
    // Taken back unchanged (the dialog clears the reserved word): the file stays as it was.
    table.Find(48)->reserved = 0;
    file.SeekToBegin();
    WORD used = 3;
    // An item counts as unchanged when it equals the usable reading of its place, not the place's
    // raw bytes: for type 48 the item says whole records and hour 0, while the place says days and
    // hour 30. A cleared reserved word is no change either. Without this rule, a mere confirmation
    // would rewrite such places.
    table.SaveDevsViaFile(file, used);
    EXPECT_EQ(file.Data(), before);

    // A place the user changed is written; the others still stay.
    *table.Find(24) = Mode(24, 1, EME_STORE_MONTHS, 2);
    file.SeekToBegin();
    table.SaveDevsViaFile(file, used);
    file.SeekToBegin();
    const std::vector<EMEMODITEM> places = ReadModeTable(file);
    // This comparison takes in the raw hour 30 and the reserved word 0x1234.
    EXPECT_EQ(places[0], hour30);
    EXPECT_EQ(places[1], Mode(24, 1, EME_STORE_MONTHS, 2));
    EXPECT_EQ(places[2], fine);
}

TEST_F(ReceptionModesTest, ObjectTableIsMergedByDeviceType) {
    AddFiveTypes();
    PhWriteProfileInt("Settings\\ZUKOR\\Data mode", "Save mode", 2);
    CMemFile file;
    PutTable(file, {});
    WORD used = 0;

    // A new file: every type is received plainly whatever the registry says.
    EXPECT_EQ(ReadObjectDevMode(file, used, 32), Mode(32, 0, 0, 0));
    file.SeekToBegin();

    CDevModeTable table;
    table.LoadDevsViaFile(file, used);
    EXPECT_EQ(*table.Find(32), Mode(32, 0, 2, 0)); // registry default where the object has none
    *table.Find(48) = Mode(48, 1, 1, 5);
    file.SeekToBegin();
    table.SaveDevsViaFile(file, used);
    // The count is passed by reference: 0 goes in, and the five places added come back, for the
    // caller to keep with the table.
    EXPECT_EQ(used, 5);
    // Saving ends behind all 16 places, 16 times 8 bytes, although the five in use take only 40.
    EXPECT_EQ(file.GetPosition(), 128u);

    file.SeekToBegin();
    std::vector<EMEMODITEM> places = ReadModeTable(file);
    EXPECT_EQ(places[0].devType, 24);
    EXPECT_EQ(places[1], Mode(48, 1, 1, 5));
    EXPECT_EQ(places[2], Mode(32, 0, 2, 0));
    EXPECT_EQ(places[5], EMEMODITEM{}); // the free places stay zero

    // Confirming again changes places where they are and keeps the count.
    file.SeekToBegin();
    // A fresh table shows that the modes of type 48 come from the file, as the settings hold
    // nothing for it.
    CDevModeTable next;
    next.LoadDevsViaFile(file, used);
    EXPECT_EQ(*next.Find(48), Mode(48, 1, 1, 5));
    *next.Find(48) = Mode(48, 0, 3, 7);
    file.SeekToBegin();
    next.SaveDevsViaFile(file, used);
    EXPECT_EQ(used, 5);
    file.SeekToBegin();
    places = ReadModeTable(file);
    EXPECT_EQ(places[1], Mode(48, 0, 3, 7));
    file.SeekToBegin();
    EXPECT_EQ(ReadObjectDevMode(file, used, 48), Mode(48, 0, 3, 7));
}

TEST_F(ReceptionModesTest, ObjectPlacesOfUnregisteredTypesAreKept) {
    types_.Add(48, "KVT");
    CMemFile file;
    // The registered type is in the second place, so its item can only be found by type and not by
    // position.
    PutTable(file, {Mode(99, 1, 4, 3), Mode(48, 1, 1, 1)});
    WORD used = 2;
    CDevModeTable table;
    table.LoadDevsViaFile(file, used);
    // The place of type 99 makes no item, so the user never gets to see or change it.
    ASSERT_EQ(table.Items().size(), 1u);
    EXPECT_EQ(table.Items()[0], Mode(48, 1, 1, 1));
    file.SeekToBegin();
    table.SaveDevsViaFile(file, used);
    EXPECT_EQ(used, 2);
    file.SeekToBegin();
    const std::vector<EMEMODITEM> places = ReadModeTable(file);
    EXPECT_EQ(places[0], Mode(99, 1, 4, 3));
}

TEST_F(ReceptionModesTest, FullTableTakesNoFurtherType) {
    types_.Add(48, "KVT");
    std::vector<EMEMODITEM> full;
    // Types 100 to 115 take up all 16 places and leave none for type 48.
    for (WORD t = 100; t < 116; ++t) full.push_back(Mode(t, 1, 1, 1));
    CMemFile file;
    PutTable(file, full);
    WORD used = 16;
    CDevModeTable table;
    table.InitDevsViaIni();
    table.SaveDevsViaFile(file, used);
    // The type without a place is passed over without an error, and the table does not grow past
    // its 128 bytes.
    EXPECT_EQ(used, 16);
    EXPECT_EQ(file.GetLength(), 128u);
    file.SeekToBegin();
    EXPECT_EQ(ReadModeTable(file), full);
}

TEST_F(ReceptionModesTest, DamagedCountIsBoundedByTheCapacity) {
    types_.Add(48, "KVT");
    std::vector<EMEMODITEM> places(16);
    // Type 48 is in the last place, so it is found only if the count 0xFFFF is cut to exactly 16
    // and not refused or taken as 0.
    places[15] = Mode(48, 1, 2, 3);
    CMemFile file;
    PutTable(file, places);
    file.Write("junk after the table", 20);
    file.SeekToBegin();
    CDevModeTable table;
    table.LoadDevsViaFile(file, 0xFFFF);
    EXPECT_EQ(*table.Find(48), Mode(48, 1, 2, 3));
    EXPECT_EQ(file.GetPosition(), 128u);
    file.SeekToBegin();
    EXPECT_EQ(ReadObjectDevMode(file, 0xFFFF, 48), Mode(48, 1, 2, 3));
    file.SeekToBegin();
    WORD used = 0x9999;
    table.SaveDevsViaFile(file, used);
    // The count handed back is the bounded one, so saving also repairs a damaged count.
    EXPECT_EQ(used, 16);
}

TEST_F(ReceptionModesTest, ShortTableIsAFileError) {
    types_.Add(48, "KVT");
    // 40 bytes hold five places, whereas a whole table needs 128 bytes.
    CMemFile file(Bytes(40, 0));
    WORD used = 0;
    CDevModeTable table;
    // Saving has to read the full table before it writes, or the short file would already be
    // changed when the error comes.
    EXPECT_THROW(table.SaveDevsViaFile(file, used), CFileException);
    file.SeekToBegin();
    EXPECT_THROW(table.LoadDevsViaFile(file, 6), CFileException);
    file.SeekToBegin();
    // A count of 1 would need just 8 bytes, and still the read fails: the whole table is read
    // whatever the count says.
    EXPECT_THROW(ReadObjectDevMode(file, 1, 48), CFileException);
    EXPECT_EQ(file.Data(), Bytes(40, 0)); // nothing written
}

} // namespace
