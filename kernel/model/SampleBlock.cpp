#include "kernel/model/SampleBlock.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

// Under the address sanitizer the tail of a mapping past the asked size is marked unaddressable,
// as it is behind a heap block, and cleared again before the pages move or go.
#if defined(__SANITIZE_ADDRESS__)
#define KEX_SAMPLE_BLOCK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KEX_SAMPLE_BLOCK_ASAN 1
#endif
#endif
#ifdef KEX_SAMPLE_BLOCK_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Each block starts with a 16-byte prefix: the length of its mapping (0 for a heap block) and
// the size the block was asked for.
constexpr size_t kPrefix = 16;
static_assert(2 * sizeof(size_t) <= kPrefix);
// From this size on a block is mapped. Below it the heap serves better; above it the
// mapping's own cost (a system call, a page at least) is small against the block.
constexpr size_t kMapFrom = size_t{128} << 10;

#ifdef KEX_SAMPLE_BLOCK_ASAN
void Fence(char* base, size_t mapping, size_t size) {
    ASAN_POISON_MEMORY_REGION(base + kPrefix + size, mapping - kPrefix - size);
}
void Unfence(char* base, size_t mapping) {
    ASAN_UNPOISON_MEMORY_REGION(base, mapping);
}
#else
void Fence(char*, size_t, size_t) {}
void Unfence(char*, size_t) {}
#endif

size_t PageSize() {
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

bool MappedSize(size_t size, size_t* length) {
    if (size < kMapFrom || size > SIZE_MAX - kPrefix - PageSize()) return false;
    const size_t page = PageSize();
    *length = (size + kPrefix + page - 1) / page * page;
    return true;
}

void* Finish(void* base, size_t mapping, size_t size) {
    const size_t prefix[2] = {mapping, size};
    std::memcpy(base, prefix, sizeof prefix);
    if (mapping) Fence(static_cast<char*>(base), mapping, size);
    return static_cast<char*>(base) + kPrefix;
}

char* Base(void* block) {
    return static_cast<char*>(block) - kPrefix;
}

size_t PrefixField(void* block, int field) {
    size_t value = 0;
    std::memcpy(&value, Base(block) + field * sizeof value, sizeof value);
    return value;
}

void* MapNew(size_t length, size_t size) {
    void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return base == MAP_FAILED ? nullptr : Finish(base, length, size);
}

void* HeapNew(size_t size, bool zeroed) {
    if (size > SIZE_MAX - kPrefix) return nullptr;
    void* base = zeroed ? std::calloc(size + kPrefix, 1) : std::malloc(size + kPrefix);
    return base ? Finish(base, 0, size) : nullptr;
}

} // namespace

void* ph::SampleBlockNew(size_t size, bool zeroed) {
    size_t length = 0;
    if (MappedSize(size, &length)) {
        // Fresh pages read as zeros. When the system refuses a mapping (too many of them),
        // the heap still may have room.
        if (void* block = MapNew(length, size)) return block;
    }
    return HeapNew(size, zeroed);
}

void* ph::SampleBlockResize(void* block, size_t size) {
    if (!block) return SampleBlockNew(size, false);
    const size_t mapping = PrefixField(block, 0);
    const size_t old = PrefixField(block, 1);
    size_t length = 0;
    const bool mapped = MappedSize(size, &length);
    if (mapping && mapped) {
        Unfence(Base(block), mapping);
        void* base = mremap(Base(block), mapping, length, MREMAP_MAYMOVE);
        if (base != MAP_FAILED) return Finish(base, length, size);
        Fence(Base(block), mapping, old);
    }
    if (!mapping && !mapped) {
        if (size > SIZE_MAX - kPrefix) return nullptr;
        void* base = std::realloc(Base(block), size + kPrefix);
        return base ? Finish(base, 0, size) : nullptr;
    }
    // From the heap to pages or back (or a refused remapping): a new block and one copy.
    void* moved = SampleBlockNew(size, false);
    if (!moved) return nullptr;
    std::memcpy(moved, block, old < size ? old : size);
    SampleBlockFree(block);
    return moved;
}

void ph::SampleBlockFree(void* block) noexcept {
    if (!block) return;
    if (const size_t mapping = PrefixField(block, 0)) {
        Unfence(Base(block), mapping);
        munmap(Base(block), mapping);
    } else
        std::free(Base(block));
}
