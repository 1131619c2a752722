/*
 * Answers questions about an object's class at run time and creates objects from class records.
 * Records link to their base through m_pBaseClass, and a process-wide map finds them by name.
 * RegisterClasses fills that map, so a class must be registered before FromName or creation by
 * name can find it; one mutex guards both sides.
 */
#include "framework/core/Object.h"

#include "framework/core/Exceptions.h"

#include <map>
#include <mutex>
#include <string>

// CObject is the root: no base, no factory, not archivable.
const CRuntimeClass CObject::classCObject = {"CObject", fw::kNoSchema, nullptr, nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const {
    return RUNTIME_CLASS(CObject);
}

void CObject::Serialize(CArchive&) {}

bool CObject::IsKindOf(const CRuntimeClass* pClass) const {
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

bool CObject::IsSerializable() const {
    return GetRuntimeClass()->m_wSchema != fw::kNoSchema;
}

CObject* CRuntimeClass::CreateObject() const {
    // A class record without a factory, such as CObject's own, gives null.
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
    if (!pBaseClass) return false;
    // The walk starts at the class itself, so a class counts as derived from itself. Records are
    // compared by address, not by name.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass) {
        if (c == pBaseClass) return true;
    }
    return false;
}

namespace {

struct Registry {
    std::mutex mutex;
    // The transparent std::less<> lets a string_view be looked up without building a std::string.
    std::map<std::string, const CRuntimeClass*, std::less<>> byName;
};

// Made on first use, so that no library depends on the order of static initialisation.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

} // namespace

const CRuntimeClass* CRuntimeClass::FromName(const char* lpszClassName) {
    if (!lpszClassName) return nullptr;
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    const auto it = r.byName.find(std::string_view(lpszClassName));
    return it == r.byName.end() ? nullptr : it->second;
}

CObject* CRuntimeClass::CreateObject(const char* lpszClassName) {
    // FromName has released the lock by the time the factory runs, so a constructor may use the
    // registry itself.
    const CRuntimeClass* c = FromName(lpszClassName);
    return c ? c->CreateObject() : nullptr;
}

namespace fw {

void RegisterClasses(std::initializer_list<const CRuntimeClass*> classes) {
    RegisterClasses(std::span<const CRuntimeClass* const>(classes.begin(), classes.size()));
}

void RegisterClasses(std::span<const CRuntimeClass* const> classes) {
    Registry& r = TheRegistry();
    // The lock is held from the checks to the final insertion, so no other thread can register a
    // conflicting name in between.
    std::lock_guard lock(r.mutex);
    // Check the whole list first, so that a conflict registers nothing.
    std::map<std::string_view, const CRuntimeClass*> added;
    for (const CRuntimeClass* c : classes) {
        if (!c || !c->m_lpszClassName || !*c->m_lpszClassName) {
            throw CException("RegisterClasses: a class without a name");
        }
        const std::string_view name = c->m_lpszClassName;
        const auto it = r.byName.find(name);
        const CRuntimeClass* known = it != r.byName.end() ? it->second : nullptr;
        if (!known) {
            // Names earlier in the same list count too; otherwise two different classes sharing a
            // name in one call would go unnoticed.
            const auto a = added.find(name);
            known = a != added.end() ? a->second : nullptr;
        }
        // Registering the same record again is accepted and changes nothing; only a different
        // record under a known name is a conflict.
        if (known && known != c) {
            throw CException("RegisterClasses: the class name " + std::string(name) +
                             " is registered for another class");
        }
        added.emplace(name, c);
    }
    // The keys become owned strings here, while added merely viewed the class names. emplace
    // leaves names already in the map as they are.
    for (const auto& [name, c] : added) r.byName.emplace(std::string(name), c);
}

} // namespace fw
