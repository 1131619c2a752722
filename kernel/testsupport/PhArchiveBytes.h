#pragma once
// Test helpers for archive forms: expected bytes built field by field as a layout states them
// (little-endian), and objects stored and loaded through an archive in memory.

#include "framework/core/Archive.h"
#include "framework/core/File.h"
#include "framework/core/Object.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace phtest {

using Bytes = std::vector<uint8_t>;

struct ByteBuilder {
    std::vector<uint8_t> bytes;

    ByteBuilder& U8(uint8_t x) {
        bytes.push_back(x);
        return *this;
    }
    ByteBuilder& U16(uint16_t x) { return U8(x & 0xFF).U8(static_cast<uint8_t>(x >> 8)); }
    ByteBuilder& U32(uint32_t x) { return U16(x & 0xFFFF).U16(static_cast<uint16_t>(x >> 16)); }
    ByteBuilder& I32(int32_t x) { return U32(static_cast<uint32_t>(x)); }
    ByteBuilder& I64(int64_t x) {
        const auto u = static_cast<uint64_t>(x);
        return U32(static_cast<uint32_t>(u)).U32(static_cast<uint32_t>(u >> 32));
    }
    ByteBuilder& F32(float x) { return U32(std::bit_cast<uint32_t>(x)); }
    ByteBuilder& F64(double x) {
        const auto u = std::bit_cast<uint64_t>(x);
        return U32(static_cast<uint32_t>(u)).U32(static_cast<uint32_t>(u >> 32));
    }
    // A fixed character field: the text, then zeros up to its size.
    ByteBuilder& Text(const char* text, size_t size) {
        const size_t n = std::strlen(text);
        for (size_t i = 0; i < size; ++i) bytes.push_back(i < n ? static_cast<uint8_t>(text[i]) : 0);
        return *this;
    }
    ByteBuilder& Raw(const std::vector<uint8_t>& raw) {
        bytes.insert(bytes.end(), raw.begin(), raw.end());
        return *this;
    }
    // A class met for the first time in an archive: new-class tag, schema, the name.
    ByteBuilder& NewClass(const char* name, uint16_t schema = 0) {
        U16(0xFFFF).U16(schema).U16(static_cast<uint16_t>(std::strlen(name)));
        for (const char* p = name; *p; ++p) U8(static_cast<uint8_t>(*p));
        return *this;
    }
};

// The bytes an object's own Serialize writes.
template <class T> std::vector<uint8_t> StoreSerialized(T& object) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    object.Serialize(ar);
    ar.Close();
    return file.Detach();
}

// Reads an object's own record back (throws what the archive throws).
template <class T> void LoadSerialized(T& object, std::vector<uint8_t> bytes) {
    CMemFile file(std::move(bytes));
    CArchive ar(&file, CArchive::load);
    object.Serialize(ar);
}

// The bytes of an object written by reference, with its class.
inline std::vector<uint8_t> StoreObject(const CObject* object) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar.WriteObject(object);
    ar.Close();
    return file.Detach();
}

// The object of class `cls` (T's run-time class) read by class name; null when the archive holds
// another kind (throws what the archive throws).
template <class T>
std::unique_ptr<T> LoadObject(const CRuntimeClass* cls, std::vector<uint8_t> bytes) {
    CMemFile file(std::move(bytes));
    CArchive ar(&file, CArchive::load);
    std::unique_ptr<CObject> object(ar.ReadObject(cls));
    if (!object || !object->IsKindOf(cls)) return nullptr;
    return std::unique_ptr<T>(static_cast<T*>(object.release()));
}

} // namespace phtest
