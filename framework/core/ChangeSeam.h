#pragma once
// A seam in the changing calls of a file layer, for tests of what a crash leaves behind. A layer
// passes it before each call that changes what is on disk (write, truncate, rename, remove,
// flush); once armed, the n-th pass ends the process at once (_exit, nothing flushed or
// unwound) or holds it until it is told to go on. Unarmed, a pass only counts.

#include "framework/core/File.h"

#include <cstdint>

namespace fw {

enum class SeamAction {
    exit, // _exit(kSeamExitCode)
    wait, // writes "held\n" to the report descriptor, then waits for one byte on the resume one
};

inline constexpr int kSeamExitCode = 77;

// From now on the `n`-th pass (1 the next one) runs the action first; 0 disarms. The counter
// starts again at 0.
void ArmChangeSeam(uint32_t n, SeamAction action, int reportFd = 1, int resumeFd = 0);
// The passes since the last ArmChangeSeam, and those of them before a flush (of a file or a
// folder).
uint32_t ChangeSeamPasses();
uint32_t ChangeSeamFlushes();
// Before each changing call of the layer; `flush` for the calls that force data to the disk.
void PassChangeSeam(bool flush = false);

// A file whose changing calls (Write, SetLength, Flush) pass the seam first.
class SeamFile : public CFile {
public:
    void Write(const void* buffer, uint32_t count) override;
    void SetLength(uint64_t length) override;
    void Flush() override;
};

// The changing file-system calls of the layer, each passing the seam first.
void SeamRemove(const char* path);
void SeamReplace(const char* from, const char* to);
void SeamSyncFolderOf(const char* path);

} // namespace fw
