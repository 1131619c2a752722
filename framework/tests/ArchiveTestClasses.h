#pragma once
// Small serialisable classes for the archive tests, and the byte helpers their golden data uses.

#include "framework/core/Archive.h"
#include "framework/core/Object.h"

class CObArray;

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace fw::test {

// Every live object of the classes below, so that a test of damaged input can free whatever a
// read left behind, however the references in it were tangled.
std::set<const CObject*>& LiveTestObjects();
void DeleteLiveTestObjects();

// Leaves ("leaf <value>") and nodes ("node <id>") in the order they were destroyed.
std::vector<std::string>& DestructionLog();

// Enters its owner into LiveTestObjects for the owner's lifetime.
class Tracked {
public:
    explicit Tracked(const CObject* owner) : m_owner(owner) { LiveTestObjects().insert(owner); }
    ~Tracked() { LiveTestObjects().erase(m_owner); }
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;

private:
    const CObject* m_owner;
};

// An object-file entry as the entry list stores it: 136 bytes, little-endian.
//   0 u16 flags | 2 u32 block offset | 6 u32 block size | 10 i32 depth | 14 i32 device type
//   18 i64 begin | 26 u16 object number | 28 u16 sub-kind | 30 2 bytes | 32 u32 version
//   36 u32 icon | 40 name[64] | 104 connection[32]
class CEmeItem : public CObject {
    DECLARE_SERIAL(CEmeItem)
public:
    void Serialize(CArchive& ar) override;

    uint16_t flags = 0;
    uint32_t offset = 0;
    uint32_t size = 0;
    int32_t depth = 0;
    int32_t type = 0;
    int64_t begin = 0;
    uint16_t number = 0;
    uint16_t subKind = 0;
    char spare[2] = {};
    uint32_t version = 0;
    uint32_t icon = 0;
    char name[64] = {};
    char connection[32] = {};

private:
    Tracked m_tracked{this};
};

// A value: 4 bytes.
class CTestLeaf : public CObject {
    DECLARE_SERIAL(CTestLeaf)
public:
    CTestLeaf() = default;
    explicit CTestLeaf(int32_t v) : value(v) {}
    ~CTestLeaf() override;
    void Serialize(CArchive& ar) override;
    int32_t value = 0;

private:
    Tracked m_tracked{this};
};

// A leaf with a text after the value.
class CTestDerivedLeaf : public CTestLeaf {
    DECLARE_SERIAL(CTestDerivedLeaf)
public:
    void Serialize(CArchive& ar) override;
    CString text;
};

// An i32 id, then its child by reference (owned: deleted with the node unless it is gone
// already, so that damaged input with shared or circular children frees each object once).
class CTestNode : public CObject {
    DECLARE_SERIAL(CTestNode)
public:
    ~CTestNode() override;
    void Serialize(CArchive& ar) override;
    int32_t id = 0;
    CObject* child = nullptr;

private:
    Tracked m_tracked{this};
};

// An owner: two lists of CTestLeaf it owns, then an owned child owner (or null), then an i32 id.
class CTestOwner : public CObject {
    DECLARE_SERIAL(CTestOwner)
public:
    ~CTestOwner() override;
    void Serialize(CArchive& ar) override;
    CObArray* first = nullptr;
    CObArray* second = nullptr;
    CTestOwner* child = nullptr;
    int32_t id = 0;

private:
    Tracked m_tracked{this};
};

// Known to the registry but made without a factory.
class CTestAbstract : public CObject {
    DECLARE_DYNAMIC(CTestAbstract)
};

// Registers the classes above and the framework's.
void RegisterArchiveTestClasses();

// "FF 00 1a" → bytes; spaces are ignored.
std::vector<uint8_t> Hex(const std::string& hex);
std::vector<uint8_t> Ascii(const std::string& text);
std::vector<uint8_t> Zeros(size_t n);
std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts);

} // namespace fw::test
