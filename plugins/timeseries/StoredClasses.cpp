/*
 * Checks a library's stored-class list against the classes themselves and gives the built ones for
 * registration.
 */
#include "plugins/timeseries/StoredClasses.h"

#include "framework/core/Exceptions.h"

#include <cstring>
#include <string>

namespace ts {

std::vector<const CRuntimeClass*> BuiltClasses(std::span<const StoredClass> list) {
    std::vector<const CRuntimeClass*> built;
    for (const StoredClass& line : list) {
        const CRuntimeClass* c = line.runtimeClass;
        if (c == nullptr) continue;
        // One wrong line fails the whole list: a line with schema 1 for a class of schema 0
        // throws.
        if (std::strcmp(c->m_lpszClassName, line.name) != 0 || c->m_wSchema != line.schema)
            throw CException(std::string("stored class ") + line.name + " is answered by " +
                             c->m_lpszClassName);
        built.push_back(c);
    }
    return built;
}

} // namespace ts
