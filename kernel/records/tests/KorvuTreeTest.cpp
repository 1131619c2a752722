// The network register's tree of the open-by-network-number dialog: the nodes built from the
// four tables, "PRESET.DAT" byte for byte and back, files that do not read whole or form no tree,
// the records behind station and network nodes (a node whose record moved names nothing), and the
// object files' names.

#include "kernel/records/KorvuTree.h"

#include "framework/core/Object.h"
#include "framework/testsupport/TempDir.h"
#include "kernel/records/tests/KorvuTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace korvutest;

// The part of a node that can be compared without a tree control; the defaulted comparison lets a
// whole tree be checked against one literal list.
struct NodeView {
    int32_t kind;
    int32_t level;
    std::string text;
    friend bool operator==(const NodeView&, const NodeView&) = default;
};

// Keeps the order of the array, because a node's place in the tree follows from its position
// together with its level.
std::vector<NodeView> Views(const CObArray& nodes) {
    std::vector<NodeView> views;
    for (int i = 0; i < nodes.GetSize(); ++i) {
        const auto* node = static_cast<const CKorpolItem*>(nodes.GetAt(i));
        views.push_back({node->m_nKind, node->m_nLevel, node->m_szText});
    }
    return views;
}

class KorvuTree : public ::testing::Test {
protected:
    // The preset file stores its nodes' class by name, so the class is registered before a test
    // loads one.
    void SetUp() override {
        fw::RegisterFrameworkClasses();
        fw::RegisterClasses({RUNTIME_CLASS(CKorpolItem)});
    }
    std::string Folder() const { return dir_.Path(); }
    fw::test::TempDir dir_;
};

TEST_F(KorvuTree, TheTablesGiveTheNodesInTreeOrder) {
    Register().Write(Folder());
    const fw::OwnedObArray nodes = reg::BuildKorvuTree(Folder().c_str());
    ASSERT_TRUE(nodes);
    const std::string root = reg::KorvuRootCaption().c_str();
    // The order is depth first: a unit, its village, then that village's stations before its
    // networks. Stations and networks share level 3 and differ only in kind, 3 against 4.
    EXPECT_EQ(Views(*nodes), (std::vector<NodeView>{{0, 0, root},
                                                    {1, 1, "12"},
                                                    {2, 2, "Lhota"},
                                                    {3, 3, "0815001 U mlyna"},
                                                    {3, 3, "0815002 Na navsi"},
                                                    {4, 3, "0815001 Sit NN (3)"},
                                                    {1, 1, "14"},
                                                    {2, 2, "Bor"},
                                                    {4, 3, "0816001 Sit NN (7)"}}));
    EXPECT_EQ(root, CString::FromUtf8("RXK Korvu - centrála").c_str());
    EXPECT_EQ(static_cast<CKorpolItem*>(nodes->GetAt(0))->m_dwState, KORVU_EXPANDED);
    // Node 4 is the second station and node 8 the second network, so each offset is one record
    // length of its own table.
    EXPECT_EQ(static_cast<CKorpolItem*>(nodes->GetAt(4))->m_dwOffset, reg::kDtsPolSize);
    EXPECT_EQ(static_cast<CKorpolItem*>(nodes->GetAt(8))->m_dwOffset, reg::kNnPolSize);

    // A missing table: no nodes.
    std::filesystem::remove(Folder() + "/NN.DAT");
    // The result is an empty array and not a null one, as it is dereferenced here without a check.
    EXPECT_EQ(reg::BuildKorvuTree(Folder().c_str())->GetSize(), 0);
}

TEST_F(KorvuTree, PresetIsTheNodeArraysOwnArchive) {
    CObArray nodes;
    CKorpolItem root, unit, village;
    root.m_dwState = KORVU_EXPANDED | KORVU_CHOSEN;
    root.SetText("Root");
    unit.m_nKind = KORVU_UNIT;
    unit.m_nLevel = 1;
    unit.m_dwOffset = 520;
    unit.SetText("12");
    village.m_nKind = KORVU_VILLAGE;
    village.m_nLevel = 2;
    village.m_dwState = KORVU_EXPANDED;
    village.m_dwOffset = 84;
    village.SetText("Lhota");
    for (CKorpolItem* node : {&root, &unit, &village}) nodes.Add(node);
    reg::SaveKorvuPreset(Folder().c_str(), nodes);
    // The array holds pointers to local nodes that are destroyed before it, so it is emptied once
    // the file is written.
    nodes.RemoveAll();

    // The low byte comes first: a count of 3, the tag 0xFFFF for a class not met before, schema 0,
    // and the length 11 of the class name that follows.
    Bytes expected = {3, 0, 0xFF, 0xFF, 0, 0, 11, 0};
    const std::string name = "CKorpolItem";
    expected.insert(expected.end(), name.begin(), name.end());
    // A node takes 80 bytes: three 4-byte numbers, a text field of 64 bytes padded with zeros, and
    // the level in 4 bytes.
    const auto node = [&](uint32_t state, int32_t kind, uint32_t offset, const char* text,
                          int32_t level) {
        for (uint32_t v : {state, static_cast<uint32_t>(kind), offset})
            for (int i = 0; i < 4; ++i) expected.push_back(static_cast<uint8_t>(v >> (8 * i)));
        Bytes field(64, 0);
        std::memcpy(field.data(), text, std::strlen(text));
        expected.insert(expected.end(), field.begin(), field.end());
        for (int i = 0; i < 4; ++i) expected.push_back(static_cast<uint8_t>(level >> (8 * i)));
    };
    node(3, 0, 0, "Root", 0);
    // From the second node on the class is not named again: 0x8001 is the class flag 0x8000 with
    // index 1, the class stored first.
    expected.insert(expected.end(), {0x01, 0x80});
    node(0, 1, 520, "12", 1);
    expected.insert(expected.end(), {0x01, 0x80});
    node(1, 2, 84, "Lhota", 2);
    // The sum is 2 for the count, 17 for the tag, schema and class name, 80 for the first node,
    // and twice 2 + 80 for the others.
    ASSERT_EQ(expected.size(), 263u);
    EXPECT_EQ(fw::ReadWholeFile(dir_.File("PRESET.DAT").c_str()), expected);

    const fw::OwnedObArray back = reg::LoadKorvuPreset(Folder().c_str());
    ASSERT_TRUE(back);
    EXPECT_EQ(Views(*back), (std::vector<NodeView>{{0, 0, "Root"}, {1, 1, "12"}, {2, 2, "Lhota"}}));
    EXPECT_EQ(static_cast<CKorpolItem*>(back->GetAt(0))->m_dwState, 3u);
    EXPECT_EQ(static_cast<CKorpolItem*>(back->GetAt(2))->m_dwOffset, 84u);
    // Written again over a file of another letter case, it is that file.
    std::filesystem::rename(dir_.File("PRESET.DAT"), dir_.File("preset.dat"));
    reg::SaveKorvuPreset(Folder().c_str(), *back);
    EXPECT_FALSE(std::filesystem::exists(dir_.File("PRESET.DAT")));
    EXPECT_EQ(fw::ReadWholeFile(dir_.File("preset.dat").c_str()), expected);
}

TEST_F(KorvuTree, APresetThatDoesNotReadWholeOrFormsNoTreeCountsAsMissing) {
    Register().Write(Folder());
    const fw::OwnedObArray built = reg::BuildKorvuTree(Folder().c_str());
    reg::SaveKorvuPreset(Folder().c_str(), *built);
    const Bytes good = fw::ReadWholeFile(dir_.File("PRESET.DAT").c_str());
    // The undamaged file has to load, or the refusals below would prove nothing.
    ASSERT_TRUE(reg::LoadKorvuPreset(Folder().c_str()));
    const size_t second = 2 + 17 + 80 + 2; // the second node's fields
    // Overwrites one 4-byte number, low byte first. Within a node the kind lies at 4 and the level
    // at 12 + 64 = 76, so second + 4 = 105 is the kind of the first unit.
    const auto with = [&](size_t at, uint32_t v) {
        Bytes b = good;
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
        return b;
    };
    // Each case spoils the good file in one respect, and the name is printed when that file loads
    // after all.
    struct Case {
        const char* what;
        Bytes bytes;
    } const cases[] = {
        {"cut short", Bytes(good.begin(), good.end() - 1)},
        {"bytes after the nodes",
         [&] {
             Bytes b = good;
             b.push_back(0);
             return b;
         }()},
        {"a count past the nodes",
         [&] {
             Bytes b = good;
             // The low byte of the count: 40 nodes are announced where the file holds 9.
             b[0] = 40;
             return b;
         }()},
        {"a second root", with(second + 4, KORVU_ROOT)},
        {"a kind off its level", with(second + 4, KORVU_VILLAGE)},
        {"a level two below",
         [&] {
             Bytes b = with(second + 4, KORVU_VILLAGE);
             // The kind and level 2 now agree with each other, but the node follows the root at
             // level 0, so its parent at level 1 is missing.
             b[second + 76] = 2;
             return b;
         }()},
        {"no node", Bytes{0, 0}},
        {"another class",
         [&] {
             Bytes b = good;
             // Byte 8 is the first letter of the class name, behind the count, tag, schema and
             // length; the name then belongs to no registered class.
             b[8] = 'X';
             return b;
         }()},
    };
    for (const Case& c : cases) {
        WriteFile(dir_.File("PRESET.DAT"), c.bytes);
        EXPECT_FALSE(reg::LoadKorvuPreset(Folder().c_str())) << c.what;
    }
}

TEST_F(KorvuTree, ANodesRecordMustStillGiveItsCaption) {
    Register reg;
    reg.Write(Folder());
    const fw::OwnedObArray nodes = reg::BuildKorvuTree(Folder().c_str());
    const auto node = [&](int i) -> const CKorpolItem& {
        return *static_cast<CKorpolItem*>(nodes->GetAt(i));
    };
    DTSPOL record;
    ASSERT_TRUE(reg::ReadKorvuRecord(Folder().c_str(), node(3), record));
    EXPECT_EQ(reg::KorvuFileName(record), "0815001_75");
    EXPECT_EQ(record.nTrafos, 2);
    // A network is delivered in a station record too: its number 3 becomes the type, which the
    // file name shows in two digits.
    ASSERT_TRUE(reg::ReadKorvuRecord(Folder().c_str(), node(5), record));
    EXPECT_EQ(reg::KorvuFileName(record), "0815001_03");
    EXPECT_EQ(std::string(record.szName2), "Sit");                         // the network's label
    EXPECT_FALSE(reg::ReadKorvuRecord(Folder().c_str(), node(2), record)); // a village

    // The table changed since: the offset now holds another station, or nothing.
    std::swap(reg.stations[0], reg.stations[1]);
    reg.Write(Folder());
    // Node 3 still points at offset 0 with the caption of 0815001, but the record there is now
    // 0815002.
    EXPECT_FALSE(reg::ReadKorvuRecord(Folder().c_str(), node(3), record));
    auto* past = static_cast<CKorpolItem*>(nodes->GetAt(4));
    // The table holds two records, so this offset is exactly its end and there is nothing to read.
    past->m_dwOffset = 2 * reg::kDtsPolSize;
    EXPECT_FALSE(reg::ReadKorvuRecord(Folder().c_str(), *past, record));

    // The object file of a record, in any letter case.
    EXPECT_FALSE(reg::KorvuFileExists(Folder().c_str(), Station("0815001", "")));
    // Ten zero bytes are no object file, yet they are enough: only the name counts here. The empty
    // second name does not matter either, since the file name comes from number and type.
    WriteFile(dir_.File("0815001_75.KME"), Bytes(10, 0));
    EXPECT_TRUE(reg::KorvuFileExists(Folder().c_str(), Station("0815001", "")));
}

} // namespace
