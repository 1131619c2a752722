/*
 * Reads and writes files through bare descriptors (CFile) or a growing byte vector (CMemFile), and
 * replaces whole files so that the old contents stay until the new are complete. In CFile a
 * negative m_fd means closed, and reading, writing or seeking then throws. Failures travel as
 * errno values until MakeFileException turns them into a CFileException. WriteAside hands the
 * caller's CFile a new file under another name; the caller writes it, and Commit flushes it and
 * renames it over the target. Without Commit the destructor removes it.
 */
#include "framework/core/File.h"

#include "framework/core/ChangeSeam.h"
#include "framework/core/Numbers.h"
#include "framework/core/Path.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {
namespace {

// Made once and kept for the life of the process. It is null if newlocale fails, and ReasonText
// then gives the bare error number.
locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// The system's reason in English, whatever the user's language.
std::string ReasonText(int osError) {
    // A lock held by someone else reads "Resource temporarily unavailable" otherwise.
    if (osError == EWOULDBLOCK) return "The file is in use by another program";
    // The locale is passed with the call, so the program's own locale is never switched.
    const char* text = CLocale() ? strerror_l(osError, CLocale()) : nullptr;
    return text ? text : FormatC("Unknown error %d", osError);
}

struct ErrnoCause {
    int osError;
    CFileException::Cause cause;
};
// Maps system errors to the framework's causes, several to one where the caller would act alike.
// An errno that is not listed becomes generic in FileCauseFromErrno.
constexpr ErrnoCause kCauses[] = {
    {ENOENT, CFileException::fileNotFound},
    {ENOTDIR, CFileException::badPath},
    {ENAMETOOLONG, CFileException::badPath},
    {ELOOP, CFileException::badPath},
    {EMFILE, CFileException::tooManyOpenFiles},
    {ENFILE, CFileException::tooManyOpenFiles},
    {EACCES, CFileException::accessDenied},
    {EPERM, CFileException::accessDenied},
    {EROFS, CFileException::accessDenied},
    {EISDIR, CFileException::accessDenied},
    {EEXIST, CFileException::accessDenied},
    {ETXTBSY, CFileException::accessDenied},
    {EBADF, CFileException::invalidFile},
    {ESPIPE, CFileException::badSeek},
    {EIO, CFileException::hardIO},
    {EWOULDBLOCK, CFileException::sharingViolation},
    {ENOLCK, CFileException::lockViolation},
    {ENOSPC, CFileException::diskFull},
    {EDQUOT, CFileException::diskFull},
    {EFBIG, CFileException::diskFull},
};

std::string Quoted(const std::string& name) {
    return "'" + name + "'";
}

// The umask cannot be read without changing it, except from the process status.
mode_t CurrentUmask() {
    // The usual mask, used when the process status cannot be opened or has no such line.
    mode_t mask = 022;
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            if (std::strncmp(line, "Umask:", 6) == 0) {
                // The value is octal: "0022" gives 022, which leaves a new file 0666 & ~022 =
                // 0644.
                mask = static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8)) & 0777;
                break;
            }
        }
        std::fclose(status);
    }
    return mask;
}

// Writes all bytes to a descriptor; returns 0 or the errno of the failure.
int WriteAll(int fd, const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        // A write may take only part of the bytes, so the loop goes on from where it stopped.
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            // A signal came before anything was written; the same bytes are tried again.
            if (errno == EINTR) continue;
            return errno;
        }
        // No progress and no errno: going on could loop forever, so it counts as a full disk.
        if (n == 0) return ENOSPC;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

int FsyncFolder(const std::string& folder) {
    // A rename lasts through a crash only once the folder holding the name is synchronised, and
    // for that the folder itself has to be opened.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    // The errno is taken before close, which could overwrite it.
    const int rc = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return rc;
}

// rename that never replaces an existing target; falls back to a check where the file system
// does not know the flag.
int RenameNoReplace(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    // EINVAL comes from a file system without the flag, ENOSYS from a kernel without the call.
    // Other errors, EEXIST among them, are final.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    struct stat st;
    // lstat does not follow links, so a link that leads nowhere still counts as an existing
    // target.
    if (::lstat(to, &st) == 0) return EEXIST;
    return ::rename(from, to) == 0 ? 0 : errno;
}

} // namespace

CFileException::Cause FileCauseFromErrno(int osError) {
    for (const ErrnoCause& c : kCauses)
        if (c.osError == osError) return c.cause;
    return CFileException::generic;
}

// The text reads like "Cannot open file 'a.txt': No such file or directory".
CFileException MakeFileException(int osError, const std::string& utf8Name, const char* action) {
    return CFileException(FileCauseFromErrno(osError), osError, utf8Name,
                          std::string(action) + " " + Quoted(utf8Name) + ": " +
                              ReasonText(osError));
}

} // namespace fw

// ---- CFile ------------------------------------------------------------------------------------

CFile::CFile(const char* path, unsigned flags) {
    CFileException error(CFileException::none, 0, "", "");
    if (!Open(path, flags, &error)) throw error;
}

CFile::~CFile() {
    // A destructor must not throw, so an error at closing goes unreported here; a caller that
    // needs to know of it calls Close first.
    CFile::Abort();
}

// Lets go of a file still open and takes over the new name. It returns an errno, and an empty path
// counts as a file not found.
int CFile::BeginOpen(const char* path) {
    if (m_fd >= 0) Abort();
    m_strFileName = path ? path : "";
    m_fsPath = fw::ToFsPath(path);
    return m_fsPath.empty() ? ENOENT : 0;
}

// Returns a descriptor, or -1 with the reason in osError. It leaves m_fd alone, so the caller can
// still lock, check or give up before the object counts as open.
int CFile::OpenFd(unsigned flags, int* osError, int dirFd, const char* fsName,
                  struct stat* status) const {
    // dirFd goes to openat unchanged, so the class's own constant must have the system's value.
    static_assert(kCurrentFolder == AT_FDCWD);
    const unsigned access = flags & 0x3;
    // O_TRUNC is left out on purpose: the file may be emptied only after its lock is held, in
    // TruncateAsAsked.
    int oflags = O_CLOEXEC | (access == modeRead    ? O_RDONLY
                              : access == modeWrite ? O_WRONLY
                                                    : O_RDWR);
    // Without O_EXCL an existing file is opened as it is.
    if (flags & modeCreate) oflags |= O_CREAT;

    int fd;
    do fd = ::openat(dirFd, fsName ? fsName : m_fsPath.c_str(), oflags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        *osError = errno;
        return -1;
    }
    // Opening a folder for reading succeeds on this system; it is no file.
    struct stat st {};
    // Yields the errno of a failed fstat, EISDIR for a folder, or 0 for anything else.
    if (const int e = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0) {
        ::close(fd);
        *osError = e;
        return -1;
    }
    if (status) *status = st;
    return fd;
}

int CFile::TruncateAsAsked(int fd, unsigned flags) {
    const bool writes = (flags & 0x3) != modeRead;
    // The file is cut only when creation is asked, keeping the contents is not, and the access
    // allows writing; ftruncate would fail on a read-only descriptor.
    if ((flags & modeCreate) && !(flags & modeNoTruncate) && writes && ::ftruncate(fd, 0) != 0)
        return errno;
    return 0;
}

// Returns false in each case, so Open can report and leave in one statement. Without an error
// object the reason is lost.
bool CFile::FailOpen(int osError, CFileException* error) const {
    if (error) *error = fw::MakeFileException(osError, m_fsPath, "Cannot open file");
    return false;
}

bool CFile::Open(const char* path, unsigned flags, CFileException* error) {
    int osError = BeginOpen(path);
    if (osError) return FailOpen(osError, error);
    const int fd = OpenFd(flags, &osError);
    if (fd < 0) return FailOpen(osError, error);

    const bool writes = (flags & 0x3) != modeRead;
    const unsigned share = flags & 0x70;
    // Denying others to read needs an exclusive lock. Denying them only to write lets readers
    // share: two readers with shareDenyWrite both get LOCK_SH, while a writer asks for LOCK_EX and
    // is refused. Such locks bind only programs that also use flock.
    int lock = 0;
    if (share == shareExclusive || share == shareDenyRead) lock = LOCK_EX;
    if (share == shareDenyWrite) lock = writes ? LOCK_EX : LOCK_SH;
    if (lock) {
        int rc;
        // LOCK_NB refuses at once instead of waiting. The errno is then EWOULDBLOCK, which becomes
        // sharingViolation.
        do rc = ::flock(fd, lock | LOCK_NB);
        while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            osError = errno;
            ::close(fd);
            return FailOpen(osError, error);
        }
    }

    // Emptied only now, so that a file another holder keeps is never cut.
    if ((osError = TruncateAsAsked(fd, flags)) != 0) {
        ::close(fd);
        return FailOpen(osError, error);
    }
    // Stored last, so a failed Open leaves the object closed. Closing this descriptor also gives
    // up the lock.
    m_fd = fd;
    return true;
}

bool CFile::IsOpen() const {
    return m_fd >= 0;
}

void CFile::Close() {
    if (m_fd < 0) return;
    const int fd = m_fd;
    // Cleared before close, so even when an error is thrown the object is closed, and the
    // destructor does not close a number the system may have given out again.
    m_fd = -1;
    // After EINTR the descriptor is gone all the same on this system.
    if (::close(fd) != 0 && errno != EINTR) ThrowOsError(errno, "Cannot close file");
}

void CFile::Abort() {
    if (m_fd < 0) return;
    ::close(m_fd);
    m_fd = -1;
}

// Fills the buffer as far as the file goes, through short reads and signals. A result below count
// therefore means the end of the file; errors throw.
uint32_t CFile::Read(void* buffer, uint32_t count) {
    if (m_fd < 0) ThrowOsError(EBADF, "Cannot read file");
    auto* p = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(m_fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowOsError(errno, "Cannot read file");
        }
        if (n == 0) break;
        done += static_cast<uint32_t>(n);
    }
    return done;
}

// Returns only when all bytes are written. When it throws, part of them may already be in the
// file.
void CFile::Write(const void* buffer, uint32_t count) {
    if (m_fd < 0) ThrowOsError(EBADF, "Cannot write file");
    if (count == 0) return;
    if (const int osError = fw::WriteAll(m_fd, buffer, count))
        ThrowOsError(osError, "Cannot write file");
}

uint64_t CFile::Seek(int64_t offset, SeekPosition from) {
    if (m_fd < 0) ThrowOsError(EBADF, "Cannot seek in file");
    if (from != begin && from != current && from != end)
        ThrowOsError(EINVAL, "Cannot seek in file");
    const int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    const off_t pos = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    if (pos < 0) {
        const int osError = errno;
        CFileException e = fw::MakeFileException(osError, m_fsPath, "Cannot seek in file");
        // The table would turn EINVAL, as for a position before the beginning, into generic;
        // callers of Seek get badSeek whatever the errno.
        e.m_cause = CFileException::badSeek;
        throw e;
    }
    return static_cast<uint64_t>(pos);
}

uint64_t CFile::GetPosition() const {
    if (m_fd < 0) ThrowOsError(EBADF, "Cannot seek in file");
    // Moving by zero from the current place only reports it.
    const off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
    if (pos < 0) ThrowOsError(errno, "Cannot seek in file");
    return static_cast<uint64_t>(pos);
}

uint64_t CFile::GetLength() const {
    if (m_fd < 0) ThrowOsError(EBADF, "Cannot get the length of file");
    struct stat st;
    if (::fstat(m_fd, &st) != 0) ThrowOsError(errno, "Cannot get the length of file");
    return static_cast<uint64_t>(st.st_size);
}

void CFile::SetLength(uint64_t length) {
    if (m_fd < 0) ThrowOsError(EBADF, "Cannot set the length of file");
    // off_t is signed, so a larger value would turn negative in the cast.
    if (length > static_cast<uint64_t>(INT64_MAX))
        ThrowOsError(EFBIG, "Cannot set the length of file");
    int rc;
    do rc = ::ftruncate(m_fd, static_cast<off_t>(length));
    while (rc != 0 && errno == EINTR);
    if (rc != 0) ThrowOsError(errno, "Cannot set the length of file");
    // The position moves to the new end, unlike in CMemFile::SetLength, which moves it only when
    // it would lie past the end.
    Seek(static_cast<int64_t>(length), begin);
}

// Reserves disk space from the start, so that a full disk shows now and not in the middle of
// writing. A shorter file grows to length, a longer one keeps its size, and the position stays.
void CFile::Allocate(uint64_t length) {
    if (m_fd < 0) ThrowOsError(EBADF, "Cannot reserve space for file");
    if (length > static_cast<uint64_t>(INT64_MAX))
        ThrowOsError(EFBIG, "Cannot reserve space for file");
    // posix_fallocate refuses a length of zero.
    if (length == 0) return;
    int rc;
    // This call returns its error and does not set errno, hence the tests on rc itself.
    do rc = ::posix_fallocate(m_fd, 0, static_cast<off_t>(length));
    while (rc == EINTR);
    if (rc != 0) ThrowOsError(rc, "Cannot reserve space for file");
}

void CFile::Flush() {
    if (m_fd < 0) ThrowOsError(EBADF, "Cannot flush file");
    // Pipes and devices cannot be synchronised; nothing is lost there.
    if (::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS) {
        ThrowOsError(errno, "Cannot flush file");
    }
}

void CFile::ThrowOsError(int osError) const {
    ThrowOsError(osError, "Cannot access file");
}

void CFile::ThrowOsError(int osError, const char* action) const {
    throw fw::MakeFileException(osError, m_fsPath, action);
}

void CFile::Remove(const char* path) {
    const std::string fs = fw::ToFsPath(path);
    if (::unlink(fs.c_str()) != 0) throw fw::MakeFileException(errno, fs, "Cannot remove file");
}

void CFile::Rename(const char* from, const char* to) {
    const std::string fsFrom = fw::ToFsPath(from);
    const std::string fsTo = fw::ToFsPath(to);
    if (const int osError = fw::RenameNoReplace(fsFrom.c_str(), fsTo.c_str())) {
        throw CFileException(fw::FileCauseFromErrno(osError), osError, fsFrom,
                             "Cannot rename file '" + fsFrom + "' to '" + fsTo +
                                 "': " + fw::ReasonText(osError));
    }
}

bool CFile::Exists(const char* path) {
    const std::string fs = fw::ToFsPath(path);
    struct stat st;
    // stat follows links, so a link that leads nowhere does not exist here; a folder does.
    return !fs.empty() && ::stat(fs.c_str(), &st) == 0;
}

// ---- CMemFile ---------------------------------------------------------------------------------

namespace {
constexpr uint64_t kMaxMemFile = uint64_t{1} << 32;
}

CMemFile::CMemFile(std::vector<uint8_t> bytes) : m_data(std::move(bytes)) {}

uint32_t CMemFile::Read(void* buffer, uint32_t count) {
    // The position may lie past the end after a Seek, so this test must come before the
    // subtraction, which would wrap around.
    if (m_pos >= m_data.size() || count == 0) return 0;
    const uint64_t n = std::min<uint64_t>(count, m_data.size() - m_pos);
    std::memcpy(buffer, m_data.data() + m_pos, n);
    m_pos += n;
    return static_cast<uint32_t>(n);
}

void CMemFile::Write(const void* buffer, uint32_t count) {
    if (count == 0) return;
    // The position is at most 2^32 and count is below 2^32, so the sum cannot overflow 64 bits.
    const uint64_t end = m_pos + count;
    if (end > kMaxMemFile) throw CMemoryException("A memory file cannot grow past 4 GiB");
    // A gap left by Seek is filled with zeros: with 10 bytes held and position 20, writing 5 makes
    // 25 bytes, of which 10 to 19 are zero.
    if (end > m_data.size()) m_data.resize(end);
    std::memcpy(m_data.data() + m_pos, buffer, count);
    m_pos = end;
}

uint64_t CMemFile::Seek(int64_t offset, SeekPosition from) {
    const uint64_t base = from == begin ? 0 : from == current ? m_pos : m_data.size();
    int64_t pos = 0;
    // The tests run from left to right, so pos is looked at only when the addition did not
    // overflow. A refused seek leaves m_pos unchanged.
    const bool bad = (from != begin && from != current && from != end) ||
                     __builtin_add_overflow(static_cast<int64_t>(base), offset, &pos) || pos < 0 ||
                     static_cast<uint64_t>(pos) > kMaxMemFile;
    if (bad) {
        throw CFileException(CFileException::badSeek, EINVAL, "",
                             "Cannot seek in a memory file before its beginning or past 4 GiB");
    }
    m_pos = static_cast<uint64_t>(pos);
    return m_pos;
}

void CMemFile::Allocate(uint64_t length) {
    if (length > m_data.size()) {
        // SetLength pulls a position past the end back to it: with 10 bytes held and position 50,
        // growing to 20 would move it to 20. Putting it back keeps 50.
        const uint64_t pos = m_pos;
        SetLength(length);
        m_pos = pos;
    }
}

void CMemFile::SetLength(uint64_t length) {
    if (length > kMaxMemFile) throw CMemoryException("A memory file cannot grow past 4 GiB");
    m_data.resize(length);
    if (m_pos > length) m_pos = length;
}

std::vector<uint8_t> CMemFile::Detach() {
    std::vector<uint8_t> out = std::move(m_data);
    // A moved-from vector has no specified contents; clearing it leaves an empty memory file that
    // can be used again.
    m_data.clear();
    m_pos = 0;
    return out;
}

// ---- whole files ------------------------------------------------------------------------------

namespace fw {

// Only notes the names and options; nothing is created or locked before Open.
WriteAside::WriteAside(const char* path, unsigned options, const char* asidePath)
    : m_path(path ? path : ""), m_asidePath(asidePath ? asidePath : ""), m_fsTarget(ToFsPath(path)),
      m_options(options) {}

WriteAside::~WriteAside() {
    Discard();
}

// The caller's file may be gone already: it is only forgotten (its descriptor then names no file).
void WriteAside::Discard() noexcept {
    m_file = nullptr;
    // After a successful Commit the name is empty, so the destructor removes nothing.
    if (!m_fsTemp.empty()) ::unlink(m_fsTemp.c_str());
    m_fsTemp.clear();
    m_target.Abort();
}

// The CFile must stay alive until Commit, which flushes it through the pointer kept here. Calling
// Open again first discards what an earlier call began.
void WriteAside::Open(CFile& file) {
    Discard();
    if (m_fsTarget.empty()) throw MakeFileException(ENOENT, m_fsTarget, "Cannot write file");
    struct stat old {};
    const bool exists = ::stat(m_fsTarget.c_str(), &old) == 0;
    // The old file is held exclusively until the new one has taken its name, so another holder
    // makes Open fail before anything is created.
    if (exists && (m_options & kLockTarget)) {
        CFileException error(CFileException::none, 0, "", "");
        if (!m_target.Open(m_path, CFile::modeReadWrite | CFile::shareExclusive, &error))
            throw error;
    }

    // mkstemp gives 0600; the new file gets the old one's mode, or the usual one for a new file.
    const mode_t mode = exists ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());
    if (!m_asidePath.IsEmpty()) {
        CFileException error(CFileException::none, 0, "", "");
        if (!file.OpenLocked(m_asidePath, CFile::modeCreate | CFile::modeReadWrite, &error)) {
            m_target.Abort();
            throw error;
        }
        // Noted before the mode is set, so that Discard can remove the new file if fchmod fails.
        m_fsTemp = file.GetFsPath();
        m_file = &file;
        if (::fchmod(file.m_fd, mode) != 0) {
            const int osError = errno;
            file.Abort();
            Discard();
            throw MakeFileException(osError, m_fsTarget, "Cannot write file");
        }
        return;
    }

    // The temporary file stands in the target's own folder because rename cannot cross file
    // systems. mkostemp replaces the six X with characters that make the name unique.
    std::string temp = m_fsTarget + ".tmp-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        const int osError = errno;
        m_target.Abort();
        throw MakeFileException(osError, m_fsTarget, "Cannot write file");
    }
    m_fsTemp = temp;
    int osError = ::fchmod(fd, mode) == 0 ? 0 : errno;
    // The lock belongs to the open file and not to its name, so with kKeepOpen the caller still
    // holds it after the rename.
    if (!osError && ::flock(fd, LOCK_EX | LOCK_NB) != 0) osError = errno;
    if (osError) {
        ::close(fd);
        Discard();
        throw MakeFileException(osError, m_fsTarget, "Cannot write file");
    }
    // The caller's object lets go of what it had open and becomes the owner of the descriptor.
    file.Abort();
    file.m_fd = fd;
    file.m_fsPath = m_fsTemp;
    file.m_strFileName = m_path;
    m_file = &file;
}

void WriteAside::Commit() {
    if (!m_file || m_fsTemp.empty())
        throw MakeFileException(EBADF, m_fsTarget, "Cannot write file");
    int osError = 0;
    try {
        // The contents must reach the disk before the rename; otherwise a crash could leave the
        // target's name on a file with missing data.
        m_file->Flush();
        if (!(m_options & kKeepOpen)) m_file->Close();
    } catch (const CFileException& e) {
        // An exception without a system error becomes EIO, since zero would mean success below.
        osError = e.m_lOsError ? static_cast<int>(e.m_lOsError) : EIO;
    }
    m_file = nullptr;
    if (!osError) PassChangeSeam();
    // rename swaps the name in one step: whoever opens the target gets either the old contents or
    // the new, never a part.
    if (!osError && ::rename(m_fsTemp.c_str(), m_fsTarget.c_str()) != 0) osError = errno;
    if (osError) {
        Discard();
        throw MakeFileException(osError, m_fsTarget, "Cannot write file");
    }
    // The temporary name no longer exists; cleared, it cannot be removed by a later Discard.
    m_fsTemp.clear();
    m_target.Abort();
    // The new name is in place; a folder that cannot be synchronised loses nothing already written.
    PassChangeSeam(true);
    FsyncFolder(FsDirName(m_fsTarget));
}

void ReplaceFileContents(const char* path, const void* data, size_t size) {
    CFile file;
    // Declared after file and so destroyed before it. If a write throws, this destructor removes
    // the temporary file and the target keeps its old contents.
    WriteAside aside(path);
    aside.Open(file);
    const auto* p = static_cast<const uint8_t*>(data);
    try {
        while (size > 0) {
            // Write takes a 32-bit count, so the data goes in pieces of at most 1 GiB; 2.5 GiB
            // takes three. A size of zero skips the loop and leaves an empty file.
            const uint32_t n = static_cast<uint32_t>(std::min<size_t>(size, 1u << 30));
            file.Write(p, n);
            p += n;
            size -= n;
        }
    } catch (const CFileException& e) {
        throw MakeFileException(e.m_lOsError ? static_cast<int>(e.m_lOsError) : EIO,
                                aside.GetFsPath(), "Cannot write file");
    }
    aside.Commit();
}

void SyncFolderOf(const char* path) {
    const std::string folder = FsDirName(ToFsPath(path));
    if (const int osError = FsyncFolder(folder))
        throw MakeFileException(osError, folder, "Cannot flush folder");
}

std::vector<uint8_t> ReadWholeFile(const char* path) {
    CFile file(path, CFile::modeRead);
    std::vector<uint8_t> data;
    // The length is a hint only: the file may change while it is read, and some report none.
    const uint64_t hint = file.GetLength();
    constexpr uint32_t kChunk = 1u << 20;
    // From 1 TiB on, the reported length is not believed enough to reserve memory; the buffer then
    // grows with what is really read.
    if (hint < (uint64_t{1} << 40)) data.reserve(static_cast<size_t>(hint));
    for (;;) {
        const size_t used = data.size();
        // What the length promises and one byte more, which shows a file that grew; then chunks.
        const uint32_t want = static_cast<uint32_t>(
            std::min<uint64_t>(hint > used ? hint - used + 1 : kChunk, 1u << 30));
        // The buffer is widened for the request and cut to what came. With a length of 100 the
        // first pass asks for 101, gets 100 and ends the loop; with a reported length of 0 it goes
        // in chunks of 1 MiB.
        data.resize(used + want);
        const uint32_t got = file.Read(data.data() + used, want);
        data.resize(used + got);
        // Read stops short only at the end of the file.
        if (got < want) break;
    }
    file.Close();
    return data;
}

} // namespace fw
