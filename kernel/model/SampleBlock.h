#pragma once

#include <cstddef>

// Memory of the values' sample blocks. Small blocks come from malloc; large ones are mapped
// pages of their own, so that a block grown again and again (records joined one after
// another) moves its pages instead of copying them, whatever state the heap is in, and a
// freed year goes back to the system at once. Blocks are 16-aligned; a fresh block from
// SampleBlockNew(size, true) reads as zeros.
namespace ph {

void* SampleBlockNew(size_t size, bool zeroed);
// Like realloc: the first min(old, new) bytes are kept, bytes beyond them are undefined; on
// failure nullptr is returned and the old block stays as it was.
void* SampleBlockResize(void* block, size_t size);
void SampleBlockFree(void* block) noexcept;

} // namespace ph
