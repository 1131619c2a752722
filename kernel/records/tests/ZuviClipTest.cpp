// The clipboard form of copied entries: relative depths, the bytes of the items, what a reader
// takes from damaged or crafted bytes, and the depths pasted items get; and the object view's
// rules: where an entry hangs in the tree and what a click selects.

#include "kernel/records/ZuviClip.h"
#include "kernel/records/ZuviViewRules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A data block: its head (name, device type, size), a zero object record and `extra` bytes of
// archive.
Bytes Block(const char* name, int32_t deviceType, uint32_t extra, uint8_t fill = 0x5A,
            int64_t begin = 1000) {
    Bytes block(280 + extra, fill);
    EMEDOCLIP head;
    std::strncpy(head.name, name, sizeof head.name - 1);
    head.deviceType = deviceType;
    head.blockSize = static_cast<uint32_t>(block.size());
    head.beginTime = begin;
    EncodeEmeDocClip(head, std::span<uint8_t, EMEDOCLIP_SIZE>(block.data(), EMEDOCLIP_SIZE));
    std::memset(block.data() + 128, 0, 152);
    return block;
}

void PutU32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

std::vector<std::string> Names(const std::vector<kex::ClipItem>& items) {
    std::vector<std::string> names;
    for (const kex::ClipItem& item : items) names.emplace_back(item.head.name);
    return names;
}

TEST(ClipForm, RelativeDepthsAreTakenFromTheSmallestDepthSoFar) {
    struct Case {
        std::vector<int> depths;
        std::vector<uint32_t> rel;
    } const cases[] = {
        {{1}, {0}},
        {{2, 3}, {0, 1}},
        {{2, 4}, {0, 2}},
        {{3, 2, 4}, {0, 0, 2}},
        {{1, 2, 1, 3}, {0, 1, 0, 2}},
    };
    for (const Case& c : cases) EXPECT_EQ(kex::ClipRelativeDepths(c.depths), c.rel);
}

TEST(ClipForm, ItemsAreCountThenDepthAndWholeBlockEach) {
    const std::vector<Bytes> blocks = {Block("A", 99, 10, 0x11), Block("B", 99, 0, 0x22)};
    const std::vector<uint32_t> rel = {0, 1};
    const Bytes bytes = kex::EncodeMefidoc(rel, blocks);
    ASSERT_EQ(bytes.size(), 4u + 4 + 290 + 4 + 280);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), (Bytes{2, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(std::equal(blocks[0].begin(), blocks[0].end(), bytes.begin() + 8));
    EXPECT_EQ(Bytes(bytes.begin() + 298, bytes.begin() + 302), (Bytes{1, 0, 0, 0}));
    EXPECT_TRUE(std::equal(blocks[1].begin(), blocks[1].end(), bytes.begin() + 302));

    const std::vector<kex::ClipItem> items = kex::DecodeMefidoc(bytes);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].relDepth, 1u);
    EXPECT_EQ(items[0].head.blockSize, 290u);
    EXPECT_EQ(Bytes(items[0].block.begin(), items[0].block.end()), blocks[0]);
    EXPECT_EQ(Bytes(items[1].block.begin(), items[1].block.end()), blocks[1]);
}

TEST(ClipForm, AReaderTakesTheItemsBeforeTheFirstThatDoesNotHoldTogether) {
    const Bytes good = kex::EncodeMefidoc(
        std::vector<uint32_t>{0, 0, 0},
        std::vector<Bytes>{Block("A", 99, 4), Block("B", 99, 4), Block("C", 99, 4)});
    const size_t second = 4 + 4 + 284 + 4; // where the second block's head begins
    struct Case {
        const char* what;
        Bytes bytes;
        std::vector<std::string> names;
    };
    std::vector<Case> cases;
    Bytes more = good;
    PutU32(more, 0, 9);
    cases.push_back({"count past the data", more, {"A", "B", "C"}});
    for (uint32_t size : {0u, 279u}) {
        Bytes small = good;
        PutU32(small, second + 100, size);
        cases.push_back({"size below head and record", small, {"A"}});
    }
    Bytes past = good;
    PutU32(past, second + 100, 284 + 4 + 285);
    cases.push_back({"size past the end", past, {"A"}});
    Bytes deleted = good;
    PutU32(deleted, second + 96, 0xFFFFFFFF);
    cases.push_back({"a deleted block", deleted, {"A"}});
    // Any negative type marks a deleted block for the object file, which would drop the block
    // of a pasted entry at its next clean-up.
    for (const uint32_t type : {0xFFFFFFFEu, 0x80000000u}) {
        Bytes negative = good;
        PutU32(negative, second + 96, type);
        cases.push_back({"a block of a negative type", negative, {"A"}});
    }
    cases.push_back(
        {"cut inside the second head", Bytes(good.begin(), good.begin() + second + 60), {"A"}});
    cases.push_back(
        {"cut inside the third block", Bytes(good.begin(), good.end() - 1), {"A", "B"}});
    cases.push_back({"no count", Bytes{1, 0}, {}});
    for (const Case& c : cases) EXPECT_EQ(Names(kex::DecodeMefidoc(c.bytes)), c.names) << c.what;
}

TEST(ClipForm, PastedItemsHangBelowTheParentWithoutGaps) {
    struct Case {
        int parent;
        std::vector<uint32_t> rel;
        std::vector<int> depths;
    } const cases[] = {
        {0, {0}, {1}},
        {1, {0, 1}, {2, 3}}, // child and grandchild
        {1, {0, 2}, {2, 3}}, // a copied gap closes
        {1, {0, 1, 0, 1}, {2, 3, 2, 3}},
        {0, {2, 3}, {1, 2}},       // relative to the first item
        {1, {1, 0, 1}, {2}},       // below the first: the rest stays out
        {1, {0, 3, 5}, {2, 3, 4}}, // at most one deeper each
        {1, {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(kex::PastedDepths(c.parent, c.rel), c.depths);
}

// --- the object view's rules ---

TEST(ZuviViewRules, EveryEntryHangsBelowTheNearestEarlierShallowerOne) {
    struct Case {
        std::vector<int> depths;
        std::vector<int> parents;
    } const cases[] = {
        {{0, 1, 1, 0, 1, 2}, {-1, 0, 0, -1, 3, 4}},
        // A gap (0, 2) hangs the entry below the one it follows, and the next subtree at depth
        // 1 does not reach back into the older one.
        {{0, 1, 2, 0, 2, 1}, {-1, 0, 1, -1, 3, 3}},
        {{0, 64, 70, 63}, {-1, 0, 0, 0}}, // deeper than 63 counts as 63
        {{1, 2}, {-1, 0}},                // no shallower entry: at the root
    };
    for (const Case& c : cases) EXPECT_EQ(kex::TreeParents(c.depths), c.parents);
}

TEST(ZuviViewRules, AClickSelectsByItsModifiers) {
    // Devices, Dev, Records, Heading, Record below the heading, Record
    const std::vector<int> depths = {0, 1, 0, 1, 2, 1};
    using Sel = std::vector<char>;
    struct Case {
        const char* what;
        Sel before;
        int previous, clicked;
        bool ctrl, shift;
        Sel after;
    } const cases[] = {
        {"plain", {1, 1, 0, 0, 0, 1}, 1, 3, false, false, {0, 0, 0, 1, 0, 0}},
        {"ctrl takes the subtree", {0, 1, 0, 0, 0, 0}, 1, 3, true, false, {0, 1, 0, 1, 1, 0}},
        {"ctrl on a leaf", {0, 0, 0, 0, 0, 0}, -1, 5, true, false, {0, 0, 0, 0, 0, 1}},
        {"shift range downwards", {0, 0, 0, 1, 0, 0}, 1, 4, false, true, {0, 1, 1, 1, 1, 0}},
        {"shift range upwards", {0, 0, 0, 0, 0, 0}, 5, 3, false, true, {0, 0, 0, 1, 1, 1}},
        {"shift without previous", {1, 1, 0, 0, 0, 0}, -1, 4, false, true, {0, 0, 0, 0, 1, 0}},
        {"ctrl and shift: ctrl", {0, 0, 0, 0, 0, 0}, 0, 3, true, true, {0, 0, 0, 1, 1, 0}},
        {"no entry", {0, 1, 0, 0, 0, 0}, 1, 9, false, false, {0, 1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Sel selected = c.before;
        kex::SelectOnClick(depths, selected, c.previous, c.clicked, c.ctrl, c.shift);
        EXPECT_EQ(selected, c.after) << c.what;
    }
}

} // namespace
