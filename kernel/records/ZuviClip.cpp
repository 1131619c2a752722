/*
 * Builds and reads the clipboard bytes of copied entries and works out the depths at which they
 * are pasted. Copying turns depths into relative ones and lays them out with the data blocks;
 * pasting decodes the items and turns their relative depths into real ones below the chosen
 * parent. Both pasting steps stop at the first item that does not fit and keep those before it, so
 * results may be shorter than the input.
 */
#include "kernel/records/ZuviClip.h"

#include "framework/core/ByteFields.h"

#include <algorithm>
#include <cstring>

namespace kex {

std::vector<uint32_t> ClipRelativeDepths(std::span<const int> depths) {
    std::vector<uint32_t> rel;
    rel.reserve(depths.size());
    int smallest = 65535;
    for (int depth : depths) {
        // The minimum takes in the current depth before the subtraction, which keeps the
        // difference from going negative. Depths 3, 5, 2, 4 give 0, 2, 0, 2: the third lowers the
        // base to 2 for those after it.
        smallest = std::min(smallest, depth);
        rel.push_back(static_cast<uint32_t>(depth - smallest));
    }
    return rel;
}

std::vector<uint8_t> MefidocFrame(std::span<const uint32_t> relDepths,
                                  std::span<const uint32_t> blockSizes,
                                  std::vector<size_t>& blockAt) {
    // The shorter list decides; surplus depths or sizes are dropped and not counted.
    const size_t count = std::min(relDepths.size(), blockSizes.size());
    size_t size = MEFIDOC_ITEMS;
    for (size_t i = 0; i < count; ++i) size += MEFIDOC_DEPTH_SIZE + blockSizes[i];
    std::vector<uint8_t> out(size);
    fw::le::PutU32(out.data() + MEFIDOC_COUNT, static_cast<uint32_t>(count));
    blockAt.clear();
    size_t at = MEFIDOC_ITEMS;
    for (size_t i = 0; i < count; ++i) {
        fw::le::PutU32(out.data() + at, relDepths[i]);
        at += MEFIDOC_DEPTH_SIZE;
        // Blocks of 300 and 280 bytes get positions 8 and 312 in a buffer of 592.
        blockAt.push_back(at);
        at += blockSizes[i];
    }
    return out;
}

std::vector<uint8_t> EncodeMefidoc(std::span<const uint32_t> relDepths,
                                   std::span<const std::vector<uint8_t>> blocks) {
    std::vector<uint32_t> sizes;
    for (const std::vector<uint8_t>& block : blocks)
        sizes.push_back(static_cast<uint32_t>(block.size()));
    std::vector<size_t> at;
    std::vector<uint8_t> out = MefidocFrame(relDepths, sizes, at);
    // The loop follows the positions, since there may be fewer of them than blocks. Empty blocks
    // are skipped because their data pointer may be null.
    for (size_t i = 0; i < at.size(); ++i)
        if (!blocks[i].empty()) std::memcpy(out.data() + at[i], blocks[i].data(), blocks[i].size());
    return out;
}

std::vector<ClipItem> DecodeMefidoc(std::span<const uint8_t> bytes) {
    std::vector<ClipItem> items;
    if (bytes.size() < MEFIDOC_ITEMS) return items;
    const uint32_t count = fw::le::GetU32(bytes.data() + MEFIDOC_COUNT);
    size_t at = MEFIDOC_ITEMS;
    for (uint32_t i = 0; i < count; ++i) {
        // This cannot wrap: at only advances past a block already found to lie within the bytes.
        // The stored count merely caps the loop, and too large a count ends at the length test.
        const size_t left = bytes.size() - at;
        if (left < MEFIDOC_DEPTH_SIZE + EMEDOCLIP_SIZE) break;
        ClipItem item;
        item.relDepth = fw::le::GetU32(bytes.data() + at);
        const std::span<const uint8_t> rest = bytes.subspan(at + MEFIDOC_DEPTH_SIZE);
        item.head = DecodeEmeDocClip(rest.first<EMEDOCLIP_SIZE>());
        const uint32_t size = item.head.blockSize;
        // The size counts from the head, as rest does. The lower bound also makes each pass move
        // forward.
        if (size < MEFIDOC_MIN_BLOCK || size > rest.size()) break;
        if (item.head.deviceType < 0) break; // deleted, as the object file reads it
        // The block is a view, so the caller must keep the bytes alive as long as the items.
        item.block = rest.first(size);
        items.push_back(item);
        at += MEFIDOC_DEPTH_SIZE + size;
    }
    return items;
}

std::vector<int> PastedDepths(int parentDepth, std::span<const uint32_t> relDepths) {
    std::vector<int> depths;
    if (relDepths.empty()) return depths;
    // Signed 64-bit values keep the differences below from wrapping as unsigned ones would.
    const int64_t first = relDepths[0];
    int64_t previous = parentDepth;
    for (uint32_t rel : relDepths) {
        if (rel < first) break;
        // With parent depth 2, relative depths 0, 3, 1 give 3, 4, 4: the second would be 6 but is
        // held to one below its predecessor. Relative depths 1, 2, 0 give 3, 4 and then stop.
        const int64_t depth = std::min<int64_t>(parentDepth + 1 + (rel - first), previous + 1);
        depths.push_back(static_cast<int>(depth));
        previous = depth;
    }
    return depths;
}

} // namespace kex
