#pragma once
// The start and end of a recorder plug-in library. The program calls each library's load
// function once, in the device-type table's order; the start puts the library object (with the
// library's resources) into the resource chain, creates the one device type, which enters the
// kernel's table, and registers the classes whose names the library's records carry in object
// files. The end, called after the application's exit step, takes the type out of the table,
// deletes it and takes the library out of the chain.
//
// A type the table refuses (full, or its number registered by another library) or a class name
// taken by another library ends the start with a message; the program goes on without the
// library. Nothing throws out of the start.

#include "plugins/timeseries/StoredClasses.h"

#include <cstdint>
#include <span>

class CDeviceType;
class CDynLinkLibrary;

namespace fw {
class ResourceModule;
}

namespace ts {

// What one library brings.
struct LibraryContents {
    const char* name;                          // its module in the resource chain: "Kexkvt"
    int32_t typeNumber;                        // the number its device type registers
    CDynLinkLibrary* (*makeLibrary)();         // the library object
    void (*addResources)(fw::ResourceModule&); // strings, menus, icons, dialogs
    std::span<const StoredClass> storedClasses;
    CDeviceType* (*makeDevice)();
};

// A library between its start and its end; both pointers null while it is not started.
struct LibraryState {
    CDynLinkLibrary* library = nullptr;
    CDeviceType* device = nullptr;
};

// The library start; true when the library is started (also when it was already). False after
// a message when it was refused; the state is then empty.
bool StartLibrary(LibraryState& state, const LibraryContents& contents);
// The library end; nothing when it is not started.
void EndLibrary(LibraryState& state);

} // namespace ts
