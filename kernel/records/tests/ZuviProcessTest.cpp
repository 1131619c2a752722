// Two programs at work on one object file: the helper (another process) and this one.

#include "framework/testsupport/ScriptedMessages.h"
#include "kernel/records/ZuviDoc.h"
#include "kernel/records/tests/ZuviTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace zuvitest;

// The cases share one starting point: an object file with the single record "A", stored through a
// document that SetUp then lets go by clearing docs_. What a case sees through Open() therefore
// comes from the file. The other process is a Helper, which stops at a chosen pass and reports
// "held", so the order of the two programs is fixed by its output lines and not by timing.
class ZuviProcesses : public ZuviTest {
protected:
    void SetUp() override {
        ZuviTest::SetUp();
        CZuviDoc& doc = NewObject();
        ASSERT_EQ(Append(doc, "A", 1000), 1);
        docs_.clear();
    }
};

TEST_F(ZuviProcesses, AnAppendWaitsForAnotherWriterAndThenGivesUp) {
    CZuviDoc& doc = Open();
    // With "--at 1 --wait" the helper stops at its first pass and stays there as the writer until
    // Resume.
    Helper helper({"--at", "1", "--wait", "append", Node(), "Theirs", "5000", "16"});
    ASSERT_EQ(helper.ReadLine(), "held");
    // Read only once the helper reports "held", so that whatever it wrote up to that point belongs
    // to the expected bytes.
    const Bytes before = ReadBytes(Path());
    EXPECT_EQ(Append(doc, "Mine", 2000), 0);
    EXPECT_EQ(ReadBytes(Path()), before);
    helper.Resume();
    // rfind from position 0 is a test for the beginning of the line; the number after "passes"
    // does not matter here.
    EXPECT_EQ(helper.ReadLine().rfind("passes", 0), 0u);
    EXPECT_EQ(helper.Wait(), 0);
    EXPECT_LAYOUT_HOLDS(Path());
}

TEST_F(ZuviProcesses, ASharedLockElsewhereLetsReadsThroughButNoAppend) {
    // The flock utility keeps its shared lock for as long as the shell runs, and the shell blocks
    // in "read go" until Resume.
    Helper flock({"-s", Path(), "sh", "-c", "echo locked; read go"}, "flock");
    ASSERT_EQ(flock.ReadLine(), "locked");
    CZuviDoc& doc = Open();
    EXPECT_EQ(doc.OpenTracData(Find(doc, "A"), 0), 1);
    doc.DeleteSlaveDoc(doc.GetEme(Find(doc, "A")));
    const Bytes before = ReadBytes(Path());
    EXPECT_EQ(Append(doc, "Mine", 2000), 0);
    EXPECT_EQ(ReadBytes(Path()), before);
    flock.Resume();
    EXPECT_EQ(flock.Wait(), 0);
    // The same document succeeds once the lock is gone, so the refused attempt did not make it
    // stale.
    EXPECT_EQ(Append(doc, "Mine", 2000), 1);
}

TEST_F(ZuviProcesses, AWriterKilledMidwayLeavesARollbackFileTheNextOpenPutsBack) {
    const Bytes before = ReadBytes(Path());
    // A complete run on a copy with the same bytes counts the passes of this append, and the real
    // run is then held at the last one. The number follows the code if the count of writes
    // changes.
    WriteBytes(Path("count"), before);
    const HelperRun whole = RunHelper({"append", Node("count"), "Theirs", "5000", "16"});
    ASSERT_EQ(whole.exitCode, 0);
    // Held just before the rollback file would go: everything else is written.
    Helper helper(
        {"--at", std::to_string(whole.passes), "--wait", "append", Node(), "Theirs", "5000", "16"});
    ASSERT_EQ(helper.ReadLine(), "held");
    helper.Kill();
    ASSERT_TRUE(Exists(Node() + "._KJ"));
    // Without a changed file and a rollback file, the checks after Open() would hold even if
    // nothing were put back.
    ASSERT_NE(ReadBytes(Path()), before);

    CZuviDoc& doc = Open();
    EXPECT_EQ(Names(doc), (std::vector<std::string>{"Devices", "Records", "A"}));
    EXPECT_EQ(ReadBytes(Path()), before);
    EXPECT_FALSE(Exists(Node() + "._KJ"));
    EXPECT_EQ(Append(doc, "Mine", 2000), 1);
    EXPECT_LAYOUT_HOLDS(Path());
}

TEST_F(ZuviProcesses, AStaleDocumentRefusesAfterAnotherProgramsAppendUntilReopened) {
    // Opened before the helper appends, so its picture of the file is out of date by the time it
    // is asked to append.
    CZuviDoc& stale = Open();
    ASSERT_EQ(RunHelper({"append", Node(), "Theirs", "5000", "16"}).exitCode, 0);
    const Bytes theirs = ReadBytes(Path());
    fw::test::ScriptedMessages messages;
    messages.Answer(IDOK);
    EXPECT_EQ(Append(stale, "Mine", 2000), 0);
    EXPECT_EQ(messages.Last().CaptionUtf8(), "Object");
    EXPECT_NE(messages.Last().TextUtf8().find("Close the object and open it again."),
              std::string::npos);
    EXPECT_EQ(ReadBytes(Path()), theirs);
    CZuviDoc& reopened = Open();
    EXPECT_EQ(Append(reopened, "Mine", 2000), 1);
    // "Mine" stands before "Theirs" although it was stored later: the list does not follow the
    // order of appending.
    EXPECT_EQ(Names(reopened),
              (std::vector<std::string>{"Devices", "Records", "A", "Mine", "Theirs"}));
}

TEST_F(ZuviProcesses, TwoWritersAtOnceStoreEveryRecordAsWritten) {
    constexpr int kEach = 50;
    constexpr uint32_t kSamples = 16;
    {
        // Both loops are started before either is waited for, so their appends compete for the
        // file.
        Helper p({"loop", Node(), "P", std::to_string(kEach), std::to_string(kSamples), "100"});
        Helper q({"loop", Node(), "Q", std::to_string(kEach), std::to_string(kSamples), "200"});
        EXPECT_EQ(p.Wait(), 0);
        EXPECT_EQ(q.Wait(), 0);
    }
    EXPECT_LAYOUT_HOLDS(Path());
    CZuviDoc& doc = Open();
    // Three entries were there before (Devices, Records, A), and two writers add 50 each: 103.
    ASSERT_EQ(doc.GetEmeCount(), 3 + 2 * kEach);
    for (const char* prefix : {"P", "Q"}) {
        for (int k = 0; k < kEach; ++k) {
            const std::string name = prefix + std::to_string(k);
            const int index = Find(doc, name.c_str());
            ASSERT_GE(index, 0) << name;
            ASSERT_EQ(doc.OpenTracData(index, 0), 1) << name;
            auto* record = static_cast<CTestRecordDoc*>(doc.GetEme(index)->m_pDoc);
            // P uses seeds 100 to 149 and Q 200 to 249. The ranges do not meet, so a record that
            // received the other writer's samples shows up as a mismatch.
            const uint32_t seed = (prefix[0] == 'P' ? 100 : 200) + k;
            EXPECT_EQ(testdev::RecordSamples(*record), testdev::Samples(kSamples, seed)) << name;
            EXPECT_EQ(record->GetEndTime(1), 1000 + k) << name;
            doc.DeleteSlaveDoc(doc.GetEme(index));
        }
    }
}

} // namespace
