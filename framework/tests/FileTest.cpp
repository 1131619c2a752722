/*
 * Exercises CFile, CMemFile and the helpers ReadWholeFile, ReplaceFileContents and WriteAside,
 * mostly on real files in a temporary folder. Results are checked by reading the bytes back and,
 * where a replacement is involved, by listing the folder to see that no extra file stays beside
 * the target. Failures are compared through the cause held in CFileException, which CauseOf turns
 * into a plain int so that it can also leave a child process as an exit status. File modes, the
 * size limit and the drive mapping are changed only around the step that needs them.
 */
#include "framework/core/File.h"
#include "framework/core/Numbers.h"
#include "framework/core/Path.h"
#include "framework/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Creates the file or empties an existing one, since modeCreate comes without modeNoTruncate. It
// is closed before returning, so no handle or share lock of the helper meets the opens that the
// test makes next.
void WriteFile(const std::string& path, const std::string& text) {
    CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    f.Write(text.data(), static_cast<uint32_t>(text.size()));
    f.Close();
}

// Goes through fw::ReadWholeFile, so a missing file throws instead of giving an empty text.
// Copying by range keeps embedded zeros, which the allocation test compares.
std::string ReadText(const std::string& path) {
    const Bytes bytes = fw::ReadWholeFile(path.c_str());
    return std::string(bytes.begin(), bytes.end());
}

// The names are sorted because readdir promises no order, so callers can compare with a fixed
// vector. A folder that cannot be opened gives the same empty list as an empty folder.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Runs `body` as an ordinary user and gives what it returns: permissions mean nothing to root, so
// under root it runs in a child process that gives root up first.
int AsOrdinaryUser(const std::function<int()>& body) {
    if (geteuid() != 0) return body();
    // The child works on a copy of the test's memory: what `body` changes in variables is lost,
    // and only the exit status comes back. Changes to files are seen by both.
    const pid_t child = fork();
    if (child == 0) {
        const uid_t nobody = 65534;
        // The order is fixed: setgroups and setgid need root's rights, and setuid gives those up
        // for good.
        if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) _exit(250);
        // _exit runs no destructors or exit handlers, so the child neither cleans up the fixture
        // nor reports test results. An exit status keeps only the low eight bits, so a -1 from
        // CauseOf arrives as 255.
        _exit(body());
    }
    int status = 0;
    // 251 stands for a failed fork or wait, or a child ended by a signal; 250 above means that
    // root could not be given up.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 251;
    return WEXITSTATUS(status);
}

// The cause of the exception that `action` throws, or -1 when it throws none.
int CauseOf(const std::function<void()>& action) {
    // Only CFileException becomes a number. An exception of another type passes on to the caller,
    // where it fails the test.
    try {
        action();
    } catch (const CFileException& e) {
        return e.m_cause;
    }
    return -1;
}

// gtest builds a new fixture object, and with it a new TempDir, for each TEST_F. That is why two
// tests can both use the name a.bin.
class FileTest : public testing::Test {
protected:
    void SetUp() override {
        // An ordinary user must reach the folder when the tests run as root.
        chmod(dir.Path().c_str(), 0755);
    }
    std::string At(const char* name) const { return dir.File(name); }

    fw::test::TempDir dir;
};

TEST_F(FileTest, RoundTripWithPartialReadAtEnd) {
    const std::string path = At("a.bin");
    const Bytes written = {1, 2, 3, 4, 5, 6, 7};
    {
        // Kept in its own block so that the writing object is destroyed before the second CFile
        // opens the same path.
        CFile f(path.c_str(), CFile::modeCreate | CFile::modeReadWrite);
        EXPECT_TRUE(f.IsOpen());
        f.Write(written.data(), 7);
        EXPECT_EQ(f.GetPosition(), 7u);
        EXPECT_EQ(f.GetLength(), 7u);
        f.Flush();
    }
    CFile f(path.c_str(), CFile::modeRead);
    // 0xEE does not occur in the data, so a stray write behind the bytes read would show.
    Bytes buffer(10, 0xEE);
    EXPECT_EQ(f.Read(buffer.data(), 4), 4u);
    EXPECT_EQ(f.Read(buffer.data() + 4, 6), 3u); // only 3 remain
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 7), written);
    EXPECT_EQ(buffer[7], 0xEE); // nothing written past what was read
    // The end of the file is reported by a count of 0, not by an exception, and asking for 0 bytes
    // is allowed there too.
    EXPECT_EQ(f.Read(buffer.data(), 6), 0u);
    EXPECT_EQ(f.Read(buffer.data(), 0), 0u);
    f.Close();
    EXPECT_FALSE(f.IsOpen());
    f.Close(); // closing twice is harmless
}

// A pipe hands out what it holds: the first read gets "abc" alone, and Read must go on for the
// rest.
TEST(FileRead, GathersPartialReadsUntilTheCountIsMet) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "abc", 3), 3);
    // The thread waits until FIONREAD reports an empty pipe, which means that "abc" has been
    // taken, and only then sends "def". So one read call cannot get all 6 bytes. After 10 seconds
    // it goes on even if nobody has emptied the pipe.
    std::thread writer([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int waiting = 3;
        while (ioctl(fds[0], FIONREAD, &waiting) == 0 && waiting > 0 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        EXPECT_EQ(write(fds[1], "def", 3), 3);
        // While a write end stays open, reading an empty pipe blocks; closing it turns the next
        // read into an end of file.
        close(fds[1]);
    });
    {
        // Opening the /proc entry gives CFile a descriptor of its own for the same pipe, which is
        // why fds[0] is closed separately at the end.
        CFile f(fw::FormatC("/proc/self/fd/%d", fds[0]).c_str(), CFile::modeRead);
        char buffer[8] = {};
        EXPECT_EQ(f.Read(buffer, 6), 6u);
        EXPECT_EQ(std::string(buffer, 6), "abcdef");
        // The join comes before the last Read, so the write end is surely closed by then, and
        // before fds[0] is closed, which the thread still queries.
        writer.join();
        EXPECT_EQ(f.Read(buffer, 2), 0u); // the writer is gone
    }
    close(fds[0]);
}

// Reserved space is allocated on the disk, not a hole; what the file held stays.
TEST_F(FileTest, AllocateReservesDiskSpace) {
    const std::string path = At("a.bin");
    WriteFile(path, "abc");
    CFile f(path.c_str(), CFile::modeReadWrite);
    // Position 1 is neither the start nor the end, so a move made by Allocate would be noticed.
    f.Seek(1, CFile::begin);
    f.Allocate(1 << 20);
    EXPECT_EQ(f.GetLength(), 1u << 20);
    EXPECT_EQ(f.GetPosition(), 1u);
    f.Allocate(10); // never shortens
    EXPECT_EQ(f.GetLength(), 1u << 20);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // st_blocks counts units of 512 bytes whatever the block size of the file system, so 1 << 20
    // bytes need at least 2048 of them. A file with a hole would show the same length with fewer
    // blocks.
    EXPECT_GE(static_cast<uint64_t>(st.st_blocks) * 512, 1u << 20);
    f.Close();
    // The fourth byte is the first reserved one and reads as zero. The explicit length 4 keeps
    // that zero in the expected string.
    EXPECT_EQ(ReadText(path).substr(0, 4), std::string("abc\0", 4));
    EXPECT_NE(CauseOf([&] { f.Allocate(1); }), -1); // closed
}

TEST_F(FileTest, SeekLengthAndTruncation) {
    const std::string path = At("s.bin");
    WriteFile(path, "0123456789");
    CFile f(path.c_str(), CFile::modeReadWrite);
    // Seek returns the new position counted from the start: 3, then 3 + 2 = 5, then 10 - 1 = 9.
    EXPECT_EQ(f.Seek(3, CFile::begin), 3u);
    EXPECT_EQ(f.Seek(2, CFile::current), 5u);
    EXPECT_EQ(f.Seek(-1, CFile::end), 9u);
    char c = 0;
    EXPECT_EQ(f.Read(&c, 1), 1u);
    EXPECT_EQ(c, '9');
    // Eleven back from the end of 10 bytes would be position -1.
    EXPECT_EQ(CauseOf([&] { f.Seek(-11, CFile::end); }), CFileException::badSeek);

    // The position is 10 here, after reading the last byte and the refused seek, so cutting the
    // file to 4 has to pull it back.
    f.SetLength(4);
    EXPECT_EQ(f.GetLength(), 4u);
    EXPECT_EQ(f.GetPosition(), 4u); // at the new end
    f.SetLength(6);                 // extended with zeros
    f.SeekToBegin();
    char all[8] = {};
    EXPECT_EQ(f.Read(all, 8), 6u);
    EXPECT_EQ(std::string(all, 6), std::string("0123\0\0", 6));
    f.Close();

    // modeCreate empties an existing file unless modeNoTruncate is given.
    CFile(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite).Close();
    // The six bytes left by SetLength(6) are still there; the next open, without modeNoTruncate,
    // empties the file.
    EXPECT_EQ(ReadText(path).size(), 6u);
    CFile(path.c_str(), CFile::modeCreate | CFile::modeWrite).Close();
    EXPECT_EQ(ReadText(path), "");
}

TEST_F(FileTest, OpenFailuresNameTheFileAndCause) {
    WriteFile(At("plain"), "x");
    mkdir(At("folder").c_str(), 0755);
    // Each row pairs a path and flags with the cause expected. A folder is refused even for
    // reading, a plain file used as a folder is a bad path, and an empty path counts as not found.
    struct Case {
        std::string path;
        unsigned flags;
        CFileException::Cause cause;
    } cases[] = {
        {At("missing.kme"), CFile::modeRead, CFileException::fileNotFound},
        {At("nofolder/a.kme"), CFile::modeCreate | CFile::modeWrite, CFileException::fileNotFound},
        {At("folder"), CFile::modeRead, CFileException::accessDenied},
        {At("folder"), CFile::modeReadWrite, CFileException::accessDenied},
        {At("plain/a.kme"), CFile::modeRead, CFileException::badPath},
        {"", CFile::modeRead, CFileException::fileNotFound},
    };
    for (const Case& c : cases) {
        CFile f;
        // Starts out with no cause, no error number and no name, so the values checked below must
        // come from Open. Given an error object, Open returns FALSE and fills it in, whereas the
        // constructor throws.
        CFileException error(CFileException::none, 0, "", "");
        EXPECT_FALSE(f.Open(c.path.c_str(), c.flags, &error)) << c.path;
        EXPECT_FALSE(f.IsOpen());
        EXPECT_EQ(error.m_cause, c.cause) << c.path;
        EXPECT_EQ(error.m_strFileName, c.path);
        EXPECT_NE(error.m_lOsError, 0);
    }

    // The text is English whatever the user's language.
    try {
        CFile f(At("missing.kme").c_str(), CFile::modeRead);
        FAIL() << "opened a missing file";
    } catch (const CFileException& e) {
        EXPECT_STREQ(
            e.what(),
            ("Cannot open file '" + At("missing.kme") + "': No such file or directory").c_str());
    }

    // Operations on a file that is not open fail as well.
    CFile closed;
    char c;
    EXPECT_EQ(CauseOf([&] { closed.Read(&c, 1); }), CFileException::invalidFile);
    EXPECT_EQ(CauseOf([&] { closed.Write(&c, 1); }), CFileException::invalidFile);
}

TEST_F(FileTest, ReadOnlyFileCannotBeOpenedForWriting) {
    const std::string path = At("ro.kme");
    WriteFile(path, "keep");
    chmod(path.c_str(), 0444);
    // CauseOf sits inside AsOrdinaryUser because an exception cannot cross from the child process
    // to the parent, but its number can.
    const int cause =
        AsOrdinaryUser([&] { return CauseOf([&] { CFile f(path.c_str(), CFile::modeWrite); }); });
    EXPECT_EQ(cause, CFileException::accessDenied);
    EXPECT_EQ(ReadText(path), "keep");
}

TEST_F(FileTest, ShareModesExcludeOtherHolders) {
    const std::string path = At("shared.kme");
    WriteFile(path, "data");
    const unsigned read = CFile::modeRead, write = CFile::modeReadWrite;
    // A row gives the first holder's flags, the second's, and whether the second gets in. Two
    // readers that deny writing go together; a writer and a reader that denies writing do not,
    // whichever comes first. The last row shows that an opener with shareDenyNone gets in even
    // beside an exclusive holder.
    struct Case {
        unsigned first, second;
        bool secondOpens;
    } cases[] = {
        {read | CFile::shareExclusive, read | CFile::shareDenyWrite, false},
        {read | CFile::shareExclusive, read | CFile::shareExclusive, false},
        {read | CFile::shareDenyWrite, read | CFile::shareDenyWrite, true},
        {write | CFile::shareDenyWrite, read | CFile::shareDenyWrite, false},
        {read | CFile::shareDenyWrite, write | CFile::shareExclusive, false},
        {read | CFile::shareExclusive, read | CFile::shareDenyNone, true},
    };
    for (const Case& c : cases) {
        // Both objects end with their round, so the next row starts without a holder.
        CFile first(path.c_str(), c.first);
        CFile second;
        CFileException error(CFileException::none, 0, "", "");
        EXPECT_EQ(second.Open(path.c_str(), c.second, &error), c.secondOpens)
            << c.first << " then " << c.second;
        if (!c.secondOpens) {
            EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
            EXPECT_NE(std::string(error.what()).find("in use by another program"),
                      std::string::npos);
        }
    }

    // A refused modeCreate leaves the holder's file whole; after the holder closes, it opens.
    CFile holder(path.c_str(), CFile::modeRead | CFile::shareExclusive);
    // This works only if the file is emptied after the share check has passed. Truncating as part
    // of the open itself would destroy "data" before the refusal.
    EXPECT_EQ(CauseOf([&] {
                  CFile f(path.c_str(),
                          CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive);
              }),
              CFileException::sharingViolation);
    // The holder still has the file exclusively here, and ReadWholeFile reads it all the same.
    EXPECT_EQ(ReadText(path), "data");
    holder.Close();
    CFile later(path.c_str(), CFile::modeRead | CFile::shareExclusive);
    EXPECT_TRUE(later.IsOpen());
}

TEST_F(FileTest, WindowsStylePathsReachTheMappedFolder) {
    // The drive is registered as a small t and used below as a capital T, so the lookup must
    // ignore case. The mapping is not tied to this fixture, hence the ClearDriveRoots at the end.
    fw::SetDriveRoot('t', dir.Path());
    // "T:\složka\Měření.kme" in Windows-1250
    const CString folder = CString::FromUtf8("T:\\složka");
    const CString name = CString::FromUtf8("T:\\složka\\Měření.kme");
    // The system call knows no drive letters, so the path is translated by ToFsPath first.
    mkdir(fw::ToFsPath(folder).c_str(), 0755);
    {
        CFile f(name, CFile::modeCreate | CFile::modeWrite);
        f.Write("x", 1);
        // The object keeps the path as it was given, while GetFsPath tells where the file really
        // lies, in UTF-8.
        EXPECT_EQ(f.GetFilePath(), name);
        EXPECT_EQ(f.GetFsPath(), dir.Path() + "/složka/Měření.kme");
    }
    EXPECT_EQ(Names(dir.Path() + "/složka"), std::vector<std::string>{"Měření.kme"});
    EXPECT_TRUE(CFile::Exists(name));
    fw::ClearDriveRoots();
}

TEST_F(FileTest, RenameNeverReplacesAndRemoveDeletes) {
    WriteFile(At("a"), "A");
    WriteFile(At("b"), "B");
    // A plain POSIX rename would silently replace "b", so Rename has to refuse by itself when the
    // target exists.
    EXPECT_EQ(CauseOf([&] { CFile::Rename(At("a").c_str(), At("b").c_str()); }),
              CFileException::accessDenied);
    EXPECT_EQ(ReadText(At("b")), "B");
    CFile::Rename(At("a").c_str(), At("c").c_str());
    EXPECT_FALSE(CFile::Exists(At("a").c_str()));
    EXPECT_EQ(ReadText(At("c")), "A");
    EXPECT_EQ(CauseOf([&] { CFile::Rename(At("a").c_str(), At("d").c_str()); }),
              CFileException::fileNotFound);

    CFile::Remove(At("c").c_str());
    EXPECT_FALSE(CFile::Exists(At("c").c_str()));
    EXPECT_EQ(CauseOf([&] { CFile::Remove(At("c").c_str()); }), CFileException::fileNotFound);
    EXPECT_TRUE(CFile::Exists(dir.Path().c_str())); // a folder exists too
}

TEST_F(FileTest, ReadWholeFile) {
    // Nothing has been written yet, so the file called "empty" is still missing at this point; an
    // existing empty file gives an empty result instead.
    EXPECT_EQ(CauseOf([&] { fw::ReadWholeFile(At("empty").c_str()); }),
              CFileException::fileNotFound);
    WriteFile(At("empty"), "");
    EXPECT_TRUE(fw::ReadWholeFile(At("empty").c_str()).empty());
    std::string big(3'000'000, 'q');
    // The last byte differs from all the others, so a wrong tail of the large file would show.
    big[2'999'999] = 'z';
    WriteFile(At("big"), big);
    EXPECT_EQ(ReadText(At("big")), big);
    // Files that report no length are read all the same.
    EXPECT_FALSE(fw::ReadWholeFile("/proc/self/status").empty());
}

TEST_F(FileTest, ReplaceFileContentsSwapsTheWholeFileAndKeepsItsMode) {
    const std::string path = At("settings.reg");
    fw::ReplaceFileContents(path.c_str(), "new", 3); // a new file
    EXPECT_EQ(ReadText(path), "new");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // umask can be read only by setting it, so it is changed for a moment and put back at once.
    const mode_t mask = umask(022);
    umask(mask);
    // With a mask of 022 this is 0666 & ~022 = 0644. A temporary file from mkstemp starts as 0600,
    // so such a mode must not shine through.
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask) << "the usual mode for a new file";

    chmod(path.c_str(), 0640);
    fw::ReplaceFileContents(path.c_str(), "newer", 5);
    EXPECT_EQ(ReadText(path), "newer");
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // A null pointer is accepted together with the size 0 and leaves an empty file.
    fw::ReplaceFileContents(path.c_str(), nullptr, 0);
    EXPECT_EQ(ReadText(path), "");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"settings.reg"});
}

TEST_F(FileTest, ReplaceFileContentsKeepsTheOldFileOnFailure) {
    const std::string path = At("object.kme");
    WriteFile(path, "old contents");

    // The write runs out of room: a file-size limit stands in for a full disk.
    const std::string big(64 * 1024, 'n');
    {
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        // Only the soft limit is lowered, because an ordinary process can raise that again up to
        // the hard one. The 65536 bytes go well past 4096.
        small.rlim_cur = 4096;
        // Going over the limit raises SIGXFSZ, which by default ends the process. When it is
        // ignored the write fails with an error instead, and the test expects that as diskFull.
        auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const int cause =
            CauseOf([&] { fw::ReplaceFileContents(path.c_str(), big.data(), big.size()); });
        // The limit holds for the whole process, including test output sent to a file, so it is
        // lifted before the results are checked.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(cause, CFileException::diskFull);
    }
    EXPECT_EQ(ReadText(path), "old contents");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"object.kme"});

    // The folder cannot be written to.
    chmod(dir.Path().c_str(), 0555);
    const int cause = AsOrdinaryUser(
        [&] { return CauseOf([&] { fw::ReplaceFileContents(path.c_str(), "new", 3); }); });
    // Write permission returns before the checks, since the part below creates a folder here.
    chmod(dir.Path().c_str(), 0755);
    EXPECT_EQ(cause, CFileException::accessDenied);
    EXPECT_EQ(ReadText(path), "old contents");

    // The target is a folder: the rename fails and the folder stays as it was.
    mkdir(At("folder").c_str(), 0755);
    WriteFile(At("folder/inside"), "i");
    // Any CFileException will do, since the test does not fix the cause. The listing afterwards
    // shows that nothing prepared for the swap was left behind.
    EXPECT_NE(CauseOf([&] { fw::ReplaceFileContents(At("folder").c_str(), "x", 1); }), -1);
    EXPECT_EQ(ReadText(At("folder/inside")), "i");
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"folder", "object.kme"}));

    // The folder does not exist.
    EXPECT_EQ(CauseOf([&] { fw::ReplaceFileContents(At("none/x").c_str(), "x", 1); }),
              CFileException::fileNotFound);
}

TEST_F(FileTest, WriteAsideReplacesTheFileOnlyOnCommit) {
    const std::string path = At("table.dbf");
    WriteFile(path, "old table");
    {
        // Written in pieces, read back and rewritten in place before the commit.
        CFile file;
        fw::WriteAside aside(path.c_str());
        aside.Open(file);
        // The file names the target as its path although, until the commit, its bytes go
        // elsewhere.
        EXPECT_EQ(file.GetFilePath(), CString(path.c_str()));
        file.Write("new ", 4);
        file.Write("tab?e", 5);
        // In "new tab?e" the question mark has index 7: four bytes of "new " and three of "tab"
        // come before it.
        file.Seek(7, CFile::begin);
        file.Write("l", 1);
        EXPECT_EQ(ReadText(path), "old table");
        // Two names before the commit: the untouched target and the file being written.
        EXPECT_EQ(Names(dir.Path()).size(), 2u);
        aside.Commit();
        // Commit also closes the CFile that was handed to Open, so the caller must be done with it
        // by then.
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_EQ(ReadText(path), "new table");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"table.dbf"});

    // Without a commit (an error, a cancel) the old file stays and nothing is left beside it.
    {
        CFile file;
        // Declared after `file` and therefore destroyed first, so the CFile it was given still
        // exists when the uncommitted write is dropped.
        fw::WriteAside aside(path.c_str());
        aside.Open(file);
        file.Write("half", 4);
    }
    EXPECT_EQ(ReadText(path), "new table");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"table.dbf"});

    // With kLockTarget a file another holder keeps is not replaced; a new file needs no lock.
    CFile holder(path.c_str(), CFile::modeRead | CFile::shareDenyWrite);
    CFile file;
    fw::WriteAside locked(path.c_str(), fw::WriteAside::kLockTarget);
    // The refusal comes already at Open, before any contents are produced, and `file` can then be
    // given to another WriteAside.
    EXPECT_EQ(CauseOf([&] { locked.Open(file); }), CFileException::sharingViolation);
    fw::WriteAside fresh(At("new.dbf").c_str(), fw::WriteAside::kLockTarget);
    fresh.Open(file);
    fresh.Commit();
    EXPECT_EQ(ReadText(At("new.dbf")), "");
    // `locked` is still alive here, so the refused Open itself must have left no file behind.
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"new.dbf", "table.dbf"}));
}

TEST(MemFile, GrowsReadsAndSeeks) {
    CMemFile f;
    EXPECT_TRUE(f.IsOpen());
    f.Write("abcdef", 6);
    EXPECT_EQ(f.GetLength(), 6u);
    f.Seek(2, CFile::begin);
    char buffer[8] = {};
    EXPECT_EQ(f.Read(buffer, 8), 4u); // fewer at the end
    EXPECT_EQ(std::string(buffer, 4), "cdef");
    EXPECT_EQ(f.Read(buffer, 8), 0u);

    f.Seek(2, CFile::end); // past the end: the gap fills with zeros
    // Position 6 + 2 = 8 puts the Z at index 8, and the length becomes 9. Going back 3 from there
    // gives position 6.
    f.Write("Z", 1);
    EXPECT_EQ(f.Data(), (Bytes{'a', 'b', 'c', 'd', 'e', 'f', 0, 0, 'Z'}));
    f.Seek(-3, CFile::current);
    EXPECT_EQ(f.GetPosition(), 6u);
    f.Write("xy", 2); // overwrites in place
    EXPECT_EQ(f.GetLength(), 9u);

    // The position is 8 after the two bytes written at 6, so the cut to 4 moves it. Growing to 5
    // later leaves position 1 alone.
    f.SetLength(4); // the position follows a shorter end
    EXPECT_EQ(f.GetPosition(), 4u);
    f.Seek(1, CFile::begin);
    f.SetLength(5);
    EXPECT_EQ(f.GetPosition(), 1u);

    // Detach hands out the bytes and leaves an empty file at position 0. The last zero is the one
    // that SetLength(5) added.
    EXPECT_EQ(f.Detach(), (Bytes{'a', 'b', 'c', 'd', 0}));
    EXPECT_EQ(f.GetLength(), 0u);
    EXPECT_EQ(f.GetPosition(), 0u);

    CMemFile given(Bytes{9, 8, 7});
    uint8_t b = 0;
    EXPECT_EQ(given.Read(&b, 1), 1u);
    EXPECT_EQ(b, 9);
}

TEST(MemFile, RefusesPositionsBeforeTheStartAndHugeSizes) {
    CMemFile f(Bytes{1, 2, 3});
    f.Seek(1, CFile::begin);
    EXPECT_EQ(CauseOf([&] { f.Seek(-2, CFile::current); }), CFileException::badSeek);
    EXPECT_EQ(f.GetPosition(), 1u); // unchanged
    // 3 + INT64_MAX does not fit into int64_t, so this must be caught without relying on the
    // overflowed sum.
    EXPECT_EQ(CauseOf([&] { f.Seek(INT64_MAX, CFile::end); }), CFileException::badSeek);
    // Seeking far past the end is allowed by itself. The write is refused, because it would need a
    // length of 2^32 + 1 bytes.
    f.Seek(int64_t{1} << 32, CFile::begin);
    EXPECT_THROW(f.Write("x", 1), CMemoryException);
    EXPECT_THROW(f.SetLength(uint64_t{1} << 40), CMemoryException);
    EXPECT_EQ(f.GetLength(), 3u);
}

} // namespace
