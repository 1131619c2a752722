/*
 * Describes the Brixo plugin to the shared time-series library code in one constant table: name,
 * type number, resource function, stored class names and two factories. LoadBrixoLib and
 * EndBrixoLib pass the same g_library object to the shared start and end calls, so they belong
 * together as a pair.
 */
#include "plugins/brixo/BrixoLib.h"

#include "framework/core/DynLinkLibrary.h"
#include "plugins/brixo/BrixoDevice.h"
#include "plugins/brixo/BrixoResources.h"
#include "plugins/timeseries/PluginLibrary.h"

namespace {

// The library object: the library's place in the resource chain.
class CKexbrixoLib final : public CDynLinkLibrary {
    DECLARE_DYNAMIC(CKexbrixoLib)
public:
    CKexbrixoLib() : CDynLinkLibrary("Kexbrixo") {}
};
IMPLEMENT_DYNAMIC(CKexbrixoLib, CDynLinkLibrary)

constexpr ts::StoredClass kStoredClasses[] = {
    // written into object files
    {"CBrixoTgraph", 0, nullptr, false},
    {"CBrixoTlgs", 0, nullptr, false},
    {"CBrixoEvent", 0, nullptr, false},
    // read from older files only
    {"CBrixoGraph", 0, nullptr, true},
    {"CHdoSignal", 0, nullptr, true},
};

CDynLinkLibrary* MakeLibrary() {
    return new CKexbrixoLib;
}

CDeviceType* MakeDevice() {
    return new CBrixoDevice;
}

const ts::LibraryContents kContents = {
    .name = "Kexbrixo",
    .typeNumber = DEVTYPE_BRIXO,
    .makeLibrary = MakeLibrary,
    .addResources = AddBrixoResources,
    .storedClasses = kStoredClasses,
    .makeDevice = MakeDevice,
};

ts::LibraryState g_library;

} // namespace

void LoadBrixoLib() {
    ts::StartLibrary(g_library, kContents);
}

void EndBrixoLib() {
    ts::EndLibrary(g_library);
}

// The span views a constant array with static storage, so it stays valid for the whole run and the
// caller frees nothing.
std::span<const ts::StoredClass> BrixoStoredClasses() {
    return kStoredClasses;
}
