/*
 * Registers the Qumar plug-in through the start and end that ts provides. A constant description
 * names the library and the functions that make its objects, and one state object links
 * LoadQumarLib with EndQumarLib, so both must pass the same one.
 */
#include "plugins/qumar/QumarLib.h"

#include "framework/core/DynLinkLibrary.h"
#include "plugins/qumar/QumarDevice.h"
#include "plugins/qumar/QumarResources.h"
#include "plugins/timeseries/PluginLibrary.h"

namespace {

// The library object: the library's place in the resource chain.
class CKexqumarLib final : public CDynLinkLibrary {
    DECLARE_DYNAMIC(CKexqumarLib)
public:
    CKexqumarLib() : CDynLinkLibrary("Kexqumar") {}
};
IMPLEMENT_DYNAMIC(CKexqumarLib, CDynLinkLibrary)

constexpr ts::StoredClass kStoredClasses[] = {
    // written into object files
    {"CQumarSig", 0, nullptr, false},
    // read from older files only
    {"CQumSignal", 0, nullptr, true},
};

CDynLinkLibrary* MakeLibrary() {
    return new CKexqumarLib;
}

CDeviceType* MakeDevice() {
    return new CQumarDevice;
}

const ts::LibraryContents kContents = {
    .name = "Kexqumar",
    .typeNumber = DEVTYPE_QUMAR,
    .makeLibrary = MakeLibrary,
    .addResources = AddQumarResources,
    .storedClasses = kStoredClasses,
    .makeDevice = MakeDevice,
};

ts::LibraryState g_library;

} // namespace

void LoadQumarLib() {
    ts::StartLibrary(g_library, kContents);
}

void EndQumarLib() {
    ts::EndLibrary(g_library);
}

// The span views a static table, so it stays valid and can be read whether or not the library is
// started.
std::span<const ts::StoredClass> QumarStoredClasses() {
    return kStoredClasses;
}
