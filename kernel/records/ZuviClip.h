#pragma once
// The clipboard form of copied object entries, "MEFIDOC" (little-endian):
//
//   0  u32 number of items
//   4  item 1: u32 relative depth | the entry's whole data block as the object file holds it
//      (head EMEDOCLIP, whose size at +100 covers the block, copy of the object record, the
//      document's archive)
//   .. further items back to back
//
// The relative depth of an item is its entry's depth less the smallest depth among the entries
// copied before it and itself (in list order), so the first item has 0 and none is negative.
//
// Clipboard bytes come from anywhere: a reader takes the items up to the first that does not
// hold together (its head or block reaching past the end, a block smaller than head and object
// record, a deleted block's head) and leaves the rest.

#include "kernel/records/EmeItem.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kex {

inline constexpr const char* MEFIDOC_FORMAT = "MEFIDOC";
inline constexpr size_t MEFIDOC_COUNT = 0;
inline constexpr size_t MEFIDOC_ITEMS = 4;
inline constexpr size_t MEFIDOC_DEPTH_SIZE = 4;
// The smallest block: its head and the copy of the object record.
inline constexpr uint32_t MEFIDOC_MIN_BLOCK = 280;

struct ClipItem {
    uint32_t relDepth = 0;
    EMEDOCLIP head;                 // the block's head
    std::span<const uint8_t> block; // the whole block, within the bytes read
};

// The relative depths of entries of these depths, copied in this order.
std::vector<uint32_t> ClipRelativeDepths(std::span<const int> depths);

// The bytes of the count and the items with the blocks left zero, room made for blocks of these
// sizes; blockAt gets where each block goes.
std::vector<uint8_t> MefidocFrame(std::span<const uint32_t> relDepths,
                                  std::span<const uint32_t> blockSizes,
                                  std::vector<size_t>& blockAt);
// The bytes of the count and the items, the blocks as given.
std::vector<uint8_t> EncodeMefidoc(std::span<const uint32_t> relDepths,
                                   std::span<const std::vector<uint8_t>> blocks);
// The items that hold together, from the first on (see above).
std::vector<ClipItem> DecodeMefidoc(std::span<const uint8_t> bytes);

// The depths of pasted items below a parent of depth parentDepth: the first item directly below
// it, every further one at its relative depth from the first's, but never more than one below
// the item before it (a gap in the copied depths would hang it below nothing). An item whose
// relative depth lies below the first's would leave the parent's subtree: the depths end before
// it.
std::vector<int> PastedDepths(int parentDepth, std::span<const uint32_t> relDepths);

} // namespace kex
