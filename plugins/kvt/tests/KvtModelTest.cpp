// The simulator's KVT recorder on its own: its status as it records on, the ring it overwrites,
// the rows a request asks for by its fifth byte.

#include "tools/recsim/KvtModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

recsim::KvtModel Recorder(uint64_t recorded) {
    recsim::KvtSetup s;
    s.rowSize = 2;
    s.capacity = 10;
    s.serial = 0x1267;
    s.begin = {2025, 2, 28, 23, 50, 0};
    s.intervalSeconds = 90;
    s.pages.resize(3);
    s.pages[2][5] = 0x77;
    return recsim::KvtModel(
        s,
        [](uint64_t i) {
            return Bytes{static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i)};
        },
        recorded);
}

uint32_t Be32(const Bytes& b, size_t at) {
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

TEST(KvtModel, StatusAsItRecordsOnAndTheRingItOverwrites) {
    recsim::KvtModel m = Recorder(7);
    Bytes s = *m.Answer(20, {});
    ASSERT_EQ(s.size(), 52u);
    EXPECT_EQ(Be32(s, 16), 10u);
    EXPECT_EQ(Be32(s, 20), 7u);
    EXPECT_EQ(Be32(s, 24), 7u);
    EXPECT_EQ(s[40], 0x01); // 1 minute
    EXPECT_EQ(s[41], 0x30); // 30 seconds
    EXPECT_EQ(s[42], 0x12);
    EXPECT_EQ(s[43], 0x67);
    EXPECT_EQ(s[44], 3);
    // 7 x 90 s after 23:50 on 28 February: 00:00:30 on 1 March.
    EXPECT_EQ(Bytes(s.begin() + 28, s.begin() + 34), (Bytes{0x25, 0x03, 0x01, 0x00, 0x00, 0x30}));
    EXPECT_EQ(*m.Answer(17, {}), (Bytes{0x25, 0x03, 0x01, 0x00, 0x00, 0x30}));

    m.Record(8); // 15 rows: the ring is full, rows 10-14 over slots 0-4
    s = *m.Answer(20, {});
    EXPECT_EQ(Be32(s, 20), 10u);
    EXPECT_EQ(Be32(s, 24), 5u);
    // Three rows (6 bytes) from slot 3: rows 13, 14 and 5.
    const Bytes rows = *m.Answer(22, {0x00, 0x00, 0x00, 0x03, 6});
    EXPECT_EQ(rows, (Bytes{0, 0, 0, 3, 6, 0, 13, 0, 14, 0, 5}));
    // At least one row; the kind bits name no other ring; past the ring's end it wraps.
    EXPECT_EQ(*m.Answer(22, {0x40, 0x00, 0x00, 0x09, 1}), (Bytes{0x40, 0, 0, 9, 1, 0, 9}));
    EXPECT_EQ(m.Answer(22, {0x00, 0x00, 0x00, 0x09, 4})->size(), 5u + 4u);
    EXPECT_EQ((*m.Answer(22, {0x00, 0x00, 0x00, 0x09, 4}))[8], 10);
    // Notebook pages by number; the generic commands stay the simulator's.
    EXPECT_EQ((*m.Answer(31, {2}))[6], 0x77);
    EXPECT_EQ(m.Answer(31, {9})->size(), 129u);
    EXPECT_FALSE(m.Answer(1, {}).has_value());
    EXPECT_FALSE(m.Answer(28, {0xFF}).has_value());
    EXPECT_EQ(m.Answer(38, {})->size(), 28u);
}

} // namespace
