// The report-view list control: columns with headings and widths, lines with texts in every
// column and their images, and the selection in single and multiple mode.

#include "framework/gui/ListCtrl.h"
#include "framework/gui/Dialog.h"
#include "framework/gui/DialogTemplates.h"
#include "framework/tests/DialogTestKit.h"

#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

constexpr UINT kDialog = 31700;
constexpr int kSingle = 31701;
constexpr int kMulti = 31702;

QIcon Square(Qt::GlobalColor color) {
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}

class ListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        fw::AddDialogTemplate(*module_, kDialog, "Lists", [](fw::DialogBuilder& b) {
            auto* column = new QVBoxLayout;
            column->addWidget(b.ListCtrl(kSingle, LVS_REPORT | LVS_SINGLESEL));
            column->addWidget(b.ListCtrl(kMulti, LVS_REPORT));
            b.SetLayout(column, true);
        });
        ASSERT_TRUE(dlg_.Create(kDialog));
    }
    void TearDown() override { dlg_.DestroyWindow(); }
    CListCtrl& List(int id) { return *dynamic_cast<CListCtrl*>(dlg_.GetDlgItem(id)); }

    fw::test::TemplateModule module_{"ListCtrlTest"};
    CDialog dlg_;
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
    list.InsertItem(1, "blue", blue);
    EXPECT_EQ(list.SetImageList(&large, LVSIL_NORMAL), nullptr);
    EXPECT_EQ(list.SetImageList(&small, LVSIL_SMALL), nullptr);
    list.InsertItem(0, "red", red);
    auto* view = qobject_cast<QTreeWidget*>(list.GetSafeHwnd());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->iconSize(), QSize(16, 16));
    EXPECT_EQ(list.GetItemImage(0), red);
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

} // namespace
