#include "framework/core/ProcessLock.h"

#include "framework/core/Exceptions.h"
#include "framework/core/Folders.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace fw {
namespace {

bool ValidName(const char* name) {
    if (!name || !*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    for (const char* p = name; *p; ++p) {
        const char c = *p;
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// The lock file's path; empty when the runtime folder cannot be had.
std::string LockPath(const char* name) {
    try {
        return XdgRuntimeDir() + "/" + name + ".lock";
    } catch (const CException&) {
        return {};
    }
}

int OpenLockFile(const std::string& path, int flags) {
    int fd;
    do fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
    while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

ProcessLock::~ProcessLock() {
    Release();
}

bool ProcessLock::Acquire(const char* name) {
    if (m_fd >= 0 && ValidName(name) && m_name == name) return true;
    Release();
    if (!ValidName(name)) return false;
    const std::string path = LockPath(name);
    if (path.empty()) return false;
    const int fd = OpenLockFile(path, O_RDWR | O_CREAT);
    if (fd < 0) return false;

    // Only a test by IsHeld holds the lock alone, and only for a moment: wait for it, but not for a
    // stranger that keeps it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0) break;
        if ((errno != EWOULDBLOCK && errno != EINTR) ||
            std::chrono::steady_clock::now() > deadline) {
            ::close(fd);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_fd = fd;
    m_name = name;
    return true;
}

void ProcessLock::Release() {
    if (m_fd < 0) return;
    ::close(m_fd); // closing the only descriptor drops the lock
    m_fd = -1;
    m_name.clear();
}

bool ProcessLock::IsHeld(const char* name) {
    if (!ValidName(name)) return false;
    const std::string path = LockPath(name);
    if (path.empty()) return false;
    const int fd = OpenLockFile(path, O_RDONLY);
    if (fd < 0) return false; // no lock file: nobody ever held it
    int rc;
    do rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    const bool held = rc != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

} // namespace fw
