/*
 * Describes the Wolby library to the shared plug-in start and end. kContents holds its number,
 * makers, resources and stored names, and g_library keeps what the start created until EndWolbyLib
 * empties it.
 */
#include "plugins/wolby/WolbyLib.h"

#include "framework/core/DynLinkLibrary.h"
#include "plugins/timeseries/PluginLibrary.h"
#include "plugins/wolby/WolbyDevice.h"
#include "plugins/wolby/WolbyResources.h"

namespace {

// The library object: the library's place in the resource chain.
class CKexwolbyLib final : public CDynLinkLibrary {
    DECLARE_DYNAMIC(CKexwolbyLib)
public:
    CKexwolbyLib() : CDynLinkLibrary("Kexwolby") {}
};
IMPLEMENT_DYNAMIC(CKexwolbyLib, CDynLinkLibrary)

constexpr ts::StoredClass kStoredClasses[] = {
    // written into object files
    {"CWolbySig", 0, nullptr, false},
    // read from older files only
    {"CWbySignal", 0, nullptr, true},
};

CDynLinkLibrary* MakeLibrary() {
    return new CKexwolbyLib;
}

CDeviceType* MakeDevice() {
    return new CWolbyDevice;
}

const ts::LibraryContents kContents = {
    .name = "Kexwolby",
    .typeNumber = DEVTYPE_WOLBY,
    .makeLibrary = MakeLibrary,
    .addResources = AddWolbyResources,
    .storedClasses = kStoredClasses,
    .makeDevice = MakeDevice,
};

ts::LibraryState g_library;

} // namespace

void LoadWolbyLib() {
    // The result can be dropped: a refusal has shown its message and left g_library empty, so the
    // end then does nothing.
    ts::StartLibrary(g_library, kContents);
}

void EndWolbyLib() {
    ts::EndLibrary(g_library);
}

// The span refers to a static array and stays valid.
std::span<const ts::StoredClass> WolbyStoredClasses() {
    return kStoredClasses;
}
