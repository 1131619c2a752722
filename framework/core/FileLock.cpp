// Opening for one whole operation under a lock that waits, the identity of an open file, and the
// rename that replaces.

#include "framework/core/File.h"
#include "framework/core/Path.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Takes the lock, polling until the deadline; 0 or the errno of the failure.
int LockUntil(int fd, int lock, Clock::time_point deadline) {
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (::flock(fd, lock | LOCK_NB) == 0) return 0;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return errno;
        const auto now = Clock::now();
        if (now >= deadline) return EWOULDBLOCK;
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

// Whether the path (relative to the folder dirFd) still names the open file (`opened`: its
// status as opened; device and inode of a descriptor never change). `byPath`: the path's status.
bool PathNamesFile(int dirFd, const std::string& path, const struct stat& opened,
                   struct stat& byPath) {
    return ::fstatat(dirFd, path.c_str(), &byPath, 0) == 0 && byPath.st_dev == opened.st_dev &&
           byPath.st_ino == opened.st_ino;
}

} // namespace

bool CFile::OpenLocked(const char* path, unsigned flags, CFileException* error, int waitMs) {
    const int osError = BeginOpen(path);
    if (osError) return FailOpen(osError, error);
    return LockOpened(AT_FDCWD, m_fsPath, flags, error, waitMs);
}

bool CFile::OpenLockedAt(int dirFd, const std::string& fsName, const char* path, unsigned flags,
                         CFileException* error, int waitMs, struct stat* status) {
    int osError = BeginOpen(path);
    if (!osError && fsName.empty()) osError = ENOENT;
    if (osError) return FailOpen(osError, error);
    return LockOpened(dirFd, fsName, flags, error, waitMs, status);
}

bool CFile::LockOpened(int dirFd, const std::string& fsName, unsigned flags, CFileException* error,
                       int waitMs, struct stat* status) {
    const int lock = (flags & 0x3) != modeRead ? LOCK_EX : LOCK_SH;
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs < 0 ? 0 : waitMs);

    for (;;) {
        int osError = 0;
        struct stat opened {
        }, byPath{};
        const int fd = OpenFd(flags, &osError, dirFd, fsName.c_str(), &opened);
        if (fd < 0) return FailOpen(osError, error);
        if ((osError = LockUntil(fd, lock, deadline)) != 0) {
            ::close(fd);
            return FailOpen(osError, error);
        }
        if (!PathNamesFile(dirFd, fsName, opened, byPath)) {
            // Renamed over or removed while we waited: the name stands for another file now.
            ::close(fd);
            if (Clock::now() >= deadline) return FailOpen(EWOULDBLOCK, error);
            continue;
        }
        if ((osError = TruncateAsAsked(fd, flags)) != 0) {
            ::close(fd);
            return FailOpen(osError, error);
        }
        if (status) *status = byPath;
        m_fd = fd;
        return true;
    }
}

fw::FileIdentity CFile::GetIdentity() const {
    if (m_fd < 0) ThrowOsError(EBADF, "Cannot get the status of file");
    fw::FileIdentity id;
    struct statx sx {};
    if (::statx(m_fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &sx) == 0) {
        id.device = (uint64_t{sx.stx_dev_major} << 32) | sx.stx_dev_minor;
        id.inode = sx.stx_ino;
        if (sx.stx_mask & STATX_BTIME) {
            id.hasBirth = true;
            id.birthSec = sx.stx_btime.tv_sec;
            id.birthNsec = sx.stx_btime.tv_nsec;
        }
        return id;
    }
    struct stat st;
    if (::fstat(m_fd, &st) != 0) ThrowOsError(errno, "Cannot get the status of file");
    id.device = st.st_dev;
    id.inode = st.st_ino;
    return id;
}

void CFile::Replace(const char* from, const char* to) {
    const std::string fsFrom = fw::ToFsPath(from);
    const std::string fsTo = fw::ToFsPath(to);
    if (::rename(fsFrom.c_str(), fsTo.c_str()) != 0) {
        const std::string action = "Cannot put '" + fsFrom + "' in the place of";
        throw fw::MakeFileException(errno, fsTo, action.c_str());
    }
}
