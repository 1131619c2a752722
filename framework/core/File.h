#pragma once
// CFile: a binary file on disk; CMemFile: the same over a growing memory buffer. Every failure is a
// CFileException that names the file (its file-system path, UTF-8). Paths are the system's text
// (Windows-1250, Windows-style paths allowed) and go through fw::ToFsPath.

#include "framework/core/Exceptions.h"
#include "framework/core/String.h"

#include <cstdint>
#include <string>
#include <vector>

struct stat;

namespace fw {
class WriteAside;

// How long OpenLocked waits for a lock that another holder keeps.
inline constexpr int kLockWaitMs = 2000;

// What names one file on its file system: device and inode, and the birth time where the file
// system gives one (a reused inode number then tells another file).
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool hasBirth = false;
    int64_t birthSec = 0;
    uint32_t birthNsec = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

} // namespace fw

class CFile {
public:
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    // Opens at once; throws CFileException on failure.
    CFile(const char* path, unsigned flags);
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Returns false on failure and, when `error` is given, fills it.
    virtual bool Open(const char* path, unsigned flags, CFileException* error = nullptr);
    // Opens and locks for one whole operation: exclusively when opened for writing, shared for
    // reading (the share flags are not used). A lock held elsewhere is awaited up to `waitMs`,
    // then the open fails with sharingViolation. Once locked, the path must still name the
    // locked file; when it was renamed over meanwhile, the path is opened again. modeCreate
    // without modeNoTruncate empties the file only then.
    bool OpenLocked(const char* path, unsigned flags, CFileException* error = nullptr,
                    int waitMs = fw::kLockWaitMs);
    // The same for a file named relative to an open folder (dirFd; the file system's name), so
    // that listing a folder does not look its path up again for each file; `path` is its whole
    // path as given, for the messages. `status`, when given, receives the file's status as it
    // was once locked.
    bool OpenLockedAt(int dirFd, const std::string& fsName, const char* path, unsigned flags,
                      CFileException* error = nullptr, int waitMs = fw::kLockWaitMs,
                      struct stat* status = nullptr);
    virtual void Close();
    // Closes without throwing.
    virtual void Abort();
    virtual bool IsOpen() const;

    // Share modes are advisory locks among the files of this system: shareExclusive and
    // shareDenyRead take the file alone, shareDenyWrite shares it with other readers that deny
    // writing (alone when opened for writing); another holder makes Open fail with
    // sharingViolation. modeCreate without modeNoTruncate empties the file, but only once the lock
    // is granted.

    // Reads up to `count` bytes; returns how many were read (fewer only at the end of the file).
    virtual uint32_t Read(void* buffer, uint32_t count);
    // Writes all `count` bytes or throws (a full disk included).
    virtual void Write(const void* buffer, uint32_t count);
    virtual uint64_t Seek(int64_t offset, SeekPosition from);
    void SeekToBegin() { Seek(0, begin); }
    uint64_t SeekToEnd() { return Seek(0, end); }
    virtual uint64_t GetPosition() const;
    virtual uint64_t GetLength() const;
    // Cuts or extends the file (with zeros); the position moves to the new end.
    virtual void SetLength(uint64_t length);
    // Reserves disk space for the file's first `length` bytes (a shorter file grows to it with
    // zeros), so that writing into them cannot run out of space; the position stays.
    virtual void Allocate(uint64_t length);
    // Forces what was written to the disk.
    virtual void Flush();

    // Device, inode and birth time of the open file.
    fw::FileIdentity GetIdentity() const;

    // The path as given, and as the file system names it.
    const CString& GetFilePath() const { return m_strFileName; }
    const std::string& GetFsPath() const { return m_fsPath; }

    static void Remove(const char* path);
    // Fails (accessDenied) when `to` exists already: a rename never replaces another file.
    static void Rename(const char* from, const char* to);
    // Renames `from` over `to`, replacing a file there in one step.
    static void Replace(const char* from, const char* to);
    // Whether anything (file or folder) is there.
    static bool Exists(const char* path);

protected:
    friend class fw::WriteAside;

    [[noreturn]] void ThrowOsError(int osError) const;
    [[noreturn]] void ThrowOsError(int osError, const char* action) const;

    CString m_strFileName;
    std::string m_fsPath;
    int m_fd = -1;

private:
    // The steps both opens share. BeginOpen closes what is open and takes the path (0, or ENOENT
    // for an empty one); OpenFd opens it with the access and creation the flags ask for and
    // refuses a folder (the descriptor, or -1 with *osError set; a name relative to the folder
    // dirFd in place of the path when given; `status` receives the open file's status when
    // given); LockOpened opens and locks as OpenLocked does, the name relative to dirFd
    // (AT_FDCWD: the path), `status` as OpenLockedAt gives it; TruncateAsAsked empties a file
    // opened for writing with modeCreate and without modeNoTruncate (0 or the errno); FailOpen
    // fills `error` when given and gives false.
    int BeginOpen(const char* path);
    int OpenFd(unsigned flags, int* osError, int dirFd = kCurrentFolder,
               const char* fsName = nullptr, struct stat* status = nullptr) const;
    bool LockOpened(int dirFd, const std::string& fsName, unsigned flags, CFileException* error,
                    int waitMs, struct stat* status = nullptr);
    static constexpr int kCurrentFolder = -100; // AT_FDCWD
    static int TruncateAsAsked(int fd, unsigned flags);
    bool FailOpen(int osError, CFileException* error) const;
};

// A file in memory: what is written grows the buffer; reading past its end gives fewer bytes.
// Writing or seeking past 4 GiB is refused (CMemoryException, badSeek). SetLength keeps the
// position unless it would lie past the new end.
class CMemFile : public CFile {
public:
    CMemFile() = default;
    explicit CMemFile(std::vector<uint8_t> bytes);

    bool Open(const char*, unsigned, CFileException* = nullptr) override { return true; }
    bool IsOpen() const override { return true; }
    void Close() override {}
    void Abort() override {}
    uint32_t Read(void* buffer, uint32_t count) override;
    void Write(const void* buffer, uint32_t count) override;
    uint64_t Seek(int64_t offset, SeekPosition from) override;
    uint64_t GetPosition() const override { return m_pos; }
    uint64_t GetLength() const override { return m_data.size(); }
    void SetLength(uint64_t length) override;
    void Allocate(uint64_t length) override;
    void Flush() override {}

    const std::vector<uint8_t>& Data() const { return m_data; }
    std::vector<uint8_t> Detach();

private:
    std::vector<uint8_t> m_data;
    uint64_t m_pos = 0;
};

namespace fw {

// The cause that fits an errno value.
CFileException::Cause FileCauseFromErrno(int osError);
// The exception for a failed system call on `utf8Name`, with the text
// "<action> '<utf8Name>': <the system's reason in English>"; action as "Cannot open file".
CFileException MakeFileException(int osError, const std::string& utf8Name, const char* action);

// Writes a file's new contents beside it and puts them in its place only when they are complete:
// Open creates a temporary file in the same folder (a fresh name, never another file) and opens
// the caller's CFile (or subclass) on it for reading and writing; Commit forces it to the disk,
// closes it, renames it over the file and syncs the folder. Until then the file stays byte for
// byte as it was, and a crash midway leaves either the old or the new file whole; without Commit
// the temporary file goes with this object. The new file keeps the old one's permissions (a new
// file the usual ones).
//
//   CDbFile table;
//   fw::WriteAside aside(path);
//   aside.Open(table);
//   ... write ...
//   aside.Commit();
class WriteAside {
public:
    enum Options : unsigned {
        kReplace = 0,
        // A file already at the path must be one this system may write: it is opened for writing
        // and locked (shareExclusive) from Open to the end, as writing it in place would have.
        kLockTarget = 1,
        // Commit renames the file while it stays open and locked: from then on it is the file at
        // the path, held until the caller closes it.
        kKeepOpen = 2,
    };
    // `asidePath` (system text) names the file written aside in place of a fresh name: Open
    // makes it new under an exclusive lock, awaited as CFile::OpenLocked awaits one.
    explicit WriteAside(const char* path, unsigned options = kReplace,
                        const char* asidePath = nullptr);
    ~WriteAside();
    WriteAside(const WriteAside&) = delete;
    WriteAside& operator=(const WriteAside&) = delete;

    // Throws CFileException naming the file at the path.
    void Open(CFile& file);
    // The file opened by Open must still be there. Throws CFileException naming the file at the
    // path; the file is then as it was.
    void Commit();

    // The file-system path of the file to replace.
    const std::string& GetFsPath() const { return m_fsTarget; }

private:
    void Discard() noexcept;

    CString m_path;
    CString m_asidePath;
    std::string m_fsTarget;
    std::string m_fsTemp; // empty once renamed or removed
    unsigned m_options;
    CFile* m_file = nullptr;
    CFile m_target; // the lock on an existing file (kLockTarget)
};

// Replaces a file's whole contents safely through WriteAside. On failure the old file is
// untouched and no temporary file remains.
void ReplaceFileContents(const char* path, const void* data, size_t size);

// Reads a whole file; throws CFileException.
std::vector<uint8_t> ReadWholeFile(const char* path);

// Forces the folder that holds `path` (its names: new, renamed and removed files) to the disk;
// throws CFileException.
void SyncFolderOf(const char* path);

} // namespace fw
