#pragma once
// An object file's layout checked from the bytes alone, independently of the kernel's readers:
//
//   head (84): "20" 0 0 | u32 extra block 364 | u32 first data block | u32 entry list offset
//              | u16 table capacity 16 | u16 places in use | 64 reserved
//   84 object record (152) | 236 reception-mode table (128) | 364 transformer list (optional)
//   data blocks from the first data block, back to back, each: 128-byte head (name[64],
//   connection[32], i32 device type (-1 deleted), u32 size, u16 object number, u16 sub-kind,
//   u32 version, u32 icon, u32 0, i64 begin time), a copy of the object record (152), the
//   document's archive; the sizes add up to the entry list offset
//   entry list: FF FF 00 00 08 00 "CObArray", a u16 count (FF FF and a u32 from 65535), then
//   each entry FF FF 00 00 08 00 "CEmeItem" the first time, 03 80 later, and its 136 bytes:
//   u16 flags, u32 block offset, u32 block size, i32 depth, i32 device type, i64 begin,
//   u16 object number, u16 sub-kind, 2 bytes, u32 version, u32 icon, name[64], connection[32]

#include <cstdint>
#include <string>
#include <vector>

namespace objcheck {

struct Block {
    uint32_t offset = 0;
    uint32_t size = 0;
    int32_t deviceType = 0;
    int64_t begin = 0;
    std::string name;
};

struct Entry {
    uint16_t flags = 0;
    uint32_t offset = 0;
    uint32_t size = 0;
    int32_t depth = 0;
    int32_t deviceType = 0;
    int64_t begin = 0;
    std::string name;
};

struct Layout {
    uint32_t firstBlock = 0;
    uint32_t listOffset = 0;
    uint32_t listEnd = 0; // just past the entry list
    uint16_t tableUsed = 0;
    std::vector<Block> blocks;
    std::vector<Entry> entries;
    std::vector<std::string> problems; // empty: the layout holds
};

// The layout and what is wrong with it: heads from the first data block, each of 280 bytes or
// more, adding up to the list's offset; every entry with a block names a live block whose head
// matches it (device type, size, begin time), none a deleted block or another entry's; the list
// parses.
Layout CheckObjectFile(const std::vector<uint8_t>& bytes);
Layout CheckObjectFile(const std::string& path);

// All problems in one text ("" when there are none), for test messages.
std::string Problems(const Layout& layout);

} // namespace objcheck
