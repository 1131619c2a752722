/*
 * Checks how files are locked, replaced and found by name, using real files in a temporary folder.
 * The lock tests set a plain flock holder against CFile::OpenLocked, with a second thread where an
 * open has to wait until the holder lets go. Others follow a working copy through WriteAside up to
 * its rename, compare file identities and look up names without regard to case. The last test arms
 * the change seam in forked children, because it may end or halt the process that passes it.
 */
#include "framework/core/ChangeSeam.h"
#include "framework/core/File.h"
#include "framework/core/Path.h"
#include "framework/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void WriteFile(const std::string& path, const std::string& text) {
    CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    f.Write(text.data(), static_cast<uint32_t>(text.size()));
    f.Close();
}

// Goes back to the start first, so the result doesn't depend on where the file position was.
std::string ReadAll(CFile& f) {
    std::string text(static_cast<size_t>(f.GetLength()), '\0');
    f.SeekToBegin();
    f.Read(text.data(), static_cast<uint32_t>(text.size()));
    return text;
}

// A lock held by another descriptor, as another program would hold it.
class Holder {
public:
    // A flock belongs to the open file, not to the process, so this separate open conflicts with a
    // CFile in the same test. The call blocks while a conflicting lock is held, so create a Holder
    // only when the file is free.
    Holder(const std::string& path, int lock) : fd_(::open(path.c_str(), O_RDWR)) {
        EXPECT_GE(fd_, 0);
        EXPECT_EQ(::flock(fd_, lock), 0);
    }
    ~Holder() { Release(); }
    // Closing the descriptor drops the lock. The -1 lets the destructor run after an early release
    // without closing a descriptor twice.
    void Release() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

TEST(FileLock, WritersWaitForOthersAndGiveUpAfterTheWait) {
    fw::test::TempDir dir;
    const std::string path = dir.File("a.kme");
    WriteFile(path, "old");
    {
        // The block ends this shared lock before the exclusive Holder below is created, which
        // would otherwise wait forever for its own test.
        Holder reader(path, LOCK_SH);
        CFile other;
        EXPECT_TRUE(other.OpenLocked(path.c_str(), CFile::modeRead)) << "readers share";
        other.Close();

        CFile writer;
        CFileException error(CFileException::none, 0, "", "");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(writer.OpenLocked(path.c_str(), CFile::modeReadWrite, &error, 50));
        // The elapsed time shows that the open kept trying for its 50 ms and did not give up at
        // the first refusal.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
        EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
    }
    Holder writer(path, LOCK_EX);
    // The reader may try before or after the release; both orders must give "old". The text
    // "failed" makes a wait that ran out visible in the comparison.
    auto waiting = std::async(std::launch::async, [&] {
        CFile reader;
        const bool opened = reader.OpenLocked(path.c_str(), CFile::modeRead, nullptr, 10000);
        return opened ? ReadAll(reader) : std::string("failed");
    });
    writer.Release();
    EXPECT_EQ(waiting.get(), "old");
}

TEST(FileLock, AFileRenamedOverMeanwhileIsOpenedAgain) {
    fw::test::TempDir dir;
    const std::string path = dir.File("a.kme");
    WriteFile(path, "old");
    Holder holder(path, LOCK_EX);
    auto waiting = std::async(std::launch::async, [&] {
        CFile f;
        const bool opened = f.OpenLocked(path.c_str(), CFile::modeReadWrite, nullptr, 10000);
        return opened ? ReadAll(f) : std::string("failed");
    });
    WriteFile(dir.File("a._KM"), "new");
    // The holder's lock stays with the old file while the name now leads to the new one. A waiter
    // that already opened the old file gets its lock on release, and must then notice the change
    // and open the name again, or it would read "old".
    CFile::Replace(dir.File("a._KM").c_str(), path.c_str());
    holder.Release();
    EXPECT_EQ(waiting.get(), "new");
}

// Emptying the file as part of the open itself would destroy the content while somebody else still
// holds the lock.
TEST(FileLock, CreateEmptiesOnlyOnceTheLockIsHeld) {
    fw::test::TempDir dir;
    const std::string path = dir.File("a._KM");
    WriteFile(path, "kept");
    {
        Holder holder(path, LOCK_EX);
        CFile f;
        EXPECT_FALSE(
            f.OpenLocked(path.c_str(), CFile::modeCreate | CFile::modeReadWrite, nullptr, 20));
        // A plain open asks for no lock, so the content can be read while the holder is still
        // there.
        CFile check(path.c_str(), CFile::modeRead);
        EXPECT_EQ(ReadAll(check), "kept");
    }
    CFile f;
    ASSERT_TRUE(f.OpenLocked(path.c_str(), CFile::modeCreate | CFile::modeReadWrite));
    EXPECT_EQ(f.GetLength(), 0u);
}

TEST(FileLock, AWorkingCopyOfItsOwnNameStaysLockedThroughItsRename) {
    fw::test::TempDir dir;
    const std::string target = dir.File("a.kme"), copy = dir.File("a._KM");
    WriteFile(target, "old");
    {
        CFile f;
        // Declared after f, so it is destroyed first and f is still a valid object when the
        // uncommitted copy is removed.
        fw::WriteAside aside(target.c_str(), fw::WriteAside::kKeepOpen, copy.c_str());
        aside.Open(f);
        EXPECT_EQ(f.GetFsPath(), copy);
        f.Write("new", 3);
        // Not put in place: the copy goes, the file stays.
    }
    EXPECT_FALSE(CFile::Exists(copy.c_str()));
    CFile f;
    fw::WriteAside aside(target.c_str(), fw::WriteAside::kKeepOpen, copy.c_str());
    aside.Open(f);
    f.Write("new", 3);
    // The rename changes the name and not the open file, so the lock taken on the copy now guards
    // the target until f is closed.
    aside.Commit();
    EXPECT_FALSE(CFile::Exists(copy.c_str()));
    CFile other;
    EXPECT_FALSE(other.OpenLocked(target.c_str(), CFile::modeRead, nullptr, 20)) << "still held";
    f.Close();
    ASSERT_TRUE(other.OpenLocked(target.c_str(), CFile::modeRead, nullptr, 20));
    EXPECT_EQ(ReadAll(other), "new");
}

TEST(FileLock, IdentityTellsFilesApart) {
    fw::test::TempDir dir;
    WriteFile(dir.File("a"), "a");
    WriteFile(dir.File("b"), "b");
    CFile a(dir.File("a").c_str(), CFile::modeRead), again(dir.File("a").c_str(), CFile::modeRead);
    CFile b(dir.File("b").c_str(), CFile::modeRead);
    EXPECT_EQ(a.GetIdentity(), again.GetIdentity());
    EXPECT_NE(a.GetIdentity(), b.GetIdentity());
}

TEST(FileCase, NamesAreFoundAsAFileSystemWithoutCaseWouldFindThem) {
    fw::test::TempDir dir;
    WriteFile(dir.File("4711.KME"), "");
    WriteFile(dir.File("815.kme"), "");
    WriteFile(dir.File("twice.kme"), "");
    // Needs a file system that tells case apart; otherwise this would be the same file as the one
    // before, and the ambiguous case would have a single match.
    WriteFile(dir.File("TWICE.kme"), "");
    WriteFile(dir.File("S\xcd\x8d.KME"), ""); // "SÍŤ.KME" in the system's code page
    const std::string folder = dir.Path() + "/";
    const struct {
        std::string asked;
        std::string found;
    } cases[] = {
        {"815.kme", "815.kme"},                                             // exact
        {"4711.kme", "4711.KME"},                                           // the one match
        {"twice.KME", "twice.KME"},                                         // two matches: as given
        {"missing.kme", "missing.kme"}, {"s\xed\x9d.kme", "S\xcd\x8d.KME"}, // Czech letters
    };
    for (const auto& c : cases) {
        const CString asked = fw::FromFsPath(folder) + CString(c.asked.c_str());
        EXPECT_STREQ(fw::ResolveFileCase(asked), fw::FromFsPath(folder) + CString(c.found.c_str()))
            << c.asked;
    }
}

TEST(ChangeSeam, CountsPassesAndEndsOrHoldsTheProcessAtTheArmedOne) {
    // Armed with 0, the seam lets the passes through and just counts them. The pass with true
    // counts both as a pass and as a flush, giving 2 and 1.
    fw::ArmChangeSeam(0, fw::SeamAction::exit);
    fw::PassChangeSeam();
    fw::PassChangeSeam(true);
    EXPECT_EQ(fw::ChangeSeamPasses(), 2u);
    EXPECT_EQ(fw::ChangeSeamFlushes(), 1u);
    fw::ArmChangeSeam(0, fw::SeamAction::exit);

    const pid_t ended = fork();
    if (ended == 0) {
        // The first pass goes through and the second ends the child with kSeamExitCode; a 0 would
        // mean that the seam did not act. The child leaves with _exit so that it doesn't run the
        // test program's own cleanup.
        fw::ArmChangeSeam(2, fw::SeamAction::exit);
        fw::PassChangeSeam();
        fw::PassChangeSeam();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(ended, &status, 0), ended);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), fw::kSeamExitCode);

    int report[2], resume[2];
    ASSERT_EQ(pipe(report), 0);
    ASSERT_EQ(pipe(resume), 0);
    const pid_t held = fork();
    if (held == 0) {
        // The child reports "held" through one pipe and then waits for a byte on the other. Its
        // exit code 5 is reached only when PassChangeSeam returns, which proves that it went on
        // after being resumed.
        fw::ArmChangeSeam(1, fw::SeamAction::wait, report[1], resume[0]);
        fw::PassChangeSeam();
        _exit(5);
    }
    char line[5] = {};
    // Blocks until the child has reached the seam, so the byte that resumes it is sent after the
    // report.
    ASSERT_EQ(read(report[0], line, 5), 5);
    EXPECT_EQ(std::string(line, 5), "held\n");
    ASSERT_EQ(write(resume[1], "g", 1), 1);
    ASSERT_EQ(waitpid(held, &status, 0), held);
    EXPECT_EQ(WEXITSTATUS(status), 5);
    for (int fd : {report[0], report[1], resume[0], resume[1]}) close(fd);
}

} // namespace
