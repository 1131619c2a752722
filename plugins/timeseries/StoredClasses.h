#pragma once
// The run-time classes whose names a library's records carry in object files. Archives store an
// object with its class name and schema and re-create it by that name, so the names are part of
// the file format: each library keeps them in one list, with the class that answers to each
// (null until that class is built; the name then reads as an unknown class).

#include "framework/core/Object.h"

#include <span>
#include <vector>

namespace ts {

struct StoredClass {
    const char* name;
    unsigned schema;
    const CRuntimeClass* runtimeClass; // null: not built yet
    bool olderFilesOnly;               // read from older files, never written
};

// The classes of the list that are built, for the by-name registry. Throws CException when a
// class's own name or schema differs from its line.
std::vector<const CRuntimeClass*> BuiltClasses(std::span<const StoredClass> list);

} // namespace ts
