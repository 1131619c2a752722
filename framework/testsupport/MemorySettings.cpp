#include "framework/testsupport/MemorySettings.h"

namespace fw::test {

namespace {

std::shared_ptr<RegistryStore> PutInMemory(RegRoot root) {
    return RegistryStore::Replace(root, RegistryStore::MakeInMemory(root));
}

} // namespace

MemorySettings::MemorySettings()
    : previousUser_(PutInMemory(RegRoot::CurrentUser)),
      previousMachine_(PutInMemory(RegRoot::LocalMachine)) {}

MemorySettings::~MemorySettings() {
    RegistryStore::Replace(RegRoot::CurrentUser, std::move(previousUser_));
    RegistryStore::Replace(RegRoot::LocalMachine, std::move(previousMachine_));
}

std::string MemorySettings::Text(RegRoot root) const {
    return RegistryStore::Current(root)->Text();
}

} // namespace fw::test
