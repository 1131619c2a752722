/*
 * Checks the conversion between raw bytes and the head structures of an object file, and the
 * encoding of the rollback image kept for such a file. Decoding followed by encoding must give
 * back the same bytes, including those that no named field covers. A rollback image must decode
 * completely or be refused, and its ranges must lie within the length it names.
 */
#include "kernel/records/EmeDocHdr.h"
#include "kernel/records/ObjectRollback.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The sum wraps at 256. Since 37 is odd, 256 bytes in a row all differ, so swapped or shifted
// fields show up. Seed 1 starts 1, 38, 75.
Bytes Pattern(size_t size, uint8_t seed) {
    Bytes b(size);
    for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(seed + i * 37);
    return b;
}

TEST(ObjectHeadRecords, EveryByteSurvivesADecodeAndEncode) {
    for (uint8_t seed : {0, 1, 0x7F, 0xFF}) {
        const Bytes head = Pattern(EMEDOCHDR_SIZE, seed);
        // Filled with 0xEE, so a byte the encoder leaves out does not look like a proper zero.
        Bytes out(EMEDOCHDR_SIZE, 0xEE);
        EncodeEmeDocHdr(
            DecodeEmeDocHdr(std::span<const uint8_t, EMEDOCHDR_SIZE>(head.data(), EMEDOCHDR_SIZE)),
            std::span<uint8_t, EMEDOCHDR_SIZE>(out.data(), EMEDOCHDR_SIZE));
        EXPECT_EQ(out, head);

        const Bytes rec = Pattern(EMEOBJREC_SIZE, seed);
        out.assign(EMEOBJREC_SIZE, 0xEE);
        EncodeEmeObjRec(
            DecodeEmeObjRec(std::span<const uint8_t, EMEOBJREC_SIZE>(rec.data(), EMEOBJREC_SIZE)),
            std::span<uint8_t, EMEOBJREC_SIZE>(out.data(), EMEOBJREC_SIZE));
        EXPECT_EQ(out, rec);

        const Bytes trafs = Pattern(EMEDOCTRAFS_SIZE, seed);
        out.assign(EMEDOCTRAFS_SIZE, 0xEE);
        EncodeEmeDocTrafs(DecodeEmeDocTrafs(std::span<const uint8_t, EMEDOCTRAFS_SIZE>(
                              trafs.data(), EMEDOCTRAFS_SIZE)),
                          std::span<uint8_t, EMEDOCTRAFS_SIZE>(out.data(), EMEDOCTRAFS_SIZE));
        EXPECT_EQ(out, trafs);
    }
}

TEST(ObjectHeadRecords, FieldsLieAtTheirOffsets) {
    Bytes head(EMEDOCHDR_SIZE, 0);
    std::memcpy(head.data(), "20\0\0", 4);
    // Numbers are stored low byte first: 0x6C + 0x01 * 256 = 108 + 256.
    head[4] = 0x6C, head[5] = 0x01;   // 364
    head[8] = 0x10, head[9] = 0x02;   // 528
    head[12] = 0x20, head[13] = 0x03; // 800
    head[16] = 16;
    head[18] = 5;
    const EMEDOCHDR h =
        DecodeEmeDocHdr(std::span<const uint8_t, EMEDOCHDR_SIZE>(head.data(), EMEDOCHDR_SIZE));
    EXPECT_EQ(h.extraOffset, 364u);
    EXPECT_EQ(h.firstBlock, 528u);
    EXPECT_EQ(h.archiveOffset, 800u);
    EXPECT_EQ(h.tableCapacity, 16);
    EXPECT_EQ(h.tableUsed, 5);

    Bytes rec(EMEOBJREC_SIZE, 0);
    rec[4] = 75;
    // Bytes 12 to 15 are 02 00 01 00, which read as 0x00010002.
    rec[12] = 0x02, rec[14] = 0x01;
    // The two names start 64 bytes apart, and the zero fill of the buffer ends both texts.
    std::memcpy(rec.data() + 24, "Station", 7);
    std::memcpy(rec.data() + 88, "West", 4);
    const EMEOBJREC r =
        DecodeEmeObjRec(std::span<const uint8_t, EMEOBJREC_SIZE>(rec.data(), EMEOBJREC_SIZE));
    EXPECT_EQ(r.objectType, 75);
    EXPECT_EQ(r.progVersion, 0x00010002u);
    EXPECT_STREQ(r.name1, "Station");
    EXPECT_STREQ(r.name2, "West");

    Bytes trafs(EMEDOCTRAFS_SIZE, 0);
    trafs[0] = 12; // more than the list holds
    // Names take 16 bytes each after the 4-byte count, so the second starts at 20 and the eight
    // end at 4 + 8 * 16 = 132. The 4-byte values follow there; the second is 00 00 C8 43, or
    // 0x43C80000.
    std::memcpy(trafs.data() + 4 + 16, "T2", 2);
    trafs[132 + 4 + 2] = 0xC8, trafs[132 + 4 + 3] = 0x43; // 400.0f for the second
    const EMEDOCTRAFS t = DecodeEmeDocTrafs(
        std::span<const uint8_t, EMEDOCTRAFS_SIZE>(trafs.data(), EMEDOCTRAFS_SIZE));
    EXPECT_EQ(t.count, 12);
    // The stored count is kept as read, while TrafoCount() limits it to the 8 places of the
    // arrays. Loops over the names must use the latter.
    EXPECT_EQ(t.TrafoCount(), 8);
    EXPECT_STREQ(t.names[1], "T2");
    EXPECT_EQ(t.values[1], 400.0f);
}

TEST(ObjectRollbackFile, OnlyAWholeFileDecodes) {
    kex::RollbackImage image;
    image.identity = {7, 42, true, 1700000000, 123};
    image.objectRecord[3] = 9;
    image.length = 5000;
    image.ranges.push_back({0, Pattern(84, 1)});
    // Ends at 4900 + 100 = 5000, exactly the length, which is still allowed. The range added at
    // the end of the test reaches 4990 + 20 = 5010 and is refused.
    image.ranges.push_back({4900, Pattern(100, 2)});
    const Bytes bytes = kex::EncodeRollback(image);
    kex::RollbackImage back;
    ASSERT_TRUE(kex::DecodeRollback(bytes, back));
    EXPECT_EQ(back.identity, image.identity);
    EXPECT_EQ(back.length, 5000u);
    ASSERT_EQ(back.ranges.size(), 2u);
    EXPECT_EQ(back.ranges[1].offset, 4900u);
    EXPECT_EQ(back.ranges[1].bytes, image.ranges[1].bytes);
    EXPECT_TRUE(kex::RollbackNamesFile(
        back, image.identity,
        std::span<const uint8_t, EMEOBJREC_SIZE>(image.objectRecord, EMEOBJREC_SIZE)));

    // Starts with no bytes at all and goes on in steps of 13, so the cuts fall inside fields as
    // well as between them.
    for (size_t cut = 0; cut < bytes.size(); cut += 13) {
        kex::RollbackImage partial;
        EXPECT_FALSE(kex::DecodeRollback(std::span<const uint8_t>(bytes.data(), cut), partial))
            << cut;
    }
    Bytes flipped = bytes;
    // One changed bit with the size intact: the decoder has to check the contents too, not just
    // the length.
    flipped[250] ^= 1;
    EXPECT_FALSE(kex::DecodeRollback(flipped, back));
    // A range past the length it names is no rollback file of a file of that length.
    image.ranges.push_back({4990, Pattern(20, 3)});
    EXPECT_FALSE(kex::DecodeRollback(kex::EncodeRollback(image), back));
}

} // namespace
