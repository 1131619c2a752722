/*
 * Pins down the byte format in which a CPhValue passes through a CArchive, by comparing stored and
 * loaded values with records assembled by hand. A record is a 160-byte head, a 32-byte comment,
 * 1024 bytes of bit names for bit sets only, 20 bytes of tail numbers and then the block; the
 * offsets patched in the tests are counted from that layout. Store and Load run a value through a
 * memory file, and tests change bytes in between to imitate short or damaged records. Serialize
 * also leaves the comment's file offset in m_dwCmtFilePos, so a value has to be stored or loaded
 * before SaveCmtsToDisk can rewrite its comment in a file.
 */
#include "kernel/model/PhValue.h"

#include "framework/core/Archive.h"
#include "framework/core/File.h"
#include "framework/testsupport/TempDir.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/testsupport/PhArchiveBytes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

using phtest::ByteBuilder;

constexpr uint32_t kFlags = PH_VAL_BITS | PH_VAL_CHANGES; // 0x44

// flags 0x44, header 4, n = 3 bit sets, m = 3 change entries.
std::unique_ptr<CPhValue> MakeBitValue() {
    auto value = std::make_unique<CPhValue>();
    // The flags go in before AllocMem, which is passed only counts and sizes, because they decide
    // which arrays the block holds.
    value->m_dwFlags = kFlags;
    EXPECT_EQ(value->AllocMem(3, 3, 4, 128, 16), 1);
    std::strcpy(value->m_szName, "D1-16");
    std::strcpy(value->m_szUnit, "-");
    std::strcpy(value->m_szClass, "Bits");
    std::strcpy(value->m_szAddName, "fh");
    std::strcpy(value->m_szAddUnit, "Hz");
    std::strcpy(value->m_szAddClass, "Freq");
    value->m_dwFirstPos = 1;
    // The red part ends up in the lowest byte, so this colour is stored as the word 0x302010.
    value->m_crColor = RGB(0x10, 0x20, 0x30);
    value->m_nScale = 2;
    value->m_nAddScale = -1;
    value->m_dwSpare = 7;
    // The literal is split because a hex escape takes in as many hex digits as follow: unsplit,
    // the "a" would become part of the escape.
    std::strcpy(value->m_szComment, "Bre\x9E"
                                    "any"); // Windows-1250 bytes stay as they are
    // Only the first and the last of the 32 names are set, so a table that is shifted or cut off
    // by one entry shows up.
    std::strcpy(value->m_szBitNames[0], "Input 1");
    std::strcpy(value->m_szBitNames[31], "Input 32");
    value->m_nPenWidth = 16;
    std::memcpy(value->m_pBlock, "\xAA\xBB\xCC\xDD", 4);
    // SetBits takes positions, not indexes: with the first position at 1, positions 1 to 3 are
    // samples 0 to 2.
    value->SetBits(1, 0x00000001);
    value->SetBits(2, 0x80000000);
    value->SetBits(3, 0x0000FFFF);
    for (int k = 0; k < 3; ++k) {
        value->m_pAddValues[k] = 50.0f + static_cast<float>(k);
        value->m_pAddPos[k] = 10u * static_cast<uint32_t>(k);
    }
    return value;
}

// Spells the record out without calling Serialize, so a mistake made alike in storing and loading
// cannot cancel itself out. It must be kept in step with MakeBitValue by hand.
Bytes ExpectedBitValueBytes() {
    ByteBuilder b;
    b.U32(kFlags).Text("D1-16", 16).Text("-", 16).Text("Bits", 32);
    b.Text("fh", 16).Text("Hz", 16).Text("Freq", 32);
    // The text fields before this take 4 + 2 * (16 + 16 + 32) = 132 bytes, so n lies at offset 132
    // and m at 140, where the damage test patches them.
    b.U32(3).U32(1).U32(3); // n, first position, m
    b.U32(0x302010).U32(2).U32(0xFFFFFFFF).U32(7);
    b.Text("Bre\x9E"
           "any",
           32);
    b.Text("Input 1", 32);
    for (int i = 1; i < 31; ++i) b.Text("", 32);
    b.Text("Input 32", 32);
    // These tail numbers start at offset 160 + 32 + 1024 = 1216: pen width, header size and the
    // two reserve values, with the block size behind them at 1232.
    b.U32(16).U32(4).U32(128).U32(16);
    b.U32(4 + 12 + 24); // block size: header + 4n + 8m
    b.Raw({0xAA, 0xBB, 0xCC, 0xDD});
    b.U32(1).U32(0x80000000).U32(0xFFFF);
    // Change entries are stored as two arrays, first the values and then the positions, not as
    // pairs.
    b.F32(50).F32(51).F32(52);
    b.U32(0).U32(10).U32(20);
    return b.bytes;
}

// A float value without bit names: flags 0x2201 (bipolar, stepwise, second array).
Bytes FloatValueBytes(uint32_t n, uint32_t blockSize, const Bytes& block, int32_t penWidth = 2) {
    // The block size and the block are passed separately from n, so a test can make them disagree.
    // Without bit names the block starts at offset 160 + 32 + 20 = 212.
    ByteBuilder b;
    b.U32(0x2201).Text("U1", 16).Text("V", 16).Text("Voltage", 32);
    b.Text("", 16).Text("", 16).Text("", 32);
    b.U32(n).U32(0).U32(0);
    b.U32(0xFF).U32(0).U32(0).U32(0);
    b.Text("", 32);
    // A negative width goes out as its two's complement word, so -5 is written as 0xFFFFFFFB.
    b.U32(static_cast<uint32_t>(penWidth)).U32(0).U32(128).U32(16);
    b.U32(blockSize);
    b.Raw(block);
    return b.bytes;
}

Bytes FloatBlock(const std::vector<float>& values) {
    ByteBuilder b;
    for (float v : values) b.F32(v);
    return b.bytes;
}

Bytes Store(CPhValue& value, const Bytes& prefix = {}) {
    CMemFile file;
    // The prefix is in the file before the archive is opened, so the record starts at a nonzero
    // offset and the comment position has to count it.
    if (!prefix.empty()) file.Write(prefix.data(), static_cast<uint32_t>(prefix.size()));
    CArchive ar(&file, CArchive::store);
    value.Serialize(ar);
    // The archive buffers its output, so it is closed before the file's bytes are taken; otherwise
    // the end of the record could be missing.
    ar.Close();
    return file.Detach();
}

// Loads a value and then reads the marker word that follows it in the stream.
std::unique_ptr<CPhValue> Load(Bytes bytes, uint32_t* trailer = nullptr) {
    // The file and the archive end with this function, so the returned value must not depend on
    // them. An exception from Serialize passes through to the caller, which the damage test relies
    // on.
    CMemFile file(std::move(bytes));
    CArchive ar(&file, CArchive::load);
    auto value = std::make_unique<CPhValue>();
    value->Serialize(ar);
    // The next word comes out right only if Serialize consumed exactly the stored block size.
    if (trailer) ar >> *trailer;
    return value;
}

std::vector<float> Samples(const CPhValue& value) {
    // Two pointers in braces choose the iterator-range constructor, since a pointer does not
    // convert to a float element.
    return {value.m_pValues, value.m_pValues + value.GetSampleCount()};
}

std::vector<float> Second(const CPhValue& value) {
    // Use this only for a value that has a second array; the pointer is null in layouts without
    // one.
    return {value.m_pValues2, value.m_pValues2 + value.GetSampleCount()};
}

} // namespace

TEST(CPhValueArchive, StoresTheRecordFieldByField) {
    auto value = MakeBitValue();
    // A prefix of odd length makes an offset counted from the start of the record, 160, differ
    // from the one expected in the file, 197.
    const Bytes prefix(37, 0x55);
    const Bytes stored = Store(*value, prefix);
    const Bytes expected = ExpectedBitValueBytes();
    // Checks the hand-built record itself: 212 fixed bytes, 1024 for the names, then header 4, bit
    // sets 3 * 4 and changes 3 * 8, which makes 1276.
    ASSERT_EQ(expected.size(), 212u + 1024 + 4 + 12 + 24);
    EXPECT_EQ(Bytes(stored.begin() + 37, stored.end()), expected);
    // The comment lies right behind the first 160 bytes of the record.
    EXPECT_EQ(value->m_dwCmtFilePos, 37u + 160);
}

TEST(CPhValueArchive, LoadsTheRecordBack) {
    Bytes bytes(11, 0);
    const Bytes record = ExpectedBitValueBytes();
    bytes.insert(bytes.end(), record.begin(), record.end());
    CMemFile file(bytes);
    // The archive is opened in the middle of the file, so the comment position must start from the
    // file's offset: 11 + 160 = 171.
    file.Seek(11, CFile::begin);
    CArchive ar(&file, CArchive::load);
    CPhValue value;
    value.Serialize(ar);

    EXPECT_EQ(value.m_dwFlags, kFlags);
    EXPECT_STREQ(value.m_szName, "D1-16");
    EXPECT_STREQ(value.m_szUnit, "-");
    EXPECT_STREQ(value.m_szClass, "Bits");
    EXPECT_STREQ(value.m_szAddName, "fh");
    EXPECT_STREQ(value.m_szAddUnit, "Hz");
    EXPECT_STREQ(value.m_szAddClass, "Freq");
    EXPECT_EQ(value.m_dwCount, 3u);
    EXPECT_EQ(value.m_dwFirstPos, 1u);
    EXPECT_EQ(value.m_dwAddCount, 3u);
    EXPECT_EQ(value.m_crColor, RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(value.m_nScale, 2);
    EXPECT_EQ(value.m_nAddScale, -1);
    EXPECT_EQ(value.m_dwSpare, 7u);
    EXPECT_STREQ(value.m_szComment, "Bre\x9E"
                                    "any");
    EXPECT_STREQ(value.m_szBitNames[0], "Input 1");
    EXPECT_STREQ(value.m_szBitNames[1], "");
    EXPECT_STREQ(value.m_szBitNames[31], "Input 32");
    EXPECT_EQ(value.m_nPenWidth, 16);
    // The header size and both reserve values come from the record alone, as this value was never
    // given to AllocMem by the test.
    EXPECT_EQ(value.GetHeaderSize(), 4u);
    EXPECT_EQ(value.m_dwReserve1, 128u);
    EXPECT_EQ(value.m_dwReserve2, 16u);
    EXPECT_EQ(value.m_dwCmtFilePos, 11u + 160);
    EXPECT_EQ(std::memcmp(value.m_pBlock, "\xAA\xBB\xCC\xDD", 4), 0);
    EXPECT_EQ(value.GetBits(2u), 0x80000000u);
    EXPECT_EQ(value.GetBits(3u), 0xFFFFu);
    // The entry in force is the last one at or before the position: with entries at 0, 10 and 20,
    // position 11 gets the one at 10, which is 51.
    EXPECT_EQ(value.GetAdd(11u), 51.0f);
    EXPECT_EQ(value.m_pAddPos[2], 20u);

    // Stored again, the same bytes.
    EXPECT_EQ(Store(value), record);
}

TEST(CPhValueArchive, RoundTripOfAFloatValueWithASecondArray) {
    CPhValue value;
    value.m_dwFlags = 0x2201;
    ASSERT_EQ(value.AllocMem(1000, 0, 0, 128, 16), 1);
    for (int i = 0; i < 1000; ++i) {
        // Steps of a quarter are exact in binary, so the samples can be compared for equality.
        value.m_pValues[i] = static_cast<float>(i) * 0.25f - 7.0f;
        // Each index divisible by 7, 0 included, holds no value. Comparing the vectors later needs
        // PH_NOVALUE to equal itself, which a NaN would not.
        value.m_pValues2[i] = i % 7 ? static_cast<float>(i) : PH_NOVALUE;
    }
    const Bytes bytes = Store(value);
    // No header and no bit names: 212 fixed bytes plus two arrays of 1000 four-byte floats.
    EXPECT_EQ(bytes.size(), 212u + 8000);
    const auto loaded = Load(bytes);
    EXPECT_EQ(Samples(*loaded), Samples(value));
    EXPECT_EQ(Second(*loaded), Second(value));
    EXPECT_EQ(loaded->Get(PHCURPOS{0, 0}), -7.0f);
}

TEST(CPhValueArchive, PenWidthBelowOneBecomesOneExceptForBitSets) {
    EXPECT_EQ(Load(FloatValueBytes(0, 0, {}, 0))->m_nPenWidth, 1);
    EXPECT_EQ(Load(FloatValueBytes(0, 0, {}, -5))->m_nPenWidth, 1);
    EXPECT_EQ(Load(FloatValueBytes(0, 0, {}, 30))->m_nPenWidth, 30);
    Bytes bits = ExpectedBitValueBytes();
    const size_t penAt = 160 + 32 + 1024;
    // Only the pen width at offset 1216 is cleared. The bits flag in the same record is what lets
    // the 0 stand, where a float value would get 1.
    std::memset(bits.data() + penAt, 0, 4);
    EXPECT_EQ(Load(bits)->m_nPenWidth, 0);
}

// The stored size decides how far the stream moves on, while the counts decide how many samples
// the value has.
TEST(CPhValueArchive, StoredBlockSizeDifferentFromTheCounts) {
    // n = 2 with the second array: the counts give 16 bytes. The stored block is the first
    // `blockSize` bytes of these floats; a trailer word and some padding follow it.
    const Bytes floats = FloatBlock({1, 2, 3, 4, 99, 98});
    struct Case {
        const char* what;
        uint32_t blockSize;
        std::vector<float> samples, second;
    };
    // Two samples in two arrays need 16 bytes. With 12 stored, the fourth float is missing; with
    // 14, half of it is there, and a partial sample counts as missing.
    const Case cases[] = {
        {"as the counts give", 16, {1, 2}, {3, 4}},
        {"longer: the rest is skipped", 24, {1, 2}, {3, 4}},
        {"shorter: the rest is no value", 12, {1, 2}, {3, PH_NOVALUE}},
        {"shorter by part of a sample", 14, {1, 2}, {3, PH_NOVALUE}},
        {"empty", 0, {PH_NOVALUE, PH_NOVALUE}, {PH_NOVALUE, PH_NOVALUE}},
    };
    for (const Case& c : cases) {
        Bytes bytes =
            FloatValueBytes(2, c.blockSize, Bytes(floats.begin(), floats.begin() + c.blockSize));
        ByteBuilder after;
        // With a stored size of 0, a load that wrongly took the counts' 16 bytes would still find
        // 4 bytes after them, so it fails on the trailer's value instead of on the end of the
        // data.
        after.U32(0xC0FFEE).Raw(Bytes(16, 0));
        bytes.insert(bytes.end(), after.bytes.begin(), after.bytes.end());
        uint32_t trailer = 0;
        const auto value = Load(bytes, &trailer);
        EXPECT_EQ(Samples(*value), c.samples) << c.what;
        EXPECT_EQ(Second(*value), c.second) << c.what;
        // What follows the value is read from the right place.
        EXPECT_EQ(trailer, 0xC0FFEEu) << c.what;
    }
}

TEST(CPhValueArchive, ShortBlockOfChangesAndBits) {
    // Bit sets stop at 0 and change entries are never in force where the block ended.
    Bytes bytes = ExpectedBitValueBytes();
    // The block size follows four tail words, so it lies at 1216 + 16 = 1232.
    const size_t sizeAt = 160 + 32 + 1024 + 16;
    const uint32_t shortSize = 4 + 8; // header and two bit sets
    // Written low byte first, as the archive stores words: 12 becomes 0C 00 00 00. The rest of the
    // old block stays behind it and must not be read.
    for (int i = 0; i < 4; ++i) bytes[sizeAt + i] = static_cast<uint8_t>(shortSize >> (8 * i));
    const auto value = Load(bytes);
    EXPECT_EQ(value->GetBits(2u), 0x80000000u);
    EXPECT_EQ(value->GetBits(3u), 0u);
    // The count keeps its stored value although no entry was read; the entries are filled instead.
    EXPECT_EQ(value->m_dwAddCount, 3u);
    EXPECT_EQ(value->m_pAddValues[0], PH_NOVALUE);
    // Missing positions are filled with 0xFFFFFFFF, so even the one position that could match them
    // yields no value.
    EXPECT_EQ(value->GetAdd(0xFFFFFFFF), PH_NOVALUE);
}

TEST(CPhValueArchive, DamagedRecordsAreArchiveErrors) {
    const Bytes good = ExpectedBitValueBytes();
    // Starts from a fresh copy of the good record on each call, so a case carries only its own
    // damage.
    auto patched = [&](size_t at, uint32_t v) {
        Bytes bytes = good;
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
        return bytes;
    };
    const size_t tailNumbers = 160 + 32 + 1024;
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // A sample count of 0x20000000 needs 0x80000000 bytes, which still fits 32 bits but exceeds
    // the data. With 0x40000000 the product is 2^32, which wraps to 0 in 32 bits, so the size
    // check must not rely on such a product.
    const Case cases[] = {
        {"cut in the head", Bytes(good.begin(), good.begin() + 100)},
        {"cut in the bit names", Bytes(good.begin(), good.begin() + 700)},
        {"cut before the block size", Bytes(good.begin(), good.begin() + tailNumbers + 18)},
        {"cut in the block", Bytes(good.begin(), good.end() - 1)},
        {"sample count past the data", patched(132, 0x20000000)},
        {"change count past the data", patched(140, 0xFFFFFFFF)},
        {"header size past the data", patched(tailNumbers + 4, 0xFFFFFFF0)},
        {"counts past 32-bit sizes", patched(132, 0x40000000)},
        {"block size past the data", patched(tailNumbers + 16, 0x7FFFFFFF)},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(Load(c.bytes), CArchiveException) << c.what;
    }
}

TEST(CPhValueArchive, ByClassName) {
    // Reading by class name needs the class registered first. Each test that reads objects does
    // this itself and so does not depend on the order of the tests.
    fw::RegisterClasses({RUNTIME_CLASS(CPhValue)});
    auto value = MakeBitValue();
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.WriteObject(value.get());
        ar.Close();
    }
    ByteBuilder expected;
    // The tag for a class not yet seen in the stream: the new-class mark, a schema word of 0, the
    // name length 8 and the name without a terminator, 14 bytes in all.
    expected.Raw({0xFF, 0xFF, 0x00, 0x00, 0x08, 0x00, 'C', 'P', 'h', 'V', 'a', 'l', 'u', 'e'});
    expected.Raw(ExpectedBitValueBytes());
    EXPECT_EQ(file.Data(), expected.bytes);
    // The comment's position counts the class tag before the record.
    EXPECT_EQ(value->m_dwCmtFilePos, 14u + 160);

    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    // ReadObject hands back a raw pointer, which the unique_ptr takes over at once.
    std::unique_ptr<CObject> object(ar.ReadObject(RUNTIME_CLASS(CPhValue)));
    ASSERT_NE(object, nullptr);
    const auto* loaded = static_cast<const CPhValue*>(object.get());
    EXPECT_EQ(loaded->GetBits(3u), 0xFFFFu);
    EXPECT_EQ(loaded->m_dwCmtFilePos, 14u + 160);
}

TEST(CPhValueArchive, CommentPositionsOfValuesInOneStream) {
    fw::RegisterClasses({RUNTIME_CLASS(CPhValue)});
    auto first = MakeBitValue();
    CPhValue second;
    second.m_dwFlags = PH_VAL_SECOND;
    // Once the buffer has been flushed during the stream, the comment position has to combine what
    // is already in the file with what is still buffered; the third value's position shows whether
    // it does.
    ASSERT_EQ(second.AllocMem(2000, 0, 4, 128, 16), 1); // longer than the archive's buffer
    second.InitValues(3.0f);
    CPhValue third;
    ASSERT_EQ(third.AllocMem(1, 0, 0, 128, 16), 1);
    third.m_pValues[0] = 4.0f;
    CMemFile file;
    file.Write("\0\0\0", 3);
    {
        CArchive ar(&file, CArchive::store);
        ar.WriteObject(first.get());
        ar.WriteObject(&second); // class known: a two-byte tag
        ar.WriteObject(&third);
        ar.Close();
    }
    const uint64_t firstEnd = 3 + 14 + ExpectedBitValueBytes().size();
    // Here this is 1276 + 17 = 1293 for the first end, then 2 + 212 + 4 + 2 * 2000 * 4 more,
    // giving 17511. The third comment is therefore expected at 17511 + 162 = 17673.
    const uint64_t secondEnd = firstEnd + 2 + 212 + 4 + 16000;
    EXPECT_EQ(first->m_dwCmtFilePos, 3u + 14 + 160);
    EXPECT_EQ(second.m_dwCmtFilePos, firstEnd + 2 + 160);
    EXPECT_EQ(third.m_dwCmtFilePos, secondEnd + 2 + 160);
    EXPECT_EQ(file.GetLength(), secondEnd + 2 + 212 + 4);

    file.Seek(3, CFile::begin);
    CArchive ar(&file, CArchive::load);
    std::vector<std::unique_ptr<CObject>> loaded;
    // The objects are read through one archive in stored order, because the two-byte tags refer
    // back to the class named before the first object.
    for (int i = 0; i < 3; ++i) loaded.emplace_back(ar.ReadObject(RUNTIME_CLASS(CPhValue)));
    const auto* a = static_cast<const CPhValue*>(loaded[0].get());
    const auto* b = static_cast<const CPhValue*>(loaded[1].get());
    const auto* c = static_cast<const CPhValue*>(loaded[2].get());
    EXPECT_EQ(a->m_dwCmtFilePos, first->m_dwCmtFilePos);
    EXPECT_EQ(b->m_dwCmtFilePos, second.m_dwCmtFilePos);
    EXPECT_EQ(c->m_dwCmtFilePos, third.m_dwCmtFilePos);
    EXPECT_EQ(b->Get(1999u), 3.0f);
    EXPECT_EQ(c->Get(0u), 4.0f);
}

TEST(CPhValueArchive, CommentsRewrittenInPlace) {
    fw::test::TempDir dir;
    const std::string path = dir.File("object.kme");
    for (const bool bits : {false, true}) {
        auto value = MakeBitValue();
        // Changing the flags after the allocation works here because bit sets and floats both take
        // four bytes, and the changes flag is kept, so the arrays stay where they are.
        if (!bits) value->m_dwFlags = PH_VAL_CHANGES;
        // Storing to memory is also what sets the comment position, 64 + 160 = 224. The same bytes
        // are then put in a real file, so the position is valid there too.
        const Bytes before = Store(*value, Bytes(64, 0x77));
        {
            CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
            file.Write(before.data(), static_cast<uint32_t>(before.size()));
        }
        std::strcpy(value->m_szComment, "new comment");
        std::strcpy(value->m_szBitNames[3], "Door");
        {
            // Opened without modeCreate, which would empty the file before the comment could be
            // replaced.
            CFile file(path.c_str(), CFile::modeReadWrite);
            value->SaveCmtsToDisk(&file);
        }
        const Bytes after = fw::ReadWholeFile(path.c_str());
        ASSERT_EQ(after.size(), before.size());
        const size_t at = 64 + 160;
        // Without the bits flag only the 32 comment bytes may change. The name "Door" is set in
        // memory in both passes, but writing the names then would overwrite the tail numbers and
        // the block.
        const size_t length = bits ? 32 + 1024 : 32;
        ByteBuilder written;
        written.Text("new comment", 32);
        if (bits) {
            written.Text("Input 1", 32).Text("", 32).Text("", 32).Text("Door", 32);
            for (int i = 4; i < 31; ++i) written.Text("", 32);
            written.Text("Input 32", 32);
        }
        EXPECT_EQ(Bytes(after.begin() + at, after.begin() + at + length), written.bytes);
        // Every other byte stays.
        EXPECT_EQ(Bytes(after.begin(), after.begin() + at),
                  Bytes(before.begin(), before.begin() + at));
        EXPECT_EQ(Bytes(after.begin() + at + length, after.end()),
                  Bytes(before.begin() + at + length, before.end()));
    }
}

TEST(CPhValueArchive, ValueNotInAFileWritesNoComment) {
    fw::test::TempDir dir;
    const std::string path = dir.File("object.kme");
    // Longer than 300 + 32 + 1024 = 1356 bytes, so a stray write at 0 or at 300 would alter bytes
    // within it.
    const Bytes head(2000, 0x42);
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        file.Write(head.data(), static_cast<uint32_t>(head.size()));
    }
    auto value = MakeBitValue();
    ASSERT_EQ(value->m_dwCmtFilePos, 0u);
    // A position of 0 means the value is in no file, and moving must keep it so: adding 300 would
    // turn it into a plausible offset.
    value->MovedOnDisk(300);
    CFile file(path.c_str(), CFile::modeReadWrite);
    value->SaveCmtsToDisk(&file);
    // Closed before the file is read back, so that anything written would be seen.
    file.Close();
    EXPECT_EQ(fw::ReadWholeFile(path.c_str()), head);
}

namespace {

struct BlockLayout {
    const char* what;
    DWORD flags;
    DWORD header;
    DWORD samples;
    DWORD changes;
};

// Header sizes that are not multiples of 4 matter most: samples are aligned in memory, but the
// stored block has no such padding.
const BlockLayout kLayouts[] = {
    {"floats", 0, 0, 5, 0},
    {"header of 1", 0, 1, 5, 0},
    {"header of 3", PH_VAL_BIPOLAR, 3, 4, 0},
    {"header of 6 and a second array", PH_VAL_SECOND, 6, 4, 0},
    {"bit sets with changes", PH_VAL_BITS | PH_VAL_CHANGES, 2, 3, 3},
    {"floats with both arrays", PH_VAL_CHANGES | PH_VAL_SECOND, 5, 3, 2},
};

// A value of the layout with distinct header bytes, samples and change entries.
std::unique_ptr<CPhValue> LayoutValue(const BlockLayout& l) {
    auto v = std::make_unique<CPhValue>();
    v->m_dwFlags = l.flags;
    EXPECT_EQ(v->AllocMem(l.samples, l.changes, l.header, 128, 16), 1);
    // Header bytes start at 0x11, so none of them can be mistaken for the zeros a short block
    // leaves.
    for (DWORD i = 0; i < l.header; ++i) v->m_pBlock[i] = static_cast<BYTE>(0x11 + i);
    for (DWORD i = 0; i < l.samples; ++i) {
        // For bit sets these floats serve merely as distinct bit patterns, since the tests compare
        // bytes.
        v->m_pValues[i] = 1.5f + static_cast<float>(i);
        if (v->m_pValues2) v->m_pValues2[i] = -2.5f - static_cast<float>(i);
    }
    // A change count may be given for a layout without the changes flag, and then there is no
    // array to fill.
    for (DWORD k = 0; v->m_pAddValues && k < l.changes; ++k) {
        v->m_pAddValues[k] = 40.0f + static_cast<float>(k);
        v->m_pAddPos[k] = 3 * k + 1;
    }
    return v;
}

// The bytes of a value's block from its start to the end of its arrays, alignment included.
Bytes BlockBytes(const CPhValue& v) {
    // The arrays lie one after another in one allocation, so the last one present gives the end.
    // The checks must stay in layout order: samples, second array, change positions.
    const BYTE* end = reinterpret_cast<const BYTE*>(v.m_pValues + v.GetSampleCount());
    if (v.m_pValues2) end = reinterpret_cast<const BYTE*>(v.m_pValues2 + v.GetSampleCount());
    if (v.m_pAddPos) end = reinterpret_cast<const BYTE*>(v.m_pAddPos + v.GetChangeCount());
    return Bytes(static_cast<const BYTE*>(v.m_pBlock), end);
}

// The block a load gives when the stored block holds `cut` bytes of the full one: the zeroed
// block with what the cut keeps, each array read in whole words up to the first one cut short,
// the rest filled.
Bytes ExpectedLoadedBlock(const BlockLayout& l, const Bytes& full, uint32_t cut) {
    // Rounds the header up to whole words for the block in memory: 6 becomes 8, and 1 or 3 becomes
    // 4.
    const uint32_t aligned = (l.header + 3) & ~3u;
    const bool second = (l.flags & PH_VAL_SECOND) != 0;
    const bool changes = (l.flags & PH_VAL_CHANGES) != 0;
    ByteBuilder b;
    b.Raw(Bytes(full.begin(), full.begin() + std::min(cut, l.header)));
    // Zeros stand for both header bytes lost to the cut and the alignment gap, which is not in the
    // file.
    b.Raw(Bytes(aligned - b.bytes.size(), 0));
    bool shortBlock = cut < l.header;
    // Counts in the stored block, so it starts at the plain header size and not at the aligned
    // one.
    uint32_t at = l.header;
    auto part = [&](uint32_t words, uint32_t fill) {
        for (uint32_t w = 0; w < words; ++w, at += 4) {
            // Once a word is cut short, everything after it is fill, across later arrays too. With
            // header 6, four samples, a second array and a cut of 28, the second array's first
            // word ends at 26 and is kept; the next would end at 30, so filling starts there.
            if (!shortBlock && at + 4 > cut) shortBlock = true;
            if (shortBlock) {
                b.U32(fill);
            } else {
                b.Raw(Bytes(full.begin() + at, full.begin() + at + 4));
            }
        }
    };
    const uint32_t noValue = std::bit_cast<uint32_t>(PH_NOVALUE);
    // Missing bit sets become 0, that is no bit set, while missing floats become no value.
    part(l.samples, (l.flags & PH_VAL_BITS) ? 0 : noValue);
    if (second) part(l.samples, noValue);
    if (changes) {
        part(l.changes, noValue);
        part(l.changes, 0xFFFFFFFF);
    }
    return b.bytes;
}

} // namespace

// Loading fills the block straight from the file: every byte of it is the stored one, or the
// zero or fill word a block that ends early leaves, never what the memory held before.
TEST(CPhValueArchive, LoadedBlocksAreWrittenWhole) {
    for (const BlockLayout& l : kLayouts) {
        const auto value = LayoutValue(l);
        const Bytes stored = Store(*value);
        const uint32_t size = static_cast<uint32_t>(value->GetBlockSize());
        // The block ends the record, so its start is found by counting back from the end, whatever
        // the layout puts before it.
        const size_t blockAt = stored.size() - size;
        const Bytes full(stored.begin() + static_cast<std::ptrdiff_t>(blockAt), stored.end());
        // The cuts fall on and beside the borders: nothing, inside the header, at its end, inside
        // the first sample, at the end of the samples, inside a later word, and one word or one
        // byte before the end.
        for (const uint32_t cut : {size, 0u, 1u, l.header, l.header + 2, l.header + 4 * l.samples,
                                   l.header + 4 * l.samples + 6, size - 4, size - 1}) {
            // Some cuts exceed small blocks: five floats without a header make 20 bytes, but the
            // cut six bytes past the samples is 26.
            if (cut > size) continue;
            Bytes bytes = stored;
            // Only the size word just before the block changes. The full block stays in the
            // stream, so a load that read past the cut would pick up real data and fail the
            // comparison.
            for (int i = 0; i < 4; ++i)
                bytes[blockAt - 4 + i] = static_cast<uint8_t>(cut >> (8 * i));
            const auto loaded = Load(bytes);
            EXPECT_EQ(BlockBytes(*loaded), ExpectedLoadedBlock(l, full, cut))
                << l.what << ", " << cut << " of " << size << " bytes";
        }
    }
}

// Appending one record after another gives the block room to spare, which neither the
// capacities nor the stored bytes show: the value stores as one built whole at its final size.
TEST(CPhValueArchive, AppendedValuesStoreAsOneBuiltWhole) {
    const DWORD pieces[] = {5, 1, 17, 0, 40, 3, 100, 2};
    // The first gap is unused because the first piece is copied by Create. The empty piece at
    // index 3 has a gap of 1, so a gap must count even when no samples follow.
    const DWORD gaps[] = {0, 2, 0, 1, 0, 0, 7, 0};
    for (const BlockLayout& l : kLayouts) {
        const auto first = LayoutValue(BlockLayout{l.what, l.flags, l.header, pieces[0], 1});
        CPhValue joined;
        joined.Create(first.get(), 0, 0, 1);
        std::vector<float> samples(first->m_pValues, first->m_pValues + pieces[0]);
        std::vector<float> second;
        if (first->m_pValues2) second.assign(first->m_pValues2, first->m_pValues2 + pieces[0]);
        std::vector<std::pair<DWORD, float>> changes;
        if (first->m_pAddValues) changes.emplace_back(first->m_pAddPos[0], first->m_pAddValues[0]);
        for (size_t k = 1; k < std::size(pieces); ++k) {
            auto piece =
                LayoutValue(BlockLayout{l.what, l.flags, l.header, pieces[k], DWORD(k % 3)});
            // Numbers such as 400 to 439 for the fifth piece keep samples of different pieces
            // apart, so a piece put in the wrong place is noticed.
            for (DWORD i = 0; i < pieces[k]; ++i)
                piece->m_pValues[i] = static_cast<float>(k * 100 + i);
            ASSERT_EQ(joined.InflateAndCopy(piece.get(), gaps[k]), 1) << l.what;
            // Gap samples are expected as PH_NOVALUE in bit-set layouts as well, unlike the 0 that
            // a short block leaves on loading.
            samples.insert(samples.end(), gaps[k], PH_NOVALUE);
            samples.insert(samples.end(), piece->m_pValues, piece->m_pValues + pieces[k]);
            if (piece->m_pValues2) {
                second.insert(second.end(), gaps[k], PH_NOVALUE);
                second.insert(second.end(), piece->m_pValues2, piece->m_pValues2 + pieces[k]);
            }
            // The entries are expected with the positions they had in their own piece; they are
            // not moved by the length already joined.
            for (DWORD c = 0; piece->m_pAddValues && c < piece->GetChangeCount(); ++c)
                changes.emplace_back(piece->m_pAddPos[c], piece->m_pAddValues[c]);
            EXPECT_EQ(joined.GetSampleCapacity(), samples.size()) << l.what;
            // Without a change array the capacity stays at 1, the count the first piece was made
            // with, whatever counts later pieces carry.
            EXPECT_EQ(joined.GetChangeCapacity(), joined.m_pAddValues ? changes.size() : 1u)
                << l.what;
        }
        CPhValue whole;
        whole.m_dwFlags = l.flags;
        // Takes the change count from the joined value, because the record stores it even in
        // layouts that have no change array.
        ASSERT_EQ(whole.AllocMem(DWORD(samples.size()), joined.GetChangeCount(), l.header, 128, 16),
                  1);
        // The header is the first piece's; appending keeps it and adds none from later pieces.
        std::memcpy(whole.m_pBlock, first->m_pBlock, l.header);
        std::copy(samples.begin(), samples.end(), whole.m_pValues);
        if (whole.m_pValues2) std::copy(second.begin(), second.end(), whole.m_pValues2);
        for (size_t c = 0; whole.m_pAddValues && c < changes.size(); ++c) {
            whole.m_pAddPos[c] = changes[c].first;
            whole.m_pAddValues[c] = changes[c].second;
        }
        EXPECT_EQ(Store(joined), Store(whole)) << l.what;
    }
}
