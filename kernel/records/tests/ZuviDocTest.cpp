/*
 * Checks CZuviDoc against the object file on disk. The builders at the top state the layout on
 * their own, without the document's code, and whole files are compared with them byte for byte.
 * Further tests cover where blocks and the entry list move on append, delete and save. Two
 * documents opened on one path stand for two programs, and docs_.clear() closes the documents a
 * test has open. The last group takes a sound file, changes single fields at offsets found by
 * objcheck, and expects a refusal that leaves the bytes alone.
 */
#include "kernel/records/ZuviDoc.h"

#include "framework/core/Archive.h"
#include "framework/gui/Dialog.h"
#include "framework/gui/StdIds.h"
#include "framework/tests/CmdUIProbe.h"
#include "framework/tests/DialogTestKit.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "kernel/base/PhProfile.h"
#include "kernel/comm/HwCardInfo.h"
#include "kernel/model/PhTimeGraph.h"
#include "kernel/model/PhValue.h"
#include "kernel/records/KexalDocTemplate.h"
#include "kernel/records/ReceptionModes.h"
#include "kernel/records/ReceptionModesDlg.h"
#include "kernel/records/tests/ZuviTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

using namespace zuvitest;

// Bytes as the object file's layout states them, written here field by field.
struct Out {
    Bytes b;
    // The writers return the object itself, so that a record can be written as one chain in the
    // order of its fields.
    Out& U8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    // Lowest byte first, whatever the machine's own order: Num(364, 4) gives 6C 01 00 00.
    Out& Num(uint64_t v, int width) {
        for (int i = 0; i < width; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    // A field of fixed width: shorter text is filled with zeros, longer text is cut. "20" in four
    // bytes becomes '2', '0', 0, 0.
    Out& Text(const std::string& s, size_t width) {
        Bytes field(width, 0);
        std::memcpy(field.data(), s.data(), std::min(s.size(), width));
        b.insert(b.end(), field.begin(), field.end());
        return *this;
    }
    Out& Zeros(size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
    Out& Raw(const Bytes& more) {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
    // How an archive introduces a class at its first use: the mark FFFF, the schema number 0, the
    // name's length and the name without a closing zero. "CObArray" takes 6 + 8 = 14 bytes.
    Out& Class(const char* name) {
        Num(0xFFFF, 2).Num(0, 2).Num(std::strlen(name), 2);
        b.insert(b.end(), name, name + std::strlen(name));
        return *this;
    }
};

// The order of the members matters, since the entries below are written as plain value lists. The
// defaults are those of an entry without a block; icon 138 is the one a stored record carries.
struct StoredEntry {
    uint16_t flags = 0;
    uint32_t offset = 0, size = 0;
    int32_t depth = 0, type = 0;
    int64_t begin = 0;
    uint32_t icon = 138;
    std::string name;
};

// One entry takes 136 bytes. The block's offset lies at 2 and its size at 6; the tests on damaged
// files change these two fields by position.
Bytes EntryRecord(const StoredEntry& e) {
    return Out{}
        .Num(e.flags, 2)
        .Num(e.offset, 4)
        .Num(e.size, 4)
        .Num(static_cast<uint32_t>(e.depth), 4)
        .Num(static_cast<uint32_t>(e.type), 4)
        .Num(static_cast<uint64_t>(e.begin), 8)
        .Zeros(6) // object number, sub-kind, the connection's first two bytes
        .Num(GetProgVersion(), 4)
        .Num(e.icon, 4)
        .Text(e.name, 64)
        .Zeros(32)
        .b;
}

// An array header of 14 bytes, a 2-byte count, then the entries. The two groups of a new file take
// 14 + 2 + 14 + 136 + 2 + 136 = 304 bytes.
Bytes EntryList(const std::vector<StoredEntry>& entries) {
    Out out;
    out.Class("CObArray").Num(entries.size(), 2);
    for (size_t i = 0; i < entries.size(); ++i) {
        // The first entry has to introduce its class; later ones refer back to it. An archive
        // numbers classes and objects together: the array's class is 1, the array 2 and CEmeItem
        // 3, hence the reference 0x8003.
        if (i == 0)
            out.Class("CEmeItem");
        else
            out.Num(0x8003, 2);
        out.Raw(EntryRecord(entries[i]));
    }
    return out.b;
}

// Both groups have offset and size 0: they stand in the list without owning a block.
const StoredEntry kDevices{0x13, 0, 0, 0, 0, 0, 136, "Devices"};
const StoredEntry kRecords{0x12, 0, 0, 0, 0, 0, 135, "Records"};

// The 364 bytes before the data: 84 of fixed head, 152 of object record and 128 of table. `first`
// is where the blocks begin and `list` where the entry list begins; in a file without blocks the
// two are equal.
Bytes HeadArea(uint32_t first, uint32_t list, uint16_t objectType = 0) {
    Out out;
    // Gives the positions used further down: 8 for the first block, 12 for the list, 18 for the
    // number of table places in use.
    out.Text("20", 4).Num(364, 4).Num(first, 4).Num(list, 4).Num(16, 2).Num(0, 2).Zeros(64);
    out.Zeros(4).Num(objectType, 2).Zeros(6).Num(GetProgVersion(), 4).Zeros(136); // object record
    out.Zeros(128);                                                               // the table
    return out.b;
}

// A record without presentations titled "A": the record part (object name, title, comment,
// information block), then the presence byte.
Bytes SmallRecordArchive() {
    // 520 bytes: an empty name (1), the title with its length (2), the 512 zeros, a 4-byte zero
    // and the closing presence byte.
    return Out{}.U8(0).U8(1).Text("A", 1).Zeros(512).Num(0, 4).U8(0).b;
}

class ZuviDocTest : public ZuviTest {};

// ---- the file's bytes -------------------------------------------------------------------------

TEST_F(ZuviDocTest, NewFileHoldsTheHeadTheTableAndTheTwoGroups) {
    NewObject();
    // No block yet, so the list starts where the first block would go.
    Bytes expected = HeadArea(364, 364);
    const Bytes list = EntryList({kDevices, kRecords});
    expected.insert(expected.end(), list.begin(), list.end());
    EXPECT_EQ(expected.size(), 668u);
    EXPECT_EQ(ReadBytes(Path()), expected);
    EXPECT_LAYOUT_HOLDS(Path());
}

// The list of transformers is inserted between the table and the data. It moves the first block's
// place, so code that takes 364 for the start of the data would go wrong here.
TEST_F(ZuviDocTest, StationWithTransformersKeepsItsListBeforeTheFirstBlock) {
    CZuviDoc& doc = AddDoc();
    doc.m_strNodePath = Node().c_str();
    doc.ObjectRecord().objectType = 75;
    // A count, eight names of 16 bytes and eight 4-byte values: 4 + 128 + 32 = 164 bytes.
    // 0x43C80000 is 400.0 as a float.
    const Bytes trafs =
        Out{}.Num(2, 4).Text("T1", 16).Text("T2", 16).Zeros(96).Num(0x43C80000, 4).Zeros(28).b;
    ASSERT_EQ(doc.CreateNewFile(trafs.data(), static_cast<int>(trafs.size())), 1);
    // 364 + 164 = 528, stated both as first block and as list because there are no blocks.
    Bytes expected = HeadArea(528, 528, 75);
    expected.insert(expected.end(), trafs.begin(), trafs.end());
    const Bytes list = EntryList({kDevices, kRecords});
    expected.insert(expected.end(), list.begin(), list.end());
    EXPECT_EQ(expected.size(), 832u);
    EXPECT_EQ(ReadBytes(Path()), expected);

    CZuviDoc& again = Open();
    EMEDOCTRAFS read;
    ASSERT_EQ(again.GetTrafs(&read), 1);
    EXPECT_EQ(read.count, 2);
    EXPECT_STREQ(read.names[1], "T2");
    EXPECT_EQ(read.values[0], 400.0f);
    EXPECT_EQ(again.Trafs().count, 2);
}

// Builds the item by hand instead of through Append(), so that each stored field has a known value
// and the block can be written out in full.
TEST_F(ZuviDocTest, AppendedRecordIsABlockAtTheListsPlaceWithTheListRightAfter) {
    CZuviDoc& doc = NewObject();
    auto* record = new CTestRecordDoc;
    record->m_strDocTitle = "A";
    auto* item = new CEmeItem;
    item->m_nDevType = TESTDEV_TYPE;
    item->SetName("A");
    item->m_tBegin = 1000;
    item->m_pDoc = record;
    ASSERT_EQ(doc.SaveNewTracData(item), 1);
    // Frees the record document that the item still links after saving; the entry itself stays in
    // the list.
    doc.DeleteSlaveDoc(item);
    const Bytes archive = SmallRecordArchive();
    // 280 bytes of block head plus 520 of archive make 800, so the list lands at 364 + 800 = 1164.
    const uint32_t size = static_cast<uint32_t>(280 + archive.size());
    const uint32_t listAt = 364 + size;

    Bytes expected = HeadArea(364, listAt);
    Out block;
    // The first 128 bytes of the block head. The block's own size lies at 100 and is the field
    // that the damage tests overwrite.
    block.Text("A", 64).Zeros(32).Num(TESTDEV_TYPE, 4).Num(size, 4).Zeros(4);
    block.Num(GetProgVersion(), 4).Num(138, 4).Zeros(4).Num(1000, 8);
    // Each block repeats the object record from 84 to 236. This brings its head to 128 + 152 = 280
    // bytes.
    block.Raw(Bytes(expected.begin() + 84, expected.begin() + 236)); // the object record
    block.Raw(archive);                                              // from 644 on
    expected.insert(expected.end(), block.b.begin(), block.b.end());
    const Bytes list =
        EntryList({kDevices, kRecords, StoredEntry{0, 364, size, 1, TESTDEV_TYPE, 1000, 138, "A"}});
    expected.insert(expected.end(), list.begin(), list.end());
    EXPECT_EQ(ReadBytes(Path()), expected);
    // The head in memory has to follow the file, as the next append takes its place from it.
    EXPECT_EQ(doc.GetHeader().archiveOffset, listAt);
    EXPECT_LAYOUT_HOLDS(Path());
}

// The archive starts behind the 280-byte block head, at 644. "CHwComInfo" needs 6 + 10 = 16 bytes
// to introduce, so the device name lies at 644 + 16 + 1024 = 1684.
TEST_F(ZuviDocTest, ABaseSettingsDeviceTakesA1400ByteBlock) {
    CZuviDoc& doc = NewObject();
    ASSERT_EQ(AppendDevice(doc, "Dev", "Recorder 1"), 1);
    const CEmeItem* dev = doc.GetEme(Find(doc, "Dev"));
    EXPECT_EQ(dev->m_dwOffset, 364u);
    EXPECT_EQ(dev->m_dwSize, 1400u);
    EXPECT_EQ(doc.GetHeader().archiveOffset, 1764u);
    const Bytes bytes = ReadBytes(Path());
    // The communication object by its class, its 1024 bytes, the device name.
    const Bytes tag = Out{}.Class("CHwComInfo").b;
    EXPECT_TRUE(std::equal(tag.begin(), tag.end(), bytes.begin() + 644));
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 644 + 16 + 1024), "Recorder 1");
    EXPECT_LAYOUT_HOLDS(Path());
}

// ---- storage ----------------------------------------------------------------------------------

TEST_F(ZuviDocTest, AnAppendGoesWhereTheListWas) {
    CZuviDoc& doc = NewObject();
    ASSERT_EQ(Append(doc, "A", 1000), 1);
    // The list's place before the second append. The new block overwrites the list there, and the
    // list is written again behind it.
    const uint32_t x = doc.GetHeader().archiveOffset;
    ASSERT_EQ(Append(doc, "B", 2000, 10), 1);
    const CEmeItem* b = doc.GetEme(Find(doc, "B"));
    EXPECT_EQ(b->m_dwOffset, x);
    EXPECT_EQ(doc.GetHeader().archiveOffset, x + b->m_dwSize);
    EXPECT_LAYOUT_HOLDS(Path());
}

// The names are compared without regard to case. The replacement brings its own spelling and more
// samples, so the old block cannot simply be kept.
TEST_F(ZuviDocTest, ARecordReceivedAgainUnderAnotherCaseReplacesTheStoredOne) {
    CZuviDoc& doc = NewObject();
    ASSERT_EQ(Append(doc, "Feeder", 1000, 4), 1);
    ASSERT_EQ(Append(doc, "Other", 500, 4), 1);
    ASSERT_EQ(Append(doc, "FEEDER", 1000, 16, 7), 1);
    EXPECT_EQ(Names(doc), (std::vector<std::string>{"Devices", "Records", "Other", "FEEDER"}));
    const objcheck::Layout layout = objcheck::CheckObjectFile(Path());
    EXPECT_TRUE(layout.problems.empty()) << objcheck::Problems(layout);
    // Two blocks for two records: the replaced one was squeezed out of the file and not left
    // behind as a gap.
    EXPECT_EQ(layout.blocks.size(), 2u);

    // Another name, time or profile kind is another record.
    ASSERT_EQ(Append(doc, "Feeder", 1001, 4), 1);
    // Two groups and three records; a start time of 1001 instead of 1000 is enough to make another
    // record.
    EXPECT_EQ(doc.GetEmeCount(), 5);
}

// B and C are the last two blocks. Writing a shorter list at B's old place removes both, so no
// block has to be moved and no second file is needed.
TEST_F(ZuviDocTest, DeletingTheLastBlocksMovesTheListBackWithoutCopying) {
    CZuviDoc& doc = NewObject();
    ASSERT_EQ(Append(doc, "A", 1000), 1);
    const uint32_t afterA = doc.GetHeader().archiveOffset;
    ASSERT_EQ(Append(doc, "B", 2000), 1);
    ASSERT_EQ(Append(doc, "C", 3000), 1);
    struct stat before {};
    ASSERT_EQ(::stat(Path().c_str(), &before), 0);
    doc.GetEme(Find(doc, "B"))->m_wFlags |= EMEF_SELECTED;
    doc.GetEme(Find(doc, "C"))->m_wFlags |= EMEF_SELECTED;
    ASSERT_EQ(doc.DeleteSelectedItems(), 1);

    struct stat after {};
    ASSERT_EQ(::stat(Path().c_str(), &after), 0);
    // The same inode means that the file was changed in place and not exchanged for a rewritten
    // one.
    EXPECT_EQ(after.st_ino, before.st_ino);
    // The file keeps its length: old bytes may remain behind the list until the next append.
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(doc.GetHeader().archiveOffset, afterA);
    EXPECT_EQ(Names(doc), (std::vector<std::string>{"Devices", "Records", "A"}));
    EXPECT_LAYOUT_HOLDS(Path());
    // Neither the working copy nor the rollback file may remain after a finished delete.
    EXPECT_FALSE(Exists(Node() + "._KM"));
    EXPECT_FALSE(Exists(Node() + "._KJ"));
    // The next append cuts the file there.
    ASSERT_EQ(Append(doc, "D", 4000), 1);
    EXPECT_EQ(doc.GetEme(Find(doc, "D"))->m_dwOffset, afterA);
    EXPECT_LAYOUT_HOLDS(Path());
}

// B lies between two blocks, so C has to move down by B's size. Its entry, its open document and
// the list's offset must all shift by the same amount.
TEST_F(ZuviDocTest, DeletingAMiddleBlockSqueezesItOutAndMovesLaterRecords) {
    CZuviDoc& doc = NewObject();
    ASSERT_EQ(Append(doc, "A", 1000), 1);
    // Another number of samples than its neighbours, so a shift by the wrong block's size would be
    // noticed.
    ASSERT_EQ(Append(doc, "B", 2000, 25), 1);
    ASSERT_EQ(Append(doc, "C", 3000), 1);
    const uint32_t bSize = doc.GetEme(Find(doc, "B"))->m_dwSize;
    const uint32_t cOffset = doc.GetEme(Find(doc, "C"))->m_dwOffset;
    const uint32_t listBefore = doc.GetHeader().archiveOffset;
    // C is open: its document keeps positions inside the file.
    ASSERT_EQ(doc.OpenTracData(Find(doc, "C"), 0), 1);
    auto* c = dynamic_cast<CTestRecordDoc*>(doc.GetEme(Find(doc, "C"))->m_pDoc);
    ASSERT_NE(c, nullptr);
    // A position within the file that the open document keeps for itself. If the delete left it
    // unchanged, the document would later read from a foreign place.
    const int32_t dataOffset = c->GetDataOffset();
    struct stat before {};
    ASSERT_EQ(::stat(Path().c_str(), &before), 0);

    doc.GetEme(Find(doc, "B"))->m_wFlags |= EMEF_SELECTED;
    ASSERT_EQ(doc.DeleteSelectedItems(), 1);
    struct stat after {};
    ASSERT_EQ(::stat(Path().c_str(), &after), 0);
    // The squeezed file is written beside the old one and takes its name, which shows as a new
    // inode.
    EXPECT_NE(after.st_ino, before.st_ino) << "written as the working copy";
    EXPECT_EQ(doc.GetHeader().archiveOffset, listBefore - bSize);
    EXPECT_EQ(doc.GetEme(Find(doc, "C"))->m_dwOffset, cOffset - bSize);
    EXPECT_EQ(c->GetDataOffset(), dataOffset - static_cast<int32_t>(bSize));
    EXPECT_FALSE(Exists(Node() + "._KM"));
    EXPECT_LAYOUT_HOLDS(Path());

    // The document reads what it read before from its new place.
    CZuviDoc& again = Open();
    ASSERT_EQ(again.OpenTracData(Find(again, "C"), 0), 1);
    auto* reread = dynamic_cast<CTestRecordDoc*>(again.GetEme(Find(again, "C"))->m_pDoc);
    // Compares samples read through the new offset with those the first document had loaded before
    // the move.
    EXPECT_EQ(testdev::RecordSamples(*reread), testdev::RecordSamples(*c));
    EXPECT_EQ(reread->GetDataOffset(), c->GetDataOffset());
}

// DeleteSelectedItems() and the sequence mark, delete the marked blocks, drop the entries, secure
// the list must end in identical files. Both documents start from copies of one file, so the bytes
// can be compared directly.
TEST_F(ZuviDocTest, TheFourDeleteStepsEndAsTheOneDeleteDoes) {
    // Tail (the last two records) and middle (the first record with its heading).
    const std::vector<std::vector<std::string>> cases = {{"B", "C"}, {"A", "H"}};
    for (const auto& names : cases) {
        {
            CZuviDoc& doc = NewObject("one");
            ASSERT_EQ(Append(doc, "A", 1000), 1);
            ASSERT_EQ(Append(doc, "B", 2000), 1);
            ASSERT_EQ(Append(doc, "C", 3000), 1);
            auto* heading = new CEmeItem;
            heading->m_wFlags = EMEF_HEADING;
            heading->SetName("H");
            doc.AddNewEmeItem(heading, 1);
            // Writes the list with the new heading to the file; without this the copy made below
            // would lack "H".
            doc.SecureData();
        }
        std::filesystem::copy_file(Path("one"), Path("four"),
                                   std::filesystem::copy_options::overwrite_existing);
        CZuviDoc& one = Open("one");
        CZuviDoc& four = Open("four");
        for (const std::string& name : names) {
            one.GetEme(Find(one, name.c_str()))->m_wFlags |= EMEF_SELECTED;
            four.GetEme(Find(four, name.c_str()))->m_wFlags |= EMEF_SELECTED;
        }
        ASSERT_EQ(one.DeleteSelectedItems(), 1);
        // The four calls depend on this order: blocks are removed by their marks, the entries go
        // after them, and the list is written last.
        ASSERT_EQ(four.MarkSelectedItems(0), 1);
        ASSERT_EQ(four.DeleteMarkedItems(), 1);
        four.DeleteEmeItems();
        four.SecureData();
        EXPECT_EQ(Names(four), Names(one));
        EXPECT_EQ(ReadBytes(Path("four")), ReadBytes(Path("one"))) << names[0];
        EXPECT_LAYOUT_HOLDS(Path("one"));
        // Closes this pass's documents before the next one builds the file "one" anew.
        docs_.clear();
    }
}

// The records are appended out of order, so their places have to come from the start time. For
// equal times the earlier arrival stays ahead, as "Same" behind "Early" shows.
TEST_F(ZuviDocTest, RecordsGoBeforeSiblingsThatBeganLaterDevicesAndHeadingsLast) {
    CZuviDoc& doc = NewObject();
    ASSERT_EQ(Append(doc, "Late", 3000), 1);
    ASSERT_EQ(Append(doc, "Early", 1000), 1);
    ASSERT_EQ(Append(doc, "Same", 1000), 1);
    ASSERT_EQ(AppendDevice(doc, "Dev", "settings"), 1);
    EXPECT_EQ(Names(doc),
              (std::vector<std::string>{"Devices", "Dev", "Records", "Early", "Same", "Late"}));
    EXPECT_EQ(doc.GetEme(Find(doc, "Dev"))->m_nDepth, 1);
    // A selected record takes the new one as its child.
    doc.GetEme(Find(doc, "Early"))->m_wFlags |= EMEF_SELECTED;
    // Starts at 500, before all the others, and still goes below the selected record: the
    // selection picks the parent, and the time counts among siblings alone.
    ASSERT_EQ(Append(doc, "Child", 500), 1);
    EXPECT_EQ(Find(doc, "Child"), Find(doc, "Early") + 1);
    EXPECT_EQ(doc.GetEme(Find(doc, "Child"))->m_nDepth, 2);
    EXPECT_LAYOUT_HOLDS(Path());
}

// Both names are stored in either case; only the object type decides whether the second appears.
// With type 0 "West" stays hidden.
TEST_F(ZuviDocTest, TheTitleIsTheFirstNameAndForATypedObjectTheSecondToo) {
    const struct {
        uint16_t type;
        const char* title;
    } cases[] = {{0, "Station"}, {75, "Station, West"}};
    for (const auto& c : cases) {
        CZuviDoc& made = AddDoc();
        made.m_strNodePath = Node().c_str();
        made.ObjectRecord().objectType = c.type;
        std::strcpy(made.ObjectRecord().name1, "Station");
        std::strcpy(made.ObjectRecord().name2, "West");
        ASSERT_EQ(made.CreateNewFile(nullptr, 0), 1);
        // Opened again, so the title is derived from the stored object record and not from what
        // the creating document held.
        CZuviDoc& doc = Open();
        EXPECT_STREQ(doc.GetTitle(), c.title);
        CString name;
        ASSERT_EQ(doc.OnDefaultName(name, KEXAL_NAME_OBJECT), 1);
        EXPECT_STREQ(name, c.title);
        ASSERT_EQ(doc.OnDefaultName(name, KEXAL_NAME_NODE_CODE), 1);
        EXPECT_STREQ(name, "4711");
        // An object document has no record number to offer, which it reports as 0.
        EXPECT_EQ(doc.OnDefaultName(name, KEXAL_NAME_RECORD_NUMBER), 0);
    }
}

// The tag is the first text in the file. An unknown version and a known older one are told apart
// by their messages, and both leave the file unchanged.
TEST_F(ZuviDocTest, VersionTagsOtherThanTheCurrentOneAreRefused) {
    const struct {
        const char* tag;
        const char* text;
    } cases[] = {
        {"21", "Upgrade|File version unknown."},
        {"10", "Upgrade|Cannot execute - unconsistent data."}, // no conversion yet
    };
    for (const auto& c : cases) {
        NewObject();
        Bytes bytes = ReadBytes(Path());
        // Replaces the two characters of the tag; the zeros that fill up its four bytes remain.
        std::memcpy(bytes.data(), c.tag, 2);
        WriteBytes(Path(), bytes);
        fw::test::ScriptedMessages messages;
        messages.Answer(IDOK);
        CZuviDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(Path().c_str())) << c.tag;
        EXPECT_EQ(messages.Last().CaptionUtf8() + "|" + messages.Last().TextUtf8(), c.text);
        EXPECT_EQ(ReadBytes(Path()), bytes);
    }
}

TEST_F(ZuviDocTest, ANewFileThatCannotBeWrittenIsReported) {
    fw::test::ScriptedMessages messages;
    messages.Answer(IDOK);
    CZuviDoc& doc = AddDoc();
    doc.m_strNodePath = dir_.File("missing/4711").c_str();
    EXPECT_EQ(doc.CreateNewFile(nullptr, 0), 0);
    EXPECT_EQ(messages.Last().TextUtf8(), "Cannot create new object.");
    EXPECT_EQ(messages.Last().CaptionUtf8(), "New object");
    // The superuser can write into a directory of mode 0555, so this part holds for ordinary users
    // alone.
    if (geteuid() != 0) {
        ASSERT_EQ(::mkdir(dir_.File("ro").c_str(), 0555), 0);
        messages.Answer(IDOK);
        doc.m_strNodePath = dir_.File("ro/4711").c_str();
        EXPECT_EQ(doc.CreateNewFile(nullptr, 0), 0);
        // Counted over both attempts: one message each.
        EXPECT_EQ(messages.Count(), 2u);
    }
}

// The file is found whatever the case of its extension. Later writes must use the name found on
// disk, because building the name anew would start a second file beside it.
TEST_F(ZuviDocTest, AnObjectFileNamedInOtherLettersIsTheOneUsed) {
    NewObject("4711");
    ASSERT_EQ(::rename(Path("4711").c_str(), (Node("4711") + ".KME").c_str()), 0);
    CZuviDoc& doc = Open("4711");
    EXPECT_EQ(doc.GetEmeCount(), 2);
    ASSERT_EQ(Append(doc, "A", 1000), 1);
    EXPECT_FALSE(Exists(Path("4711")));
    EXPECT_LAYOUT_HOLDS(Node("4711") + ".KME");
}

// The device's block is followed by A's, so it has no room to grow. The first save fits and keeps
// the block; the second needs one byte more and has to move.
TEST_F(ZuviDocTest, SettingsThatGrewPastTheirBlockGoToANewBlock) {
    CZuviDoc& doc = NewObject();
    ASSERT_EQ(AppendDevice(doc, "Dev", "Recorder 1"), 1);
    ASSERT_EQ(Append(doc, "A", 1000), 1);
    CEmeItem* dev = doc.GetEme(Find(doc, "Dev"));
    const uint32_t oldOffset = dev->m_dwOffset;
    // Fetches the document at each use, because DeleteSlaveDoc() and the next OpenTracSettings()
    // replace the one the entry links.
    const auto settings = [&] { return static_cast<CTraseDoc*>(dev->m_pDoc); };

    // Another name fits in place.
    ASSERT_EQ(doc.OpenTracSettings(dev), 1);
    EXPECT_STREQ(settings()->m_strObjName, doc.m_strDocTitle);
    settings()->SetDeviceName("Renamed");
    ASSERT_EQ(doc.SaveTracSettings(dev), 1);
    EXPECT_EQ(dev->m_dwOffset, oldOffset);
    doc.DeleteSlaveDoc(dev);

    // A way with a longer class name does not.
    ASSERT_EQ(doc.OpenTracSettings(dev), 1);
    // "CHwCardInfo" is one letter longer than "CHwComInfo", and with the class name the archive
    // grows from 1120 to 1121 bytes: 1401 with the head instead of 1400.
    settings()->SetHwInfo(new CHwCardInfo);
    ASSERT_EQ(doc.SaveTracSettings(dev), 1);
    doc.DeleteSlaveDoc(dev);
    EXPECT_NE(dev->m_dwOffset, oldOffset);
    EXPECT_EQ(dev->m_dwSize, 1401u);
    const objcheck::Layout layout = objcheck::CheckObjectFile(Path());
    EXPECT_TRUE(layout.problems.empty()) << objcheck::Problems(layout);
    // The old settings block, A's block and the new settings block. The old one stays in place, so
    // A need not be moved.
    ASSERT_EQ(layout.blocks.size(), 3u);
    EXPECT_EQ(layout.blocks[0].deviceType, -1) << "the old block is marked deleted";

    CZuviDoc& again = Open();
    CEmeItem* reread = again.GetEme(Find(again, "Dev"));
    ASSERT_EQ(again.OpenTracSettings(reread), 1);
    auto* back = static_cast<CTraseDoc*>(reread->m_pDoc);
    EXPECT_STREQ(back->GetDeviceName(), "Renamed");
    // The way comes back as the class that was stored, not as the former serial port.
    EXPECT_NE(dynamic_cast<CHwCardInfo*>(back->GetHwInfo()), nullptr);
    again.DeleteSlaveDoc(reread);
}

// ---- another program's changes ----------------------------------------------------------------

TEST_F(ZuviDocTest, AFileChangedByAnotherWriterIsNeitherWrittenNorReadUntilReopened) {
    // Both documents have read the same file. When one has written, the list and offsets held by
    // the other are out of date, and writing them would destroy the new record.
    CZuviDoc& mine = NewObject();
    CZuviDoc& other = Open();
    ASSERT_EQ(Append(other, "Theirs", 1000), 1);
    const Bytes theirs = ReadBytes(Path());

    fw::test::ScriptedMessages messages;
    // Answers for the three refused calls: the append, SecureData() and the opening of a record.
    messages.Answer({IDOK, IDOK, IDOK});
    EXPECT_EQ(Append(mine, "Mine", 2000), 0);
    EXPECT_EQ(ReadBytes(Path()), theirs);
    EXPECT_NE(messages.Last().TextUtf8().find("Another program has changed the object file"),
              std::string::npos);
    EXPECT_EQ(messages.Last().CaptionUtf8(), "Object");
    // SecureData() reports the refusal by an exception, where the append returned 0.
    EXPECT_THROW(mine.SecureData(), CFileException);
    EXPECT_EQ(ReadBytes(Path()), theirs);
    // Reading a block refuses too: the list in memory no longer names what the file holds.
    CZuviDoc& stale = Open();
    ASSERT_EQ(Append(other, "More", 3000), 1);
    EXPECT_EQ(stale.OpenTracData(Find(stale, "Theirs"), 0), 0);
    EXPECT_EQ(messages.Count(), 3u);

    // A fresh open takes in the other's records, after which writing is allowed again and "Mine"
    // is sorted in between by its time.
    CZuviDoc& reopened = Open();
    EXPECT_EQ(Append(reopened, "Mine", 2000), 1);
    EXPECT_EQ(Names(reopened),
              (std::vector<std::string>{"Devices", "Records", "Theirs", "Mine", "More"}));
    EXPECT_LAYOUT_HOLDS(Path());
}

// A record document can live longer than the object document it came from. A newly opened object
// may take it back only if the block named by its record number still holds its data.
TEST_F(ZuviDocTest, ARecordWindowOutlivingItsObjectIsRelinkedOnlyWhereItsDataStillLies) {
    {
        CZuviDoc& doc = NewObject();
        ASSERT_EQ(Append(doc, "A", 1000), 1);
        ASSERT_EQ(Append(doc, "B", 2000), 1);
    }
    CZuviDoc* object = &Open();
    ASSERT_EQ(object->OpenTracData(Find(*object, "B"), 1), 1);
    auto* window = dynamic_cast<CTestRecordDoc*>(object->GetEme(Find(*object, "B"))->m_pDoc);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->GetManagerDoc(), object);
    docs_.clear(); // the object window closes; the record window stays
    // The closing object has to clear this link, since the record document would otherwise keep a
    // pointer to a deleted manager.
    EXPECT_EQ(window->GetManagerDoc(), nullptr);

    // Another program appends; the record's block stays where it was.
    ASSERT_EQ(RunHelper({"append", Node(), "C", "3000", "16"}).exitCode, 0);
    // Taken after the other program's append, so the comparison below covers the comment alone.
    const Bytes before = ReadBytes(Path());

    CZuviDoc& reopened = Open();
    EXPECT_EQ(reopened.GetEme(Find(reopened, "B"))->m_pDoc, window);
    EXPECT_EQ(window->GetManagerDoc(), &reopened);
    // It was not loaded through this object: its comment is not written.
    window->SetPozn("changed");
    EXPECT_FALSE(window->WritePoznInPlace());
    EXPECT_EQ(ReadBytes(Path()), before);

    // A record document whose number names an entry whose block does not hold its data stays
    // unlinked.
    CZuviDoc& other = Open();
    // Points the document at A's entry, while its data came from B's block.
    window->m_nRecordNum = Find(other, "A");
    // Both directions are undone, the document's link to its manager and the entry's link to the
    // document, so that AttachAllSlaves() starts from an unlinked document.
    window->DetachManagerDoc();
    reopened.DetachSlaveDoc(window);
    other.AttachAllSlaves();
    EXPECT_EQ(other.GetEme(Find(other, "A"))->m_pDoc, nullptr);
    EXPECT_EQ(window->GetManagerDoc(), nullptr);
    // No object links it any more, so the test has to close it itself.
    window->OnCloseDocument();
}

// WriteRecordInPlace() finds and checks the record's block, then leaves the writing to the
// callback. The callback must not run when the block is no longer the one the record was loaded
// from.
TEST_F(ZuviDocTest, InPlaceWritesNeedTheHeadTheRecordWasLoadedWith) {
    CZuviDoc& doc = NewObject();
    ASSERT_EQ(Append(doc, "A", 1000), 1);
    ASSERT_EQ(doc.OpenTracData(Find(doc, "A"), 0), 1);
    CEmeItem* a = doc.GetEme(Find(doc, "A"));
    auto* record = static_cast<CTestRecordDoc*>(a->m_pDoc);
    uint32_t seenOffset = 0, seenSize = 0;
    // Writes nothing itself; it notes the place handed to it, to be compared with the entry.
    EXPECT_TRUE(doc.WriteRecordInPlace(record, [&](CFile&, uint32_t offset, uint32_t size) {
        seenOffset = offset;
        seenSize = size;
        return true;
    }));
    EXPECT_EQ(seenOffset, a->m_dwOffset);
    EXPECT_EQ(seenSize, a->m_dwSize);

    // Another record written over the same place: the head differs, nothing is written.
    CZuviDoc& other = Open();
    other.GetEme(Find(other, "A"))->m_wFlags |= EMEF_SELECTED;
    ASSERT_EQ(other.DeleteSelectedItems(), 1);
    // A held the only block, so Z starts at the very same offset. The offset alone therefore
    // cannot show the difference; the contents of the block head can.
    ASSERT_EQ(Append(other, "Z", 5000, 50), 1);
    EXPECT_FALSE(doc.WriteRecordInPlace(record, [](CFile&, uint32_t, uint32_t) {
        ADD_FAILURE() << "written";
        return true;
    }));
    // A copy of the record has no place of its own.
    CTestRecordDoc copy;
    EXPECT_FALSE(doc.WriteRecordInPlace(&copy, [](CFile&, uint32_t, uint32_t) { return true; }));
    doc.DeleteSlaveDoc(a);
}

// Value comments are written straight into the stored record at a remembered file position. That
// position is good only as long as the record is still there.
TEST_F(ZuviDocTest, ValueCommentsGoWhereTheRecordWasLoadedFromOrNowhere) {
    CZuviDoc& doc = NewObject();
    ASSERT_EQ(Append(doc, "A", 1000), 1);
    ASSERT_EQ(doc.OpenTracData(Find(doc, "A"), 0), 1);
    CEmeItem* a = doc.GetEme(Find(doc, "A"));
    auto* record = static_cast<CTestRecordDoc*>(a->m_pDoc);
    CPhValue* value = record->m_pTimeGraph->GetValue(0);
    const uint64_t at = value->GetCmtFilePos();
    // The position has to lie behind the block head, within the record's own data.
    ASSERT_GT(at, a->m_dwOffset + 280u);
    const Bytes before = ReadBytes(Path());

    std::strcpy(value->m_szComment, "checked");
    record->SaveCmtsInPlace(*record->m_pTimeGraph);
    Bytes expected = before;
    // Seven characters change; the rest of the comment field was zero already and stays so.
    std::memcpy(expected.data() + at, "checked", 7);
    EXPECT_EQ(ReadBytes(Path()), expected) << "the comment bytes, nothing else";

    // Another program removed the record and wrote another one over its place.
    CZuviDoc& other = Open();
    other.GetEme(Find(other, "A"))->m_wFlags |= EMEF_SELECTED;
    ASSERT_EQ(other.DeleteSelectedItems(), 1);
    ASSERT_EQ(Append(other, "Z", 5000, 50), 1);
    const Bytes theirs = ReadBytes(Path());
    fw::test::ScriptedMessages messages;
    messages.Answer(IDOK);
    std::strcpy(value->m_szComment, "lost");
    record->SaveCmtsInPlace(*record->m_pTimeGraph);
    // The changed comment is given up with a message, as writing it would damage the record that
    // now lies there.
    EXPECT_EQ(ReadBytes(Path()), theirs);
    EXPECT_EQ(messages.Last().CaptionUtf8(), "Record comment");
    doc.DeleteSlaveDoc(a);
}

// ---- links ------------------------------------------------------------------------------------

TEST_F(ZuviDocTest, DeletedEntriesLetGoOfDocumentsNothingElseLinks) {
    // Two entries may link the same document. Deleting one entry must cut the document loose only
    // when no other entry still holds it.
    CZuviDoc& doc = NewObject();
    ASSERT_EQ(Append(doc, "A", 1000), 1);
    ASSERT_EQ(Append(doc, "B", 2000), 1);
    ASSERT_EQ(doc.OpenTracData(Find(doc, "A"), 0), 1);
    ASSERT_EQ(doc.OpenTracData(Find(doc, "B"), 0), 1);
    auto* a = static_cast<CTradaDoc*>(doc.GetEme(Find(doc, "A"))->m_pDoc);
    auto* b = static_cast<CTradaDoc*>(doc.GetEme(Find(doc, "B"))->m_pDoc);
    // A second entry links B's document: removing the first keeps the link.
    auto* twin = new CEmeItem;
    // Set() takes over B's fields together with its document link, which is what makes this a
    // second owner of the link.
    twin->Set(*doc.GetEme(Find(doc, "B")));
    twin->SetName("Twin");
    // Turned into a heading without size, so the twin lays no claim to B's block when that is
    // deleted.
    twin->m_wFlags = EMEF_HEADING;
    twin->m_dwSize = 0;
    doc.AddNewEmeItem(twin, 1);

    doc.GetEme(Find(doc, "A"))->m_wFlags |= EMEF_SELECTED;
    doc.GetEme(Find(doc, "B"))->m_wFlags |= EMEF_SELECTED;
    ASSERT_EQ(doc.DeleteSelectedItems(), 1);
    EXPECT_EQ(a->GetManagerDoc(), nullptr);
    EXPECT_EQ(b->GetManagerDoc(), &doc);
    EXPECT_EQ(doc.GetEme(Find(doc, "Twin"))->m_pDoc, b);
    // The document's record number must change to the surviving entry, because it is used as an
    // index into the list.
    EXPECT_EQ(b->m_nRecordNum, Find(doc, "Twin"));
    // A closing document leaves every entry that links it.
    doc.DetachSlaveDoc(b);
    EXPECT_EQ(doc.GetEme(Find(doc, "Twin"))->m_pDoc, nullptr);
    // Deleting the entries released the documents without freeing them, so the test frees both.
    // B's document is detached from its manager first.
    delete a;
    b->DetachManagerDoc();
    delete b;
}

// The view notes the steps it is told about. Inserting and deleting must reach it as single
// changes with the right parent, not as a rebuilt tree.
TEST_F(ZuviDocTest, TreeStepsFollowTheEntryList) {
    CZuviDoc& doc = NewObject();
    CRecordingTreeView view;
    doc.AddView(&view);
    // The two groups existed before the view was added. Adopting them gives it the parents that
    // later insertions refer to, without a step of their own.
    view.Adopt(*doc.GetEme(0));
    view.Adopt(*doc.GetEme(1));
    ASSERT_EQ(Append(doc, "A", 1000), 1);
    doc.GetEme(Find(doc, "A"))->m_wFlags |= EMEF_SELECTED;
    ASSERT_EQ(Append(doc, "Child", 2000), 1);
    // Deleting A while it has a child yields a single "delete A" step; the child is kept and its
    // depth drops from 2 to 1.
    ASSERT_EQ(doc.DeleteSelectedItems(), 1);
    EXPECT_EQ(view.steps_,
              (std::vector<std::string>{"insert Records A", "insert A Child", "delete A"}));
    EXPECT_EQ(doc.GetEme(Find(doc, "Child"))->m_nDepth, 1) << "a child moves up one level";
    // The view is a local object and ends before the document does, so it has to be taken off
    // first.
    doc.RemoveView(&view);
}

// ---- commands ---------------------------------------------------------------------------------

TEST_F(ZuviDocTest, SaveIsDisabledAndSentAnywayTouchesNothing) {
    // An object writes its changes as they are made. Saving as a whole is therefore switched off,
    // and a command sent past the disabled menu is accepted without effect.
    CZuviDoc& doc = NewObject();
    const Bytes before = ReadBytes(Path());
    for (UINT id : {ID_FILE_SAVE, ID_FILE_SAVE_AS}) {
        fw::test::CmdUIProbe ui;
        ui.m_nID = id;
        ui.DoUpdate(&doc, TRUE);
        EXPECT_FALSE(ui.enabled) << id;
        EXPECT_TRUE(doc.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr)) << id;
    }
    EXPECT_EQ(ReadBytes(Path()), before);
}

// The table starts at 236, behind the object record. A type without a place in it gets the default
// of zeros, with its own type number filled in.
TEST_F(ZuviDocTest, ReceptionModesComeFromTheObjectsTable) {
    CZuviDoc& doc = NewObject();
    EMEMODITEM item;
    ASSERT_EQ(doc.GetDevRecType(TESTDEV_TYPE, &item), 1);
    EXPECT_EQ(item.devType, TESTDEV_TYPE);
    EXPECT_EQ(item.modes, 0);
    EXPECT_EQ(item.dayBegin, 0);

    // Changes the file behind the open document's back. The same document then returns the new
    // values, so GetDevRecType() reads the table from disk at each call.
    Bytes bytes = ReadBytes(Path());
    bytes[18] = 1;             // one place in use
    bytes[236] = TESTDEV_TYPE; // its type
    bytes[238] = 1;            // new records only
    bytes[239] = 2;            // store mode weeks
    bytes[242] = 6;            // the day begins at 6
    WriteBytes(Path(), bytes);
    ASSERT_EQ(doc.GetDevRecType(TESTDEV_TYPE, &item), 1);
    EXPECT_TRUE(item.NewOnly());
    EXPECT_EQ(item.StoreMode(), 2);
    EXPECT_EQ(item.dayBegin, 6);

    ::unlink(Path().c_str());
    // A missing file counts like a missing place: the call still succeeds and gives the defaults.
    ASSERT_EQ(doc.GetDevRecType(TESTDEV_TYPE, &item), 1);
    EXPECT_EQ(item.modes, 0);
    EXPECT_EQ(doc.SetDevRecType(), 0) << "no file, no dialog";
}

// Confirming the dialog without a change is enough to store a place for the registered type; until
// then the table's count was 0.
TEST_F(ZuviDocTest, ConfirmedReceptionPropertiesGiveEveryTypeAPlace) {
    fw::test::TemplateModule module{"ZuviModes"};
    AddSetDevModeTemplate(*module);
    CZuviDoc& doc = NewObject();
    // Opened before the table is written, so its copy of the head is out of date afterwards.
    CZuviDoc& stale = Open();
    // Runs the dialog and confirms it from within its modal loop. SetDevRecType() returns 1 when
    // the table was stored.
    const auto confirm = [](CZuviDoc& d) {
        return fw::test::RunModal([&] { return INT_PTR{d.SetDevRecType()}; }, {[] {
                                      auto* dlg = dynamic_cast<CDialog*>(
                                          CWnd::FromHandle(QApplication::activeModalWidget()));
                                      ASSERT_NE(dlg, nullptr);
                                      dlg->OnOK();
                                  }});
    };
    EXPECT_EQ(confirm(doc), 1);
    const Bytes bytes = ReadBytes(Path());
    EXPECT_EQ(bytes[18], 1) << "one place in use";
    EXPECT_EQ(bytes[236], TESTDEV_TYPE);
    EXPECT_EQ(doc.GetHeader().tableUsed, 1);
    EXPECT_LAYOUT_HOLDS(Path());
    // The head changed under the other document: it refuses before any dialog.
    fw::test::ScriptedMessages messages;
    // Answers the one message expected; the dialog must not come up, as no step is there to close
    // it.
    messages.Answer(IDOK);
    EXPECT_EQ(stale.SetDevRecType(), 0);
    EXPECT_EQ(messages.Last().CaptionUtf8(), "Object");
    EXPECT_EQ(ReadBytes(Path()), bytes);
}

// ---- damaged files ----------------------------------------------------------------------------

// A file with two records and a device, its layout as the checker reads it.
class DamagedFile : public ZuviDocTest {
protected:
    // The order of storing sets the numbers used below: blocks 0 A, 1 Dev, 2 B, but entries 1 Dev,
    // 3 A, 4 B, since the device is filed under its own group.
    void SetUp() override {
        ZuviDocTest::SetUp();
        CZuviDoc& doc = NewObject();
        ASSERT_EQ(Append(doc, "A", 1000), 1);
        ASSERT_EQ(AppendDevice(doc, "Dev", "settings"), 1);
        ASSERT_EQ(Append(doc, "B", 2000), 1);
        docs_.clear();
        good_ = ReadBytes(Path());
        layout_ = objcheck::CheckObjectFile(good_);
        // The tests change single fields of this file; a fault already present would hide which
        // change caused a refusal.
        ASSERT_TRUE(layout_.problems.empty());
    }
    // Overwrites four bytes in place, lowest first, as the file stores its numbers.
    static void Put32(Bytes& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    // The stored record of entry `index`.
    size_t EntryAt(size_t index) const {
        // Skips the array's class (14), the count (2) and the first entry's class (14); each
        // further entry adds 136 bytes and a 2-byte class reference. Entry 1 thus lies at 30 + 138
        // = 168 from the start of the list.
        return layout_.listOffset + 14 + 2 + 14 + index * (136 + 2);
    }
    Bytes good_;
    objcheck::Layout layout_;
};

// Each case damages one field of a fresh copy. The open has to fail with a single message, however
// the damage is found, and must not try to mend the file.
TEST_F(DamagedFile, HeadsThatDoNotFitTheFileFailToOpenWithTheLoadMessage) {
    const std::vector<std::pair<const char*, std::function<void(Bytes&)>>> cases = {
        {"truncated head", [](Bytes& b) { b.resize(100); }},
        {"list past the end", [](Bytes& b) { Put32(b, 12, static_cast<uint32_t>(b.size() + 1)); }},
        {"first block inside the head", [](Bytes& b) { Put32(b, 8, 100); }},
        {"list before the first block", [&](Bytes& b) { Put32(b, 12, 363); }},
        {"list of another class", [&](Bytes& b) { b[layout_.listOffset + 6] = 'X'; }},
        {"entries past the data",
         [&](Bytes& b) {
             // FFFF in the 2-byte count means that a 4-byte count follows. The claimed 0x7FFFFFFF
             // entries far exceed the file, so the count must not be believed when memory is set
             // aside.
             b[layout_.listOffset + 14] = 0xFF;
             b[layout_.listOffset + 15] = 0xFF;
             Put32(b, layout_.listOffset + 16, 0x7FFFFFFF);
         }},
        {"an entry of another class", [&](Bytes& b) { b[layout_.listOffset + 22 + 5] = 'X'; }},
    };
    for (const auto& [what, damage] : cases) {
        Bytes bytes = good_;
        damage(bytes);
        WriteBytes(Path(), bytes);
        fw::test::ScriptedMessages messages;
        messages.Answer(IDOK);
        CZuviDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(Path().c_str())) << what;
        EXPECT_EQ(messages.Count(), 1u) << what;
        EXPECT_NE(messages.Last().TextUtf8().find("Cannot open"), std::string::npos) << what;
        EXPECT_EQ(ReadBytes(Path()), bytes) << what;
    }
}

// The delete goes from block to block by the size in each head. A size of 0 would keep it at the
// same place for ever, one below 280 would end inside a head, and one that is too large would run
// into the list.
TEST_F(DamagedFile, BadBlockHeadsStopADeleteWithoutWritingOrHanging) {
    const uint32_t second = layout_.blocks[1].offset;
    const struct {
        const char* what;
        uint32_t size;
    } cases[] = {
        {"size 0", 0},
        {"size below the head", 279},
        {"past the list", layout_.listOffset},
    };
    for (const auto& c : cases) {
        Bytes bytes = good_;
        // The size field lies 100 bytes into the block head; the entry in the list keeps the right
        // size.
        Put32(bytes, second + 100, c.size);
        WriteBytes(Path(), bytes);
        CZuviDoc& doc = Open();
        // A's block is sound and lies before the damaged one, so the fault shows up only on the
        // way through the remaining blocks.
        doc.GetEme(Find(doc, "A"))->m_wFlags |= EMEF_SELECTED;
        EXPECT_EQ(doc.DeleteSelectedItems(), 0) << c.what;
        EXPECT_EQ(doc.MarkSelectedItems(0), 0) << c.what;
        EXPECT_EQ(doc.DeleteMarkedItems(), 0) << c.what;
        EXPECT_EQ(ReadBytes(Path()), bytes) << c.what;
        // The entries must survive in memory too, otherwise the document would disagree with the
        // unchanged file.
        EXPECT_EQ(doc.GetEmeCount(), 5) << c.what;
    }
}

// The head and the blocks are sound here and only two entries lie, so the file opens. The offsets
// have to be checked at the point of use.
TEST_F(DamagedFile, EntriesOutsideTheDataAreaAreNeitherOpenedNorMoved) {
    Bytes bytes = good_;
    // A's entry names a block past the list; B's one inside the head area.
    Put32(bytes, EntryAt(3) + 2, layout_.listOffset + 10);
    // 100 is inside the object record, well before the first block at 364.
    Put32(bytes, EntryAt(4) + 2, 100);
    WriteBytes(Path(), bytes);
    CZuviDoc& doc = Open();
    EXPECT_EQ(doc.OpenTracData(Find(doc, "A"), 0), 0);
    EXPECT_EQ(doc.OpenTracData(Find(doc, "B"), 0), 0);
    // Deleting the device squeezes its block out; the two entries keep their places.
    doc.GetEme(Find(doc, "Dev"))->m_wFlags |= EMEF_SELECTED;
    ASSERT_EQ(doc.DeleteSelectedItems(), 1);
    // A real block behind the device would have its offset lowered by the device's size. These
    // offsets name no block, so lowering them would just change one wrong value into another.
    EXPECT_EQ(doc.GetEme(Find(doc, "A"))->m_dwOffset, layout_.listOffset + 10);
    EXPECT_EQ(doc.GetEme(Find(doc, "B"))->m_dwOffset, 100u);
    const objcheck::Layout after = objcheck::CheckObjectFile(Path());
    // The blocks of A and B are still in the file, although no entry leads to them.
    EXPECT_EQ(after.blocks.size(), 2u);
}

// Before writing in place, the save has to confirm that the entry's offset is the start of the
// device's own block. Here it points 100 bytes into A's, and writing there would destroy that
// record.
TEST_F(DamagedFile, SettingsAreWrittenOnlyOverTheirOwnBlock) {
    CZuviDoc& doc = Open();
    CEmeItem* dev = doc.GetEme(Find(doc, "Dev"));
    ASSERT_EQ(doc.OpenTracSettings(dev), 1);
    // The entry now names a place inside the record before it.
    dev->m_dwOffset = layout_.blocks[0].offset + 100;
    EXPECT_EQ(doc.SaveTracSettings(dev), 0);
    EXPECT_EQ(ReadBytes(Path()), good_);
    doc.DeleteSlaveDoc(dev);
}

// Takes two bytes off the end of the device's block and corrects each number that depends on it,
// so that the layout is consistent and just the archive is too long for its block. Reading must
// not stop at the block's end.
TEST_F(DamagedFile, SettingsRunningIntoTheNextBlockStillOpen) {
    // The device's block two bytes shorter than its archive, as an in-place save of the original
    // could leave it: the archive's last two bytes lie in the next block's head.
    const objcheck::Block dev = layout_.blocks[1];
    Bytes bytes = good_;
    bytes.erase(bytes.begin() + dev.offset + dev.size - 2, bytes.begin() + dev.offset + dev.size);
    Put32(bytes, dev.offset + 100, dev.size - 2);                   // its head
    Put32(bytes, 12, layout_.listOffset - 2);                       // the list moved back
    // The list now starts two bytes earlier, hence the -2 on the position. 6 is the place of the
    // size within the entry, 2 that of the offset. A's block lies before the cut, so its entry
    // needs no change.
    Put32(bytes, EntryAt(1) - 2 + 6, dev.size - 2);                 // its entry's size
    Put32(bytes, EntryAt(4) - 2 + 2, layout_.blocks[2].offset - 2); // B's entry's offset
    WriteBytes(Path(), bytes);
    // Confirms that the corrected file passes the layout check, so the open below is tested
    // against the short block alone.
    ASSERT_TRUE(objcheck::CheckObjectFile(bytes).problems.empty());

    CZuviDoc& doc = Open();
    CEmeItem* item = doc.GetEme(Find(doc, "Dev"));
    ASSERT_EQ(doc.OpenTracSettings(item), 1);
    EXPECT_STREQ(static_cast<CTraseDoc*>(item->m_pDoc)->GetDeviceName(), "settings");
    doc.DeleteSlaveDoc(item);
    ASSERT_EQ(doc.OpenTracData(Find(doc, "B"), 0), 1);
    EXPECT_EQ(testdev::RecordSamples(*static_cast<CTestRecordDoc*>(doc.GetEme(4)->m_pDoc)),
              testdev::Samples(4, 1));
    doc.DeleteSlaveDoc(doc.GetEme(4));
}

} // namespace
