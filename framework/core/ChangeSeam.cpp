/*
 * The wrappers go through PassChangeSeam before they reach CFile or SyncFolderOf, so when the seam
 * acts, the call it stands before has not run yet. One process-wide Seam holds the counters, so
 * all files share one numbering. After a hold ends, the call goes ahead as usual.
 */
#include "framework/core/ChangeSeam.h"

#include <atomic>
#include <cerrno>
#include <unistd.h>

namespace fw {
namespace {

struct Seam {
    std::atomic<uint32_t> passes{0};
    std::atomic<uint32_t> flushes{0};
    std::atomic<uint32_t> at{0};
    SeamAction action = SeamAction::exit;
    int reportFd = 1;
    int resumeFd = 0;
};

Seam& TheSeam() {
    static Seam seam;
    return seam;
}

void Hold(const Seam& seam) {
    static const char kHeld[] = "held\n";
    for (size_t done = 0; done < sizeof kHeld - 1;) {
        const ssize_t n = ::write(seam.reportFd, kHeld + done, sizeof kHeld - 1 - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // End of input, or an error other than an interruption, ends the wait too.
    char go;
    while (::read(seam.resumeFd, &go, 1) < 0 && errno == EINTR) {
    }
}

} // namespace

void ArmChangeSeam(uint32_t n, SeamAction action, int reportFd, int resumeFd) {
    Seam& seam = TheSeam();
    seam.action = action;
    seam.reportFd = reportFd;
    seam.resumeFd = resumeFd;
    seam.passes = 0;
    seam.flushes = 0;
    // Set last, so a thread that reads this number also sees the action and descriptors stored
    // above.
    seam.at = n;
}

uint32_t ChangeSeamPasses() {
    return TheSeam().passes;
}

uint32_t ChangeSeamFlushes() {
    return TheSeam().flushes;
}

void PassChangeSeam(bool flush) {
    Seam& seam = TheSeam();
    if (flush) ++seam.flushes;
    // Threads passing at once get different numbers from the increment. Armed with 3, the third
    // pass acts and the fourth goes straight on.
    const uint32_t pass = ++seam.passes;
    if (seam.at == 0 || pass != seam.at) return;
    if (seam.action == SeamAction::exit) ::_exit(kSeamExitCode);
    Hold(seam);
}

void SeamFile::Write(const void* buffer, uint32_t count) {
    PassChangeSeam();
    CFile::Write(buffer, count);
}

void SeamFile::SetLength(uint64_t length) {
    PassChangeSeam();
    CFile::SetLength(length);
}

void SeamFile::Flush() {
    PassChangeSeam(true);
    CFile::Flush();
}

void SeamRemove(const char* path) {
    PassChangeSeam();
    CFile::Remove(path);
}

void SeamReplace(const char* from, const char* to) {
    PassChangeSeam();
    CFile::Replace(from, to);
}

void SeamSyncFolderOf(const char* path) {
    PassChangeSeam(true);
    SyncFolderOf(path);
}

} // namespace fw
