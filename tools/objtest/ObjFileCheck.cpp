/*
 * Walks an object file's bytes twice, first along the data blocks and then through the entry list,
 * and compares each entry that has a block with the block at its offset. Findings are collected as
 * texts in Layout::problems instead of being thrown. Damage that makes further reading pointless
 * ends the walk concerned, while a mere mismatch is noted and the check goes on. The overload
 * taking a path loads the file and hands its bytes to the other one.
 */
#include "tools/objtest/ObjFileCheck.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace objcheck {
namespace {

// A cursor over bytes it does not own, so the vector must outlive it. Num and Text do not check
// the bounds; the caller must have made sure that the bytes are there.
class Reader {
public:
    Reader(const std::vector<uint8_t>& bytes, size_t at) : b_(bytes), at_(at) {}
    // The position is compared first, since the unsigned subtraction would wrap for a cursor past
    // the end.
    bool Has(size_t n) const { return at_ <= b_.size() && b_.size() - at_ >= n; }
    // Reads the lowest byte first: 6C 01 00 00 gives 0x16C, which is 364.
    uint64_t Num(int width) {
        uint64_t v = 0;
        for (int i = 0; i < width; ++i) v |= uint64_t{b_[at_ + i]} << (8 * i);
        at_ += width;
        return v;
    }
    // The cursor passes the whole field even if the text ends earlier, and a field without a zero
    // byte is cut at its width.
    std::string Text(size_t width) {
        const char* p = reinterpret_cast<const char*>(b_.data() + at_);
        at_ += width;
        return std::string(p, strnlen(p, width));
    }
    // Moves the cursor only on a match.
    bool Literal(const std::vector<uint8_t>& want) {
        if (!Has(want.size()) || !std::equal(want.begin(), want.end(), b_.begin() + at_))
            return false;
        at_ += want.size();
        return true;
    }
    size_t At() const { return at_; }

private:
    const std::vector<uint8_t>& b_;
    size_t at_;
};

// The length is written as one byte and a zero, so a name may have at most 255 characters.
std::vector<uint8_t> ClassTag(const char* name) {
    std::vector<uint8_t> tag{0xFF, 0xFF, 0x00, 0x00, static_cast<uint8_t>(std::strlen(name)), 0};
    for (const char* p = name; *p; ++p) tag.push_back(static_cast<uint8_t>(*p));
    return tag;
}

// Stops at the first problem, because the place of each entry depends on the one before. Entries
// read so far are kept, and listEnd stays 0.
void ReadList(const std::vector<uint8_t>& bytes, Layout& out) {
    Reader r(bytes, out.listOffset);
    if (!r.Literal(ClassTag("CObArray"))) {
        out.problems.push_back("the entry list does not start with the class CObArray");
        return;
    }
    if (!r.Has(2)) {
        out.problems.push_back("the entry list has no count");
        return;
    }
    uint64_t count = r.Num(2);
    // FFFF is not a count itself but announces a four-byte one.
    if (count == 0xFFFF) {
        if (!r.Has(4)) {
            out.problems.push_back("the entry list's long count is cut off");
            return;
        }
        count = r.Num(4);
    }
    for (uint64_t i = 0; i < count; ++i) {
        const bool tagged = i == 0 ? r.Literal(ClassTag("CEmeItem")) : r.Literal({0x03, 0x80});
        if (!tagged) {
            out.problems.push_back("entry " + std::to_string(i) + " has a wrong class tag");
            return;
        }
        // This one test covers all the reads below, whose widths add up to 136.
        if (!r.Has(136)) {
            out.problems.push_back("entry " + std::to_string(i) + " is cut off");
            return;
        }
        Entry e;
        e.flags = static_cast<uint16_t>(r.Num(2));
        e.offset = static_cast<uint32_t>(r.Num(4));
        e.size = static_cast<uint32_t>(r.Num(4));
        e.depth = static_cast<int32_t>(r.Num(4));
        e.deviceType = static_cast<int32_t>(r.Num(4));
        e.begin = static_cast<int64_t>(r.Num(8));
        // Fields that are not compared are still read, to keep the cursor in step.
        r.Num(2); // object number
        r.Num(2); // sub-kind
        r.Num(2); // copy of the connection's first bytes
        r.Num(4); // version
        r.Num(4); // icon
        e.name = r.Text(64);
        r.Text(32);
        out.entries.push_back(e);
    }
    out.listEnd = static_cast<uint32_t>(r.At());
}

} // namespace

Layout CheckObjectFile(const std::vector<uint8_t>& bytes) {
    Layout out;
    auto problem = [&](std::string text) { out.problems.push_back(std::move(text)); };
    // 364 is the head, object record and mode table together (84 + 152 + 128), so the head reads
    // below stay inside the file.
    if (bytes.size() < 364) {
        problem("the file is shorter than its head area");
        return out;
    }
    Reader head(bytes, 0);
    if (!head.Literal({'2', '0', 0, 0})) problem("the version tag is not \"20\"");
    const uint64_t extra = head.Num(4);
    out.firstBlock = static_cast<uint32_t>(head.Num(4));
    out.listOffset = static_cast<uint32_t>(head.Num(4));
    const uint64_t capacity = head.Num(2);
    out.tableUsed = static_cast<uint16_t>(head.Num(2));
    if (extra != 364) problem("the extra block does not lie at 364");
    if (capacity != 16) problem("the table capacity is not 16");
    if (out.tableUsed > 16) problem("more table places in use than there are");
    // Both walks rely on this order: it keeps the subtractions below from wrapping and the block
    // heads inside the file.
    if (out.firstBlock < 364 || out.listOffset < out.firstBlock || out.listOffset > bytes.size()) {
        problem("the head's offsets lie outside the file");
        return out;
    }

    // The blocks, back to back.
    uint64_t at = out.firstBlock;
    while (at < out.listOffset) {
        // A block head takes 128 bytes, so the reads below cannot pass the list's start.
        if (out.listOffset - at < 128) {
            problem("a block head at " + std::to_string(at) + " is cut off by the list");
            break;
        }
        Reader r(bytes, at);
        Block b;
        b.offset = static_cast<uint32_t>(at);
        b.name = r.Text(64);
        r.Text(32);
        b.deviceType = static_cast<int32_t>(r.Num(4));
        b.size = static_cast<uint32_t>(r.Num(4));
        r.Num(2); // object number
        r.Num(2); // sub-kind
        r.Num(4); // version
        r.Num(4); // icon
        r.Num(4); // reserved
        b.begin = static_cast<int64_t>(r.Num(8));
        // 280 is the block's head and its object record (128 + 152). The test also guarantees
        // progress, since a size of 0 would repeat the loop forever.
        if (b.size < 280) {
            problem("the block at " + std::to_string(at) + " is sized below 280");
            break;
        }
        // Blocks after a break are not collected, so entries naming them are reported as well.
        if (b.size > out.listOffset - at) {
            problem("the block at " + std::to_string(at) + " reaches past the list");
            break;
        }
        out.blocks.push_back(b);
        at += b.size;
    }

    // The list is read even if the block walk broke off, as its place comes from the head.
    ReadList(bytes, out);

    // The map points into out.blocks, which must not grow from here on.
    std::map<uint32_t, const Block*> byOffset;
    for (const Block& b : out.blocks) byOffset[b.offset] = &b;
    std::set<uint32_t> named;
    // Starting at -1 forces the first entry to depth 0. Depths may rise by one at a time but fall
    // freely: 0, 1, 2, 0 holds, while 0, 2 does not.
    int prevDepth = -1;
    for (size_t i = 0; i < out.entries.size(); ++i) {
        const Entry& e = out.entries[i];
        const std::string which = "entry " + std::to_string(i) + " (" + e.name + ")";
        if (e.depth < 0 || e.depth > prevDepth + 1) problem(which + " breaks the tree's depths");
        prevDepth = e.depth;
        if ((e.flags & 0x0012) || e.size == 0) continue; // groups and headings have no block
        // Only the exact start of a block counts; an offset inside one finds nothing.
        const auto it = byOffset.find(e.offset);
        if (it == byOffset.end()) {
            problem(which + " names no block");
            continue;
        }
        const Block& b = *it->second;
        // These tests do not exclude each other, so one entry can add several problems.
        if (b.deviceType < 0) problem(which + " names a deleted block");
        if (b.size != e.size || b.deviceType != e.deviceType || b.begin != e.begin)
            problem(which + " does not match the head of its block");
        if (!named.insert(e.offset).second) problem(which + " names another entry's block");
    }
    return out;
}

Layout CheckObjectFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // An unreadable file gives a layout with this single problem and everything else at its
    // defaults.
    if (!in) {
        Layout out;
        out.problems.push_back("cannot read " + path);
        return out;
    }
    return CheckObjectFile(
        std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

std::string Problems(const Layout& layout) {
    std::string text;
    for (const std::string& p : layout.problems) text += p + "\n";
    return text;
}

} // namespace objcheck
