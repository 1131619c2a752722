// Damaged and crafted archives: each must end in a clear exception, never in a crash, an
// overrun, a leak or a huge allocation (the sanitizers watch every case).
#include "framework/core/Archive.h"
#include "framework/core/File.h"
#include "framework/core/ObArray.h"
#include "framework/core/WordArray.h"
#include "framework/tests/ArchiveTestClasses.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

using namespace fw::test;
using Bytes = std::vector<uint8_t>;

// Registers the test classes before each test, so that class names spelled out in the byte strings
// can be looked up on reading.
class ArchiveBadInput : public testing::Test {
protected:
    void SetUp() override { RegisterArchiveTestClasses(); }
};

// Reads objects of the given classes (null: any) one after another; keeps what it gets.
void ReadObjects(CArchive& ar, const std::vector<const CRuntimeClass*>& classes) {
    // Holds only objects that ReadObject() newly made. A back-reference returns an object that is
    // already held, and holding it twice would delete it twice. When a later read throws, the
    // earlier objects are freed during unwinding.
    std::vector<std::unique_ptr<CObject>> owned;
    for (const CRuntimeClass* c : classes) {
        bool created = false;
        CObject* pOb = ar.ReadObject(c, &created);
        if (created) owned.emplace_back(pOb);
        // The unique_ptr frees just the array, so its elements are deleted here.
        if (created && pOb->IsKindOf(RUNTIME_CLASS(CObArray))) {
            fw::DeleteElements(*static_cast<CObArray*>(pOb));
        }
    }
}

// Runs read over bytes and turns the outcome into a cause, none when nothing was thrown.
// Exceptions of other types pass through and fail the test.
CArchiveException::Cause CauseOf(const Bytes& bytes, const std::function<void(CArchive&)>& read,
                                 int bufSize = 4096) {
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load, bufSize);
    try {
        read(ar);
    } catch (const CArchiveException& e) {
        EXPECT_FALSE(std::string(e.what()).empty());
        return e.m_cause;
    }
    return CArchiveException::none;
}

// Builds the tag that introduces a new class: FFFF, schema, name length and the name without a
// terminator, numbers low byte first. "CTestNode" gives FFFF 0000 0900 and 9 letters, 15 bytes.
// The length's high byte is 0, so names must stay below 256 characters.
Bytes ClassHeader(const char* name, const char* schema = "0000") {
    const Bytes n = Ascii(name);
    return Cat({Hex("FFFF"), Hex(schema), {static_cast<uint8_t>(n.size()), 0}, n});
}

// A chain of nodes, each the child of the one before. The first header makes the class number 1,
// and 0180 (0x8001) refers to it again; the final 0000 is a null child. Depth 3 takes 15 + 4
// bytes, twice 6, and 2, so 33.
Bytes NestedNodes(int depth) {
    Bytes out = Cat({ClassHeader("CTestNode"), Hex("00000000")});
    for (int i = 1; i < depth; ++i) out = Cat({out, Hex("0180 00000000")});
    return Cat({out, Hex("0000")});
}

// Classes and objects share one numbering from 1: a class header takes 1, its first object 2. The
// bit 0x8000 marks a class reference, so 0280 asks for object 2 as a class. FF7F announces a
// 32-bit index whose top bit plays the same part. Counts are held against the bytes left: 5 array
// elements need at least 10 and find 9. The dword count 0x40000000 times 4 would wrap to 0 in 32
// bits.
TEST_F(ArchiveBadInput, EachDamageGivesItsCause) {
    const CRuntimeClass* any = nullptr;
    const CRuntimeClass* leaf = RUNTIME_CLASS(CTestLeaf);
    using C = CArchiveException;
    const struct {
        const char* what;
        Bytes bytes;
        // One ReadObject() call for each entry. With two entries, the first object is intact and
        // the second reference is the wrong one.
        std::vector<const CRuntimeClass*> reads;
        C::Cause cause;
    } cases[] = {
        {"unknown class", Cat({ClassHeader("CNoClass"), Hex("00000000")}), {any}, C::badClass},
        {"class name with a 0 inside",
         Cat({Hex("FFFF 0000 0A00"), Ascii("CTestLeaf"), Hex("00 00000000")}),
         {any},
         C::badClass},
        {"class name of 64",
         Cat({Hex("FFFF 0000 4000"), Ascii(std::string(64, 'C'))}),
         {any},
         C::badClass},
        {"class name of 5000",
         Cat({Hex("FFFF 0000 8813"), Ascii(std::string(5000, 'C'))}),
         {any},
         C::badClass},
        {"wrong schema",
         Cat({ClassHeader("CTestLeaf", "0100"), Hex("00000000")}),
         {any},
         C::badSchema},
        {"class without a factory",
         Cat({ClassHeader("CTestAbstract", "FFFF")}),
         {any},
         C::badClass},
        {"other class than asked",
         Cat({ClassHeader("CTestNode"), Hex("00000000 0000")}),
         {leaf},
         C::badClass},
        {"base class where a derived one is asked",
         Cat({ClassHeader("CTestLeaf"), Hex("00000000")}),
         {RUNTIME_CLASS(CTestDerivedLeaf)},
         C::badClass},
        {"back-reference of another class than asked",
         Cat({ClassHeader("CTestNode"), Hex("00000000 0000"), Hex("0200")}),
         {any, leaf},
         C::badClass},
        {"object back-reference forward", Hex("0100"), {any}, C::badIndex},
        {"object back-reference forward inside an object",
         Cat({ClassHeader("CTestNode"), Hex("00000000 0300")}),
         {any},
         C::badIndex},
        {"class reference forward", Hex("0180 00000000"), {any}, C::badIndex},
        {"class reference to an object",
         Cat({ClassHeader("CTestLeaf"), Hex("00000000"), Hex("0280 00000000")}),
         {any, any},
         C::badIndex},
        {"object reference to a class",
         Cat({ClassHeader("CTestLeaf"), Hex("00000000 0100")}),
         {any, any},
         C::badIndex},
        {"long class reference to index 0", Hex("FF7F 00000080"), {any}, C::badIndex},
        {"long object reference forward", Hex("FF7F 05000000"), {any}, C::badIndex},
        {"array count past the bytes left",
         Cat({ClassHeader("CObArray"), Hex("0500"), Zeros(9)}),
         {any},
         C::endOfFile},
        {"array count escape past the bytes left",
         Cat({ClassHeader("CObArray"), Hex("FFFF FFFFFF00"), Zeros(16)}),
         {any},
         C::endOfFile},
        {"word array count past the bytes left",
         Cat({ClassHeader("CWordArray"), Hex("0300"), Zeros(5)}),
         {any},
         C::endOfFile},
        {"dword array count past the bytes left",
         Cat({ClassHeader("CDWordArray"), Hex("FFFF 00000040"), Zeros(64)}),
         {any},
         C::endOfFile},
        {"string length 0xFFFFFFFF in an object",
         Cat({ClassHeader("CTestDerivedLeaf"), Hex("00000000 FF FFFF FFFFFFFF 616263")}),
         {any},
         C::endOfFile},
        {"objects nested too deeply",
         NestedNodes(CArchive::kMaxObjectDepth + 1),
         {any},
         C::generic},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CauseOf(c.bytes, [&](CArchive& ar) { ReadObjects(ar, c.reads); }), c.cause);
    }
    // Nesting up to the bound is fine.
    EXPECT_EQ(CauseOf(NestedNodes(CArchive::kMaxObjectDepth),
                      [](CArchive& ar) { ReadObjects(ar, {nullptr}); }),
              CArchiveException::none);
}

TEST_F(ArchiveBadInput, LengthsAndSizesAreCheckedBeforeAnythingIsAllocated) {
    using C = CArchiveException;
    const auto readString = [](CArchive& ar) {
        CString s;
        ar >> s;
    };
    // FF and then FFFF each switch to a wider length field, so the length is 0xFFFFFFFF with three
    // bytes left.
    EXPECT_EQ(CauseOf(Hex("FF FFFF FFFFFFFF 616263"), readString), C::endOfFile);
    // FEFF after FF marks two-byte characters, then the length follows in its longest form:
    // 0x7FFFFFFF characters, nearly 4 GB, with one present.
    EXPECT_EQ(CauseOf(Hex("FF FEFF FF FFFF FFFFFF7F 6100"), readString), C::endOfFile);
    EXPECT_EQ(CauseOf(Hex("FF 0001 6162"), readString), C::endOfFile);
    // A size read from the stream, then a block of it: refused without consuming the rest.
    CMemFile file(Cat({Hex("E8030000"), Zeros(10)}));
    CArchive ar(&file, CArchive::load);
    uint32_t size = 0;
    ar >> size;
    // The stream asks for 1000 bytes (0x03E8), more than the block holds, so the test counts on
    // Read() refusing before it copies.
    Bytes block(16);
    try {
        ar.Read(block.data(), size);
        FAIL();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, C::endOfFile);
    }
    EXPECT_EQ(ar.GetBytesLeft(), 10u);
    const auto readCount = [](CArchive& ar) { ar.ReadCount(); };
    // The escape FFFF leads to a 32-bit count of 0x01000000, which ReadCount() itself has to
    // reject with one byte left.
    EXPECT_EQ(CauseOf(Hex("FFFF 00000001 00"), readCount), C::endOfFile);
    const auto readWords = [](CArchive& ar) {
        CWordArray words;
        words.Serialize(ar);
    };
    EXPECT_EQ(CauseOf(Hex("0200 0100"), readWords), C::endOfFile);
}

// A small archive with every kind of element: the entry list of an object file, then a node
// holding a derived leaf with a text, a back-reference and a null.
Bytes SmallGoldenArchive() {
    CObArray list;
    for (int i = 0; i < 2; ++i) list.Add(new CEmeItem);
    auto* node = new CTestNode;
    auto* child = new CTestDerivedLeaf;
    child->text = "text";
    node->child = child;
    list.Add(node);
    list.Add(node); // a back-reference
    list.Add(nullptr);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << &list;
        // Close() comes before file.Data() so that buffered bytes have reached the file.
        ar.Close();
    }
    // The node is in the list twice, next to a null, so this counts on DeleteElements() handling
    // both.
    fw::DeleteElements(list);
    return file.Data();
}

TEST_F(ArchiveBadInput, TruncationAtEveryByteIsAnEndOfFile) {
    const Bytes full = SmallGoldenArchive();
    // The whole archive must read cleanly first, otherwise an exception on a shortened one would
    // prove nothing.
    ASSERT_EQ(CauseOf(full, [](CArchive& ar) { ReadObjects(ar, {nullptr}); }),
              CArchiveException::none);
    // The archive is a single object, so each byte is needed and a cut anywhere, even at 0, leaves
    // the read short. The 64-byte buffer also puts refills in the middle of longer data.
    for (int bufSize : {64, 4096}) {
        for (size_t cut = 0; cut < full.size(); ++cut) {
            SCOPED_TRACE(testing::Message() << "cut at " << cut << ", buffer " << bufSize);
            const Bytes part(full.begin(), full.begin() + static_cast<long>(cut));
            ASSERT_EQ(CauseOf(
                          part, [](CArchive& ar) { ReadObjects(ar, {nullptr}); }, bufSize),
                      CArchiveException::endOfFile);
        }
    }
}

// Nodes, leaves, texts of both length forms, back-references and nulls, of the test classes
// only (which LiveTestObjects frees whatever a damaged read made of them).
Bytes TangledStream() {
    auto* first = new CTestNode;
    auto* text = new CTestDerivedLeaf;
    text->text = "hello";
    first->child = text;
    auto* leaf = new CTestLeaf(9);
    auto* sharing = new CTestNode;
    auto* inner = new CTestNode;
    inner->child = new CTestNode;
    auto* longText = new CTestDerivedLeaf;
    // 300 does not fit the one-byte length, unlike the 5 of "hello", so it is stored as FF and a
    // 16-bit length.
    longText->text = CString('x', 300);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << first << leaf << sharing << static_cast<CObject*>(nullptr) << inner << longText;
        ar << static_cast<CObject*>(leaf) << first;
        ar.Close();
    }
    // Must follow the writing, which still needs the objects.
    DeleteLiveTestObjects();
    return file.Data();
}

TEST_F(ArchiveBadInput, RandomDamageNeverCrashes) {
    const Bytes good = TangledStream();
    // The constant seed repeats the same damage on each run, so a failure can be reproduced.
    std::mt19937 rng(2024);
    // Values at the edges of the format: small indexes, the class bit and the length escapes.
    const uint8_t special[] = {0x00, 0x01, 0x02, 0x7F, 0x80, 0xFE, 0xFF};
    int refused = 0;
    for (int round = 0; round < 4000; ++round) {
        Bytes bytes = good;
        // One, two or three changes in turn; they may hit the same byte or write the value already
        // there.
        const int changes = 1 + round % 3;
        for (int i = 0; i < changes; ++i) {
            const size_t at = std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(rng);
            bytes[at] = round % 2 ? special[rng() % sizeof special] : static_cast<uint8_t>(rng());
        }
        CMemFile file(bytes);
        CArchive ar(&file, CArchive::load, round % 4 ? 4096 : 64);
        try {
            while (ar.GetBytesLeft() > 0) ar.ReadObject(nullptr);
        } catch (const CArchiveException&) {
            ++refused;
        } catch (const CMemoryException&) {
            ++refused;
        }
        // Runs after success and failure alike, as the results of ReadObject() are not kept
        // anywhere.
        DeleteLiveTestObjects();
    }
    EXPECT_GT(refused, 1000); // most damage is noticed; the rest reads as other valid data
}

TEST_F(ArchiveBadInput, AfterAFailedObjectLaterObjectReadsAreRefused) {
    // A node whose child is damaged, then a good leaf: the node was deleted, and a reference to
    // it must not hand out the freed object.
    const Bytes bytes = Cat({ClassHeader("CTestNode"), Hex("00000000"), ClassHeader("CNoClass"),
                             ClassHeader("CTestLeaf"), Hex("00000000"), Hex("0200")});
    // An array whose second element is damaged deletes the leaf it made; the reference to that
    // leaf after it must not reach it either.
    const Bytes array = Cat({ClassHeader("CObArray"), Hex("0200"), ClassHeader("CTestLeaf"),
                             Hex("00000000 0900"), Hex("0400")});
    // In the first stream 0200 means the node, numbered after its class. In the second the array's
    // class and the array take 1 and 2, the leaf's class and the leaf 3 and 4; 0900 points past
    // them and fails, and 0400 means the deleted leaf.
    for (const Bytes& b : {bytes, array}) {
        CMemFile file(b);
        CArchive ar(&file, CArchive::load);
        EXPECT_THROW(ar.ReadObject(nullptr), CArchiveException);
        try {
            ar.ReadObject(nullptr);
            FAIL();
        } catch (const CArchiveException& e) {
            // The cause is generic, not badIndex: the archive refuses the read because of the
            // earlier failure, whatever the next bytes say.
            EXPECT_EQ(e.m_cause, CArchiveException::generic);
        }
    }
}

} // namespace
