/*
 * Swaps the store of each settings root for one whose backend only records what is saved.
 * PutInMemory installs the new store and returns the old one, which the destructor puts back. Each
 * Root record is shared between the MemorySettings object and its backend, so saves show up in
 * Writes and Written, and FailWrites reaches a store already in use. Nested objects must end in
 * reverse order, since each restores what it found.
 */
#include "framework/testsupport/MemorySettings.h"

#include "framework/core/Exceptions.h"

#include <cerrno>

namespace fw::test {

struct MemorySettings::Root {
    int writes = 0;
    std::string written;
    bool fail = false;
};

namespace {

class CountingBackend final : public RegistryBackend {
public:
    explicit CountingBackend(std::shared_ptr<MemorySettings::Root> root) : root_(std::move(root)) {}
    std::optional<std::string> Load() override { return std::nullopt; }
    void Save(const std::string& text) override {
        // Thrown before anything is recorded, so a failed save leaves the count and the last
        // written text as they were.
        if (root_->fail)
            throw CFileException(CFileException::diskFull, ENOSPC, "memory",
                                 "The settings cannot be written (no room left)");
        ++root_->writes;
        root_->written = text;
    }
    void KeepOriginal() override {}
    std::string Where() const override { return "memory"; }

private:
    std::shared_ptr<MemorySettings::Root> root_;
};

std::shared_ptr<RegistryStore> PutInMemory(RegRoot root,
                                           const std::shared_ptr<MemorySettings::Root>& state) {
    return RegistryStore::Replace(
        root, std::make_shared<RegistryStore>(root, std::make_unique<CountingBackend>(state)));
}

} // namespace

// The records must exist before PutInMemory hands them to the backends, so they are declared ahead
// of the previous stores.
MemorySettings::MemorySettings()
    : user_(std::make_shared<Root>()), machine_(std::make_shared<Root>()),
      previousUser_(PutInMemory(RegRoot::CurrentUser, user_)),
      previousMachine_(PutInMemory(RegRoot::LocalMachine, machine_)) {}

MemorySettings::~MemorySettings() {
    RegistryStore::Replace(RegRoot::CurrentUser, std::move(previousUser_));
    RegistryStore::Replace(RegRoot::LocalMachine, std::move(previousMachine_));
}

std::string MemorySettings::Text(RegRoot root) const {
    // Asks the store installed now, which inside a nested object is the nested one's; Written
    // reads this object's own record.
    return RegistryStore::Current(root)->Text();
}

const MemorySettings::Root& MemorySettings::Of(RegRoot root) const {
    return root == RegRoot::CurrentUser ? *user_ : *machine_;
}

int MemorySettings::Writes(RegRoot root) const {
    return Of(root).writes;
}

std::string MemorySettings::Written(RegRoot root) const {
    return Of(root).written;
}

void MemorySettings::FailWrites(RegRoot root, bool fail) {
    (root == RegRoot::CurrentUser ? *user_ : *machine_).fail = fail;
}

} // namespace fw::test
