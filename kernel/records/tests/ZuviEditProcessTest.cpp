// The object window's edits that change files, against crashes and other programs: a paste or a
// conversion of an old object ended at each of its changing calls leaves the files as before or
// as after; a paste or a delete meets another program's lock, waits and gives up leaving the file
// as it is; pastes between another program's appends lose nothing.

#include "framework/testsupport/ScriptedMessages.h"
#include "kernel/base/PhTime.h"
#include "kernel/records/ObjectMenu.h"
#include "kernel/records/tests/OldObjectSupport.h"
#include "kernel/records/tests/ZuviSharedFileSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace zuvitest;

// The records to paste also in the file "clip.bin", for the helper.
class ZuviEditProcesses : public ZuviSharedFileTest {
protected:
    void SetUp() override {
        ZuviSharedFileTest::SetUp();
        if (HasFatalFailure()) return;
        fw::RegisterClasses({RUNTIME_CLASS(CPhTime)}); // the old objects' trailing object
        WriteBytes(dir_.File("clip.bin"), clip_);
    }
};

TEST_F(ZuviEditProcesses, APasteEndedAtAnyOfItsChangesLeavesTheFileBeforeOrAfter) {
    ExpectEveryEndBeforeOrAfter(base_, {"paste", Node("run"), "2", dir_.File("clip.bin")}, [&] {
        EXPECT_EQ(Names(Open("run")),
                  (std::vector<std::string>{"Devices", "Dev", "Records", "A", "B", "C", "D"}));
        docs_.clear();
    });
}

TEST_F(ZuviEditProcesses, AConversionEndedAtAnyOfItsChangesLeavesTheOldOrTheNewObject) {
    // Into another folder, and into the old file's own place.
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "in place" : "into another folder");
        const std::string old = Node("old"), target = inPlace ? old : Node("new");
        const auto args = [&](uint32_t at) { return HelperArgs(at, {"upgrade", old, target}); };
        const auto reset = [&] {
            for (const char* ext : {".kme", ".k10", "._KU", "._KJ"}) {
                ::unlink((old + ext).c_str());
                ::unlink((target + ext).c_str());
            }
            oldtest::WriteOldObject(old);
        };
        reset();
        const Bytes records = ReadBytes(old + ".kme"), devices = ReadBytes(old + ".kne");
        const HelperRun whole = RunHelper(args(0));
        ASSERT_EQ(whole.exitCode, 0);
        ASSERT_GT(whole.passes, 0u);
        const Bytes converted = ReadBytes(target + ".kme");
        ASSERT_NE(converted, records);
        for (uint32_t n = 1; n <= whole.passes; ++n) {
            SCOPED_TRACE("ended before changing call " + std::to_string(n));
            reset();
            ASSERT_EQ(RunHelper(args(n)).exitCode, fw::kSeamExitCode);
            EXPECT_EQ(ReadBytes(old + ".kne"), devices);
            if (inPlace) {
                const Bytes now = ReadBytes(old + ".kme");
                EXPECT_TRUE(now == records || now == converted);
                // The old bytes are never lost: in their file, or kept whole.
                if (now != records) {
                    EXPECT_EQ(ReadBytes(old + ".k10"), records);
                }
            } else {
                EXPECT_EQ(ReadBytes(old + ".kme"), records);
                EXPECT_TRUE(!Exists(target + ".kme") || ReadBytes(target + ".kme") == converted);
            }
            // Converting again finishes the work.
            if (inPlace)
                WriteBytes(old + ".kme", records);
            else
                ::unlink((target + ".kme").c_str());
            ASSERT_EQ(AddDoc().UpgradeDocument(old.c_str(), target.c_str()), 1);
            EXPECT_LAYOUT_HOLDS(target + ".kme");
            EXPECT_EQ(Names(Open(inPlace ? "old" : "new")).size(), 6u);
            docs_.clear();
        }
    }
}

TEST_F(ZuviEditProcesses, PasteAndDeleteGiveUpOnAnotherWritersLockAndChangeNothing) {
    WriteBytes(Path(), base_);
    CZuviDoc& doc = Open();
    Helper helper({"--at", "1", "--wait", "append", Node(), "Theirs", "5000", "16"});
    ASSERT_EQ(helper.ReadLine(), "held");
    const Bytes before = ReadBytes(Path());

    CString error;
    EXPECT_EQ(doc.AppendFromMem(clip_, Find(doc, "Records"), &error), 0);
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_EQ(doc.GetEmeCount(), 5);

    fw::test::ScriptedMessages messages;
    messages.Answer({IDYES, IDOK});
    Select(doc, {"A"});
    ASSERT_TRUE(doc.OnCmdMsg(ID_ZUVI_DELETE_TRADOC, CN_COMMAND, nullptr, nullptr));
    ASSERT_EQ(messages.Count(), 2u);
    EXPECT_EQ(messages.Last().CaptionUtf8(), "Object"); // the file's error
    EXPECT_EQ(Names(doc), (std::vector<std::string>{"Devices", "Dev", "Records", "A", "B"}));
    EXPECT_EQ(ReadBytes(Path()), before);

    helper.Resume();
    EXPECT_EQ(helper.ReadLine().rfind("passes", 0), 0u);
    EXPECT_EQ(helper.Wait(), 0);
    EXPECT_LAYOUT_HOLDS(Path());
}

TEST_F(ZuviEditProcesses, PastesBetweenAnotherProgramsAppendsLoseNothing) {
    WriteBytes(Path(), base_);
    constexpr int kAppends = 50, kPastes = 10;
    AnsweringMessages messages;
    int pasted = 0;
    {
        Helper writer({"loop", Node(), "P", std::to_string(kAppends), "16", "100"});
        auto doc = std::make_unique<CZuviDoc>();
        ASSERT_TRUE(doc->OnOpenDocument(Path().c_str()));
        for (int tries = 0; pasted < kPastes && tries < 100 * kPastes; ++tries) {
            if (doc->AppendFromMem(clip_, Find(*doc, "Records"))) {
                ++pasted;
                continue;
            }
            // Changed meanwhile, or held too long: the object read again.
            doc = std::make_unique<CZuviDoc>();
            ASSERT_TRUE(doc->OnOpenDocument(Path().c_str()));
        }
        EXPECT_EQ(writer.Wait(), 0);
    }
    EXPECT_EQ(pasted, kPastes);
    EXPECT_LAYOUT_HOLDS(Path());
    CZuviDoc& doc = Open();
    ASSERT_EQ(doc.GetEmeCount(), 5 + kAppends + 2 * kPastes);
    for (int k = 0; k < kAppends; ++k)
        EXPECT_GE(Find(doc, ("P" + std::to_string(k)).c_str()), 0) << k;
    int copies = 0;
    for (int i = 0; i < doc.GetEmeCount(); ++i) {
        if (std::string(doc.GetEme(i)->GetName()) != "D") continue;
        ++copies;
        ASSERT_EQ(doc.OpenTracData(i, 0), 1);
        auto* record = static_cast<CTestRecordDoc*>(doc.GetEme(i)->m_pDoc);
        EXPECT_EQ(testdev::RecordSamples(*record), testdev::Samples(30, 4));
        doc.DeleteSlaveDoc(doc.GetEme(i));
    }
    EXPECT_EQ(copies, kPastes);
}

} // namespace
