/*
 * Checks the KSN file format by building the expected bytes by hand and comparing them with what
 * the ph functions read and write. FileOf joins entries of 204 bytes, each a 200-byte record
 * followed by a depth, and normally closes them with EndEntry. DecodeKsn turns such bytes into a
 * list of nodes plus a damaged flag, and EncodeKsn goes the other way. The tree is stored flat in
 * pre-order, with each entry's depth giving its place under the entries before it. The KsnScheme
 * tests work on bytes in memory, the KsnFile tests on a temporary folder and on the value-class
 * store.
 */
#include "kernel/look/PhKsnFile.h"

#include "framework/core/Exceptions.h"
#include "framework/core/File.h"
#include "framework/core/Path.h"
#include "framework/testsupport/MemorySettings.h"
#include "framework/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// One entry as the file layout gives it: texts at their offsets, little-endian numbers.
struct EntryFields {
    const char* id;
    const char* name;
    const char* unit;
    uint32_t firstColor;
    // The step as the raw bits of a float, so a test states the exact four bytes of the file.
    uint32_t stepBits;
    // Signed, because a negative depth ends the list; classes start at 0 for the top level.
    int32_t depth;
};

// Shifts the bytes out lowest first, so the result does not depend on the host's byte order:
// 0x000080 becomes 80 00 00 00. The four bytes from at must already exist in out.
void PutU32(Bytes& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Grows the buffer by one zeroed entry, then fills in the given fields. The texts are copied
// without terminators and rely on those zeros, so each must be shorter than its field (32, 16 and
// 16 bytes). Bytes 64 to 127 stay zero, which leaves the local name and the scale texts empty.
void AppendEntry(Bytes& out, const EntryFields& e) {
    const size_t at = out.size();
    out.resize(at + 204, 0);
    std::memcpy(&out[at + 0], e.id, std::strlen(e.id));
    std::memcpy(&out[at + 32], e.name, std::strlen(e.name));
    std::memcpy(&out[at + 48], e.unit, std::strlen(e.unit));
    // The sixteen colours count up from firstColor, so a colour read from the wrong slot shows up
    // in a comparison.
    for (uint32_t i = 0; i < 16; ++i) PutU32(out, at + 128 + 4 * i, e.firstColor + i);
    PutU32(out, at + 192, 0x000080);
    PutU32(out, at + 196, e.stepBits);
    PutU32(out, at + 200, static_cast<uint32_t>(e.depth));
}

// The end entry as written: id "end", everything else zero, depth -1.
Bytes EndEntry() {
    Bytes out(204, 0);
    std::memcpy(out.data(), "end", 3);
    PutU32(out, 200, 0xFFFFFFFF);
    return out;
}

// With withEnd false the bytes stop right after the last class, as in a file that lost its end
// entry.
Bytes FileOf(std::initializer_list<EntryFields> entries, bool withEnd = true) {
    Bytes out;
    for (const EntryFields& e : entries) AppendEntry(out, e);
    if (withEnd) {
        const Bytes end = EndEntry();
        out.insert(out.end(), end.begin(), end.end());
    }
    return out;
}

// The depths go down to 2, back to 1 and then to 0, so the tree has a child, a grandchild, a
// sibling and a return to the top.
const std::initializer_list<EntryFields> kPowerTree = {
    {"Voltage", "U", "V", 0x0000FF, 0x3F800000, 0},   // step 1.0
    {"Power", "P", "W", 0x00FF00, 0x40A00000, 0},     // 5.0
    {"Power.Cin", "P", "W", 0x110000, 0x3E800000, 1}, // 0.25
    {"Power.Cin.X", "Px", "kW", 0x220000, 0, 2},      // step 0 as stored
    {"Power.Jal", "Q", "var", 0x330000, 0x3F800000, 1},
    {"Freq", "f", "Hz", 0x440000, 0x3DCCCCCD, 0}, // 0.1
};

// Reduces the nodes to id and depth, so a failed comparison prints the form of the tree instead of
// raw records.
std::vector<std::pair<std::string, int>> Shape(const std::vector<ph::ValClassNode>& nodes) {
    std::vector<std::pair<std::string, int>> shape;
    for (const ph::ValClassNode& node : nodes) shape.emplace_back(node.record.id, node.depth);
    return shape;
}

} // namespace

TEST(KsnScheme, DecodesTheTreeAndEncodesTheSameBytes) {
    const Bytes golden = FileOf(kPowerTree);
    const ph::KsnScheme scheme = ph::DecodeKsn(golden);
    EXPECT_FALSE(scheme.damaged);
    const std::vector<std::pair<std::string, int>> expected = {{"Voltage", 0},   {"Power", 0},
                                                               {"Power.Cin", 1}, {"Power.Cin.X", 2},
                                                               {"Power.Jal", 1}, {"Freq", 0}};
    EXPECT_EQ(Shape(scheme.classes), expected);

    const VALCLASSID& x = scheme.classes[3].record;
    EXPECT_STREQ(x.name, "Px");
    EXPECT_STREQ(x.unit, "kW");
    EXPECT_EQ(x.colors[0], 0x220000u);
    EXPECT_EQ(x.colors[15], 0x22000Fu);
    EXPECT_EQ(x.scaleColor, 0x000080u);
    // The format keeps a stored step of 0 as it is. Turning 0 into 1.0 belongs to reading a class
    // from the store, not to decoding a file.
    EXPECT_EQ(x.histoStep, 0.0f);
    EXPECT_EQ(scheme.classes[2].record.histoStep, 0.25f);

    // The encoder adds the end entry itself: six nodes go in and seven entries, 1428 bytes, come
    // out.
    EXPECT_EQ(ph::EncodeKsn(scheme.classes), golden);
}

TEST(KsnScheme, EmptyTreeIsTheEndEntryAlone) {
    EXPECT_EQ(ph::EncodeKsn({}), EndEntry());
    // No bytes at all count as an empty list and not as damage, just like a lone end entry.
    for (const Bytes& bytes : {EndEntry(), Bytes{}}) {
        const ph::KsnScheme scheme = ph::DecodeKsn(bytes);
        EXPECT_TRUE(scheme.classes.empty());
        EXPECT_FALSE(scheme.damaged);
    }
}

// Each of these endings is a normal one, so damaged stays false even where a remainder too short
// for an entry is dropped.
TEST(KsnScheme, ListEndsAtAnyNegativeDepthOrAtTheEndOfTheBytes) {
    struct Case {
        const char* what;
        Bytes bytes;
        size_t classes;
    };
    Bytes afterEnd = FileOf({{"A", "a", "", 0, 0, 0}});
    AppendEntry(afterEnd, {"B", "b", "", 0, 0, 0}); // past the end entry: not read
    Bytes cut = FileOf({{"A", "a", "", 0, 0, 0}, {"B", "b", "", 0, 0, 0}}, false);
    // Leaves 407 bytes: one whole entry of 204 and 203 bytes of B, one too few to decode it.
    cut.resize(cut.size() - 1); // the last entry incomplete
    Bytes tail = FileOf({{"A", "a", "", 0, 0, 0}}, false);
    tail.push_back(0x42);
    const Case cases[] = {
        {"other negative depth", FileOf({{"A", "a", "", 0, 0, 0}, {"Z", "", "", 0, 0, -7}}), 1},
        {"bytes after the end entry", afterEnd, 1},
        {"no end entry", FileOf({{"A", "a", "", 0, 0, 0}, {"B", "b", "", 0, 0, 0}}, false), 2},
        {"incomplete last entry", cut, 1},
        {"stray byte", tail, 1},
    };
    for (const Case& c : cases) {
        const ph::KsnScheme scheme = ph::DecodeKsn(c.bytes);
        EXPECT_EQ(scheme.classes.size(), c.classes) << c.what;
        EXPECT_FALSE(scheme.damaged) << c.what;
    }
}

// An entry may lie at most one level below the entry before it, and the first must be at depth 0.
// An entry that breaks this stops the decoding: the classes before it are kept, and nothing after
// it is read.
TEST(KsnScheme, DepthsThatCannotBePlacedEndTheListAsDamaged) {
    struct Case {
        const char* what;
        Bytes bytes;
        size_t classes;
    };
    // In the last case A at 0 and A.B at 1 are good, C at 5 has no parent at 4, and D is lost
    // although its own depth would be valid.
    const Case cases[] = {
        {"first entry below the top", FileOf({{"A", "", "", 0, 0, 1}}), 0},
        {"skipped level", FileOf({{"A", "", "", 0, 0, 0}, {"A.B.C", "", "", 0, 0, 2}}), 1},
        {"huge depth", FileOf({{"A", "", "", 0, 0, 0}, {"A.B", "", "", 0, 0, 0x7FFFFFFF}}), 1},
        {"deeper than any level after good entries",
         FileOf({{"A", "", "", 0, 0, 0},
                 {"A.B", "", "", 0, 0, 1},
                 {"C", "", "", 0, 0, 5},
                 {"D", "", "", 0, 0, 0}}),
         2},
    };
    for (const Case& c : cases) {
        const ph::KsnScheme scheme = ph::DecodeKsn(c.bytes);
        EXPECT_TRUE(scheme.damaged) << c.what;
        EXPECT_FALSE(scheme.error.IsEmpty()) << c.what;
        EXPECT_EQ(scheme.classes.size(), c.classes) << c.what;
    }
}

TEST(KsnScheme, SixtyThreeLevelsAreTheDeepestTree) {
    std::vector<ph::ValClassNode> chain;
    // The loop includes KSN_MAX_DEPTH itself, so the chain has KSN_MAX_DEPTH + 1 nodes, each the
    // child of the one before.
    for (int depth = 0; depth <= ph::KSN_MAX_DEPTH; ++depth) {
        ph::ValClassNode node{};
        node.record.id[0] = 'L';
        node.depth = depth;
        chain.push_back(node);
    }
    const Bytes bytes = ph::EncodeKsn(chain);
    const ph::KsnScheme scheme = ph::DecodeKsn(bytes);
    EXPECT_FALSE(scheme.damaged);
    EXPECT_EQ(scheme.classes.size(), chain.size());

    // Swaps the end entry for a class one level deeper. It follows its parent directly, so no
    // level is skipped and the depth limit is what stops it.
    Bytes deeper(bytes.begin(), bytes.end() - 204);
    AppendEntry(deeper, {"L", "", "", 0, 0, ph::KSN_MAX_DEPTH + 1});
    const ph::KsnScheme cut = ph::DecodeKsn(deeper);
    EXPECT_TRUE(cut.damaged);
    EXPECT_EQ(cut.classes.size(), chain.size());
}

// The encoder throws for lists the decoder would cut short. A depth of -1, for example, would read
// back as the end of the list and lose that class and those after it.
TEST(KsnScheme, EncoderRefusesDepthsThatWouldNotReadBack) {
    const auto node = [](const char* id, int depth) {
        ph::ValClassNode n{};
        // Copies at most 31 characters; the zeroed record supplies the terminator.
        std::strncpy(n.record.id, id, sizeof n.record.id - 1);
        n.depth = depth;
        return n;
    };
    const std::vector<std::vector<ph::ValClassNode>> bad = {
        {node("A", 1)},
        {node("A", 0), node("A.B.C", 2)},
        {node("A", 0), node("B", -1)},
        {node("A", 0), node("A.B", ph::KSN_MAX_DEPTH + 5)},
    };
    for (const auto& classes : bad) EXPECT_THROW(ph::EncodeKsn(classes), CException);
}

TEST(KsnScheme, UnterminatedTextsAreCutToTheirFields) {
    Bytes bytes = FileOf({{"A", "", "", 0, 0, 0}});
    // Fills both fields to their last byte, so no zero separates the id from the name. The decoder
    // must give up the last character of each to make room for the terminator.
    std::memset(&bytes[0], 'I', 32);
    std::memset(&bytes[32], 'N', 16);
    const ph::KsnScheme scheme = ph::DecodeKsn(bytes);
    ASSERT_EQ(scheme.classes.size(), 1u);
    EXPECT_EQ(std::string(scheme.classes[0].record.id), std::string(31, 'I'));
    EXPECT_EQ(std::string(scheme.classes[0].record.name), std::string(15, 'N'));
}

TEST(KsnFile, WritesAndReadsTheSchemeOnDisk) {
    fw::test::TempDir dir;
    const CString path = fw::FromFsPath(dir.File("Default.ksn"));
    const ph::KsnScheme source = ph::DecodeKsn(FileOf(kPowerTree));

    ph::WriteKsnFile(path, source.classes);
    // Compares the raw file with the hand-built bytes, so an error shared by writer and reader
    // cannot hide.
    EXPECT_EQ(fw::ReadWholeFile(path), FileOf(kPowerTree));
    const ph::KsnScheme back = ph::ReadKsnFile(path);
    EXPECT_FALSE(back.damaged);
    EXPECT_EQ(Shape(back.classes), Shape(source.classes));

    // Replacing keeps nothing of the longer old file.
    ph::WriteKsnFile(path, std::span(source.classes).first(1));
    // One class and the end entry remain of the seven entries written before.
    EXPECT_EQ(fw::ReadWholeFile(path).size(), 2 * ph::KSN_ENTRY_SIZE);

    // Reading stops at the end entry; a damaged file gives what came before and says why.
    Bytes damaged = FileOf({{"A", "", "", 0, 0, 0}, {"B", "", "", 0, 0, 9}});
    {
        // The inner scope ends the life of the CFile before ReadKsnFile opens the same path.
        CFile file(path, CFile::modeCreate | CFile::modeWrite);
        file.Write(damaged.data(), static_cast<uint32_t>(damaged.size()));
    }
    const ph::KsnScheme bad = ph::ReadKsnFile(path);
    // B at depth 9 cannot follow A at depth 0. Damage inside the file is reported in the result,
    // while a path that cannot be opened throws, as the last two checks show.
    EXPECT_TRUE(bad.damaged);
    EXPECT_EQ(bad.classes.size(), 1u);

    EXPECT_THROW(ph::ReadKsnFile(fw::FromFsPath(dir.File("missing.ksn"))), CFileException);
    EXPECT_THROW(ph::WriteKsnFile(fw::FromFsPath(dir.File("no/such/folder.ksn")), source.classes),
                 CFileException);
}

// Registered classes are read from the store as a tree, encoded and decoded again. The records
// must match byte for byte, including the bytes after each text's terminator.
TEST(KsnFile, StoreTreeExportsAndImportsUnchanged) {
    fw::test::MemorySettings settings;
    SetValueClass("Voltage", "U", "V", 0, "U", "V");
    SetValueClass("Power", "P", "W", 0, "PQS", " ");
    SetValueClass("Power.Cin", "P", "W", 0);
    SetValueClass("Power.Jal", "Q", "var", 0);

    const std::vector<ph::ValClassNode> tree = ph::ReadValClassTree();
    const ph::KsnScheme back = ph::DecodeKsn(ph::EncodeKsn(tree));
    ASSERT_EQ(back.classes.size(), tree.size());
    for (size_t i = 0; i < tree.size(); ++i) {
        EXPECT_EQ(back.classes[i].depth, tree[i].depth);
        EXPECT_EQ(std::memcmp(&back.classes[i].record, &tree[i].record, sizeof(VALCLASSID)), 0);
    }
    EXPECT_STREQ(back.classes[2].record.id, "Power.Cin");
    EXPECT_STREQ(back.classes[2].record.scaleName, "PQS"); // inherited, stored whole
}
