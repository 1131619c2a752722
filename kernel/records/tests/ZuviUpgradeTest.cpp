// Objects of the previous file generation converted: old files built from their byte map (a
// records' file tagged "10" and a devices' ".kne"), what the new object holds, that the old
// files stay as they were, the conversion into the old file's own place, an existing object
// kept on No, a sink that cancels, and old files that are missing or cut short.

#include "framework/core/Path.h"
#include "framework/testsupport/MemorySettings.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "kernel/base/PhModlMsg.h"
#include "kernel/base/PhProfile.h"
#include "kernel/base/PhTime.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/base/PhUpgradeLevel.h"
#include "kernel/comm/HwComInfo.h"
#include "kernel/records/tests/OldObjectSupport.h"
#include "kernel/records/tests/ZuviTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace zuvitest;
using namespace oldtest;

// The tests share a temporary folder with two subfolders: old files are written to "old", and new
// objects are made in "new". The results of UpgradeDocument that the tests tell apart are 1 for a
// finished conversion, 0 for one that failed and -1 for one the user refused.
class ZuviUpgrade : public ZuviTest {
protected:
    void SetUp() override {
        ZuviTest::SetUp();
        fw::RegisterClasses({RUNTIME_CLASS(CPhTime)});
        fw::FindResourceModule("ZuviTest")->AddStrings(ZuviEditStrings());
        std::filesystem::create_directory(dir_.File("old"));
        std::filesystem::create_directory(dir_.File("new"));
        // OnOpenDocument is given no target, so the test that opens an old file directly relies on
        // this profile entry to have the new object land in "new".
        PhWriteProfileString("Paths", "Default Data", dir_.File("new").c_str());
    }
    // A node is a path without extension; the tests append ".kme", ".kne" or ".k10" to reach the
    // single files.
    std::string OldNode(const char* name = "4711") const { return dir_.File("old/") + name; }
    std::string NewNode(const char* name = "4711") const { return dir_.File("new/") + name; }
    // With the defaults the converted object has six entries: the groups "Devices" and "Records",
    // the device "Dev", and R1 to R3. The counts of 6 in the tests below come from this.
    void WriteOld(const std::string& node, int records = 3, bool devices = true) {
        WriteOldObject(node, records, devices);
    }
    static uint32_t Seconds(int i) { return OldSeconds(i); }
    std::vector<std::pair<std::string, int>> Tree(const CZuviDoc& doc) {
        std::vector<std::pair<std::string, int>> out;
        for (int i = 0; i < doc.GetEmeCount(); ++i)
            out.emplace_back(doc.GetEme(i)->GetName(), doc.GetEme(i)->m_nDepth);
        return out;
    }
    // True if even one of the three working files is still beside the node, so it is asked after
    // failed and refused conversions as well as after finished ones.
    bool Leftovers(const std::string& node) const {
        return Exists(node + "._KU") || Exists(node + "._KM") || Exists(node + "._KJ");
    }
};

TEST_F(ZuviUpgrade, RecordsAndDevicesOfTheOldFilesMakeOneObject) {
    WriteOld(OldNode());
    // Both old files are read before the conversion, because the comparison afterwards needs their
    // bytes from before.
    const Bytes oldRecords = ReadBytes(OldNode() + ".kme"),
                oldDevices = ReadBytes(OldNode() + ".kne");
    CZuviDoc& doc = AddDoc();
    ASSERT_EQ(doc.UpgradeDocument(OldNode().c_str(), NewNode().c_str()), 1);
    EXPECT_EQ(doc.m_strNodePath, CString(NewNode().c_str()));
    EXPECT_EQ(ReadBytes(OldNode() + ".kme"), oldRecords);
    EXPECT_EQ(ReadBytes(OldNode() + ".kne"), oldDevices);
    EXPECT_FALSE(Leftovers(NewNode()));
    EXPECT_LAYOUT_HOLDS(NewNode() + ".kme");

    // The checks from here on use the object as opened from its new place, not the document that
    // converted it.
    CZuviDoc& opened = Open("new/4711");
    EXPECT_EQ(Tree(opened),
              (std::vector<std::pair<std::string, int>>{
                  {"Devices", 0}, {"Dev", 1}, {"Records", 0}, {"R1", 1}, {"R2", 1}, {"R3", 1}}));
    EXPECT_EQ(std::string(opened.ObjectRecord().name1), "Lhota");
    EXPECT_EQ(std::string(opened.ObjectRecord().name2), "Lhota");
    const CEmeItem* dev = opened.GetEme(1);
    EXPECT_EQ(dev->m_wFlags, EMEF_DEVICE);
    EXPECT_EQ(dev->m_nDevType, TESTDEV_TYPE);
    EXPECT_EQ(dev->m_wObjNum, 12);
    for (int i = 0; i < 3; ++i) {
        // Entries 0 to 2 are "Devices", "Dev" and "Records", so R1 is at 3 and, with i = 2, R3 is
        // at 5.
        const int index = 3 + i;
        CEmeItem* record = opened.GetEme(index);
        EXPECT_EQ(record->m_tBegin, UpgradeTime(Seconds(i)));
        EXPECT_EQ(record->m_dwIcon, EME_ICON_RECORD);
        // The record's document has to be opened before m_pDoc is used below; DeleteSlaveDoc at
        // the end of the pass gives it up again.
        ASSERT_EQ(opened.OpenTracData(index, 0), 1);
        auto* docOf = static_cast<CTestRecordDoc*>(record->m_pDoc);
        // The expected samples differ by record (10 for R1, 11 for R2, 12 for R3), so records
        // converted in the wrong order would show here.
        EXPECT_EQ(testdev::RecordSamples(*docOf), testdev::Samples(6, 10u + i));
        opened.DeleteSlaveDoc(record);
    }
    ASSERT_EQ(opened.OpenTracSettings(opened.GetEme(1)), 1);
    auto* settings = static_cast<CTraseDoc*>(opened.GetEme(1)->m_pDoc);
    // The pointer is tested first, so a missing hardware info fails the check instead of being
    // dereferenced.
    EXPECT_TRUE(settings->GetHwInfo() &&
                settings->GetHwInfo()->IsKindOf(RUNTIME_CLASS(CHwComInfo)));
    opened.DeleteSlaveDoc(opened.GetEme(1));
}

TEST_F(ZuviUpgrade, OldFilesAreFoundInAnyLetterCaseAndTheDevicesFileMayBeMissing) {
    WriteOld(dir_.File("old/0123"));
    // UpgradeDocument gets the node without an extension, so it has to find these upper-case names
    // by itself.
    std::filesystem::rename(dir_.File("old/0123.kme"), dir_.File("old/0123.KME"));
    std::filesystem::rename(dir_.File("old/0123.kne"), dir_.File("old/0123.KNE"));
    CZuviDoc& doc = AddDoc();
    ASSERT_EQ(doc.UpgradeDocument(OldNode("0123").c_str(), NewNode("0123").c_str()), 1);
    EXPECT_EQ(Names(Open("new/0123")),
              (std::vector<std::string>{"Devices", "Dev", "Records", "R1", "R2", "R3"}));

    // Without a ".kne" the conversion still succeeds and the "Devices" group is still made, just
    // with nothing below it.
    WriteOld(OldNode("0124"), 2, /*devices=*/false);
    CZuviDoc& records = AddDoc();
    ASSERT_EQ(records.UpgradeDocument(OldNode("0124").c_str(), NewNode("0124").c_str()), 1);
    EXPECT_EQ(Names(Open("new/0124")),
              (std::vector<std::string>{"Devices", "Records", "R1", "R2"}));
}

TEST_F(ZuviUpgrade, ASinkThatCancelsEndsTheRecordsButNotTheDevices) {
    class CancelOnce : public CPhModlMsg {
    public:
        // Cancels on the third call and returns 0 again afterwards. Of five old records R1 to R3
        // arrive, "Dev" is still converted, and the result is 1 as for a full conversion.
        int UserTrack() override { return ++calls == 3 ? 1 : 0; }
        int calls = 0;
    } sink;
    WriteOld(OldNode(), 5);
    CZuviDoc& doc = AddDoc();
    ASSERT_EQ(doc.UpgradeDocument(OldNode().c_str(), NewNode().c_str(), nullptr, &sink), 1);
    EXPECT_EQ(Names(Open("new/4711")),
              (std::vector<std::string>{"Devices", "Dev", "Records", "R1", "R2", "R3"}));
    EXPECT_LAYOUT_HOLDS(NewNode() + ".kme");
}

TEST_F(ZuviUpgrade, IntoTheOldFilesOwnPlaceTheOldBytesAreKeptFirst) {
    WriteOld(OldNode());
    const Bytes oldRecords = ReadBytes(OldNode() + ".kme");
    {
        CZuviDoc& doc = AddDoc();
        // Source and target are the same node, so the new ".kme" takes the place of the old one;
        // the old bytes survive under ".k10".
        ASSERT_EQ(doc.UpgradeDocument(OldNode().c_str(), OldNode().c_str()), 1);
    }
    EXPECT_EQ(ReadBytes(OldNode() + ".k10"), oldRecords);
    EXPECT_LAYOUT_HOLDS(OldNode() + ".kme");
    EXPECT_EQ(Names(Open("old/4711")).size(), 6u);
    EXPECT_TRUE(Exists(OldNode() + ".kne"));
    EXPECT_FALSE(Leftovers(OldNode()));

    // A ".k10" that holds the same bytes is kept; one holding others stops the conversion before
    // it writes.
    WriteBytes(OldNode() + ".kme", oldRecords);
    ASSERT_EQ(AddDoc().UpgradeDocument(OldNode().c_str(), OldNode().c_str()), 1);
    EXPECT_EQ(ReadBytes(OldNode() + ".k10"), oldRecords);
    // The conversion just above replaced the ".kme" again, so the old bytes are put back before
    // the next attempt.
    WriteBytes(OldNode() + ".kme", oldRecords);
    WriteBytes(OldNode() + ".k10", Bytes(10, 1));
    EXPECT_EQ(AddDoc().UpgradeDocument(OldNode().c_str(), OldNode().c_str()), 0);
    // Both files must be unchanged: neither the old records nor the foreign ".k10" may be
    // overwritten when the two differ.
    EXPECT_EQ(ReadBytes(OldNode() + ".kme"), oldRecords);
    EXPECT_EQ(ReadBytes(OldNode() + ".k10"), Bytes(10, 1));
    EXPECT_FALSE(Leftovers(OldNode()));
}

TEST_F(ZuviUpgrade, AnExistingObjectIsReplacedOnlyAfterYes) {
    WriteOld(OldNode());
    NewObject("new/4711");
    // The document that made the object is dropped before the file's bytes are taken for the
    // comparison.
    docs_.clear();
    const Bytes existing = ReadBytes(NewNode() + ".kme");
    fw::test::ScriptedMessages messages;
    // The answer has to be queued before the call that asks the question.
    messages.Answer(IDNO);
    EXPECT_EQ(AddDoc().UpgradeDocument(OldNode().c_str(), NewNode().c_str()), -1);
    EXPECT_EQ(messages.Last().TextUtf8(), "Object exits. Overwrite ?");
    EXPECT_EQ(ReadBytes(NewNode() + ".kme"), existing);
    EXPECT_FALSE(Leftovers(NewNode()));
    messages.Answer(IDYES);
    EXPECT_EQ(AddDoc().UpgradeDocument(OldNode().c_str(), NewNode().c_str()), 1);
    // Six entries show that the old file's content replaced the empty object, which had just its
    // two groups.
    EXPECT_EQ(Names(Open("new/4711")).size(), 6u);
}

TEST_F(ZuviUpgrade, AMissingOrCutOldFileLeavesNothingBehind) {
    // This runs before WriteOld, so there is no old file at all yet.
    EXPECT_EQ(AddDoc().UpgradeDocument(OldNode().c_str(), NewNode().c_str()), 0);
    WriteOld(OldNode());
    const Bytes whole = ReadBytes(OldNode() + ".kme");
    // The cuts fall at 40 bytes, in the middle and three bytes before the end. Each is taken from
    // the whole file, so they do not add up, and the ".kne" stays complete throughout.
    for (size_t cut : {size_t{40}, whole.size() / 2, whole.size() - 3}) {
        SCOPED_TRACE(cut);
        WriteBytes(OldNode() + ".kme",
                   Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
        EXPECT_EQ(AddDoc().UpgradeDocument(OldNode().c_str(), NewNode().c_str()), 0);
        EXPECT_FALSE(Exists(NewNode() + ".kme"));
        EXPECT_FALSE(Leftovers(NewNode()));
    }
    // IsUpgrade is not tied to a document, so a level left set by a failed conversion would reach
    // whatever is read next.
    EXPECT_EQ(IsUpgrade(), 0);
}

TEST_F(ZuviUpgrade, OpeningAnOldFileConvertsItIntoTheDefaultFolder) {
    WriteOld(OldNode());
    CZuviDoc& doc = AddDoc();
    ASSERT_TRUE(doc.OnOpenDocument((OldNode() + ".kme").c_str()));
    EXPECT_EQ(fw::ToFsPath(doc.m_strNodePath), NewNode()); // the folder's path and "\4711"
    EXPECT_EQ(doc.GetEmeCount(), 6);
    EXPECT_EQ(doc.m_strDocTitle, "Lhota");
    EXPECT_EQ(IsUpgrade(), 0);

    // A conversion that fails is told; one the user refused is not.
    WriteBytes(OldNode("cut") + ".kme", Bytes{'1', '0', 0xFF, 0xFF, 0, 0});
    fw::test::ScriptedMessages messages;
    // The answers are used in order: OK for the failure message of "cut", then No for the question
    // whether to overwrite 4711.
    messages.Answer({IDOK, IDNO});
    EXPECT_FALSE(AddDoc().OnOpenDocument((OldNode("cut") + ".kme").c_str()));
    // Read before the next open, whose question becomes the last message.
    EXPECT_EQ(messages.Last().TextUtf8(), "Cannot execute - unconsistent data.");
    EXPECT_FALSE(AddDoc().OnOpenDocument((OldNode() + ".kme").c_str())); // 4711 exists: No
    // One failure message and one question; a third would mean that the refusal was reported as an
    // error too.
    EXPECT_EQ(messages.Count(), 2u);
}

} // namespace
