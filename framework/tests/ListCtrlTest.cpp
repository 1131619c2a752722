// The report-view list control: columns with headings and widths, lines with texts in every
// column and their images, the selection in single and multiple mode, the clicks it tells its
// dialog, and lines ordered by their data.

#include "framework/gui/ListCtrl.h"
#include "framework/gui/Dialog.h"
#include "framework/gui/DialogTemplates.h"
#include "framework/gui/InputState.h"
#include "framework/tests/DialogTestKit.h"
#include "framework/tests/ListTestKit.h"

#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT kDialog = 31700;
// The control ids also come back as idFrom in notifications, so they are the first word of each
// note.
constexpr int kSingle = 31701;
constexpr int kMulti = 31702;

// A plain square of 16 by 16, the cell size of the small image lists below.
QIcon Square(Qt::GlobalColor color) {
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// A dialog that writes down what its lists tell it: "<control> <code> <line or column>".
class CNoteDialog : public CDialog {
public:
    std::vector<std::string> notes;
    // Screen position of the last noted message; each note overwrites it.
    CPoint at;

protected:
    // Notes three kinds of notification and reports them as handled with TRUE; any other code goes
    // on to the base class.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        // An empty text marks a code that is not noted.
        std::string code = hdr->code == LVN_COLUMNCLICK ? "column"
                           : hdr->code == NM_DBLCLK     ? "double"
                           : hdr->code == NM_RCLICK     ? "right"
                                                        : "";
        if (code.empty()) return CDialog::OnNotify(wParam, lParam, pResult);
        // NMHDR is the first part of a larger structure, and the code decides which one. A heading
        // click carries its column in iSubItem, the other two carry their line in iItem, which is
        // -1 off the lines.
        const int which = hdr->code == LVN_COLUMNCLICK
                              ? reinterpret_cast<const NMLISTVIEW*>(hdr)->iSubItem
                              : reinterpret_cast<const NMITEMACTIVATE*>(hdr)->iItem;
        notes.push_back(std::to_string(hdr->idFrom) + " " + code + " " + std::to_string(which));
        at = fw::MessagePoint();
        return TRUE;
    }
};

// Opens a fresh dialog with two lists for each test. The template module is declared before the
// dialog and is therefore destroyed after it.
class ListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The template must be registered before Create asks for it. The two lists differ only in
        // LVS_SINGLESEL, so a difference in behaviour comes from that style.
        fw::AddDialogTemplate(*module_, kDialog, "Lists", [](fw::DialogBuilder& b) {
            auto* column = new QVBoxLayout;
            column->addWidget(b.ListCtrl(kSingle, LVS_REPORT | LVS_SINGLESEL));
            column->addWidget(b.ListCtrl(kMulti, LVS_REPORT));
            b.SetLayout(column, true);
        });
        // A fatal failure in SetUp keeps the test body from running, so no test works on a dialog
        // without controls.
        ASSERT_TRUE(dlg_.Create(kDialog));
    }
    void TearDown() override { dlg_.DestroyWindow(); }
    // The id must be that of a list control in the open dialog, as the pointer is dereferenced at
    // once.
    CListCtrl& List(int id) { return *dynamic_cast<CListCtrl*>(dlg_.GetDlgItem(id)); }

    fw::test::TemplateModule module_{"ListCtrlTest"};
    CNoteDialog dlg_;
};

TEST_F(ListCtrlTest, ColumnsAndLinesKeepTheirTextsWhereTheyWereInserted) {
    CListCtrl& list = List(kSingle);
    EXPECT_EQ(list.InsertColumn(0, "Name", LVCFMT_LEFT, 90), 0);
    EXPECT_EQ(list.InsertColumn(5, "Size", LVCFMT_RIGHT, 55), 1); // past the end: last
    EXPECT_EQ(list.InsertItem(0, "b"), 0);
    EXPECT_EQ(list.InsertItem(0, "a"), 0);
    EXPECT_EQ(list.InsertItem(9, "c"), 2);
    EXPECT_TRUE(list.SetItemText(0, 1, "10"));
    EXPECT_TRUE(list.SetItemText(2, 1, "30"));
    EXPECT_FALSE(list.SetItemText(3, 0, "none"));
    EXPECT_FALSE(list.SetItemText(0, 2, "no such column"));
    // A column put in front moves the texts behind it.
    EXPECT_EQ(list.InsertColumn(1, "Kind", LVCFMT_LEFT, 40), 1);
    ASSERT_EQ(list.GetColumnCount(), 3);
    const char* headings[] = {"Name", "Kind", "Size"};
    const int widths[] = {90, 40, 55};
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(list.GetColumnHeading(c), headings[c]);
        EXPECT_EQ(list.GetColumnWidth(c), widths[c]);
    }
    const char* lines[3][3] = {{"a", "", "10"}, {"b", "", ""}, {"c", "", "30"}};
    ASSERT_EQ(list.GetItemCount(), 3);
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(list.GetItemText(i, c), lines[i][c]) << i << c;
    // Removing the lines leaves the columns in place.
    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetColumnCount(), 3);
}

TEST_F(ListCtrlTest, LinesShowTheSmallListsImages) {
    CListCtrl& list = List(kSingle);
    CImageList small, large;
    small.Create(16, 16, ILC_COLOR | ILC_MASK, 0, 16);
    large.Create(32, 32, ILC_COLOR | ILC_MASK, 0, 16);
    const int red = small.Add(Square(Qt::red));
    const int blue = small.Add(Square(Qt::blue));
    list.InsertColumn(0, "Name");
    list.InsertItem(0, "no image");
    // The image index is given before the list has any images. It must be kept, so that the icon
    // appears once the small list is set.
    list.InsertItem(1, "blue", blue);
    // SetImageList returns the list it replaces, so the first call for each kind gives null.
    EXPECT_EQ(list.SetImageList(&large, LVSIL_NORMAL), nullptr);
    EXPECT_EQ(list.SetImageList(&small, LVSIL_SMALL), nullptr);
    // Goes in front of the other two, which makes the order red, no image, blue.
    list.InsertItem(0, "red", red);
    auto* view = qobject_cast<QTreeWidget*>(list.GetSafeHwnd());
    ASSERT_NE(view, nullptr);
    // The 32 by 32 list was set as well, but the lines take their icon size from the small one.
    EXPECT_EQ(view->iconSize(), QSize(16, 16));
    EXPECT_EQ(list.GetItemImage(0), red);
    // A line inserted without an image reads as -1, not as image 0.
    EXPECT_EQ(list.GetItemImage(1), -1);
    EXPECT_EQ(list.GetItemImage(2), blue);
    EXPECT_FALSE(view->topLevelItem(0)->icon(0).isNull());
    EXPECT_TRUE(view->topLevelItem(1)->icon(0).isNull());
    EXPECT_FALSE(view->topLevelItem(2)->icon(0).isNull()); // given its image afterwards
    EXPECT_EQ(list.GetImageList(LVSIL_NORMAL), &large);
}

TEST_F(ListCtrlTest, SelectionIsOneLineOrSeveral) {
    for (int id : {kSingle, kMulti}) {
        SCOPED_TRACE(id);
        CListCtrl& list = List(id);
        list.InsertColumn(0, "Name");
        for (int i = 0; i < 4; ++i) list.InsertItem(i, "line");
        EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), -1);
        EXPECT_EQ(list.GetNextItem(-1, LVNI_ALL), 0);
        EXPECT_EQ(list.GetNextItem(3, LVNI_ALL), -1);
        // The third argument says which state bits may change and the second gives their new
        // values; the same mask with 0 clears the selection further down.
        list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
        const bool single = id == kSingle;
        EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), single ? 3 : 1);
        EXPECT_EQ(list.GetNextItem(1, LVNI_SELECTED), 3);
        EXPECT_EQ(list.GetItemState(1, LVIS_SELECTED), single ? 0u : LVIS_SELECTED);
        list.SetItemState(3, 0, LVIS_SELECTED);
        EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), single ? -1 : 1);
    }
}

TEST_F(ListCtrlTest, ClicksOnHeadingsAndLinesAreToldWithTheirPlace) {
    CListCtrl& list = List(kMulti);
    list.InsertColumn(0, "Number", LVCFMT_LEFT, 80);
    list.InsertColumn(1, "Name", LVCFMT_LEFT, 80);
    for (int i = 0; i < 3; ++i) list.InsertItem(i, "line");
    // The clicks are aimed at computed places of headings and lines, so the dialog is shown first
    // to have them laid out.
    dlg_.ShowWindow(SW_SHOW);
    fw::test::HeadingClick(list, 1);
    fw::test::ListDoubleClick(list, 2);
    fw::test::ListClick(list, 1, Qt::RightButton);
    const std::string id = std::to_string(kMulti);
    // The whole list is compared, so a double click, sent as press, release, double click and
    // release, must leave exactly one note.
    EXPECT_EQ(dlg_.notes,
              (std::vector<std::string>{id + " column 1", id + " double 2", id + " right 1"}));
    // The right click's place, and the line the hit test finds there.
    QWidget* viewport = fw::test::ListWidgetOf(list)->viewport();
    // The noted point is in screen coordinates and is first brought back to the viewport, where
    // ListPoint gave the place of the click. HitTest expects coordinates of the whole control,
    // which includes the headings, hence the second mapping.
    const QPoint local = viewport->mapFromGlobal(QPoint(dlg_.at.x, dlg_.at.y));
    const QPoint inList = viewport->mapTo(list.GetSafeHwnd(), local);
    EXPECT_EQ(local, fw::test::ListPoint(list, 1));
    EXPECT_EQ(list.HitTest(CPoint(inList.x(), inList.y())), 1);
    // Off the lines.
    dlg_.notes.clear();
    // Two pixels above the lower edge of the viewport, which is below the three short lines.
    const QPoint below(5, viewport->height() - 2);
    fw::test::ListMouse(list, QEvent::MouseButtonPress, below, Qt::RightButton);
    fw::test::ListMouse(list, QEvent::MouseButtonRelease, below, Qt::RightButton);
    // A right click off the lines is still told, with -1 as its line.
    EXPECT_EQ(dlg_.notes, (std::vector<std::string>{id + " right -1"}));
}

// Compares the data of two lines, which here are addresses of their texts; the third value is the
// one passed to SortItems, and nonzero reverses the order. Equal texts give 0 either way.
int ByText(LPARAM a, LPARAM b, LPARAM descending) {
    const int order =
        std::string(reinterpret_cast<const char*>(a)).compare(reinterpret_cast<const char*>(b));
    return descending ? -order : order;
}

TEST_F(ListCtrlTest, SortingMovesTextsImagesDataAndSelectionWithTheirLines) {
    CListCtrl& list = List(kMulti);
    CImageList small;
    small.Create(16, 16, ILC_COLOR | ILC_MASK, 0, 16);
    small.Add(Square(Qt::red));
    small.Add(Square(Qt::blue));
    list.SetImageList(&small, LVSIL_SMALL);
    list.InsertColumn(0, "Name");
    list.InsertColumn(1, "Other");
    // "b" occurs twice, and the second column holds each line's first position, which tells the
    // two apart after sorting.
    static const char* const keys[] = {"b", "c", "a", "b"};
    for (int i = 0; i < 4; ++i) {
        list.InsertItem(i, keys[i], i % 2);
        list.SetItemText(i, 1, std::to_string(i).c_str());
        // The data is the address of a string literal, which stays valid for the whole run.
        list.SetItemData(i, reinterpret_cast<DWORD_PTR>(keys[i]));
    }
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_TRUE(list.SortItems(ByText, 0));
    // Writes each line as text, second column and image, with a star if selected: "c11*" is the
    // selected "c" that was inserted at 1 with image 1. It also checks that the data still matches
    // the text.
    const auto lines = [&] {
        std::string out;
        for (int i = 0; i < list.GetItemCount(); ++i) {
            out += std::string(list.GetItemText(i, 0)) + list.GetItemText(i, 1).c_str() +
                   std::to_string(list.GetItemImage(i)) +
                   (list.GetItemState(i, LVIS_SELECTED) ? "*" : "") + " ";
            EXPECT_EQ(reinterpret_cast<const char*>(list.GetItemData(i)), list.GetItemText(i, 0));
        }
        return out;
    };
    EXPECT_EQ(lines(), "a20 b00 b31 c11* "); // equal keys keep their order
    ASSERT_TRUE(list.SortItems(ByText, 1));
    // This is not the ascending order read backwards: b00 stays in front of b31, because equal
    // keys keep their order here too.
    EXPECT_EQ(lines(), "c11* b00 b31 a20 ");
    EXPECT_TRUE(list.DeleteItem(0));
    // Three lines remain after the first deletion, so index 3 no longer exists. The selected line
    // was the one deleted, and no other line takes over its star.
    EXPECT_FALSE(list.DeleteItem(3));
    EXPECT_EQ(lines(), "b00 b31 a20 ");
    // Asking for the data of a line that does not exist gives 0.
    EXPECT_EQ(list.GetItemData(7), 0u);
}

} // namespace
