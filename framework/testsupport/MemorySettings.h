#pragma once
// Puts both settings roots (the current user and the machine) on fresh, empty in-memory stores for
// the lifetime of the object, so that a test neither reads nor writes any settings file; the
// stores in use before are put back at its end. Objects may nest. The stores count their writes
// and can be made to fail them.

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
    // How often a root was written (each write is the whole file), and what its last write held
    // (empty before the first).
    int Writes(fw::RegRoot root) const;
    std::string Written(fw::RegRoot root) const;
    // Makes the root's writes fail, as on a full disk, until called again with false.
    void FailWrites(fw::RegRoot root, bool fail);

    struct Root;

private:
    std::shared_ptr<Root> user_;
    std::shared_ptr<Root> machine_;
    std::shared_ptr<fw::RegistryStore> previousUser_;
    std::shared_ptr<fw::RegistryStore> previousMachine_;

    const Root& Of(fw::RegRoot root) const;
};

} // namespace fw::test
