// The tree control as the user works it: check boxes that a click toggles without moving the
// selection, right and double clicks, expanding, where a point lies, the click's own modifiers
// while its notification is handled; the tree view that hands its tree's notifications to its
// own message map; and the clipboard's formats of the program's own.

#include "FrameFixture.h"

#include "framework/gui/Clipboard.h"
#include "framework/gui/Dialog.h"
#include "framework/gui/DialogTemplates.h"
#include "framework/gui/DocTemplate.h"
#include "framework/gui/InputState.h"
#include "framework/gui/TreeView.h"
#include "framework/tests/DialogTestKit.h"
#include "framework/tests/TreeTestKit.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT kTreeDialog = 31750;
constexpr int kTree = 31751;

// One notification as the dialog received it. The item stays null for right and double clicks. The
// two state fields hold the old and new state for TVN_ITEMCHANGED, but the action and the item's
// state for TVN_ITEMEXPANDED.
struct Notice {
    UINT code = 0;
    HTREEITEM item = nullptr;
    UINT oldState = 0, newState = 0;
    bool ctrl = false, shift = false;
};

// Logs what its tree tells it, in order of arrival. The log only grows, so tests clear it before
// each step they want to count.
class CTreeDialog : public CDialog {
public:
    CTreeDialog() : CDialog(kTreeDialog) {}
    // Dereferences the control found by id, so it may be called only once the dialog has been
    // created.
    CTreeCtrl& Tree() { return *static_cast<CTreeCtrl*>(GetDlgItem(kTree)); }
    std::vector<Notice> m_notices;
    CPoint m_rclickAt;
    LRESULT m_dblclkResult = 0;

protected:
    void Add(UINT code, HTREEITEM item, UINT oldState = 0, UINT newState = 0) {
        // GetKeyState is negative while the key is down. It is read here, inside the handler,
        // because the test is about the modifiers in force while the notification is being
        // handled.
        m_notices.push_back({code, item, oldState, newState, GetKeyState(VK_CONTROL) < 0,
                             GetKeyState(VK_SHIFT) < 0});
    }
    // Told before the selection moves, so the item comes from itemNew. The result is left
    // untouched, which lets the change go ahead.
    void OnSelchanging(NMHDR* hdr, LRESULT*) {
        Add(hdr->code, reinterpret_cast<NMTREEVIEW*>(hdr)->itemNew.hItem);
    }
    void OnItemChanged(NMHDR* hdr, LRESULT*) {
        auto* nm = reinterpret_cast<NMTVITEMCHANGE*>(hdr);
        Add(hdr->code, nm->hItem, nm->uStateOld, nm->uStateNew);
    }
    void OnExpanded(NMHDR* hdr, LRESULT*) {
        auto* nm = reinterpret_cast<NMTREEVIEW*>(hdr);
        // The action goes into the oldState field, so a collapse by the user is logged with
        // oldState equal to TVE_COLLAPSE.
        Add(hdr->code, nm->itemNew.hItem, nm->action, nm->itemNew.state);
    }
    void OnRightClick(NMHDR* hdr, LRESULT*) {
        // Taken while the click is being handled. The point is in screen coordinates, and the test
        // converts it before its hit test.
        m_rclickAt = fw::MessagePoint();
        Add(hdr->code, nullptr);
    }
    // The test chooses the result: nonzero means the handler has dealt with the click, and the
    // tree then does not expand or collapse the item.
    void OnDblClick(NMHDR* hdr, LRESULT* result) {
        Add(hdr->code, nullptr);
        *result = m_dblclkResult;
    }
    DECLARE_MESSAGE_MAP()
};

// Only the codes listed here reach m_notices, so the sizes checked in the tests count these five
// kinds and no others.
BEGIN_MESSAGE_MAP(CTreeDialog, CDialog)
ON_NOTIFY(TVN_SELCHANGING, kTree, OnSelchanging)
ON_NOTIFY(TVN_ITEMCHANGED, kTree, OnItemChanged)
ON_NOTIFY(TVN_ITEMEXPANDED, kTree, OnExpanded)
ON_NOTIFY(NM_RCLICK, kTree, OnRightClick)
ON_NOTIFY(NM_DBLCLK, kTree, OnDblClick)
END_MESSAGE_MAP()

using fw::test::PointOn;
using fw::test::TreeWidgetOf;

// Takes the tree's own coordinates, as PointOn returns them; TreeMouse maps them to the viewport.
void Mouse(CTreeCtrl& tree, QEvent::Type type, CPoint at, Qt::MouseButton button,
           Qt::KeyboardModifiers mods = Qt::NoModifier) {
    fw::test::TreeMouse(tree, type, at, button, mods);
}

void Click(CTreeCtrl& tree, CPoint at, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers mods = Qt::NoModifier) {
    fw::test::TreeClick(tree, at, button, mods);
}

class TreeControl : public ::testing::Test {
protected:
    void SetUp() override {
        // The template must be registered before Create, which looks it up by its id.
        fw::AddDialogTemplate(*module_, kTreeDialog, "Tree", [](fw::DialogBuilder& b) {
            auto* column = new QVBoxLayout;
            column->addWidget(b.Tree(kTree, TVS_HASBUTTONS | TVS_HASLINES | TVS_CHECKBOXES));
            b.SetLayout(column, false);
        });
        // A fatal failure here makes gtest skip the test body, which would otherwise use a tree
        // that does not exist.
        ASSERT_TRUE(dlg_.Create(kTreeDialog));
        // Large enough to show all three rows and leave free space below them, which the hit test
        // for an empty place needs.
        dlg_.MoveWindow(0, 0, 300, 300);
        CTreeCtrl& tree = dlg_.Tree();
        root_ = tree.InsertItem("Devices");
        a_ = tree.InsertItem("Recorder A", root_);
        b_ = tree.InsertItem("Recorder B", root_);
        // The children must be visible, or PointOn finds no point on them.
        tree.Expand(root_, TVE_EXPAND);
        // Lets the pending layout take place before any test works out points from item
        // rectangles.
        QApplication::processEvents();
    }
    void TearDown() override { dlg_.DestroyWindow(); }

    // Declared before the dialog and so destroyed after it: the module with the template outlives
    // the dialog made from it.
    fw::test::TemplateModule module_{"TreeViewTest"};
    CTreeDialog dlg_;
    HTREEITEM root_ = nullptr, a_ = nullptr, b_ = nullptr;
};

TEST_F(TreeControl, CheckBoxesAreStateImagesAClickTogglesWithoutMovingTheSelection) {
    CTreeCtrl& tree = dlg_.Tree();
    // State image 1 is the empty box and 2 the checked one.
    EXPECT_EQ(tree.GetItemState(a_, TVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
    EXPECT_TRUE(tree.SetItemState(b_, INDEXTOSTATEIMAGEMASK(2), TVIS_STATEIMAGEMASK));
    EXPECT_TRUE(tree.GetCheck(b_));
    EXPECT_FALSE(tree.GetCheck(a_));
    // Child 1 is b_, the second one inserted; the Qt item has to agree with the state set through
    // the control.
    EXPECT_EQ(TreeWidgetOf(tree)->topLevelItem(0)->child(1)->checkState(0), Qt::Checked);
    // Fails once for each notice found: neither inserting items nor setting a check from the
    // program may be told.
    for (const Notice& n : dlg_.m_notices) ADD_FAILURE() << "told " << int(n.code);

    // The selection is put on the other item, so a click on the box that wrongly moved it would
    // show. The log is cleared next, because selecting is itself told.
    tree.SelectItem(b_);
    dlg_.m_notices.clear();
    Click(tree, PointOn(tree, a_, TVHT_ONITEMSTATEICON));
    ASSERT_EQ(dlg_.m_notices.size(), 1u);
    EXPECT_EQ(dlg_.m_notices[0].code, TVN_ITEMCHANGED);
    EXPECT_EQ(dlg_.m_notices[0].item, a_);
    EXPECT_EQ(dlg_.m_notices[0].oldState, INDEXTOSTATEIMAGEMASK(1));
    EXPECT_EQ(dlg_.m_notices[0].newState, INDEXTOSTATEIMAGEMASK(2));
    EXPECT_TRUE(tree.GetCheck(a_));
    EXPECT_EQ(tree.GetSelectedItem(), b_);

    // A click on the label moves the selection and leaves the box.
    Click(tree, PointOn(tree, a_, TVHT_ONITEMLABEL));
    EXPECT_EQ(tree.GetSelectedItem(), a_);
    EXPECT_TRUE(tree.GetCheck(a_));
    EXPECT_EQ(dlg_.m_notices.back().code, TVN_SELCHANGING);
}

TEST_F(TreeControl, HitTestTellsWhereAPointLies) {
    CTreeCtrl& tree = dlg_.Tree();
    UINT flags = 0;
    QTreeWidget* widget = TreeWidgetOf(tree);
    // A point two pixels above the bottom edge of the viewport, below the last row.
    const QPoint below =
        widget->viewport()->mapTo(widget, QPoint(10, widget->viewport()->height() - 2));
    EXPECT_EQ(tree.HitTest(CPoint(below.x(), below.y()), &flags), nullptr);
    EXPECT_EQ(flags, TVHT_NOWHERE);
    const CPoint box = PointOn(tree, b_, TVHT_ONITEMSTATEICON);
    const CPoint label = PointOn(tree, b_, TVHT_ONITEMLABEL);
    // The box lies to the left of the label on the same row.
    EXPECT_LT(box.x, label.x);
    EXPECT_EQ(tree.HitTest(label, &flags), b_);
    EXPECT_EQ(flags & TVHT_ONITEM, TVHT_ONITEMLABEL);
}

TEST_F(TreeControl, RightAndDoubleClicksAndExpandingAreTold) {
    CTreeCtrl& tree = dlg_.Tree();
    // Another item than the one clicked, so that the check of the selection below means something.
    tree.SelectItem(a_);
    dlg_.m_notices.clear();
    const CPoint at = PointOn(tree, b_, TVHT_ONITEMLABEL);
    Mouse(tree, QEvent::MouseButtonPress, at, Qt::RightButton);
    EXPECT_TRUE(dlg_.m_notices.empty()); // told on the release
    Mouse(tree, QEvent::MouseButtonRelease, at, Qt::RightButton);
    ASSERT_EQ(dlg_.m_notices.size(), 1u);
    EXPECT_EQ(dlg_.m_notices[0].code, NM_RCLICK);
    EXPECT_EQ(tree.GetSelectedItem(), a_); // the selection stays
    // The handler finds the click's own place.
    CPoint local = dlg_.m_rclickAt;
    tree.ScreenToClient(&local);
    EXPECT_EQ(tree.HitTest(local), b_);

    // A double click on the root: told, and it collapses the root unless the handler takes it.
    dlg_.m_notices.clear();
    // Worked out once for both double clicks, as the root is the top row and collapsing it does
    // not move it.
    const CPoint rootAt = PointOn(tree, root_, TVHT_ONITEMLABEL);
    const auto doubleClick = [&] { fw::test::TreeDoubleClick(tree, rootAt); };
    dlg_.m_dblclkResult = 1;
    doubleClick();
    // The selection was on a_, so the first click logs TVN_SELCHANGING at index 0 and the double
    // click comes at index 1.
    ASSERT_EQ(dlg_.m_notices.size(), 2u); // the first click selects the root
    EXPECT_EQ(dlg_.m_notices[1].code, NM_DBLCLK);
    EXPECT_EQ(tree.GetItemState(root_, TVIS_EXPANDED), TVIS_EXPANDED);
    dlg_.m_dblclkResult = 0;
    dlg_.m_notices.clear();
    doubleClick();
    EXPECT_EQ(tree.GetItemState(root_, TVIS_EXPANDED), 0u);
    // The root is already selected this time, so the two notices are NM_DBLCLK and then
    // TVN_ITEMEXPANDED.
    ASSERT_EQ(dlg_.m_notices.size(), 2u);
    EXPECT_EQ(dlg_.m_notices[1].code, TVN_ITEMEXPANDED);
    EXPECT_EQ(dlg_.m_notices[1].item, root_);
    EXPECT_EQ(dlg_.m_notices[1].oldState, TVE_COLLAPSE); // the action
    EXPECT_EQ(dlg_.m_notices[1].newState, 0u);

    // Expanding by the program tells nothing.
    dlg_.m_notices.clear();
    tree.Expand(root_, TVE_EXPAND);
    // A state of 0 under the TVIS_EXPANDED mask collapses the root that the line above has just
    // expanded, so both directions are covered.
    tree.SetItemState(root_, 0, TVIS_EXPANDED);
    EXPECT_TRUE(dlg_.m_notices.empty());
}

TEST_F(TreeControl, AClicksNotificationSeesTheClicksOwnModifiers) {
    CTreeCtrl& tree = dlg_.Tree();
    // Starts on the root, so each of the two clicks moves the selection and gives exactly one
    // notice.
    tree.SelectItem(root_);
    dlg_.m_notices.clear();
    Click(tree, PointOn(tree, a_, TVHT_ONITEMLABEL), Qt::LeftButton, Qt::ControlModifier);
    Click(tree, PointOn(tree, b_, TVHT_ONITEMLABEL), Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(dlg_.m_notices.size(), 2u);
    EXPECT_TRUE(dlg_.m_notices[0].ctrl);
    EXPECT_FALSE(dlg_.m_notices[0].shift);
    EXPECT_FALSE(dlg_.m_notices[1].ctrl);
    EXPECT_TRUE(dlg_.m_notices[1].shift);
}

TEST_F(TreeControl, CheckBoxesAddedLaterGiveEveryItemAnEmptyBox) {
    // Needs a dialog of its own, as the fixture's tree has check boxes from the start.
    CTreeDialog plain;
    // The template gets a different id, but the tree keeps kTree, so Tree() and the message map
    // work here unchanged.
    fw::AddDialogTemplate(*module_, kTreeDialog + 1, "Plain", [](fw::DialogBuilder& b) {
        auto* column = new QVBoxLayout;
        column->addWidget(b.Tree(kTree, TVS_HASBUTTONS));
        b.SetLayout(column, false);
    });
    ASSERT_TRUE(plain.Create(kTreeDialog + 1));
    CTreeCtrl& tree = plain.Tree();
    HTREEITEM item = tree.InsertItem("One");
    EXPECT_EQ(tree.GetItemState(item, TVIS_STATEIMAGEMASK), 0u);
    // The first argument is the style to remove, the second the one to add. Items already there
    // get an empty box, as does one inserted afterwards.
    tree.ModifyStyle(0, TVS_CHECKBOXES);
    EXPECT_EQ(tree.GetItemState(item, TVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
    EXPECT_EQ(tree.GetItemState(tree.InsertItem("Two"), TVIS_STATEIMAGEMASK),
              INDEXTOSTATEIMAGEMASK(1));
    plain.DestroyWindow();
}

// --- the tree view ---

class CTestTreeView : public CTreeView {
    DECLARE_DYNCREATE(CTestTreeView)
public:
    std::vector<UINT> m_codes;

protected:
    void OnSelchanging(NMHDR* hdr, LRESULT*) { m_codes.push_back(hdr->code); }
    void OnRightClick(NMHDR* hdr, LRESULT*) { m_codes.push_back(hdr->code); }
    DECLARE_MESSAGE_MAP()
};
// Lets the document template create the view from its RUNTIME_CLASS.
IMPLEMENT_DYNCREATE(CTestTreeView, CTreeView)

BEGIN_MESSAGE_MAP(CTestTreeView, CTreeView)
ON_NOTIFY(TVN_SELCHANGING, AFX_IDW_TREEVIEW, OnSelchanging)
ON_NOTIFY(NM_RCLICK, AFX_IDW_TREEVIEW, OnRightClick)
END_MESSAGE_MAP()

TEST(TreeView, TheTreesNotificationsReachTheViewAndCommandsItsDocument) {
    using fwtest::CTestChild;
    using fwtest::CTestDoc;
    fwtest::TestProgram program;
    auto* tmpl = new CMultiDocTemplate(fwtest::IDR_TESTDOC, RUNTIME_CLASS(CTestDoc),
                                       RUNTIME_CLASS(CTestChild), RUNTIME_CLASS(CTestTreeView));
    program.app.AddDocTemplate(tmpl);
    // A null path asks for a new document instead of opening a file.
    CDocument* doc = tmpl->OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr);
    POSITION pos = doc->GetFirstViewPosition();
    auto* view = dynamic_cast<CTestTreeView*>(doc->GetNextView(pos));
    ASSERT_NE(view, nullptr);
    CTreeCtrl& tree = view->GetTreeCtrl();
    ASSERT_NE(tree.GetSafeHwnd(), nullptr);
    // The view's message map listens for this id, so with any other its handlers would not be
    // called.
    EXPECT_EQ(tree.GetDlgCtrlID(), static_cast<int>(AFX_IDW_TREEVIEW));
    // Focus given to the view goes on to the tree.
    EXPECT_EQ(view->GetSafeHwnd()->focusProxy(), tree.GetSafeHwnd());

    HTREEITEM item = tree.InsertItem("Item");
    // Selecting from the program is told as well, unlike expanding. This gives the first code
    // expected below, as the right click leaves the selection alone.
    tree.SelectItem(item);
    program.Main()->MoveWindow(0, 0, 600, 500);
    view->GetParentFrame()->MoveWindow(0, 0, 400, 300);
    // The new sizes have to be laid out before PointOn looks for the label.
    QApplication::processEvents();
    Click(tree, PointOn(tree, item, TVHT_ONITEMLABEL), Qt::RightButton);
    EXPECT_EQ(view->m_codes, (std::vector<UINT>{TVN_SELCHANGING, NM_RCLICK}));

    // Commands of the view go on to the document.
    fwtest::Log().clear();
    // The view has no handler for this command, so it travels on to the document, which writes the
    // log entry.
    view->SendMessage(WM_COMMAND, fwtest::ID_FROM_DOC, 0);
    EXPECT_EQ(fwtest::Log(), (std::vector<std::string>{"doc 33002"}));
}

// --- the clipboard ---

TEST(Clipboard, OwnFormatsTravelAsTheirMimeTypeWithTheBytesAsGiven) {
    // Windows keeps the numbers from 0xC000 up for formats registered by name.
    const CLIPFORMAT format = RegisterClipboardFormat("MEFIDOC");
    EXPECT_GE(format, 0xC000u);
    // Registering a name again gives the same number, which lets separate parts of a program agree
    // on a format by name alone.
    EXPECT_EQ(RegisterClipboardFormat("MEFIDOC"), format);
    const CLIPFORMAT other = RegisterClipboardFormat("OTHER");
    EXPECT_NE(other, format);
    EXPECT_EQ(RegisterClipboardFormat(""), 0u);
    // The name goes into the MIME type in lower case.
    EXPECT_EQ(ClipboardMimeType(format), "application/x-kexal-mefidoc");

    // Zeros in the middle and bytes above 0x7F would be cut off or changed if the data were ever
    // handled as text.
    const std::vector<uint8_t> bytes = {1, 0, 0, 0, 0, 0xFF, 0x80, 0x00, 0x7F};
    COleDataSource source;
    source.CacheGlobalData(format, bytes);
    ASSERT_TRUE(source.SetClipboard());
    EXPECT_TRUE(IsClipboardFormatAvailable(format));
    EXPECT_FALSE(IsClipboardFormatAvailable(other));
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    // All nine bytes, with nothing cut at the first zero and no terminator added.
    EXPECT_EQ(mime->data("application/x-kexal-mefidoc").size(), 9);

    COleDataObject data;
    ASSERT_TRUE(data.AttachClipboard());
    EXPECT_EQ(data.GetGlobalData(format), bytes);
    // A format that is not on the clipboard gives an empty optional, not an empty vector.
    EXPECT_FALSE(data.GetGlobalData(other).has_value());

    // Whatever else comes to the clipboard takes the place of the data.
    QGuiApplication::clipboard()->setText("text");
    // The source object is still alive here, so the answer has to come from what the clipboard
    // holds now.
    EXPECT_FALSE(IsClipboardFormatAvailable(format));
}

} // namespace
