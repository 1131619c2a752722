#include "kernel/model/SampleBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct BlockFree {
    void operator()(void* block) const noexcept { ph::SampleBlockFree(block); }
};
using Block = std::unique_ptr<void, BlockFree>;

// A pattern that tells every byte's place, so a shifted or cut copy shows.
void Fill(void* block, size_t size, unsigned seed) {
    auto* b = static_cast<unsigned char*>(block);
    for (size_t i = 0; i < size; ++i) b[i] = static_cast<unsigned char>((i * 131 + seed) >> 3);
}

size_t FirstWrong(const void* block, size_t size, unsigned seed) {
    const auto* b = static_cast<const unsigned char*>(block);
    for (size_t i = 0; i < size; ++i)
        if (b[i] != static_cast<unsigned char>((i * 131 + seed) >> 3)) return i;
    return SIZE_MAX;
}

} // namespace

// Fresh blocks read as zeros when asked, small ones from the heap and large ones alike, and
// all are 16-aligned.
TEST(SampleBlock, NewBlocksAreZeroedAndAligned) {
    for (size_t size : {size_t{1}, size_t{4096}, size_t{130'000}, size_t{3} << 20}) {
        Block block(ph::SampleBlockNew(size, true));
        ASSERT_NE(block, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block.get()) % 16, 0u) << size;
        std::vector<unsigned char> zeros(size);
        EXPECT_EQ(std::memcmp(block.get(), zeros.data(), size), 0) << size;
    }
}

// Each resize keeps the bytes both sizes share, whether the block stays in the heap, moves into
// pages of its own, grows or shrinks there, or falls back to the heap.
TEST(SampleBlock, ResizeKeepsTheSharedBytes) {
    const std::vector<std::vector<size_t>> chains = {
        {5'760, 8'640, 12'960, 200'000, 300'000, 2'102'400},    // a year joined from days
        {100, 131'000, 131'073, 140'000},                       // across the mapping's edge
        {3 << 20, 1 << 20, 200'000, 4'000, 64, 5 << 20},        // shrinking back into the heap
        {4'096, 4'097, 8'191, 8'193, 1'000'000, 1'000'001, 12}, // page edges
    };
    for (size_t c = 0; c < chains.size(); ++c) {
        const auto& sizes = chains[c];
        Block block(ph::SampleBlockNew(sizes[0], false));
        ASSERT_NE(block, nullptr);
        Fill(block.get(), sizes[0], static_cast<unsigned>(c));
        for (size_t k = 1; k < sizes.size(); ++k) {
            void* grown = ph::SampleBlockResize(block.get(), sizes[k]);
            ASSERT_NE(grown, nullptr) << "chain " << c << " step " << k;
            block.release();
            block.reset(grown);
            const size_t kept = std::min(sizes[k - 1], sizes[k]);
            EXPECT_EQ(FirstWrong(block.get(), kept, static_cast<unsigned>(c)), SIZE_MAX)
                << "chain " << c << " step " << k;
            Fill(block.get(), sizes[k], static_cast<unsigned>(c));
        }
    }
}
