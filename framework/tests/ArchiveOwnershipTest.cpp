// Who deletes what when loading fails: owned reads refuse back-references, and a failed load
// deletes each object it made once, inner ones first. The sanitizers watch every case.
#include "framework/core/Archive.h"
#include "framework/core/File.h"
#include "framework/core/ObArray.h"
#include "framework/tests/ArchiveTestClasses.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace fw::test;
using Bytes = std::vector<uint8_t>;

class ArchiveOwnership : public testing::Test {
protected:
    void SetUp() override {
        RegisterArchiveTestClasses();
        DestructionLog().clear();
    }
    void TearDown() override {
        // Anything left alive was lost by the archive: a leak in a real class.
        EXPECT_TRUE(LiveTestObjects().empty()) << LiveTestObjects().size() << " objects left";
        DeleteLiveTestObjects();
    }
};

Bytes ClassHeader(const char* name) {
    const Bytes n = Ascii(name);
    return Cat({Hex("FFFF 0000"), {static_cast<uint8_t>(n.size()), 0}, n});
}

Bytes Leaf(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
            static_cast<uint8_t>(u >> 24)};
}

std::unique_ptr<CObject> Read(const Bytes& bytes, const CRuntimeClass* cls) {
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    return std::unique_ptr<CObject>(ar.ReadObject(cls));
}

// An owner with two leaves in its first list, one in its second and a child owner of one leaf.
std::unique_ptr<CTestOwner> MakeOwner() {
    auto owner = std::make_unique<CTestOwner>();
    owner->id = 1;
    owner->first = new CObArray;
    owner->first->Add(new CTestLeaf(10));
    owner->first->Add(new CTestLeaf(11));
    owner->second = new CObArray;
    owner->second->Add(new CTestLeaf(12));
    owner->child = new CTestOwner;
    owner->child->id = 2;
    owner->child->first = new CObArray;
    owner->child->first->Add(new CTestLeaf(13));
    return owner;
}

Bytes Stored(const CObject* object) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar.WriteObject(object);
    ar.Close();
    return file.Data();
}

} // namespace

TEST_F(ArchiveOwnership, AnOwnerReadsBackWhatItStored) {
    const Bytes bytes = Stored(MakeOwner().get());
    auto back = Read(bytes, RUNTIME_CLASS(CTestOwner));
    ASSERT_TRUE(back);
    const auto* owner = static_cast<const CTestOwner*>(back.get());
    ASSERT_EQ(owner->first->GetSize(), 2);
    EXPECT_EQ(static_cast<CTestLeaf*>(owner->first->GetAt(1))->value, 11);
    EXPECT_EQ(static_cast<CTestLeaf*>(owner->second->GetAt(0))->value, 12);
    ASSERT_TRUE(owner->child);
    EXPECT_EQ(owner->child->id, 2);
    EXPECT_EQ(static_cast<CTestLeaf*>(owner->child->first->GetAt(0))->value, 13);
    EXPECT_EQ(owner->child->second, nullptr);
    EXPECT_EQ(owner->id, 1);
    EXPECT_EQ(Stored(owner), bytes);
}

TEST_F(ArchiveOwnership, OwnersRefuseWhatTheyDidNotMake) {
    // Indexes when an owner is read first: 1 CTestOwner, 2 the owner, 3 CObArray, 4 its first
    // list, then what each case adds.
    const Bytes owner = Cat({ClassHeader("CTestOwner"), ClassHeader("CObArray")});
    const Bytes nulls = Hex("0000 0000 00000000"); // no second list, no child, the id
    struct Case {
        const char* what;
        Bytes bytes;
        const CRuntimeClass* cls;
        const char* says;
    };
    const Case cases[] = {
        {"an element that is the owner under load", Cat({owner, Hex("0100 0200"), nulls}),
         RUNTIME_CLASS(CTestOwner), "class CTestOwner"},
        {"an element that is the list itself", Cat({owner, Hex("0100 0400"), nulls}),
         RUNTIME_CLASS(CTestOwner), "class CObArray"},
        {"an element that is the enclosing list",
         // A plain array (2) holding an owner (4) whose first list (5) holds the array.
         Cat({ClassHeader("CObArray"), Hex("0100"), ClassHeader("CTestOwner"),
              Hex("0180 0100 0200"), nulls}),
         nullptr, "class CObArray"},
        {"a child that is the enclosing owner",
         // The child (6) has two empty lists (7, 8) and names the owner (2) as its child.
         Cat({owner, Hex("0000 0380 0000 0180 0380 0000 0380 0000 0200 00000000"),
              Hex("00000000")}),
         RUNTIME_CLASS(CTestOwner), "child shared"},
        {"a nested list with an element",
         Cat({owner, Hex("0100 0380 0100"), ClassHeader("CTestLeaf"), Leaf(1), nulls}),
         RUNTIME_CLASS(CTestOwner), "class CObArray"},
        {"an element of an earlier, finished list",
         // The leaf (6) of the first list, again in the second (7).
         Cat({owner, Hex("0100"), ClassHeader("CTestLeaf"), Leaf(1), Hex("0380 0100 0600"),
              Hex("0000 00000000")}),
         RUNTIME_CLASS(CTestOwner), "second list: an element is shared"},
        {"one element twice",
         Cat({owner, Hex("0200"), ClassHeader("CTestLeaf"), Leaf(1), Hex("0600"), nulls}),
         RUNTIME_CLASS(CTestOwner), "first list: an element is shared"},
        {"a null element", Cat({owner, Hex("0100 0000"), nulls}), RUNTIME_CLASS(CTestOwner),
         "a null element"},
        {"a list that is the other list", Cat({owner, Hex("0000 0400"), Hex("0000 00000000")}),
         RUNTIME_CLASS(CTestOwner), "second list: the list is shared"},
        {"an element of another class",
         Cat({owner, Hex("0100"), ClassHeader("CTestNode"), Hex("00000000 0000"), nulls}),
         RUNTIME_CLASS(CTestOwner), "class CTestNode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            Read(c.bytes, c.cls);
            ADD_FAILURE() << "read";
        } catch (const CArchiveException& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
        EXPECT_TRUE(LiveTestObjects().empty());
        DeleteLiveTestObjects();
    }
}

TEST_F(ArchiveOwnership, EveryTruncationOfNestedOwnersFreesEachObjectOnce) {
    const Bytes good = Stored(MakeOwner().get());
    for (size_t n = 0; n < good.size(); ++n) {
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_THROW(Read(cut, RUNTIME_CLASS(CTestOwner)), CArchiveException) << n;
        EXPECT_TRUE(LiveTestObjects().empty()) << n;
        DeleteLiveTestObjects();
    }
}

TEST_F(ArchiveOwnership, AFailedLoadDeletesInnerObjectsFirst) {
    // A plain array of a node with a leaf child and of a leaf, then a damaged element: the
    // objects go latest first, so the node's child before the node.
    const Bytes bytes =
        Cat({ClassHeader("CObArray"), Hex("0300"), ClassHeader("CTestNode"), Hex("01000000"),
             ClassHeader("CTestLeaf"), Leaf(1), Hex("0580"), Leaf(2), ClassHeader("CNoClass")});
    EXPECT_THROW(Read(bytes, nullptr), CArchiveException);
    EXPECT_EQ(DestructionLog(), (std::vector<std::string>{"leaf 2", "leaf 1", "node 1"}));
}

TEST_F(ArchiveOwnership, AnArrayLoadedInPlaceKeepsWhatItHeld) {
    CTestLeaf kept(7);
    CObArray array;
    array.Add(&kept);
    const Bytes bytes = Cat({Hex("0200"), ClassHeader("CTestLeaf"), Leaf(1), Hex("0900")});
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    EXPECT_THROW(array.Serialize(ar), CArchiveException);
    ASSERT_EQ(array.GetSize(), 1);
    EXPECT_EQ(array.GetAt(0), &kept);
    EXPECT_EQ(LiveTestObjects().size(), 1u); // only the one made here
    LiveTestObjects().erase(&kept);
}

TEST_F(ArchiveOwnership, OwnedReadsWorkOutsideAnyObjectLoad) {
    // A document reads its owned list straight from the archive.
    CObArray list;
    list.Add(new CTestLeaf(1));
    list.Add(new CTestLeaf(2));
    const Bytes bytes = Stored(&list);
    fw::DeleteElements(list);
    {
        CMemFile file(bytes);
        CArchive ar(&file, CArchive::load);
        fw::OwnedObArray back = fw::ReadOwnedList(ar, RUNTIME_CLASS(CTestLeaf), "entries");
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetSize(), 2);
    }
    // The same list with a wrong element class is refused and leaves nothing behind.
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    EXPECT_THROW(fw::ReadOwnedList(ar, RUNTIME_CLASS(CTestNode), "entries"), CArchiveException);
}
