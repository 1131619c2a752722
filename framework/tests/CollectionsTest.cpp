/*
 * Exercises the array classes first as containers edited in memory and then as archived data.
 * StoreArray writes an array through an archive into a memory file and hands back the bytes, which
 * are compared with hex literals. LoadArray feeds such bytes to another array and expects none to
 * be left over. Object arrays hold plain pointers, so tests that fill them with heap objects free
 * those through DeleteElements.
 */
#include "framework/core/Archive.h"
#include "framework/core/File.h"
#include "framework/core/ObArray.h"
#include "framework/core/WordArray.h"
#include "framework/tests/ArchiveTestClasses.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

using namespace fw::test;
using Bytes = std::vector<uint8_t>;

std::vector<int> Values(const CDWordArray& a) {
    return {a.begin(), a.end()};
}

TEST(Collections, EditingKeepsOrderAndGrowsWhereTheFrameworkDoes) {
    CDWordArray a;
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.GetUpperBound(), -1);
    EXPECT_EQ(a.Add(10), 0);
    EXPECT_EQ(a.Add(20), 1);
    a.InsertAt(1, 15);
    // Index, value, count: two fives go in front of 10, 15, 20.
    a.InsertAt(0, 5, 2);
    EXPECT_EQ(Values(a), (std::vector<int>{5, 5, 10, 15, 20}));
    a.RemoveAt(1, 2);
    EXPECT_EQ(Values(a), (std::vector<int>{5, 15, 20}));
    a.SetAt(0, 1);
    a[1] = 2;
    EXPECT_EQ(a.GetAt(1), 2u);
    // Beyond the end: inserting and SetAtGrow fill the gap with zeros.
    a.InsertAt(5, 9);
    // The size is 6 after the insertion at 5, so index 6 is the one zero added here.
    a.SetAtGrow(7, 8);
    EXPECT_EQ(Values(a), (std::vector<int>{1, 2, 20, 0, 0, 9, 0, 8}));
    a.SetSize(2);
    EXPECT_EQ(a.GetSize(), 2);
    CDWordArray b;
    b.Copy(a);
    EXPECT_EQ(b.Append(a), 2);
    // b holds 1, 2, 1, 2. The source must be taken as it was before elements move, giving 1, then
    // 1, 2, 1, 2, then 2, 1, 2.
    b.InsertAt(1, &b); // from itself
    EXPECT_EQ(Values(b), (std::vector<int>{1, 1, 2, 1, 2, 2, 1, 2}));
    b.RemoveAll();
    EXPECT_EQ(b.GetSize(), 0);
}

TEST(Collections, WrongIndexesThrowInsteadOfTouchingMemory) {
    CObArray a;
    a.Add(nullptr);
    EXPECT_THROW(a.GetAt(1), std::out_of_range);
    EXPECT_THROW(a.GetAt(-1), std::out_of_range);
    EXPECT_THROW(a[1] = nullptr, std::out_of_range);
    EXPECT_THROW(a.SetAt(2, nullptr), std::out_of_range);
    // The start is valid but two elements from index 0 reach past the single one present.
    EXPECT_THROW(a.RemoveAt(0, 2), std::out_of_range);
    EXPECT_THROW(a.RemoveAt(-1), std::out_of_range);
    EXPECT_THROW(a.InsertAt(-1, nullptr), std::out_of_range);
    EXPECT_THROW(a.SetSize(-1), std::out_of_range);
    EXPECT_EQ(a.GetSize(), 1);
}

TEST(Collections, DeleteElementsDeletesEachObjectOnce) {
    CObArray a;
    auto* leaf = new CTestLeaf(1);
    a.Add(leaf);
    a.Add(nullptr);
    a.Add(leaf);
    a.Add(new CTestLeaf(2));
    // The same leaf sits at 0 and 2 with a null between them.
    fw::DeleteElements(a); // the sanitizer would see a double delete
    EXPECT_TRUE(a.IsEmpty());
}

// Closing the archive first flushes its buffer; the file's data would otherwise be incomplete.
Bytes StoreArray(CObject& array) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    array.Serialize(ar);
    ar.Close();
    return file.Data();
}

template <class A> void LoadArray(const Bytes& bytes, A& array) {
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    array.Serialize(ar);
    EXPECT_EQ(ar.GetBytesLeft(), 0u);
}

TEST(Collections, ValueArraysStoreACountAndLittleEndianElements) {
    CByteArray bytes;
    bytes.Add(0x01);
    bytes.Add(0xFE);
    CWordArray words;
    words.Add(0x1234);
    words.Add(0xFFFF);
    CDWordArray dwords;
    dwords.Add(0x89ABCDEF);
    EXPECT_EQ(StoreArray(bytes), Hex("0200 01FE"));
    EXPECT_EQ(StoreArray(words), Hex("0200 3412 FFFF"));
    EXPECT_EQ(StoreArray(dwords), Hex("0100 EFCDAB89"));

    CWordArray back;
    back.Add(7); // loading replaces the contents
    LoadArray(Hex("0200 3412 FFFF"), back);
    ASSERT_EQ(back.GetSize(), 2);
    EXPECT_EQ(back[0], 0x1234);
    EXPECT_EQ(back[1], 0xFFFF);

    // From 0xFFFF elements on, the count takes the escape.
    CWordArray many;
    many.SetSize(0x10000);
    many[0xFFFF] = 0xBEEF;
    const Bytes stored = StoreArray(many);
    // Two bytes of FFFF, four bytes of 32-bit count (0x10000 as 00000100), then two bytes per
    // element.
    ASSERT_EQ(stored.size(), 6u + 2 * 0x10000);
    EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 6), Hex("FFFF 00000100"));
    CWordArray manyBack;
    LoadArray(stored, manyBack);
    ASSERT_EQ(manyBack.GetSize(), 0x10000);
    EXPECT_EQ(manyBack[0xFFFF], 0xBEEF);
}

TEST(Collections, ObjectArrayLoadingAppendsAndCleansUpAfterAFailure) {
    RegisterArchiveTestClasses();
    CObArray a;
    a.Add(new CTestLeaf(1));
    a.Add(nullptr);
    a.Add(a[0]);
    const Bytes stored = StoreArray(a);
    // Count 3; new-class tag FFFF, schema 0, name length 9, name, value 1; null as 0000; then
    // 0200, a reference to object 2, because the class itself took number 1.
    EXPECT_EQ(stored,
              Cat({Hex("0300 FFFF 0000 0900"), Ascii("CTestLeaf"), Hex("01000000 0000 0200")}));
    fw::DeleteElements(a);

    CObArray back;
    back.Add(nullptr);
    LoadArray(stored, back);
    ASSERT_EQ(back.GetSize(), 4);
    EXPECT_EQ(back[0], nullptr);
    EXPECT_EQ(back[2], nullptr);
    EXPECT_EQ(back[3], back[1]);
    EXPECT_EQ(static_cast<CTestLeaf*>(back[1])->value, 1);
    fw::DeleteElements(back);

    // A damaged third element: the array is as before and the objects made are gone (the
    // leak checker would see them).
    Bytes damaged = stored;
    // Changes the low byte of the last reference from 2 to 9, a number no loaded object has. The
    // first leaf has been created by then.
    damaged[damaged.size() - 2] = 0x09;
    CObArray kept;
    kept.Add(nullptr);
    CMemFile file(damaged);
    CArchive ar(&file, CArchive::load);
    EXPECT_THROW(kept.Serialize(ar), CArchiveException);
    EXPECT_EQ(kept.GetSize(), 1);
}

} // namespace
