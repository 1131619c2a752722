/*
 * Describes the Zukor library to the shared plug-in start and end. The load function passes
 * kContents to the start, which records the library object and device type in g_library; the end
 * function clears them from there.
 */
#include "plugins/zukor/ZukorLib.h"

#include "framework/core/DynLinkLibrary.h"
#include "plugins/timeseries/PluginLibrary.h"
#include "plugins/zukor/ZukorDevice.h"
#include "plugins/zukor/ZukorResources.h"

namespace {

// The library object: the library's place in the resource chain.
class CKexzukorLib final : public CDynLinkLibrary {
    DECLARE_DYNAMIC(CKexzukorLib)
public:
    CKexzukorLib() : CDynLinkLibrary("Kexzukor") {}
};
IMPLEMENT_DYNAMIC(CKexzukorLib, CDynLinkLibrary)

constexpr ts::StoredClass kStoredClasses[] = {
    // written into object files
    {"CZukorTgraph", 0, nullptr, false},
    // read from older files only
    {"CZukorGraph", 0, nullptr, true},
};

CDynLinkLibrary* MakeLibrary() {
    return new CKexzukorLib;
}

CDeviceType* MakeDevice() {
    return new CZukorDevice;
}

// Neither stored class has a run-time class yet, so the start registers none and both names stay
// unknown.
const ts::LibraryContents kContents = {
    .name = "Kexzukor",
    .typeNumber = DEVTYPE_ZUKOR,
    .makeLibrary = MakeLibrary,
    .addResources = AddZukorResources,
    .storedClasses = kStoredClasses,
    .makeDevice = MakeDevice,
};

ts::LibraryState g_library;

} // namespace

void LoadZukorLib() {
    // After a refusal g_library is empty and a later EndZukorLib has nothing to do.
    ts::StartLibrary(g_library, kContents);
}

void EndZukorLib() {
    ts::EndLibrary(g_library);
}

std::span<const ts::StoredClass> ZukorStoredClasses() {
    return kStoredClasses;
}
