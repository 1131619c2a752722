/*
 * Supplies small object types whose stored bytes can be written out by hand, and records which of
 * them are alive and in what order leaves and nodes died. Each Serialize serves both directions
 * and must keep the same field order in both, since the stream holds no field names. The live set
 * and the log are shared by the whole process, so a test that compares the log clears it first.
 */
#include "framework/tests/ArchiveTestClasses.h"

#include "framework/core/ObArray.h"

#include <memory>
#include <stdexcept>

namespace fw::test {

// The last argument is the schema number, which the golden data shows as the 0000 after FFFF.
IMPLEMENT_SERIAL(CEmeItem, CObject, 0)
IMPLEMENT_SERIAL(CTestLeaf, CObject, 0)
IMPLEMENT_SERIAL(CTestDerivedLeaf, CTestLeaf, 0)
IMPLEMENT_SERIAL(CTestNode, CObject, 0)
IMPLEMENT_SERIAL(CTestOwner, CObject, 0)
IMPLEMENT_DYNAMIC(CTestAbstract, CObject)

void CEmeItem::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // Written field by field, so no struct padding gets in: begin lies at byte 18. The arrays
        // below go out whole, without a length.
        ar << flags << offset << size << depth << type << begin << number << subKind;
        ar.Write(spare, sizeof spare);
        ar << version << icon;
        ar.Write(name, sizeof name);
        ar.Write(connection, sizeof connection);
    } else {
        ar >> flags >> offset >> size >> depth >> type >> begin >> number >> subKind;
        ar.Read(spare, sizeof spare);
        ar >> version >> icon;
        ar.Read(name, sizeof name);
        ar.Read(connection, sizeof connection);
    }
}

void CTestLeaf::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << value;
    } else {
        ar >> value;
    }
}

void CTestDerivedLeaf::Serialize(CArchive& ar) {
    // The base part goes first: value 6 and text "x" give 06000000 0178.
    CTestLeaf::Serialize(ar);
    if (ar.IsStoring()) {
        ar << text;
    } else {
        ar >> text;
    }
}

std::set<const CObject*>& LiveTestObjects() {
    static std::set<const CObject*> live;
    return live;
}

// Fetches begin() anew each time, because deleting a node can also remove its child from the set.
void DeleteLiveTestObjects() {
    while (!LiveTestObjects().empty()) delete *LiveTestObjects().begin();
}

CTestNode::~CTestNode() {
    DestructionLog().push_back("node " + std::to_string(id));
    // Leaves the set before looking at the child, so in a cycle of two nodes the second finds the
    // first gone and does not delete it again. A null child is never in the set.
    LiveTestObjects().erase(this);
    if (LiveTestObjects().count(child)) delete child;
}

void CTestNode::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << id << child;
    } else {
        ar >> id >> child;
    }
}

// Deletes without asking the live set, unlike CTestNode, so the lists and the child must not be
// shared.
CTestOwner::~CTestOwner() {
    const OwnedObArrayDelete free;
    free(first);
    free(second);
    delete child;
}

void CTestOwner::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << first << second << child << id;
        return;
    }
    // The locals own what has been read until all three reads succeed; a throw before that leaves
    // the members null. If reading id fails, the members already own everything and the destructor
    // frees it.
    OwnedObArray a = ReadOwnedList(ar, RUNTIME_CLASS(CTestLeaf), "first list");
    OwnedObArray b = ReadOwnedList(ar, RUNTIME_CLASS(CTestLeaf), "second list");
    std::unique_ptr<CTestOwner> c(
        static_cast<CTestOwner*>(ar.ReadOwnedObject(RUNTIME_CLASS(CTestOwner), "child")));
    first = a.release();
    second = b.release();
    child = c.release();
    ar >> id;
}

std::vector<std::string>& DestructionLog() {
    static std::vector<std::string> log;
    return log;
}

CTestLeaf::~CTestLeaf() {
    DestructionLog().push_back("leaf " + std::to_string(value));
}

void RegisterArchiveTestClasses() {
    RegisterFrameworkClasses();
    RegisterClasses({RUNTIME_CLASS(CEmeItem), RUNTIME_CLASS(CTestLeaf),
                     RUNTIME_CLASS(CTestDerivedLeaf), RUNTIME_CLASS(CTestNode),
                     RUNTIME_CLASS(CTestOwner), RUNTIME_CLASS(CTestAbstract)});
}

std::vector<uint8_t> Hex(const std::string& hex) {
    std::vector<uint8_t> out;
    int nibbles = 0;
    unsigned v = 0;
    for (char c : hex) {
        if (c == ' ') continue;
        const int d = (c >= '0' && c <= '9')   ? c - '0'
                      : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                      : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                               : -1;
        if (d < 0) throw std::invalid_argument("Hex: not a hex digit");
        v = v * 16 + static_cast<unsigned>(d);
        if (++nibbles == 2) {
            out.push_back(static_cast<uint8_t>(v));
            nibbles = 0;
            v = 0;
        }
    }
    // An odd digit count throws, so a typing slip in golden data cannot pass as different bytes.
    if (nibbles) throw std::invalid_argument("Hex: odd digit count");
    return out;
}

std::vector<uint8_t> Ascii(const std::string& text) {
    return {text.begin(), text.end()};
}

std::vector<uint8_t> Zeros(size_t n) {
    // Parentheses matter: in braces, n and 0 would be taken as elements.
    return std::vector<uint8_t>(n, 0);
}

std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace fw::test
