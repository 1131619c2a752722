// The object manager's changes of object files against other programs and crashes: a rename or a
// delete meets another program's lock, waits and gives up leaving the file as it is; renames and
// pastes between another program's appends lose nothing; a rename ended at any of its changing
// calls leaves the old name or the new one and a sound file.

#include "kernel/records/MngFolders.h"
#include "kernel/records/tests/ZuviSharedFileSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zuvitest;

// Name 2 is a 64-byte field at byte 172 of the object file. The tests read and rebuild it in the
// raw bytes, so both numbers must follow the file's layout.
constexpr size_t kName2At = 172, kName2Size = 64;

// strnlen stops at the field's end, so a name that fills all 64 bytes without a zero is still read
// right. The file must hold at least 172 + 64 = 236 bytes.
std::string Name2(const Bytes& file) {
    const char* name = reinterpret_cast<const char*>(file.data() + kName2At);
    return std::string(name, strnlen(name, kName2Size));
}

class MngProcesses : public ZuviSharedFileTest {
protected:
    std::string Folder() const { return dir_.Path(); }
};

TEST_F(MngProcesses, RenameAndDeleteGiveUpOnAnotherWritersLockAndChangeNothing) {
    // The helper stops at its first changing call and reports "held". The test waits for that
    // line, or its own changes could come before the lock.
    Helper helper({"--at", "1", "--wait", "append", Node("base"), "Theirs", "5000", "16"});
    ASSERT_EQ(helper.ReadLine(), "held");
    const Bytes before = ReadBytes(Path("base"));

    try {
        mng::RenameObject(Folder().c_str(), "base", "Mine");
        ADD_FAILURE() << "renamed under another writer's lock";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::sharingViolation);
    }
    // The returned list names the objects that were not deleted, here the only one asked for.
    EXPECT_EQ(mng::DeleteObjectFiles(Folder().c_str(), {"base"}, nullptr),
              (std::vector<CString>{"base"}));
    EXPECT_EQ(ReadBytes(Path("base")), before);

    helper.Resume();
    EXPECT_EQ(helper.ReadLine().rfind("passes", 0), 0u);
    EXPECT_EQ(helper.Wait(), 0);
    EXPECT_LAYOUT_HOLDS(Path("base"));
    EXPECT_GE(Find(Open("base"), "Theirs"), 0);
}

TEST_F(MngProcesses, RenamesAndPastesBetweenAnotherProgramsAppendsLoseNothing) {
    constexpr int kAppends = 50, kTimes = 10;
    AnsweringMessages messages;
    int renamed = 0, pasted = 0;
    {
        Helper writer({"loop", Node("base"), "P", std::to_string(kAppends), "16", "100"});
        auto doc = std::make_unique<CZuviDoc>();
        ASSERT_TRUE(doc->OnOpenDocument(Path("base").c_str()));
        // At most 200 * 10 = 2000 tries, so a lock that is never won ends in failed counts below
        // and not in an endless loop.
        for (int tries = 0; (renamed < kTimes || pasted < kTimes) && tries < 200 * kTimes;
             ++tries) {
            // Renames and pastes alternate: at 0/0 a rename is due, at 1/0 a paste, at 1/1 a
            // rename again. A failed try moves no counter, so neither count can pass 10.
            if (renamed <= pasted) {
                try {
                    const std::string name = "Name " + std::to_string(renamed);
                    mng::RenameObject(Folder().c_str(), "base", name.c_str());
                    ++renamed;
                } catch (const CFileException&) {
                    // Held too long: tried again.
                }
                continue;
            }
            if (doc->AppendFromMem(clip_, Find(*doc, "Records"))) {
                ++pasted;
                continue;
            }
            // Changed meanwhile (a rename too), or held too long: the object read again.
            doc = std::make_unique<CZuviDoc>();
            ASSERT_TRUE(doc->OnOpenDocument(Path("base").c_str()));
        }
        EXPECT_EQ(writer.Wait(), 0);
    }
    EXPECT_EQ(renamed, kTimes);
    EXPECT_EQ(pasted, kTimes);
    EXPECT_LAYOUT_HOLDS(Path("base"));
    EXPECT_EQ(Name2(ReadBytes(Path("base"))), "Name " + std::to_string(kTimes - 1));
    CZuviDoc& doc = Open("base");
    // 5 + 50 + 2 * 10 = 75: those there at the start, one for each append and two for each paste.
    ASSERT_EQ(doc.GetEmeCount(), 5 + kAppends + 2 * kTimes);
    for (int k = 0; k < kAppends; ++k)
        EXPECT_GE(Find(doc, ("P" + std::to_string(k)).c_str()), 0) << k;
    EXPECT_EQ(std::string(doc.ObjectRecord().name2), "Name " + std::to_string(kTimes - 1));
}

TEST_F(MngProcesses, ARenameEndedAtAnyOfItsChangesLeavesTheOldOrTheNewName) {
    const auto args = [&](uint32_t at) {
        std::vector<std::string> words;
        if (at) words = {"--at", std::to_string(at)};
        words.insert(words.end(), {"rename", Node("base"), "Renamed"});
        return words;
    };
    // The undisturbed run gives the number of changing calls to try below and the bytes of a
    // finished rename.
    const HelperRun whole = RunHelper(args(0));
    ASSERT_EQ(whole.exitCode, 0);
    ASSERT_GT(whole.passes, 0u);
    const Bytes after = ReadBytes(Path("base"));
    // All 64 bytes are cleared before the 7 letters go in, so a rest of the old name behind the
    // new one would fail the comparison.
    Bytes expected = base_;
    std::memset(expected.data() + kName2At, 0, kName2Size);
    std::memcpy(expected.data() + kName2At, "Renamed", 7);
    ASSERT_EQ(after, expected); // only name 2 changed

    for (uint32_t n = 1; n <= whole.passes; ++n) {
        SCOPED_TRACE("ended before changing call " + std::to_string(n));
        WriteBytes(Path("base"), base_);
        // This exit code shows that the helper ended at call n and did not finish the rename.
        ASSERT_EQ(RunHelper(args(n)).exitCode, fw::kSeamExitCode);
        const Bytes now = ReadBytes(Path("base"));
        EXPECT_TRUE(now == base_ || now == after);
        EXPECT_FALSE(Exists(Node("base") + "._KJ"));
        EXPECT_LAYOUT_HOLDS(Path("base"));
        CZuviDoc& doc = Open("base");
        EXPECT_EQ(Append(doc, "Further", 9000), 1);
        EXPECT_LAYOUT_HOLDS(Path("base"));
        // Drops this round's documents before the next round writes the base bytes over the file.
        docs_.clear();
    }
}

} // namespace
