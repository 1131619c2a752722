/*
 * Checks that a database file can stand in for a recorder: Open validates the header and record
 * list, and Rac then answers commands from the stored records. A record's key holds the command in
 * its low byte, and for memory also an area and a block number above it. Most commands copy one
 * record, command 31 picks a page, and command 22 gathers memory across blocks. The memory search
 * keeps its current block between requests, so the order of requests matters to what GetMemBlock
 * reports. Tests build their files with PdbWriter and compare replies with the same generated
 * bytes.
 */
#include "kernel/comm/PdbFile.h"

#include "framework/core/File.h"
#include "framework/core/Path.h"
#include "kernel/comm/tests/PdbTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace hwtest {
namespace {

class PdbFileTest : public PdbTest {
protected:
    // Writes the database and opens it.
    int Load(CPalmDatabase& db, const PdbWriter& w) {
        const std::string p = Write("x.pdb", w.Bytes());
        return db.Open(fw::FromFsPath(p));
    }
    // A command-22 request for r bytes at `address`; empty when it fails.
    static std::vector<uint8_t> Memory(CPalmDatabase& db, uint32_t address, uint8_t r) {
        // The request is a 4-byte big-endian address and a length, and the reply comes back in the
        // same buffer with those five bytes kept in front of the data. The 0xEE filling makes
        // bytes that were not written stand out.
        std::vector<uint8_t> buf(5 + r, 0xEE);
        buf[0] = static_cast<uint8_t>(address >> 24);
        buf[1] = static_cast<uint8_t>(address >> 16);
        buf[2] = static_cast<uint8_t>(address >> 8);
        buf[3] = static_cast<uint8_t>(address);
        buf[4] = r;
        // A reply shorter than asked counts as a failure here, so the tests see either the full
        // range or an empty vector.
        if (db.Rac(22, buf.data(), 5, static_cast<int>(buf.size())) != 5 + r) return {};
        return buf;
    }
};

TEST_F(PdbFileTest, HeaderChecksRefuseForeignAndDamagedFiles) {
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>&);
        int expected;
    };
    // Offsets follow the Palm database header: type at 60, creator at 64, big-endian record count
    // at 76, and 8-byte list entries from 78. A count of 9999 (0x270F) needs a list reaching to 78
    // + 9999 * 8 = 80070, far past this small file. Cutting 16 bytes removes the whole 12-byte
    // last record, key included.
    const Case cases[] = {
        {"sound", [](std::vector<uint8_t>&) {}, 1},
        {"other type", [](std::vector<uint8_t>& b) { b[60] = 'X'; }, 0},
        {"other creator", [](std::vector<uint8_t>& b) { b[67] = '2'; }, 0},
        {"no records", [](std::vector<uint8_t>& b) { b[76] = 0, b[77] = 0; }, 0},
        {"10000 records", [](std::vector<uint8_t>& b) { b[76] = 0x27, b[77] = 0x10; }, 0},
        {"9999 records, list cut", [](std::vector<uint8_t>& b) { b[76] = 0x27, b[77] = 0x0F; }, 0},
        {"header cut", [](std::vector<uint8_t>& b) { b.resize(70); }, 0},
        {"record beyond the end", [](std::vector<uint8_t>& b) { b[78] = 0x7F; }, 0},
        {"key cut", [](std::vector<uint8_t>& b) { b.resize(b.size() - 16); }, 0},
    };
    for (const Case& c : cases) {
        PdbWriter w;
        w.Add(1, Ident(7, 42));
        w.Add(0x14, std::vector<uint8_t>(8, 1)); // the last record: 4-byte key, 8 data
        std::vector<uint8_t> bytes = w.Bytes();
        c.damage(bytes);
        CPalmDatabase db;
        EXPECT_EQ(db.Open(fw::FromFsPath(Write("x.pdb", bytes))), c.expected) << c.what;
        // A refused file must leave the database closed, not half open.
        EXPECT_EQ(db.IsOpen(), c.expected == 1) << c.what;
    }
}

TEST_F(PdbFileTest, HeaderDatesAndCountAreKept) {
    PdbWriter w;
    // Four different bytes in each date reveal a wrong byte order, and the high bit in the second
    // one reveals signed handling.
    w.created = 0x01020304;
    w.modified = 0xA0B0C0D0;
    w.Add(1, Ident(7, 42));
    w.Add(0x26, Fill(128, 3));
    CPalmDatabase db;
    ASSERT_EQ(Load(db, w), 1);
    EXPECT_EQ(db.GetRecordCount(), 2);
    EXPECT_EQ(db.GetCreated(), 0x01020304u);
    EXPECT_EQ(db.GetModified(), 0xA0B0C0D0u);
    EXPECT_EQ(db.FindRecord(0x26), w.DataOffset(1));
    // A missing key gives 0, which cannot be a real data offset because the file header lies
    // there.
    EXPECT_EQ(db.FindRecord(0x39), 0u);
}

TEST_F(PdbFileTest, WholeRecordsAnswerTheirCommandsWithinTheCallersRoom) {
    PdbWriter w;
    w.Add(1, Ident(7, 42));
    w.Add(20, Fill(52, 1));
    w.Add(21, Fill(28, 2));
    w.Add(38, Fill(128, 3));
    w.Add(57, Fill(24, 4));
    w.Add(20, Fill(52, 9)); // a second record of a key is never used
    CPalmDatabase db;
    ASSERT_EQ(Load(db, w), 1);
    // Commands are decimal here while other tests write keys in hex: 38 is 0x26 and 57 is 0x39.
    // Seed 1 for command 20 proves that the first of the two records with that key answers, not
    // the one filled with seed 9.
    const struct {
        int command;
        size_t size;
        uint8_t seed;
    } table[] = {{20, 52, 1}, {21, 28, 2}, {38, 128, 3}, {57, 24, 4}};
    for (const auto& t : table) {
        std::vector<uint8_t> buf(t.size, 0xEE);
        EXPECT_EQ(db.Rac(t.command, buf.data(), 0, static_cast<int>(buf.size())),
                  static_cast<int>(t.size));
        EXPECT_EQ(buf, Fill(static_cast<uint32_t>(t.size), t.seed)) << t.command;
    }
    std::vector<uint8_t> id(14);
    EXPECT_EQ(db.Rac(1, id.data(), 0, 14), 14);
    EXPECT_EQ(id, Ident(7, 42));

    // A caller asking for less than the record gets no more than its room.
    std::vector<uint8_t> small(20, 0xEE);
    // The buffer has 20 bytes but the call states 10, so the last ten must keep their filling.
    EXPECT_EQ(db.Rac(38, small.data(), 0, 10), 10);
    EXPECT_EQ(std::vector<uint8_t>(small.begin(), small.begin() + 10), Fill(10, 3));
    EXPECT_EQ(std::vector<uint8_t>(small.begin() + 10, small.end()),
              std::vector<uint8_t>(10, 0xEE));

    // Not served, or missing: 0.
    std::vector<uint8_t> buf(64, 0xEE);
    EXPECT_EQ(db.Rac(5, buf.data(), 0, 64), 0);
    EXPECT_EQ(buf, std::vector<uint8_t>(64, 0xEE));
    // Command 31 is known, but this file has no record for it.
    EXPECT_EQ(db.Rac(31, buf.data(), 1, 64), 0);
}

TEST_F(PdbFileTest, ShortRecordGivesWhatItHoldsAndZeros) {
    PdbWriter w;
    w.Add(21, Fill(10, 2));
    // A record's length comes from where the next one starts. With this record behind the short
    // one, reading too far would bring in its bytes instead of the expected zeros.
    w.Add(1, Ident(1, 1));
    CPalmDatabase db;
    ASSERT_EQ(Load(db, w), 1);
    std::vector<uint8_t> buf(28, 0xEE);
    // The full 28 is returned although the record holds 10 bytes; the other 18 are zeros, not
    // leftovers of the buffer.
    EXPECT_EQ(db.Rac(21, buf.data(), 0, 28), 28);
    std::vector<uint8_t> expected = Fill(10, 2);
    expected.resize(28, 0);
    EXPECT_EQ(buf, expected);
}

TEST_F(PdbFileTest, RecordsListedOutOfFileOrderKeepTheirExtent) {
    PdbWriter w;
    w.Add(21, Fill(10, 2)); // short: ends where the next record in the file begins
    w.Add(20, Fill(52, 1));
    std::vector<uint8_t> bytes = w.Bytes();
    // The entry list names the second record first.
    std::swap_ranges(bytes.begin() + 78, bytes.begin() + 86, bytes.begin() + 86);
    // Record 21 is now last in the list but still first in the file. Taking its end from list
    // order would stretch it to the end of the file and fill the reply with bytes of record 20
    // instead of zeros.
    CPalmDatabase db;
    ASSERT_EQ(db.Open(fw::FromFsPath(Write("x.pdb", bytes))), 1);
    EXPECT_EQ(db.FindRecord(20), w.DataOffset(1));
    std::vector<uint8_t> buf(28, 0xEE);
    EXPECT_EQ(db.Rac(21, buf.data(), 0, 28), 28);
    std::vector<uint8_t> expected = Fill(10, 2);
    expected.resize(28, 0);
    EXPECT_EQ(buf, expected);
    std::vector<uint8_t> full(52);
    EXPECT_EQ(db.Rac(20, full.data(), 0, 52), 52);
    EXPECT_EQ(full, Fill(52, 1));
}

TEST_F(PdbFileTest, PagesAnswerWithThePageNumberFirst) {
    PdbWriter w;
    w.Add(0x1F, Fill(4 * 128, 5));
    CPalmDatabase db;
    ASSERT_EQ(Load(db, w), 1);
    std::vector<uint8_t> buf(129, 0xEE);
    // Pages are 128 bytes, so page 2 covers bytes 256 to 383 of the record; the reply is the page
    // number plus the page, 129 bytes.
    buf[0] = 2;
    ASSERT_EQ(db.Rac(31, buf.data(), 1, 129), 129);
    EXPECT_EQ(buf[0], 2);
    const std::vector<uint8_t> all = Fill(4 * 128, 5);
    EXPECT_EQ(std::vector<uint8_t>(buf.begin() + 1, buf.end()),
              std::vector<uint8_t>(all.begin() + 256, all.begin() + 384));
    // Page 4 would start at 512, exactly the record's length, so the last valid page is 3.
    buf[0] = 4; // beyond the record
    EXPECT_EQ(db.Rac(31, buf.data(), 1, 129), 0);
}

TEST_F(PdbFileTest, MemoryRequestSpansTwoBlocks) {
    PdbWriter w;
    w.Add(1, Ident(7, 42));
    w.Add(0x16, MemBlock(0, 40, 1, Fill(40, 0)));
    // The upper half of the key is the block number, so 0x10016 is block 1 of the memory that 0x16
    // begins.
    w.Add(0x10016, MemBlock(40, 100, 1, Fill(100, 100)));
    CPalmDatabase db;
    ASSERT_EQ(Load(db, w), 1);
    // Block 0 holds addresses 0 to 39 and gives 20 bytes from address 20; block 1 starts at 40 and
    // gives the remaining 44.
    const std::vector<uint8_t> got = Memory(db, 20, 64);
    ASSERT_EQ(got.size(), 69u);
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + 5),
              (std::vector<uint8_t>{0, 0, 0, 20, 64}));
    std::vector<uint8_t> expected;
    const std::vector<uint8_t> b0 = Fill(40, 0);
    const std::vector<uint8_t> b1 = Fill(100, 100);
    expected.insert(expected.end(), b0.begin() + 20, b0.end());
    expected.insert(expected.end(), b1.begin(), b1.begin() + 44);
    EXPECT_EQ(std::vector<uint8_t>(got.begin() + 5, got.end()), expected);
    EXPECT_EQ(db.GetMemBlock(), 1);

    // Back below block 1: the scan starts again from block 0.
    const std::vector<uint8_t> again = Memory(db, 2, 3);
    ASSERT_EQ(again.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(again.begin() + 5, again.end()),
              std::vector<uint8_t>(b0.begin() + 2, b0.begin() + 5));
    EXPECT_EQ(db.GetMemBlock(), 0);
}

TEST_F(PdbFileTest, MemoryItemsOfTwoBytes) {
    PdbWriter w;
    w.Add(0x16, MemBlock(10, 5, 2, Fill(10, 0)));
    CPalmDatabase db;
    ASSERT_EQ(Load(db, w), 1);
    // Addresses count items, not bytes: the block covers 10 to 14, so address 12 is byte 4 of the
    // data, and 6 bytes are the three items 12, 13 and 14.
    const std::vector<uint8_t> got = Memory(db, 12, 6);
    ASSERT_EQ(got.size(), 11u);
    const std::vector<uint8_t> items = Fill(10, 0);
    EXPECT_EQ(std::vector<uint8_t>(got.begin() + 5, got.end()),
              std::vector<uint8_t>(items.begin() + 4, items.end()));
    // Eight bytes from 13 are four items, of which 13 and 14 exist; the request fails as a whole
    // instead of returning those two.
    EXPECT_TRUE(Memory(db, 13, 8).empty()); // past the last block
}

TEST_F(PdbFileTest, WrappedBlockIsReadUpToTheNextBlock) {
    // Block 0 was wrapped: its items from address 100 on, and before address 60 (where block 1
    // begins) its tail, with wrap length 50 - 60 + 100 = 90.
    PdbWriter w;
    w.Add(0x16, MemBlock(100, 50, 1, Fill(50, 0)));
    w.Add(0x10016, MemBlock(60, 30, 1, Fill(30, 200)));
    CPalmDatabase db;
    ASSERT_EQ(Load(db, w), 1);
    uint32_t wrap = 0;
    // The wrap length is added to the address before the block's start is taken off: 50 + 90 - 100
    // = 40, so address 50 is item 40 of block 0.
    EXPECT_EQ(db.FindMemRecord(50, wrap), w.DataOffset(0));
    EXPECT_EQ(wrap, 90u);
    // Address 60 would come to item 50, one past block 0's last, so it belongs to block 1, where
    // no wrap applies.
    EXPECT_EQ(db.FindMemRecord(60, wrap), w.DataOffset(1)); // exactly at the next block
    EXPECT_EQ(wrap, 0u);
    EXPECT_EQ(db.GetMemBlock(), 1);

    // The lookups above moved db on to block 1; a new database begins at block 0 again.
    CPalmDatabase fresh;
    ASSERT_EQ(Load(fresh, w), 1);
    const std::vector<uint8_t> got = Memory(fresh, 50, 15);
    ASSERT_EQ(got.size(), 20u);
    const std::vector<uint8_t> b0 = Fill(50, 0);
    const std::vector<uint8_t> b1 = Fill(30, 200);
    // Items 40 to 49 of block 0 answer addresses 50 to 59, then block 1 supplies the five from 60
    // to 64.
    std::vector<uint8_t> expected(b0.begin() + 40, b0.end());
    expected.insert(expected.end(), b1.begin(), b1.begin() + 5);
    EXPECT_EQ(std::vector<uint8_t>(got.begin() + 5, got.end()), expected);
}

TEST_F(PdbFileTest, DamagedMemoryBlocksEndTheRequest) {
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
    };
    const Case cases[] = {
        {"item size 0", MemBlock(0, 40, 0, Fill(40, 0))},
        {"items cut", MemBlock(0, 40, 1, Fill(10, 0))},
        {"no items", MemBlock(0, 0, 1, {})},
        {"head cut", {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        PdbWriter w;
        w.Add(0x16, c.block);
        CPalmDatabase db;
        // Open still succeeds, as the header and record list are sound; the damage shows when a
        // request reads the block.
        ASSERT_EQ(Load(db, w), 1) << c.what;
        EXPECT_TRUE(Memory(db, 5, 20).empty()) << c.what;
    }
}

TEST_F(PdbFileTest, EventAreasContinueInTheNextBlock) {
    PdbWriter w;
    w.Add(0x216, Fill(280 * 17, 1));   // area A block 0
    w.Add(0x116, Fill(280 * 17, 2));   // area B block 0
    w.Add(0x10116, Fill(280 * 17, 3)); // area B block 1
    CPalmDatabase db;
    ASSERT_EQ(Load(db, w), 1);
    // Bit 31 selects area B and the low bits number 17-byte entries, 280 to a block. Entry 279 is
    // the last of block 0, at byte 279 * 17 = 4743, so the second of the two entries asked for is
    // the first of block 1.
    const std::vector<uint8_t> got = Memory(db, 0x80000000u | 279, 34);
    ASSERT_EQ(got.size(), 39u);
    const std::vector<uint8_t> b0 = Fill(280 * 17, 2);
    const std::vector<uint8_t> b1 = Fill(280 * 17, 3);
    std::vector<uint8_t> expected(b0.begin() + 279 * 17, b0.end());
    expected.insert(expected.end(), b1.begin(), b1.begin() + 17);
    EXPECT_EQ(std::vector<uint8_t>(got.begin() + 5, got.end()), expected);

    // Bit 30 selects area A, where entry 1 is bytes 17 to 33.
    const std::vector<uint8_t> a = Memory(db, 0x40000000u | 1, 17);
    ASSERT_EQ(a.size(), 22u);
    const std::vector<uint8_t> areaA = Fill(280 * 17, 1);
    EXPECT_EQ(std::vector<uint8_t>(a.begin() + 5, a.end()),
              std::vector<uint8_t>(areaA.begin() + 17, areaA.begin() + 34));
    EXPECT_TRUE(Memory(db, 0x40000000u | 279, 34).empty()); // area A has no block 1
}

} // namespace
} // namespace hwtest
