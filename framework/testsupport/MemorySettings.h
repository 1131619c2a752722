#pragma once
// Puts both settings roots (the current user and the machine) on fresh, empty in-memory stores for
// the lifetime of the object, so that a test neither reads nor writes any settings file; the
// stores in use before are put back at its end. Objects may nest.

#include "framework/core/RegistryStore.h"

#include <memory>
#include <string>

namespace fw::test {

class MemorySettings final {
public:
    MemorySettings();
    ~MemorySettings();
    MemorySettings(const MemorySettings&) = delete;
    MemorySettings& operator=(const MemorySettings&) = delete;

    // What a root holds now, in the text form of its file (for checks and failure messages).
    std::string Text(fw::RegRoot root) const;

private:
    std::shared_ptr<fw::RegistryStore> previousUser_;
    std::shared_ptr<fw::RegistryStore> previousMachine_;
};

} // namespace fw::test
