/*
 * Starts one plug-in library in steps that can be taken back: first the library object, then its
 * device type, then the stored classes. StartLibrary fills the caller's LibraryState only after
 * the last step has succeeded, so a refusal undoes the earlier ones and leaves the state empty.
 * EndLibrary takes the type and the library away in reverse order.
 */
#include "plugins/timeseries/PluginLibrary.h"

#include "framework/core/DynLinkLibrary.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Object.h"
#include "kernel/base/PhMessages.h"
#include "kernel/records/DeviceType.h"

#include <new>

namespace ts {

namespace {

// Errors show with OK and Cancel, as every message of the plug-ins does.
constexpr unsigned kErrorStyle = 1;

void Refuse(unsigned stringId, const LibraryContents& contents) {
    CString text;
    text.Format(LoadChars(stringId), contents.name, static_cast<int>(contents.typeNumber));
    PropsMsg(text, kErrorStyle);
}

bool IsListed(const CDeviceType* device) {
    for (int i = 0; i < GetDeviceTypeCount(); ++i)
        if (GetDeviceTypeViaIndex(i) == device) return true;
    return false;
}

// The device type entered in the table, or null after a message.
CDeviceType* MakeDevice(const LibraryContents& contents) {
    // Checked before the device is made, because its constructor already enters it in the table.
    if (GetDeviceType(contents.typeNumber) != nullptr) {
        Refuse(IDS_DEVTYPE_NUMBER_TAKEN, contents);
        return nullptr;
    }
    CDeviceType* device = nullptr;
    try {
        device = contents.makeDevice();
    } catch (const CException&) {
        device = nullptr; // a full table throws from the constructor
    } catch (const std::bad_alloc&) {
        device = nullptr;
    }
    // An object may come back without a place in the table; nothing could find it there, so it
    // counts as refused.
    if (device != nullptr && !IsListed(device)) {
        delete device;
        device = nullptr;
    }
    if (device == nullptr) Refuse(IDS_DEVTYPE_TABLE_FULL, contents);
    return device;
}

} // namespace

bool StartLibrary(LibraryState& state, const LibraryContents& contents) {
    if (state.library != nullptr) return true;
    CDynLinkLibrary* library = contents.makeLibrary();
    if (contents.addResources) contents.addResources(library->Module());
    CDeviceType* device = MakeDevice(contents);
    if (device == nullptr) {
        delete library;
        return false;
    }
    try {
        fw::RegisterClasses(BuiltClasses(contents.storedClasses));
    } catch (const CException&) {
        // Out of the table before the delete, or the table would keep a pointer to a deleted
        // object.
        RemoveDeviceType(device);
        delete device;
        Refuse(IDS_PLUGIN_CLASSES_TAKEN, contents);
        delete library;
        return false;
    }
    state.library = library;
    state.device = device;
    return true;
}

// Nulling both pointers makes a second call harmless. Registered classes are not touched here.
void EndLibrary(LibraryState& state) {
    if (state.device != nullptr) {
        RemoveDeviceType(state.device);
        delete state.device;
        state.device = nullptr;
    }
    delete state.library;
    state.library = nullptr;
}

} // namespace ts
