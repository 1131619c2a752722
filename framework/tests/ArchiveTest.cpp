/*
 * Pins down the bytes CArchive writes and checks that reading them gives the same values back.
 * Round-trip tests pass a lambda to Store, compare the bytes it collects with a golden sequence
 * built by Hex, Ascii and Cat, then pass them to Load, which also demands that the reader used
 * them up. Tests about file positions, buffer edges, modes and destruction drive an archive
 * directly, because their results depend on when it flushes, closes or leaves scope. Objects read
 * back belong to the test: one unique_ptr takes each new object, and pointers from later
 * references to it stay plain aliases.
 */
#include "framework/core/Archive.h"
#include "framework/core/File.h"
#include "framework/core/ObArray.h"
#include "framework/tests/ArchiveTestClasses.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>

namespace {

using namespace fw::test;
using Bytes = std::vector<uint8_t>;

class Archive : public testing::Test {
protected:
    // The stream identifies a class by name only, so the classes must be registered before a test
    // loads objects. This runs before each test, so registering has to tolerate repetition.
    void SetUp() override { RegisterArchiveTestClasses(); }

    // Close comes before Data because written bytes may still sit in the archive's buffer until
    // then.
    static Bytes Store(const std::function<void(CArchive&)>& write, int bufSize = 4096) {
        CMemFile file;
        CArchive ar(&file, CArchive::store, bufSize);
        write(ar);
        ar.Close();
        return file.Data();
    }
    // The archive reads ahead, so the file position means something only after Close has handed
    // the unread bytes back. It then equals the number of bytes that were really consumed, and a
    // reader that stops short fails the check.
    static void Load(const Bytes& bytes, const std::function<void(CArchive&)>& read,
                     int bufSize = 4096) {
        CMemFile file(bytes);
        CArchive ar(&file, CArchive::load, bufSize);
        read(ar);
        ar.Close();
        EXPECT_EQ(file.GetPosition(), bytes.size()) << "every byte consumed";
    }
};

TEST_F(Archive, NumbersAreLittleEndianAtTheirWidth) {
    const Bytes bytes = Store([](CArchive& ar) {
        // The braced types choose the overload and so the stored width: 1+1+2+2+4+4+8+8+4+8 = 42
        // bytes. The float 1.5 is 0x3FC00000 and is stored as 0000C03F.
        ar << uint8_t{0xAB} << char{'x'} << int16_t{-2} << uint16_t{0x1234} << int32_t{-3}
           << uint32_t{0x89ABCDEF} << int64_t{-4} << uint64_t{0x0102030405060708} << 1.5f << -2.25;
    });
    EXPECT_EQ(bytes, Hex("AB 78 FEFF 3412 FDFFFFFF EFCDAB89 FCFFFFFFFFFFFFFF 0807060504030201"
                         "0000C03F 00000000000002C0"));
    Load(bytes, [](CArchive& ar) {
        uint8_t b;
        char c;
        int16_t s;
        uint16_t w;
        int32_t i;
        uint32_t d;
        int64_t q;
        uint64_t uq;
        float f;
        double g;
        ar >> b >> c >> s >> w >> i >> d >> q >> uq >> f >> g;
        EXPECT_EQ(b, 0xAB);
        EXPECT_EQ(c, 'x');
        EXPECT_EQ(s, -2);
        EXPECT_EQ(w, 0x1234);
        EXPECT_EQ(i, -3);
        EXPECT_EQ(d, 0x89ABCDEFu);
        EXPECT_EQ(q, -4);
        EXPECT_EQ(uq, 0x0102030405060708u);
        EXPECT_EQ(f, 1.5f);
        EXPECT_EQ(g, -2.25);
    });
}

TEST_F(Archive, StringsTakeTheCountedFormAtEachBoundary) {
    // Lengths up to 254 take one byte. From 255 on, FF is an escape to a 16-bit length, and FFFF
    // there is an escape to a 32-bit one. The 16-bit value FFFE is taken too, as the mark of a
    // wide string, so length 0xFFFE already needs the longest form and 0xFFFD is the last to fit
    // the middle one.
    const struct {
        int length;
        const char* prefix;
    } cases[] = {
        {0, "00"},
        {1, "01"},
        {254, "FE"},
        {255, "FF FF00"},
        {0xFFFD, "FF FDFF"},
        {0xFFFE, "FF FFFF FEFF0000"},
        {0x10000, "FF FFFF 00000100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        CString text;
        // A repeating alphabet rather than one letter, so that a block lost or moved at a buffer
        // edge changes the text.
        for (int i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
        const Bytes bytes = Store([&](CArchive& ar) { ar << text; });
        const Bytes prefix = Hex(c.prefix);
        ASSERT_EQ(bytes.size(), prefix.size() + static_cast<size_t>(c.length));
        EXPECT_TRUE(std::equal(prefix.begin(), prefix.end(), bytes.begin()));
        EXPECT_EQ(std::memcmp(bytes.data() + prefix.size(), text.c_str(), text.GetLength()), 0);
        Load(bytes, [&](CArchive& ar) {
            // Starts filled to prove that reading replaces the old text, also when the stored
            // string is empty.
            CString back("junk");
            ar >> back;
            EXPECT_EQ(back, text);
        });
    }
    // A plain text and its code-page bytes go through unchanged.
    const CString czech = CString::FromUtf8("Síť NN");
    // The length counts code-page bytes: six for the second string, although its UTF-8 form has
    // eight.
    EXPECT_EQ(Store([&](CArchive& ar) { ar << "ab" << czech; }), Hex("02 6162 06 53ED9D 204E4E"));
}

TEST_F(Archive, WideStringsAreReadIntoTheCodePage) {
    // FF FEFF, then the length (short and long forms) and UTF-16LE: "Síť", then "a", an emoji
    // pair and a lone surrogate, which the code page cannot hold.
    Load(Cat({Hex("FF FEFF 03 5300 ED00 6501"), Hex("FF FEFF FF 0400 6100 3DD8 00DE 00D8")}),
         [](CArchive& ar) {
             CString a, b;
             ar >> a >> b;
             EXPECT_EQ(a.ToUtf8(), "Síť");
             // The length counts UTF-16 units, four here: 0061, the pair D83D DE00 and the lone
             // D800. The pair becomes a single question mark, so four units give three characters.
             // The length also shows that the long form is accepted for a value that would fit in
             // one byte.
             EXPECT_EQ(b, "a??");
         });
}

TEST_F(Archive, CountsUseTheEscapeFrom0xFFFF) {
    const Bytes bytes = Store([](CArchive& ar) {
        ar.WriteCount(0);
        ar.WriteCount(0xFFFE);
        ar.WriteCount(0xFFFF);
        ar.WriteCount(0x12345);
    });
    // A count takes two bytes up to 0xFFFE. FFFF announces a 32-bit value, so 0xFFFF itself has to
    // use the long form: FFFF, then FFFF0000.
    EXPECT_EQ(bytes, Hex("0000 FEFF FFFF FFFF0000 FFFF 45230100"));
    // Each count needs as many bytes after it: pad the stream.
    Bytes padded = bytes;
    // The last count, 0x12345, is followed by exactly that many bytes, so this also checks that a
    // count equal to the rest of the stream is accepted.
    padded.resize(bytes.size() + 0x12345);
    // Read without Load, whose check that everything was consumed would fail on the padding.
    CMemFile file(padded);
    CArchive ar(&file, CArchive::load);
    EXPECT_EQ(ar.ReadCount(), 0u);
    EXPECT_EQ(ar.ReadCount(), 0xFFFEu);
    EXPECT_EQ(ar.ReadCount(), 0xFFFFu);
    EXPECT_EQ(ar.ReadCount(), 0x12345u);
}

// The 136 stored bytes of an entry with distinct values in every field.
Bytes EntryBytes(uint8_t seed, const char* name) {
    Bytes nameField = Ascii(name);
    // Fills the name with zeros up to its fixed 64 bytes, as the zero-initialised array in
    // CEmeItem does.
    nameField.resize(64);
    // The parts add up to 2+4+12+8+4+2+8+64+7+25 = 136. The values must be kept in step with
    // MakeEntry: for example, seed 0x6C gives offset 0x016C, stored as 6C 01 00 00.
    return Cat({Hex("1302"),
                {seed, 0x01, 0, 0},
                Hex("18010000 01000000 FEFFFFFF"),
                Hex("0800070605040302"),
                Hex("3412 0900"),
                Ascii("Mo"),
                Hex("07000100 8A000000"),
                nameField,
                Ascii("Modem 1"),
                Zeros(25)});
}

// The caller owns the entry. The name is copied with its terminator into a 64-byte array, so it
// may have at most 63 characters.
CEmeItem* MakeEntry(uint8_t seed, const char* name) {
    auto* e = new CEmeItem;
    e->flags = 0x0213;
    e->offset = 0x0100u | seed;
    e->size = 0x118;
    e->depth = 1;
    e->type = -2;
    e->begin = 0x0203040506070008;
    e->number = 0x1234;
    e->subKind = 9;
    // The two characters fill the array, leaving no room for a terminator, hence memcpy and not
    // strcpy.
    std::memcpy(e->spare, "Mo", 2);
    e->version = 0x00010007;
    e->icon = 138;
    std::strcpy(e->name, name);
    std::strcpy(e->connection, "Modem 1");
    return e;
}

TEST_F(Archive, EntryListHasTheObjectFileLayout) {
    CObArray list;
    list.Add(MakeEntry(0x6C, "Devices"));
    list.Add(MakeEntry(0x7D, "Records"));
    const Bytes bytes = Store([&](CArchive& ar) { ar << &list; });
    // Array class (index 1), array (2), count, entry class (3), entry (4), class 3 again (5).
    const Bytes expected = Cat(
        {Hex("FFFF 0000 0800"), Ascii("CObArray"), Hex("0200"), Hex("FFFF 0000 0800"),
         Ascii("CEmeItem"), EntryBytes(0x6C, "Devices"), Hex("0380"), EntryBytes(0x7D, "Records")});
    // 14 bytes introduce the array class, 2 hold the count, 14 introduce the entry class and 136
    // hold the first entry. The second entry needs only a 2-byte class tag, 0x8003 (the high bit
    // plus class index 3), before its 136 bytes.
    EXPECT_EQ(bytes.size(), 304u);
    EXPECT_EQ(bytes, expected);
    fw::DeleteElements(list);

    Load(bytes, [](CArchive& ar) {
        CObArray* back = nullptr;
        ar >> back;
        ASSERT_NE(back, nullptr);
        // Frees the array alone. The elements are freed separately by DeleteElements below, while
        // the array still exists to list them.
        std::unique_ptr<CObArray> owner(back);
        ASSERT_EQ(back->GetSize(), 2);
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(back->GetAt(i)->IsKindOf(RUNTIME_CLASS(CEmeItem)));
            const auto* e = static_cast<const CEmeItem*>(back->GetAt(i));
            const std::unique_ptr<CEmeItem> want(
                MakeEntry(i ? 0x7D : 0x6C, i ? "Records" : "Devices"));
            EXPECT_EQ(e->offset, want->offset);
            EXPECT_EQ(e->begin, want->begin);
            EXPECT_EQ(e->type, -2);
            EXPECT_STREQ(e->name, want->name);
            EXPECT_STREQ(e->connection, "Modem 1");
        }
        fw::DeleteElements(*back);
    });
}

TEST_F(Archive, ObjectsAreNumberedInOrderOfFirstAppearanceAndReferencedAfterwards) {
    // node A {leaf}, node B {derived leaf}, A again, the leaf again, null.
    auto* a = new CTestNode;
    a->id = 7;
    auto* leaf = new CTestLeaf(5);
    a->child = leaf;
    auto* b = new CTestNode;
    b->id = 8;
    auto* derived = new CTestDerivedLeaf;
    derived->value = 6;
    derived->text = "x";
    b->child = derived;
    const Bytes bytes = Store([&](CArchive& ar) {
        ar << a << b << a << static_cast<CObject*>(leaf) << static_cast<CObject*>(nullptr);
    });
    // Classes and objects draw their numbers from one counter, and an object takes its number
    // before its contents are written. Node A is therefore 2 and the leaf inside it 4, after the
    // leaf's class 3. The last line is plain references: 2 for the node, 4 for the leaf and 0 for
    // null.
    const Bytes expected = Cat({
        Hex("FFFF 0000 0900"),
        Ascii("CTestNode"),
        Hex("07000000"), // class 1, node 2
        Hex("FFFF 0000 0900"),
        Ascii("CTestLeaf"),
        Hex("05000000"),      // class 3, leaf 4
        Hex("0180 08000000"), // node 5
        Hex("FFFF 0000 1000"),
        Ascii("CTestDerivedLeaf"),
        Hex("06000000 0178"), // class 6, 7
        Hex("0200 0400 0000"),
    });
    EXPECT_EQ(bytes, expected);
    // Each node deletes its child, so leaf and derived must not be deleted here as well.
    delete a;
    delete b;

    Load(bytes, [](CArchive& ar) {
        CTestNode *a2 = nullptr, *b2 = nullptr, *again = nullptr;
        CTestLeaf* leafAgain = nullptr;
        CTestLeaf sentinel;
        // Starts non-null, so that the final check proves the stored null was assigned.
        CObject* none = &sentinel;
        ar >> a2 >> b2 >> again >> leafAgain >> none;
        // Only the two nodes get owners. The variables again and leafAgain point at objects
        // already covered, and owning them too would free those twice.
        std::unique_ptr<CTestNode> ownA(a2), ownB(b2);
        ASSERT_NE(a2, nullptr);
        ASSERT_NE(b2, nullptr);
        EXPECT_EQ(again, a2);
        EXPECT_EQ(leafAgain, a2->child);
        EXPECT_EQ(none, nullptr);
        EXPECT_EQ(a2->id, 7);
        EXPECT_EQ(static_cast<CTestLeaf*>(a2->child)->value, 5);
        ASSERT_TRUE(b2->child->IsKindOf(RUNTIME_CLASS(CTestDerivedLeaf)));
        EXPECT_EQ(static_cast<CTestDerivedLeaf*>(b2->child)->text, "x");
    });
}

TEST_F(Archive, IndexesPast0x7FFETakeTheLongForms) {
    // Leaf class 1, leaves 2..0x7FFD, node class 0x7FFE, node 0x7FFF.
    constexpr int kLeaves = 0x7FFC;
    std::vector<std::unique_ptr<CTestLeaf>> leaves;
    for (int i = 0; i < kLeaves; ++i) leaves.push_back(std::make_unique<CTestLeaf>(i));
    CTestNode first, second;
    CTestDerivedLeaf d1, d2;
    const Bytes bytes = Store([&](CArchive& ar) {
        for (auto& l : leaves) ar << l.get();
        ar << &first;              // new class 0x7FFE, object 0x7FFF
        ar << &second;             // class 0x7FFE: short tag FEFF; object 0x8000
        ar << &first;              // object 0x7FFF: long form
        ar << leaves.back().get(); // object 0x7FFD: still short
        ar << &d1;                 // new class 0x8001, object 0x8002
        ar << &d2;                 // class 0x8001: long class form
        ar << &d2;                 // object 0x8003: long object form
    });
    // The first leaf costs 19 bytes: tag, schema and name length at 2 each, 9 for the name and 4
    // for the value. The other 32763 take a 2-byte class tag and the value. The first node adds 19
    // bytes and a 2-byte null child, so the tail starts at byte 196618.
    const size_t leafBytes = 2 + 2 + 2 + 9 + 4 + size_t{kLeaves - 1} * (2 + 4);
    const size_t nodeBytes = 2 + 2 + 2 + 9 + 4 + 2;
    const Bytes tail(bytes.begin() + static_cast<long>(leafBytes + nodeBytes), bytes.end());
    // A short class tag is 0x8000 plus the index, so class 0x7FFE gives FFFE. The word 7FFF
    // announces a 32-bit index, which is why object 0x7FFF cannot use the short form. In the long
    // form the class flag moves to the top bit: class 0x8001 becomes 0x80008001, stored as
    // 01800080.
    EXPECT_EQ(tail, Cat({Hex("FEFF 00000000 0000"), Hex("FF7F FF7F0000"), Hex("FD7F"),
                         Hex("FFFF 0000 1000"), Ascii("CTestDerivedLeaf"), Hex("00000000 00"),
                         Hex("FF7F 01800080 00000000 00"), Hex("FF7F 03800000")}));

    Load(bytes, [&](CArchive& ar) {
        std::vector<std::unique_ptr<CObject>> owned;
        CObject* last = nullptr;
        for (int i = 0; i < kLeaves; ++i) {
            CTestLeaf* l = nullptr;
            ar >> l;
            ASSERT_EQ(l->value, i);
            owned.emplace_back(l);
            last = l;
        }
        CTestNode *f = nullptr, *s = nullptr, *f2 = nullptr;
        CObject *lastAgain = nullptr, *e1 = nullptr, *e2 = nullptr, *e2again = nullptr;
        // Three of these, f2, lastAgain and e2again, come from references and alias earlier
        // objects, so they are left out of owned.
        ar >> f >> s >> f2 >> lastAgain >> e1 >> e2 >> e2again;
        owned.emplace_back(f);
        owned.emplace_back(s);
        owned.emplace_back(e1);
        owned.emplace_back(e2);
        EXPECT_NE(f, s);
        EXPECT_EQ(f2, f);
        EXPECT_EQ(lastAgain, last);
        EXPECT_TRUE(e2->IsKindOf(RUNTIME_CLASS(CTestDerivedLeaf)));
        EXPECT_NE(e1, e2);
        EXPECT_EQ(e2again, e2);
    });
}

TEST_F(Archive, TypedReadsAcceptDerivedClasses) {
    CTestDerivedLeaf derived;
    derived.value = 3;
    // The second write of the same object becomes a reference to it.
    const Bytes bytes = Store([&](CArchive& ar) { ar << &derived << &derived; });
    Load(bytes, [](CArchive& ar) {
        CTestLeaf* asBase = nullptr;
        ar >> asBase;
        std::unique_ptr<CTestLeaf> own(asBase);
        EXPECT_EQ(asBase->value, 3);
        // A reference is checked against the requested class as well, and a wider base than the
        // first read used still yields the same pointer.
        EXPECT_EQ(ar.ReadObject(RUNTIME_CLASS(CObject)), asBase);
    });
}

TEST_F(Archive, ArchivesStartAtTheFilePositionAndFlushMakesItExact) {
    CMemFile file;
    // Puts the archive's start at offset 10, so that a position counted from the start of the file
    // would show.
    file.Write("0123456789", 10);
    CTestLeaf leaf(1);
    uint64_t afterString = 0, secondStart = 0;
    {
        CArchive ar(&file, CArchive::store);
        ar << CString("abc");
        ar.Flush();
        afterString = file.GetPosition(); // where a caller would note a field for rewriting
        ar << &leaf;
        ar.Close();
    }
    // The ten digits, one length byte and three characters.
    EXPECT_EQ(afterString, 14u);
    secondStart = file.GetPosition();
    // The leaf takes 2+2+2 bytes of header, 9 of class name and 4 of value, so the second archive
    // starts at 33.
    EXPECT_EQ(secondStart, 14u + 19u);
    {
        CArchive ar(&file, CArchive::store); // numbering starts afresh: the class is new again
        ar << &leaf;
    }
    const Bytes& data = file.Data();
    EXPECT_EQ(Bytes(data.begin() + 14, data.begin() + 20), Hex("FFFF 0000 0900"));
    EXPECT_EQ(Bytes(data.begin() + 33, data.begin() + 39), Hex("FFFF 0000 0900"));
    EXPECT_EQ(data.size(), 33u + 19u);

    // Loading reads ahead into its buffer, but Flush hands the unread bytes back.
    file.Seek(10, CFile::begin);
    {
        CArchive ar(&file, CArchive::load);
        CString s;
        ar >> s;
        ar.Flush();
        EXPECT_EQ(file.GetPosition(), afterString);
        // 52 bytes in the file less 14 read leaves 38. The sum must still hold once the buffer has
        // been handed back.
        EXPECT_EQ(ar.GetBytesLeft(), data.size() - afterString);
        CTestLeaf* back = nullptr;
        ar >> back;
        std::unique_ptr<CTestLeaf> own(back);
        EXPECT_EQ(back->value, 1);
        ar.Close();
        EXPECT_EQ(file.GetPosition(), secondStart);
    }
    // The caller may move the file after a flush and the archive follows it.
    file.Seek(0, CFile::begin);
    CArchive ar(&file, CArchive::load);
    // Flush before the move leaves nothing buffered from the old position, so the next read starts
    // at the new one.
    ar.Flush();
    file.Seek(secondStart, CFile::begin);
    CTestLeaf* again = nullptr;
    ar >> again;
    std::unique_ptr<CTestLeaf> own(again);
    EXPECT_EQ(again->value, 1);
}

TEST_F(Archive, MixedSizesRoundTripAcrossBufferEdges) {
    // Random runs of small numbers and blocks of every size class, for tiny and usual buffers;
    // on a disk file, so that the real file's reads and writes take part.
    std::mt19937 rng(12345);
    std::vector<Bytes> blocks;
    for (int i = 0; i < 200; ++i) {
        // Every tenth block may reach 20000 bytes, several times the largest buffer, while the
        // others stay at 100 or below. Zero is possible too, so Read and Write must accept an
        // empty block, whose data pointer may be null.
        const size_t n = std::uniform_int_distribution<size_t>(0, i % 10 == 0 ? 20000 : 100)(rng);
        Bytes b(n);
        for (auto& x : b) x = static_cast<uint8_t>(rng());
        blocks.push_back(std::move(b));
    }
    const std::string path = std::string(KEX_TEST_BINARY_DIR) + "/archive_mixed.bin";
    for (int bufSize : {64, 100, 4096}) {
        SCOPED_TRACE(bufSize);
        {
            // The inner scope ends the archive and then the file before the same path is opened
            // for reading.
            CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
            CArchive ar(&file, CArchive::store, bufSize);
            for (size_t i = 0; i < blocks.size(); ++i) {
                // A 5-byte header before each block keeps shifting the alignment, so numbers as
                // well as blocks get split across buffer edges.
                ar << static_cast<uint32_t>(blocks[i].size()) << static_cast<uint8_t>(i);
                ar.Write(blocks[i].data(), static_cast<unsigned>(blocks[i].size()));
                if (i % 37 == 0) {
                    ar.Flush();
                    // The file is only ever appended to, so after a flush its position has to be
                    // its end.
                    EXPECT_EQ(file.GetPosition(), file.GetLength());
                }
            }
            ar.Close();
        }
        CFile file(path.c_str(), CFile::modeRead);
        CArchive ar(&file, CArchive::load, bufSize);
        for (size_t i = 0; i < blocks.size(); ++i) {
            uint32_t n = 0;
            uint8_t tag = 0;
            ar >> n >> tag;
            // Checked before n is used as a size, so a misread length stops the test instead of
            // causing a huge allocation.
            ASSERT_EQ(n, blocks[i].size());
            ASSERT_EQ(tag, static_cast<uint8_t>(i));
            Bytes back(n);
            ar.Read(back.data(), n);
            ASSERT_EQ(back, blocks[i]);
        }
        EXPECT_EQ(ar.GetBytesLeft(), 0u);
        ar.Close();
        EXPECT_EQ(file.GetPosition(), file.GetLength());
    }
    CFile::Remove(path.c_str());
}

TEST_F(Archive, ModesAndClosingAreEnforced) {
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        uint32_t v = 0;
        try {
            ar >> v;
            FAIL();
        } catch (const CArchiveException& e) {
            // The cause names what the archive is, not what was tried: reading from a storing
            // archive reports writeOnly, and writing to a loading one reports readOnly.
            EXPECT_EQ(e.m_cause, CArchiveException::writeOnly);
        }
        // The refused read leaves the archive usable; only after Close does writing throw.
        ar << v;
        ar.Close();
        EXPECT_THROW(ar << v, CArchiveException);
    }
    CArchive ar(&file, CArchive::load);
    try {
        ar << 1;
        FAIL();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::readOnly);
    }
    ar.Abort();
    int v = 0;
    EXPECT_THROW(ar >> v, CArchiveException);
}

TEST_F(Archive, DestructionWritesOnlyWhenNothingWentWrong) {
    CMemFile kept, dropped, unwound;
    {
        CArchive ar(&kept, CArchive::store);
        // No Close here: the destructor has to write the buffered bytes.
        ar << 0x01020304;
    }
    {
        CArchive ar(&dropped, CArchive::store | CArchive::bNoFlushOnDelete);
        ar << 1;
    }
    try {
        CArchive ar(&unwound, CArchive::store);
        ar << 1;
        // The archive is destroyed while the exception unwinds the stack. It must then drop its
        // buffer, or a half-finished object would end up in the file.
        throw std::runtime_error("serialisation failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(kept.Data(), Hex("04030201"));
    EXPECT_TRUE(dropped.Data().empty());
    EXPECT_TRUE(unwound.Data().empty());
}

} // namespace
