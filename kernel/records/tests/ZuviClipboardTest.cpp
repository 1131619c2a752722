// Entries copied and pasted between objects: what goes on the clipboard (whole blocks, relative
// depths), where pasted entries land and how deep, Cut answered No, and clipboard bytes that do
// not hold together, which paste the items before the first bad one and leave a sound file.

#include "framework/gui/Clipboard.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "kernel/records/ZuviClip.h"
#include "kernel/records/tests/ZuviWindowSupport.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

namespace {

using namespace zuvitest;

// Two objects lie ready as files: "src" with a chain of nested records, "dst" with nothing but its
// two top entries. Tests reach them by name through Open or OpenWindow.
class ZuviClipboard : public ZuviWindowTest {
protected:
    // "src": Devices, Dev, Records > H > A > B > C, and D below Records.
    void SetUp() override {
        ZuviWindowTest::SetUp();
        CZuviDoc& src = NewObject("src");
        ASSERT_EQ(AppendDevice(src, "Dev", "settings"), 1);
        AddHeading(src, "H", Find(src, "Records"));
        const char* chain[][2] = {{"H", "A"}, {"A", "B"}, {"B", "C"}};
        int64_t begin = 1000;
        for (const auto& link : chain) {
            // A new record goes below the selected entry, so selecting the previous link first
            // builds the chain: A at depth 2, B at 3 and C at 4. The start times run 2000, 3000,
            // 4000.
            Select(src, {link[0]});
            begin += 1000;
            ASSERT_EQ(Append(src, link[1], begin, 8, static_cast<uint32_t>(begin)), 1);
        }
        // With nothing selected the record lands directly below Records at depth 1, behind the
        // whole subtree of H.
        Select(src, {});
        ASSERT_EQ(Append(src, "D", 9000, 8, 9), 1);
        NewObject("dst");
        docs_.clear();
    }
    Bytes CopyOf(std::initializer_list<const char*> names) {
        CZuviDoc& src = Open("src");
        Select(src, names);
        auto bytes = src.SelectedToMem();
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed copy is
        // reported here and an empty vector goes on to the caller.
        EXPECT_TRUE(bytes.has_value());
        return bytes ? *bytes : Bytes();
    }
    // The block of an entry as the file holds it.
    Bytes BlockOf(const char* object, const char* name) {
        CZuviDoc& doc = Open(object);
        const CEmeItem* item = doc.GetEme(Find(doc, name));
        // Offset and size come from the entry, but the bytes come from the file on disk, so
        // comparisons cover what was really written.
        const Bytes file = ReadBytes(Path(object));
        return Bytes(file.begin() + item->m_dwOffset,
                     file.begin() + item->m_dwOffset + item->m_dwSize);
    }
    static Bytes Item(const Bytes& clip, size_t at, size_t size) {
        return Bytes(clip.begin() + static_cast<long>(at),
                     clip.begin() + static_cast<long>(at + size));
    }
};

TEST_F(ZuviClipboard, ARecordAndAHeadingGiveOneItemPastedByteForByte) {
    // The selected heading H adds no item: the count is 1, and D gets relative depth 0 as the
    // first item. Four bytes of count and four of depth precede the block.
    const Bytes clip = CopyOf({"H", "D"});
    const Bytes block = BlockOf("src", "D");
    ASSERT_EQ(clip.size(), 4 + 4 + block.size());
    EXPECT_EQ(Item(clip, 0, 8), (Bytes{1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Item(clip, 8, block.size()), block);

    CZuviDoc& dst = Open("dst");
    ASSERT_EQ(dst.AppendFromMem(clip, Find(dst, "Records")), 1);
    EXPECT_EQ(Tree(dst),
              (std::vector<std::pair<std::string, int>>{{"Devices", 0}, {"Records", 0}, {"D", 1}}));
    EXPECT_LAYOUT_HOLDS(Path("dst"));
    EXPECT_EQ(BlockOf("dst", "D"), block);
    CZuviDoc& again = Open("dst");
    ASSERT_EQ(again.OpenTracData(Find(again, "D"), 0), 1);
    auto* record = static_cast<CTestRecordDoc*>(again.GetEme(Find(again, "D"))->m_pDoc);
    // The record was appended with 8 samples and the seed 9; producing the same series again
    // proves that the pasted block can be opened as a record, not only that its bytes match.
    EXPECT_EQ(testdev::RecordSamples(*record), testdev::Samples(8, 9));
    again.DeleteSlaveDoc(again.GetEme(Find(again, "D")));
}

TEST_F(ZuviClipboard, CopiedDepthsPasteAsChildrenAndGrandchildrenWithoutGaps) {
    struct Case {
        std::initializer_list<const char*> copied;
        std::vector<uint32_t> rel;
    } const cases[] = {
        {{"A", "B"}, {0, 1}},
        {{"A", "C"}, {0, 2}},
    };
    for (const Case& c : cases) {
        // A new "dst" for each case keeps the entries pasted in the previous round out of the
        // expected tree.
        NewObject("dst");
        docs_.clear();
        const Bytes clip = CopyOf(c.copied);
        std::vector<uint32_t> rel;
        for (const kex::ClipItem& item : kex::DecodeMefidoc(clip)) rel.push_back(item.relDepth);
        EXPECT_EQ(rel, c.rel);

        CZuviDoc* dst = OpenWindow("dst");
        ASSERT_NE(dst, nullptr);
        AddHeading(*dst, "T", Find(*dst, "Records"));
        // T has depth 1, so the first item goes to 2. The second goes to 3 in both cases: for A
        // and C the relative depth 2 would ask for 4, but an item may lie only one level below the
        // one before it.
        ASSERT_EQ(dst->AppendFromMem(clip, Find(*dst, "T")), 1);
        const std::string first = *c.copied.begin(), second = *(c.copied.begin() + 1);
        EXPECT_EQ(Tree(*dst),
                  (std::vector<std::pair<std::string, int>>{
                      {"Devices", 0}, {"Records", 0}, {"T", 1}, {first, 2}, {second, 3}}));
        // The window shows them so at once.
        CTreeCtrl& tree = View(*dst)->GetTreeCtrl();
        const auto item = [&](const std::string& name) {
            return dst->GetEme(Find(*dst, name.c_str()))->m_hTreeItem;
        };
        EXPECT_EQ(tree.GetParentItem(item(first)), item("T"));
        EXPECT_EQ(tree.GetParentItem(item(second)), item(first));
        EXPECT_LAYOUT_HOLDS(Path("dst"));
        dst->OnCloseDocument();
    }
}

TEST_F(ZuviClipboard, PastedEntriesFollowTheParentsWholeSubtree) {
    const Bytes clip = CopyOf({"D"});
    CZuviDoc& src = Open("src");
    // H has depth 1 and its subtree ends with C, so the copy is inserted at index 7 with depth 2.
    // Placed between A and B, it would become the parent of B, because an entry hangs below the
    // nearest earlier shallower one.
    ASSERT_EQ(src.AppendFromMem(clip, Find(src, "H")), 1);
    EXPECT_EQ(Names(src), (std::vector<std::string>{"Devices", "Dev", "Records", "H", "A", "B", "C",
                                                    "D", "D"}));
    // Two entries are now called D, so the pasted one is addressed by index and not by name.
    EXPECT_EQ(src.GetEme(7)->m_nDepth, 2);
    EXPECT_LAYOUT_HOLDS(Path("src"));
}

TEST_F(ZuviClipboard, CutAnsweredNoLeavesTheFileAndFillsTheClipboard) {
    CZuviDoc* src = OpenWindow("src");
    ASSERT_NE(src, nullptr);
    Select(*src, {"D"});
    const Bytes before = ReadBytes(Path("src"));
    // An empty clipboard at the start shows that the format found after the refused Cut was put
    // there by that Cut: copying comes before the question.
    QGuiApplication::clipboard()->clear();
    fw::test::ScriptedMessages messages;
    messages.Answer(IDNO);
    ASSERT_TRUE(Command(ID_EDIT_CUT));
    EXPECT_EQ(messages.Last().TextUtf8(), "Delete selected items?");
    EXPECT_EQ(ReadBytes(Path("src")), before);
    EXPECT_EQ(src->GetEmeCount(), 8);
    EXPECT_TRUE(IsClipboardFormatAvailable(GetZuviClip()));

    // Yes then deletes it; Paste puts it below the selected entry of the other object.
    messages.Answer(IDYES);
    ASSERT_TRUE(Command(ID_EDIT_CUT));
    EXPECT_EQ(Find(*src, "D"), -1);
    EXPECT_LAYOUT_HOLDS(Path("src"));
    // The source is closed before the paste, so the clipboard must hold the blocks themselves and
    // cannot rely on the open document.
    src->OnCloseDocument();
    CZuviDoc* dst = OpenWindow("dst");
    ASSERT_NE(dst, nullptr);
    EXPECT_FALSE(IsEnabled(ID_EDIT_PASTE)); // nothing selected
    Select(*dst, {"Records"});
    EXPECT_TRUE(IsEnabled(ID_EDIT_PASTE));
    ASSERT_TRUE(Command(ID_EDIT_PASTE));
    EXPECT_EQ(Names(*dst), (std::vector<std::string>{"Devices", "Records", "D"}));
    EXPECT_LAYOUT_HOLDS(Path("dst"));
    QGuiApplication::clipboard()->setText("no entries");
    EXPECT_FALSE(IsEnabled(ID_EDIT_PASTE));
}

TEST_F(ZuviClipboard, BytesThatDoNotHoldTogetherPasteTheItemsBeforeTheBadOne) {
    const Bytes clip = CopyOf({"A", "B", "C"}); // relative depths 0, 1, 2
    const std::vector<kex::ClipItem> items = kex::DecodeMefidoc(clip);
    ASSERT_EQ(items.size(), 3u);
    // The decoded blocks are views into clip, so the pointer difference is the offset of the
    // second block. Its relative depth is in the four bytes before it, its type at 96 and its size
    // at 100 within it.
    const size_t second = static_cast<size_t>(items[1].block.data() - clip.data());
    // The bytes are taken by value, so each case damages its own copy and calls can be nested to
    // change two places.
    const auto put = [](Bytes b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
        return b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
        std::vector<std::string> pasted;
    } const cases[] = {
        {"count past the data", put(clip, 0, 7), {"A", "B", "C"}},
        {"size 0", put(clip, second + 100, 0), {"A"}},
        {"size 279", put(clip, second + 100, 279), {"A"}},
        {"size past the end", put(clip, second + 100, 1u << 20), {"A"}},
        {"type -1", put(clip, second + 96, 0xFFFFFFFF), {"A"}},
        {"relative depth below the first's", put(put(clip, 4, 1), second - 4, 0), {"A"}},
        {"no item", Bytes{0, 0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        NewObject("dst");
        docs_.clear();
        CZuviDoc& dst = Open("dst");
        const Bytes before = ReadBytes(Path("dst"));
        const int result = dst.AppendFromMem(c.bytes, Find(dst, "Records"));
        // The result is 1 as soon as one item was pasted, even if later ones were dropped; 0 means
        // that nothing was added.
        EXPECT_EQ(result, c.pasted.empty() ? 0 : 1) << c.what;
        std::vector<std::string> names = Names(dst);
        // The first two names, Devices and Records, belong to every new object and are not part of
        // the paste.
        names.erase(names.begin(), names.begin() + 2);
        EXPECT_EQ(names, c.pasted) << c.what;
        EXPECT_LAYOUT_HOLDS(Path("dst"));
        if (c.pasted.empty()) {
            EXPECT_EQ(ReadBytes(Path("dst")), before) << c.what;
        }
        // Opening the object once more must list the same entries as the document that pasted
        // them, so the list in memory and the file agree.
        EXPECT_EQ(Names(Open("dst")), Names(dst)) << c.what;
        docs_.clear();
    }
}

} // namespace
