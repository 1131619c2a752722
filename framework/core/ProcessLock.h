#pragma once
// A named marker that a process holds while it runs and other processes can test: an advisory lock
// (flock) on "<XdgRuntimeDir>/<name>.lock". Holders share the lock, so every running instance keeps
// the name held and it is free exactly when none runs; the lock goes with the process, even when it
// crashes.

#include <string>

namespace fw {

class ProcessLock final {
public:
    ProcessLock() = default;
    ~ProcessLock();
    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;

    // Takes the lock on `name` (letters, digits, '-', '_', '.'; no path); false when it cannot be
    // taken or the name is not allowed. A lock held on another name is released first.
    bool Acquire(const char* name);
    void Release();
    bool IsAcquired() const { return m_fd >= 0; }

    // Whether any process (this one included) holds the lock on `name`.
    static bool IsHeld(const char* name);

private:
    int m_fd = -1;
    std::string m_name;
};

} // namespace fw
