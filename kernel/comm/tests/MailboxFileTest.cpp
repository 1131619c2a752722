/*
 * Checks the mailbox file from its byte layouts up to moving whole regions. The file is a 14-byte
 * head, a directory of 18-byte device entries, then tables of 14-byte records and the data they
 * point to. Because head, entries and records store absolute offsets, inserting or removing bytes
 * has to correct them together, which the relocation test follows with real numbers. The remaining
 * tests cover address decoding and the refusal of inconsistent heads and entries.
 */
#include "kernel/comm/MailboxFile.h"

#include "framework/core/File.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(MailboxFileTest, EncodersWriteTheStatedLayouts) {
    // The field values are chosen so that the stored little-endian bytes count upward from 1; a
    // swapped, misplaced or wrongly sized field breaks the run. The version is left at its
    // default, stored as the characters '1' and '0'.
    hw::MailHead head;
    head.time = 0x04030201;
    head.devices = 0x0605;
    head.capacity = 0x0807;
    head.end = 0x0C0B0A09;
    uint8_t h[hw::kMailHeadSize];
    hw::EncodeHead(head, h);
    const std::vector<uint8_t> goldenHead = {'1', '0', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(std::vector<uint8_t>(h, h + sizeof h), goldenHead);
    const hw::MailHead back = hw::DecodeHead(h);
    EXPECT_EQ(back.version, head.version);
    EXPECT_EQ(back.end, head.end);

    const hw::MailDevice dev{0x0201, 0x0403, 0x0605, 0x0807, 0x0A09, 0x0C0B, 0x0E0D, 0x1211100F};
    uint8_t d[hw::kMailDeviceSize];
    hw::EncodeDevice(dev, d);
    std::vector<uint8_t> goldenDev;
    // Seven 2-byte fields and one 4-byte field make 18 bytes.
    for (uint8_t i = 1; i <= 18; ++i) goldenDev.push_back(i);
    EXPECT_EQ(std::vector<uint8_t>(d, d + sizeof d), goldenDev);
    EXPECT_EQ(hw::DecodeDevice(d).table, dev.table);
    EXPECT_EQ(hw::DecodeDevice(d).capacity, dev.capacity);

    // Four single bytes, a 2-byte block size and two 4-byte fields make 14 bytes.
    const hw::MailRecord rec{1, 2, 3, 4, 0x0605, 0x0A090807, 0x0E0D0C0B};
    uint8_t r[hw::kMailRecordSize];
    hw::EncodeRecord(rec, r);
    std::vector<uint8_t> goldenRec;
    for (uint8_t i = 1; i <= 14; ++i) goldenRec.push_back(i);
    EXPECT_EQ(std::vector<uint8_t>(r, r + sizeof r), goldenRec);
    const hw::MailRecord rb = hw::DecodeRecord(r);
    EXPECT_EQ(rb.blockSize, rec.blockSize);
    EXPECT_EQ(rb.dataOffset, rec.dataOffset);
    EXPECT_EQ(rb.dataLength, rec.dataLength);
}

TEST(MailboxFileTest, AddressFieldsFollowSchemeOrderAndByteOrder) {
    struct Case {
        uint32_t scheme;
        bool bigEndian;
        uint64_t block;
        uint64_t item;
    };
    // Request bytes 01 02 03: A = 1 and B = 2, or B = 2 and A = 1 (item first).
    const uint8_t request[] = {0x01, 0x02, 0x03};
    // The high digit's lower three bits give the block's width and the low digit the item's; bit 7
    // puts the item first. So 0x92 reads the item from 01 02 and the block from 03, and 0x00 reads
    // no address, leaving both at 0.
    const Case cases[] = {
        {0x12, true, 0x01, 0x0203},  {0x12, false, 0x01, 0x0302}, {0x92, true, 0x03, 0x0102},
        {0x92, false, 0x03, 0x0201}, {0x00, true, 0, 0},
    };
    for (const Case& c : cases) {
        hw::MailRecord rec;
        rec.scheme = c.scheme;
        const hw::RacAddress a = hw::DecodeAddress(rec, request, c.bigEndian);
        EXPECT_EQ(a.block, c.block) << "scheme " << c.scheme;
        EXPECT_EQ(a.item, c.item) << "scheme " << c.scheme;
    }
}

// Opening up relocates offsets at and behind the place, zeroes the opened bytes; cutting
// moves them back. Checked over a memory file with two devices.
TEST(MailboxFileTest, OpenUpAndCutOutRelocateEveryStoredOffset) {
    CMemFile file;
    hw::MailboxFile mail(file);
    mail.Create();
    hw::MailHead& head = mail.Head();
    // A new file ends at 158: 14 for the head plus 8 directory entries of 18. Table a therefore
    // starts at 158 and table b at 270, each with room for 8 records of 14 bytes, which brings the
    // end to 382.
    hw::MailDevice a{1, 2, 0, 0, 0, 1, 8, head.end};
    head.end += 112;
    hw::MailDevice b{3, 4, 0, 0, 0, 1, 8, head.end};
    head.end += 112;
    const std::vector<uint8_t> zeros(224, 0);
    mail.WriteAt(158, zeros.data(), 224);
    const uint8_t dataA[] = {0xAA, 0xAB};
    const uint8_t dataB[] = {0xBA, 0xBB, 0xBC};
    mail.WriteRecord(a, 0, hw::MailRecord{9, 2, 0, 16, 0, head.end, 2});
    mail.WriteAt(head.end, dataA, 2);
    head.end += 2;
    mail.WriteRecord(b, 0, hw::MailRecord{9, 3, 0, 16, 0, head.end, 3});
    mail.WriteAt(head.end, dataB, 3);
    head.end += 3;
    // Both entries have to be counted and written before OpenUp, which finds the offsets to
    // correct through them.
    head.devices = 2;
    mail.WriteDevice(0, a);
    mail.WriteDevice(1, b);

    // Opening 144 bytes would end the file at 531, one past the limit of 530, so the call is
    // refused and the end stays at 387.
    ASSERT_FALSE(mail.OpenUp(158, 144, head.end + 143));
    EXPECT_EQ(head.end, 387u);
    ASSERT_TRUE(mail.OpenUp(158, 144, 1 << 20));
    EXPECT_EQ(head.end, 387u + 144);
    // The local a and b still hold the old offsets, so the entries are read back from the file.
    const hw::MailDevice a2 = mail.ReadDevice(0);
    const hw::MailDevice b2 = mail.ReadDevice(1);
    EXPECT_EQ(a2.table, 158u + 144);
    EXPECT_EQ(b2.table, 270u + 144);
    const hw::MailRecord ra = mail.ReadRecord(a2, 0);
    const hw::MailRecord rb = mail.ReadRecord(b2, 0);
    EXPECT_EQ(ra.dataOffset, 382u + 144);
    uint8_t got[3];
    mail.ReadAt(ra.dataOffset, got, 2);
    EXPECT_EQ(got[1], 0xAB);
    mail.ReadAt(rb.dataOffset, got, 3);
    EXPECT_EQ(got[2], 0xBC);
    uint8_t opened[144];
    mail.ReadAt(158, opened, 144);
    EXPECT_EQ(std::vector<uint8_t>(opened, opened + 144), std::vector<uint8_t>(144, 0));

    // Cut device a's data: b's data moves back by 2.
    mail.CutOut(ra.dataOffset, 2);
    // The data of a sat at 526 and that of b at 528; after the cut b starts at 526 and the end
    // drops from 531 to 529.
    EXPECT_EQ(head.end, 387u + 142);
    EXPECT_EQ(mail.ReadRecord(mail.ReadDevice(1), 0).dataOffset, rb.dataOffset - 2);
    mail.ReadAt(rb.dataOffset - 2, got, 3);
    EXPECT_EQ(got[0], 0xBA);
}

TEST(MailboxFileTest, DamagedHeadsAndEntriesAreRefused) {
    struct Case {
        const char* what;
        uint32_t devices;
        uint32_t capacity;
        uint32_t end;
        uint32_t table; // of entry 0
    };
    const Case cases[] = {
        {"more devices than entries", 9, 8, 158, 0},
        {"end beyond the file", 0, 8, 500, 0},
        {"directory beyond end", 0, 8, 100, 0},
        {"table beyond end", 1, 8, 158, 150},
    };
    for (const Case& c : cases) {
        CMemFile file;
        hw::MailboxFile mail(file);
        mail.Create();
        // The version 0x3031 is the valid one, so a refusal comes from the damaged field.
        mail.Head() = hw::MailHead{0x3031, 0, c.devices, c.capacity, c.end};
        mail.WriteHead();
        hw::MailDevice dev;
        dev.table = c.table;
        mail.WriteDevice(0, dev);
        // Load and ReadDevice share one check because damage may surface in the head or not until
        // the entry is read.
        EXPECT_THROW(
            {
                mail.Load();
                mail.ReadDevice(0);
            },
            CArchiveException)
            << c.what;
    }
}

} // namespace
