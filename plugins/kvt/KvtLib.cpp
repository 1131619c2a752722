/*
 * Describes the plugin to the shared time-series code through one constant table, which loading
 * hands over. Loading and unloading must pass the same state object, the only link between them
 * here. The library object and the device are given as functions, so building the table creates
 * neither.
 */
#include "plugins/kvt/KvtLib.h"

#include "framework/core/DynLinkLibrary.h"
#include "plugins/kvt/KvtDevice.h"
#include "plugins/kvt/KvtResources.h"
#include "plugins/kvt/KvtTgraph.h"
#include "plugins/timeseries/PluginLibrary.h"

namespace {

// The library object: the library's place in the resource chain.
class CKexkvtLib final : public CDynLinkLibrary {
    DECLARE_DYNAMIC(CKexkvtLib)
public:
    CKexkvtLib() : CDynLinkLibrary("Kexkvt") {}
};
IMPLEMENT_DYNAMIC(CKexkvtLib, CDynLinkLibrary)

constexpr ts::StoredClass kStoredClasses[] = {
    // written into object files
    {"CKvtTgraph", 0, RUNTIME_CLASS(CKvtTgraph), false},
    // read from older files only
    {"CKvtGraph", 0, nullptr, true},
};

CDynLinkLibrary* MakeLibrary() {
    return new CKexkvtLib;
}

CDeviceType* MakeDevice() {
    return new CKvtDevice;
}

// Designated initialisers must follow the order in which the struct declares its members, or this
// does not compile.
const ts::LibraryContents kContents = {
    .name = "Kexkvt",
    .typeNumber = DEVTYPE_KVT,
    .makeLibrary = MakeLibrary,
    .addResources = AddKvtResources,
    .storedClasses = kStoredClasses,
    .makeDevice = MakeDevice,
};

ts::LibraryState g_library;

} // namespace

void LoadKvtLib() {
    ts::StartLibrary(g_library, kContents);
}

void EndKvtLib() {
    ts::EndLibrary(g_library);
}

std::span<const ts::StoredClass> KvtStoredClasses() {
    return kStoredClasses;
}
