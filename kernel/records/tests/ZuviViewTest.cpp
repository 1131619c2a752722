// The object window's tree as the user sees and works it: the groups as bold roots, every entry
// with its box, clicks that select (Ctrl a subtree, Shift a range), boxes that select or drop
// one entry at once, the context menu of the entry under the mouse, a double click that opens,
// the icon of a device without one, and entries whose depths leave gaps.

#include "framework/gui/Clipboard.h"
#include "framework/gui/IconResources.h"
#include "framework/tests/TreeTestKit.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "kernel/records/ZuviClip.h"
#include "kernel/records/tests/ZuviWindowSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTreeWidget>

namespace {

using namespace zuvitest;
using fw::test::PointOn;
using fw::test::TreeClick;

// What the context menu showed: its command ids (0 for separators, popups skipped).
std::vector<UINT> g_shown;
// Counts the menus shown. g_shown keeps its old content when no menu comes up, so the list alone
// cannot tell a missing menu from a repeated one.
int g_menus = 0;
// Stands in for the user at a popup menu: it notes the items and returns 0 instead of a command
// id, so no command is picked.
UINT RecordMenu(CMenu* menu) {
    ++g_menus;
    g_shown.clear();
    for (UINT i = 0; i < menu->GetMenuItemCount(); ++i) {
        const UINT id = menu->GetMenuItemID(static_cast<int>(i));
        // GetMenuItemID gives -1, here 0xFFFFFFFF, for an item that opens a popup, and 0 for a
        // separator. Separators stay in the list, so the grouping of the commands is compared too.
        if (id != 0xFFFFFFFFu) g_shown.push_back(id);
    }
    return 0;
}

// The object under test lists, by index and depth: Devices (0, depth 0), Dev (1, depth 1), Records
// (2, depth 0), Heading (3, depth 1), A (4, depth 2), B (5, depth 2) and C (6, depth 1). The
// expected names and ranges below follow from this order.
class ZuviView : public ZuviWindowTest {
protected:
    void SetUp() override {
        ZuviWindowTest::SetUp();
        CZuviDoc& doc = NewObject();
        ASSERT_EQ(AppendDevice(doc, "Dev", "settings"), 1);
        AddHeading(doc, "Heading", Find(doc, "Records"));
        // Append places a record by the current selection: A and B go below the selected heading,
        // while C, added with nothing selected, goes directly below "Records".
        Select(doc, {"Heading"});
        ASSERT_EQ(Append(doc, "A", 1000), 1);
        ASSERT_EQ(Append(doc, "B", 2000), 1);
        Select(doc, {});
        ASSERT_EQ(Append(doc, "C", 3000), 1);
        // The document used for building is dropped, so the tests work on the one that OpenWindow
        // loads from the file.
        docs_.clear();
        fw::SetPopupChooser(RecordMenu);
        // The counter is a global and would otherwise carry over from the test before.
        g_menus = 0;
    }
    void TearDown() override {
        // The chooser is not part of the fixture and would stay set for later tests if it were not
        // taken out here.
        fw::SetPopupChooser(nullptr);
        ZuviWindowTest::TearDown();
    }
    // Reads the handle from the entry at every call, so it also gives the current one after
    // SetEmesToTree. The object must be open in a window.
    HTREEITEM Item(CZuviDoc& doc, const char* name) {
        return doc.GetEme(Find(doc, name))->m_hTreeItem;
    }
    // Returns the ticked names in list order, not in the order of the clicks. Each call also
    // compares every box with its entry's EMEF_SELECTED flag, so a tree and list that drifted
    // apart fail the test even when the names match.
    std::vector<std::string> Checked(CZuviDoc& doc) {
        std::vector<std::string> names;
        CTreeCtrl& tree = View(doc)->GetTreeCtrl();
        for (int i = 0; i < doc.GetEmeCount(); ++i) {
            const CEmeItem* entry = doc.GetEme(i);
            if (tree.GetCheck(entry->m_hTreeItem)) names.push_back(entry->GetName());
            // What the boxes show is what the entries hold.
            EXPECT_EQ(tree.GetCheck(entry->m_hTreeItem) != 0,
                      (entry->m_wFlags & EMEF_SELECTED) != 0)
                << entry->GetName();
        }
        return names;
    }
    void ClickLabel(CZuviDoc& doc, const char* name, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        CTreeCtrl& tree = View(doc)->GetTreeCtrl();
        // The point is on the text, since a click on the box takes another path and changes one
        // entry's tick.
        TreeClick(tree, PointOn(tree, Item(doc, name), TVHT_ONITEMLABEL), Qt::LeftButton, mods);
    }
};

TEST_F(ZuviView, ANewObjectShowsTheTwoGroupsAsBoldRootsWithEmptyBoxes) {
    NewObject("fresh");
    docs_.clear();
    CZuviDoc* doc = OpenWindow("fresh");
    ASSERT_NE(doc, nullptr);
    CTreeCtrl& tree = View(*doc)->GetTreeCtrl();
    ASSERT_EQ(tree.GetCount(), 2u);
    HTREEITEM devices = tree.GetRootItem();
    HTREEITEM records = tree.GetNextSiblingItem(devices);
    EXPECT_EQ(tree.GetItemText(devices), "Devices");
    EXPECT_EQ(tree.GetItemText(records), "Records");
    for (HTREEITEM root : {devices, records}) {
        // The mask covers the bold bit and the box together. State image 1 is the empty box and 2
        // the ticked one, while 0 would mean no box at all.
        EXPECT_EQ(tree.GetItemState(root, TVIS_BOLD | TVIS_STATEIMAGEMASK),
                  TVIS_BOLD | INDEXTOSTATEIMAGEMASK(1));
    }
    // Each item carries a pointer to its entry; in a fresh object "Records" is entry 1, right
    // after "Devices".
    EXPECT_EQ(reinterpret_cast<CEmeItem*>(tree.GetItemData(records)), doc->GetEme(1));
}

TEST_F(ZuviView, TheTreeFollowsTheListsOrderAndDepthExpanded) {
    CZuviDoc* doc = OpenWindow();
    ASSERT_NE(doc, nullptr);
    CTreeCtrl& tree = View(*doc)->GetTreeCtrl();
    EXPECT_EQ(tree.GetParentItem(Item(*doc, "Dev")), Item(*doc, "Devices"));
    EXPECT_EQ(tree.GetParentItem(Item(*doc, "A")), Item(*doc, "Heading"));
    EXPECT_EQ(tree.GetParentItem(Item(*doc, "C")), Item(*doc, "Records"));
    // Both bits are asked for and just the expanded one may come back, so this also checks that a
    // heading is not bold like the groups.
    EXPECT_EQ(tree.GetItemState(Item(*doc, "Heading"), TVIS_EXPANDED | TVIS_BOLD), TVIS_EXPANDED);
    EXPECT_EQ(tree.GetItemText(Item(*doc, "Heading")), "Heading");
    // A record is labelled with its work name, unlike the heading above, which shows its plain
    // name.
    EXPECT_EQ(tree.GetItemText(Item(*doc, "A")), doc->GetEme(Find(*doc, "A"))->GetWorkName());
}

TEST_F(ZuviView, ClicksSelectByTheirModifiers) {
    CZuviDoc* doc = OpenWindow();
    ASSERT_NE(doc, nullptr);
    ClickLabel(*doc, "C");
    EXPECT_EQ(Checked(*doc), (std::vector<std::string>{"C"}));
    // Ctrl on the heading adds it with everything below it.
    ClickLabel(*doc, "Heading", Qt::ControlModifier);
    EXPECT_EQ(Checked(*doc), (std::vector<std::string>{"Heading", "A", "B", "C"}));
    // A plain click takes only its entry; Shift then adds the range from there.
    ClickLabel(*doc, "Dev");
    EXPECT_EQ(Checked(*doc), (std::vector<std::string>{"Dev"}));
    ClickLabel(*doc, "A", Qt::ShiftModifier);
    // The range runs along the flat list, from Dev at 1 to A at 4, so it takes in the "Records"
    // group and the heading between them.
    EXPECT_EQ(Checked(*doc), (std::vector<std::string>{"Dev", "Records", "Heading", "A"}));
}

TEST_F(ZuviView, ShiftWithoutAnEntryBeforeSelectsTheClickedOneAlone) {
    CZuviDoc* doc = OpenWindow();
    ASSERT_NE(doc, nullptr);
    // Select sets the flags and boxes without a click, so the view has no entry from which a Shift
    // range could start. The click on A then also drops Dev and C.
    Select(*doc, {"Dev", "C"});
    ClickLabel(*doc, "A", Qt::ShiftModifier);
    EXPECT_EQ(Checked(*doc), (std::vector<std::string>{"A"}));
}

TEST_F(ZuviView, ABoxClickedOffKeepsItsEntryOutOfTheCopy) {
    CZuviDoc* doc = OpenWindow();
    ASSERT_NE(doc, nullptr);
    ClickLabel(*doc, "A");
    ClickLabel(*doc, "B", Qt::ControlModifier);
    ClickLabel(*doc, "C", Qt::ControlModifier);
    CTreeCtrl& tree = View(*doc)->GetTreeCtrl();
    // This point is on the box, so B alone loses its tick and A and C keep theirs.
    TreeClick(tree, PointOn(tree, Item(*doc, "B"), TVHT_ONITEMSTATEICON));
    EXPECT_EQ(Checked(*doc), (std::vector<std::string>{"A", "C"}));
    // The tree's own selection stayed where the last click left it.
    EXPECT_EQ(tree.GetSelectedItem(), Item(*doc, "C"));

    ASSERT_TRUE(Command(ID_EDIT_COPY));
    COleDataObject data;
    ASSERT_TRUE(data.AttachClipboard());
    const auto bytes = data.GetGlobalData(GetZuviClip());
    ASSERT_TRUE(bytes.has_value());
    std::vector<std::string> copied;
    // The copy goes by the ticks: B is missing although it was clicked like the others before its
    // box was cleared.
    for (const kex::ClipItem& item : kex::DecodeMefidoc(*bytes)) copied.push_back(item.head.name);
    EXPECT_EQ(copied, (std::vector<std::string>{"A", "C"}));
}

TEST_F(ZuviView, ARightClickSelectsOnlyTheEntryAndShowsItsKindsMenu) {
    CZuviDoc* doc = OpenWindow();
    ASSERT_NE(doc, nullptr);
    CTreeCtrl& tree = View(*doc)->GetTreeCtrl();
    ClickLabel(*doc, "Dev");
    // Two entries are ticked beforehand, so the first right click has to drop both to leave its
    // own entry alone. C is clicked last and thus stays the tree's own selection.
    ClickLabel(*doc, "C", Qt::ControlModifier);
    // The items are listed as RecordMenu notes them, with 0 for a separator.
    struct Case {
        const char* name;
        std::vector<UINT> items;
    } const cases[] = {
        {"A",
         {ID_ZUVI_OPEN_TRADOC, 0, ID_ZUVI_ADD_DIR, 0, ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_PASTE, 0,
          ID_ZUVI_DELETE_TRADOC}},
        {"Heading",
         {ID_ZUVI_OPEN_TRADOC, 0, ID_ZUVI_ADD_DIR, 0, ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_PASTE, 0,
          ID_ZUVI_DELETE_TRADOC}},
        {"Records", {ID_ZUVI_ADD_DIR, ID_EDIT_PASTE}},
        {"Devices", {ID_ZUVI_ADD_DIR, ID_EDIT_PASTE}}, // and the "New device" popup
        {"Dev",
         {ID_ZUVI_OPEN_TRADOC, 0, ID_ZUVI_RECEIVE_DATA, ID_ZUVI_RECEIVE_PROFILE,
          ID_ZUVI_TRSET_INSTALL, ID_ZUVI_TRSET_MODEM, 0, ID_ZUVI_ADD_DIR, 0, ID_EDIT_COPY,
          ID_EDIT_CUT, ID_EDIT_PASTE, 0, ID_ZUVI_DELETE_TRADOC}},
    };
    int menus = 0;
    for (const Case& c : cases) {
        TreeClick(tree, PointOn(tree, Item(*doc, c.name), TVHT_ONITEMLABEL), Qt::RightButton);
        // "A" and "Heading" expect the same items, so without the count a menu that failed to
        // appear for the second would go unnoticed.
        EXPECT_EQ(g_menus, ++menus) << c.name;
        EXPECT_EQ(g_shown, c.items) << c.name;
        EXPECT_EQ(Checked(*doc), (std::vector<std::string>{c.name}));
    }
    EXPECT_EQ(tree.GetSelectedItem(), Item(*doc, "C")); // the tree's own selection stays

    // Empty space: no menu, nothing changes.
    QTreeWidget* widget = fw::test::TreeWidgetOf(tree);
    // A point 3 pixels above the lower edge of the viewport, below the last row. It is mapped to
    // the widget's coordinates because the viewport need not start at the widget's corner.
    const QPoint below =
        widget->viewport()->mapTo(widget, QPoint(20, widget->viewport()->height() - 3));
    TreeClick(tree, CPoint(below.x(), below.y()), Qt::RightButton);
    EXPECT_EQ(g_menus, menus);
    // The tick is still on "Dev", the last entry of the loop.
    EXPECT_EQ(Checked(*doc), (std::vector<std::string>{"Dev"}));
}

TEST_F(ZuviView, ADoubleClickOpensTheRecordInItsWindow) {
    CZuviDoc* doc = OpenWindow();
    ASSERT_NE(doc, nullptr);
    CTreeCtrl& tree = View(*doc)->GetTreeCtrl();
    fw::test::TreeDoubleClick(tree, PointOn(tree, Item(*doc, "B"), TVHT_ONITEMLABEL));
    CEmeItem* b = doc->GetEme(Find(*doc, "B"));
    ASSERT_NE(b->m_pDoc, nullptr);
    // The end time 2000 is the one B was appended with; A has 1000 and C 3000, so this shows that
    // the right record was opened.
    EXPECT_EQ(static_cast<CTestRecordDoc*>(b->m_pDoc)->GetEndTime(1), 2000);
    // A view shows that the record got a window and was not just loaded.
    EXPECT_NE(static_cast<CKexalDoc*>(b->m_pDoc)->GetDefView(), nullptr);
}

TEST_F(ZuviView, ADeviceWithoutItsIconShowsTheDeviceIcon) {
    CZuviDoc* doc = OpenWindow();
    ASSERT_NE(doc, nullptr);
    CEmeItem* dev = doc->GetEme(Find(*doc, "Dev"));
    CEmeItem* a = doc->GetEme(Find(*doc, "A"));
    dev->m_dwIcon = 4321; // no such icon
    // The record gets the same unknown icon, to show that the replacement depends on the kind of
    // entry: the device icon for Dev, the record icon for A.
    a->m_dwIcon = 4321;
    CZuviView* view = View(*doc);
    // The changed icons are in the entries alone until the tree and its images are built again
    // from them.
    view->SetEmesToTree();
    CImageList* images = view->GetTreeCtrl().GetImageList(TVSIL_NORMAL);
    ASSERT_NE(images, nullptr);
    ASSERT_EQ(images->GetImageCount(), doc->GetEmeCount());
    // QIcon has no comparison of its own, so both icons are drawn at 16 by 16 and their images
    // compared.
    const auto pixels = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
    int image = 0, selected = 0;
    view->GetTreeCtrl().GetItemImage(dev->m_hTreeItem, image, selected);
    // The image list has one image per entry in list order, so an item's image number equals its
    // index, here 1.
    EXPECT_EQ(image, Find(*doc, "Dev"));
    EXPECT_EQ(pixels(images->GetIcon(image)), pixels(fw::LoadIconResource(EME_ICON_DEVICE)));
    view->GetTreeCtrl().GetItemImage(a->m_hTreeItem, image, selected);
    EXPECT_EQ(pixels(images->GetIcon(image)), pixels(fw::LoadIconResource(EME_ICON_RECORD)));
}

TEST_F(ZuviView, GapsInTheDepthsNestBelowTheEntryBefore) {
    CZuviDoc* doc = OpenWindow();
    ASSERT_NE(doc, nullptr);
    // Records 0, Heading 1, A 3 (a gap), B 2, C 1.
    doc->GetEme(Find(*doc, "A"))->m_nDepth = 3;
    // The parent is the nearest entry before with a smaller depth. A at 3 finds Heading at 1, B at
    // 2 passes over A and finds Heading too, and C at 1 finds Records at 0.
    doc->GetEme(Find(*doc, "B"))->m_nDepth = 2;
    View(*doc)->SetEmesToTree();
    CTreeCtrl& tree = View(*doc)->GetTreeCtrl();
    EXPECT_EQ(tree.GetParentItem(Item(*doc, "A")), Item(*doc, "Heading"));
    EXPECT_EQ(tree.GetParentItem(Item(*doc, "B")), Item(*doc, "Heading"));
    EXPECT_EQ(tree.GetParentItem(Item(*doc, "C")), Item(*doc, "Records"));
}

TEST_F(ZuviView, DeletedEntriesChildrenMoveUpInTheTree) {
    CZuviDoc* doc = OpenWindow();
    ASSERT_NE(doc, nullptr);
    // The heading alone is selected, so its records must survive its deletion.
    Select(*doc, {"Heading"});
    fw::test::ScriptedMessages messages;
    messages.Answer(IDYES);
    ASSERT_TRUE(Command(ID_ZUVI_DELETE_TRADOC));
    EXPECT_EQ(Names(*doc), (std::vector<std::string>{"Devices", "Dev", "Records", "A", "B", "C"}));
    CTreeCtrl& tree = View(*doc)->GetTreeCtrl();
    EXPECT_EQ(tree.GetParentItem(Item(*doc, "A")), Item(*doc, "Records"));
    EXPECT_EQ(tree.GetParentItem(Item(*doc, "B")), Item(*doc, "Records"));
    // Seven entries less the heading; a count of 7 would mean that its item was left in the tree.
    EXPECT_EQ(tree.GetCount(), 6u);
    // A moved from index 4 to 3 with the deletion, so its item must still point to A's own entry
    // and not to whatever is now at the old index.
    EXPECT_EQ(reinterpret_cast<CEmeItem*>(tree.GetItemData(Item(*doc, "A"))),
              doc->GetEme(Find(*doc, "A")));
    EXPECT_LAYOUT_HOLDS(Path());
}

} // namespace
