#pragma once
// Helpers of the event tests: archive bytes built field by field, and events stored and loaded by
// class name.

#include "framework/core/Archive.h"
#include "framework/core/File.h"
#include "kernel/present/PhEvent.h"
#include "kernel/present/PhPwoffEvent.h"
#include "kernel/present/PhTlgEvent.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace eventtest {

// Little-endian archive bytes, appended field by field.
struct Bytes {
    std::vector<uint8_t> v;

    Bytes& U8(uint8_t x) {
        v.push_back(x);
        return *this;
    }
    Bytes& U16(uint16_t x) { return U8(x & 0xFF).U8(x >> 8); }
    Bytes& U32(uint32_t x) { return U16(x & 0xFFFF).U16(x >> 16); }
    Bytes& I64(int64_t x) {
        const auto u = static_cast<uint64_t>(x);
        return U32(static_cast<uint32_t>(u)).U32(static_cast<uint32_t>(u >> 32));
    }
    // A class seen for the first time: new-class tag, schema 0, the name.
    Bytes& NewClass(const char* name) {
        U16(0xFFFF).U16(0).U16(static_cast<uint16_t>(std::strlen(name)));
        for (const char* p = name; *p; ++p) U8(static_cast<uint8_t>(*p));
        return *this;
    }
    // The fields of CPhEvent.
    Bytes& Event(uint32_t flags, int32_t type, int64_t time) {
        return U32(flags).U32(static_cast<uint32_t>(type)).I64(time);
    }
};

inline void RegisterEventClasses() {
    fw::RegisterFrameworkClasses();
    fw::RegisterClasses(
        {RUNTIME_CLASS(CPhEvent), RUNTIME_CLASS(CPhTlgEvent), RUNTIME_CLASS(CPhPwoffEvent)});
}

inline std::vector<uint8_t> StoreObject(const CObject* object) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar.WriteObject(object);
    ar.Close();
    return file.Detach();
}

// The object of class `cls` (T's run-time class) read by class name (throws what the archive
// throws).
template <class T>
std::unique_ptr<T> LoadObject(const CRuntimeClass* cls, std::vector<uint8_t> bytes) {
    CMemFile file(std::move(bytes));
    CArchive ar(&file, CArchive::load);
    std::unique_ptr<CObject> object(ar.ReadObject(cls));
    if (!object || !object->IsKindOf(cls)) return nullptr;
    return std::unique_ptr<T>(static_cast<T*>(object.release()));
}

} // namespace eventtest
