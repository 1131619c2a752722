#pragma once
// CObject and its run-time classes: the name, schema and base that archives store and that
// IsKindOf tests, and the factory that re-creates an object from its stored class name.
//
// A class joins with the macros below; the name-to-class registry is filled explicitly by each
// library's start function, never by static registration objects:
//
//     class CFoo : public CObject {                  // Foo.h
//         DECLARE_SERIAL(CFoo)
//     public:
//         void Serialize(CArchive& ar) override;
//     };
//     IMPLEMENT_SERIAL(CFoo, CObject, 0)             // Foo.cpp, with Archive.h included
//     fw::RegisterClasses({RUNTIME_CLASS(CFoo)});    // the library's start function
//
// RUNTIME_CLASS gives a `const CRuntimeClass*`.
// Class names and schemas that reach a file are part of the file format.

#include <initializer_list>
#include <span>

class CArchive;
class CObject;

namespace fw {
// The schema of a class that cannot be archived.
inline constexpr unsigned kNoSchema = 0xFFFF;
} // namespace fw

// What a class tells about itself. Constant data, filled by the IMPLEMENT_ macros.
struct CRuntimeClass {
    const char* m_lpszClassName;
    // The schema written with the class; 0xFFFF for a class that cannot be archived.
    unsigned m_wSchema;
    // Makes a new object of the class; null for a class that cannot be created dynamically.
    CObject* (*m_pfnCreateObject)();
    // Null only for CObject.
    const CRuntimeClass* m_pBaseClass;

    // A new object, or null when the class has no factory.
    CObject* CreateObject() const;
    // True for this class itself and for every class it derives from.
    bool IsDerivedFrom(const CRuntimeClass* pBaseClass) const;

    // The registered class of that name (case matters), or null.
    static const CRuntimeClass* FromName(const char* lpszClassName);
    // A new object of the registered class of that name; null when there is none or it has no
    // factory.
    static CObject* CreateObject(const char* lpszClassName);
};

class CObject {
public:
    static const CRuntimeClass classCObject;

    virtual ~CObject() = default;
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    virtual const CRuntimeClass* GetRuntimeClass() const;
    // Stores or loads the object's own data; CObject has none.
    virtual void Serialize(CArchive& ar);

    bool IsKindOf(const CRuntimeClass* pClass) const;
    bool IsSerializable() const;

protected:
    CObject() = default;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

// --- Declarations (inside the class body; they leave the access at public) ---

#define DECLARE_DYNAMIC(class_name)                                                                \
public:                                                                                            \
    static const CRuntimeClass class##class_name;                                                  \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                                              \
    DECLARE_DYNAMIC(class_name)                                                                    \
    static CObject* CreateObject();

// A serialisable class also gets `ar >> pFoo` for a CFoo*, which reads an object of CFoo or of a
// class derived from it (else CArchiveException::badClass).
#define DECLARE_SERIAL(class_name)                                                                 \
    DECLARE_DYNCREATE(class_name)                                                                  \
    friend CArchive& operator>>(CArchive& ar, class_name*& pOb);

// --- Definitions (in the class's .cpp) ---

#define FW_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, factory)                    \
    const CRuntimeClass class_name::class##class_name = {#class_name, (schema), (factory),         \
                                                         RUNTIME_CLASS(base_class_name)};          \
    const CRuntimeClass* class_name::GetRuntimeClass() const {                                     \
        return RUNTIME_CLASS(class_name);                                                          \
    }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                             \
    FW_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, fw::kNoSchema, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                           \
    CObject* class_name::CreateObject() {                                                          \
        return new class_name;                                                                     \
    }                                                                                              \
    FW_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, fw::kNoSchema, class_name::CreateObject)

// The operator>> needs framework/core/Archive.h included where this is used.
#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                                     \
    CObject* class_name::CreateObject() {                                                          \
        return new class_name;                                                                     \
    }                                                                                              \
    FW_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, (wSchema), class_name::CreateObject)    \
    CArchive& operator>>(CArchive& ar, class_name*& pOb) {                                         \
        pOb = static_cast<class_name*>(ar.ReadObject(RUNTIME_CLASS(class_name)));                  \
        return ar;                                                                                 \
    }

namespace fw {

// Adds classes to the by-name registry that archives create objects from. Registering a class
// again is harmless; a name already taken by another class throws CException and registers none
// of the list.
void RegisterClasses(std::initializer_list<const CRuntimeClass*> classes);
void RegisterClasses(std::span<const CRuntimeClass* const> classes);

// The framework's own serialisable classes (CObArray, CByteArray, CWordArray, CDWordArray).
void RegisterFrameworkClasses();

} // namespace fw
