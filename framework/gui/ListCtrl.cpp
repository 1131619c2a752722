/*
 * Builds a list with columns on a QTreeWidget whose items are all top-level, so an item index and
 * a model row are the same number. Texts, item data and image indexes live in the tree items and
 * travel with them, while m_columns keeps the column formats for lines inserted later. Methods
 * that need the tree get it from m_hWnd through ViewOf and return a neutral value when there is
 * none, so Create comes first. ListViewWidget turns mouse and header clicks into notifications to
 * the owner.
 */
#include "framework/gui/ListCtrl.h"

#include "framework/gui/ControlWidgets.h"
#include "framework/gui/InputState.h"
#include "framework/gui/QtText.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPointer>
#include <QTreeWidget>

#include <algorithm>
#include <utility>
#include <vector>

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

namespace {

// Kept apart from fw::kItemDataRole, so the image index and the caller's item data can share
// column 0 of an item.
constexpr int kImageRole = fw::kItemDataRole + 10;

// Null when the handle is null or belongs to another kind of widget; callers test for it.
QTreeWidget* ViewOf(QWidget* w) {
    return qobject_cast<QTreeWidget*>(w);
}

// Only the two low bits choose the side. 1 gives right and 2 gives centre; 0 and 3 both fall to
// left.
Qt::Alignment AlignmentOf(int format) {
    switch (format & 0x0003) {
    case LVCFMT_RIGHT:
        return Qt::AlignRight | Qt::AlignVCenter;
    case LVCFMT_CENTER:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace

namespace fw {

ListViewWidget::ListViewWidget(QWidget* parent) : QTreeWidget(parent) {
    // QHeaderView emits sectionClicked only while its sections are clickable, and the column
    // notification depends on that signal.
    header()->setSectionsClickable(true);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int section) {
        NMLISTVIEW nm;
        nm.iSubItem = section;
        NotifyOwner(CWnd::FromHandle(this), nm.hdr, LVN_COLUMNCLICK);
    });
}

// Only iItem is filled in here; iSubItem and the other fields after the header keep their
// defaults, so a handler learns the line but not the column.
LRESULT ListViewWidget::NotifyItem(UINT code, int item) {
    NMITEMACTIVATE nm;
    nm.iItem = item;
    return NotifyOwner(CWnd::FromHandle(this), nm.hdr, code);
}

void ListViewWidget::mousePressEvent(QMouseEvent* event) {
    InputEventScope scope(event);
    QTreeWidget::mousePressEvent(event);
}

void ListViewWidget::mouseReleaseEvent(QMouseEvent* event) {
    InputEventScope scope(event);
    // The base handler can emit signals whose receivers destroy this widget. The QPointer then
    // turns null and the method leaves without touching any member.
    const QPointer<ListViewWidget> self(this);
    QTreeWidget::mouseReleaseEvent(event);
    if (!self || event->button() != Qt::RightButton) return;
    // Mouse positions arrive in viewport coordinates, which indexAt expects, so no mapping is
    // needed here, unlike in HitTest.
    const QModelIndex at = indexAt(event->position().toPoint());
    NotifyItem(NM_RCLICK, at.isValid() ? at.row() : -1);
}

void ListViewWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    InputEventScope scope(event);
    // Guards against destruction inside the base handler, as in mouseReleaseEvent. The
    // notification goes out last, and nothing uses the widget after it.
    const QPointer<ListViewWidget> self(this);
    QTreeWidget::mouseDoubleClickEvent(event);
    if (!self || event->button() != Qt::LeftButton) return;
    const QModelIndex at = indexAt(event->position().toPoint());
    NotifyItem(NM_DBLCLK, at.isValid() ? at.row() : -1);
}

} // namespace fw

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    auto* view = new fw::ListViewWidget(pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode((dwStyle & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                     : QAbstractItemView::ExtendedSelection);
    // A new QTreeWidget already has one column. It is taken away so that the view and the empty
    // m_columns both start at 0.
    view->setColumnCount(0);
    // QTreeView stretches the last section and lets the user move sections by default. Stretching
    // would override the width given to InsertColumn, and moving would make the visible order
    // differ from the column indexes.
    view->header()->setStretchLastSection(false);
    view->header()->setSectionsMovable(false);
    // SetImageList and ApplyImage later read the view type from this style to choose between the
    // two image lists.
    m_dwStyle = dwStyle;
    m_columns.clear();
    return fw::AttachControl(*this, view, dwStyle, rect, nID);
}

// Any type other than LVSIL_SMALL uses the normal slot. The pointer is stored even when there is
// no view or the other list is on show.
CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType) {
    CImageList*& slot = nImageListType == LVSIL_SMALL ? m_pSmallImages : m_pNormalImages;
    CImageList* old = slot;
    slot = pImageList;
    // The report view shows the small images, the icon view the normal ones.
    const int shown = (m_dwStyle & LVS_TYPEMASK) == LVS_ICON ? LVSIL_NORMAL : LVSIL_SMALL;
    // Only a change to the list on show touches the lines. A null list leaves the icon size as it
    // was, and ApplyImage then clears each icon.
    if (QTreeWidget* view = ViewOf(m_hWnd); view && nImageListType == shown) {
        if (pImageList) {
            const CSize size = pImageList->GetIconSize();
            view->setIconSize(QSize(size.cx, size.cy));
        }
        for (int i = 0; i < view->topLevelItemCount(); ++i) ApplyImage(i);
    }
    return old;
}

CImageList* CListCtrl::GetImageList(int nImageListType) const {
    return nImageListType == LVSIL_SMALL ? m_pSmallImages : m_pNormalImages;
}

int CListCtrl::InsertColumn(int nCol, const char* lpszColumnHeading, int nFormat, int nWidth) {
    QTreeWidget* view = ViewOf(m_hWnd);
    const int count = GetColumnCount();
    if (!view || nCol < 0) return -1;
    // An index past the end appends: with 3 columns, nCol 7 becomes 3.
    nCol = std::min(nCol, count);
    m_columns.insert(m_columns.begin() + nCol, Column{nFormat});
    view->setColumnCount(count + 1);
    // The texts and widths behind the new column move one column on.
    QTreeWidgetItem* header = view->headerItem();
    // Runs from the last column down, so each column is read before it is overwritten. With 3
    // columns and nCol 1, column 2 goes to 3, then 1 to 2. Image index, icon and item data are not
    // shifted: they stay in column 0, even when the new column is inserted there.
    for (int c = count; c > nCol; --c) {
        view->setColumnWidth(c, view->columnWidth(c - 1));
        header->setText(c, header->text(c - 1));
        header->setTextAlignment(c, Qt::Alignment(header->textAlignment(c - 1)));
        for (int i = 0; i < view->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = view->topLevelItem(i);
            item->setText(c, item->text(c - 1));
            item->setTextAlignment(c, Qt::Alignment(item->textAlignment(c - 1)));
        }
    }
    header->setText(nCol, fw::ToQString(lpszColumnHeading ? lpszColumnHeading : ""));
    header->setTextAlignment(nCol, AlignmentOf(nFormat));
    // After the shift, column nCol still holds the text that was copied onward, so it is emptied
    // in each existing line.
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        view->topLevelItem(i)->setText(nCol, QString());
        view->topLevelItem(i)->setTextAlignment(nCol, AlignmentOf(nFormat));
    }
    view->setColumnWidth(nCol, nWidth >= 0 ? nWidth : view->header()->defaultSectionSize());
    return nCol;
}

int CListCtrl::GetColumnCount() const {
    return static_cast<int>(m_columns.size());
}

int CListCtrl::GetColumnWidth(int nCol) const {
    QTreeWidget* view = ViewOf(m_hWnd);
    if (!view || nCol < 0 || nCol >= GetColumnCount()) return 0;
    return view->columnWidth(nCol);
}

CString CListCtrl::GetColumnHeading(int nCol) const {
    QTreeWidget* view = ViewOf(m_hWnd);
    if (!view || nCol < 0 || nCol >= GetColumnCount()) return CString();
    return fw::FromQString(view->headerItem()->text(nCol));
}

int CListCtrl::InsertItem(int nItem, const char* lpszItem, int nImage) {
    QTreeWidget* view = ViewOf(m_hWnd);
    if (!view || nItem < 0) return -1;
    nItem = std::min(nItem, view->topLevelItemCount());
    auto* item = new QTreeWidgetItem;
    item->setText(0, fw::ToQString(lpszItem ? lpszItem : ""));
    // Alignment belongs to each item in a QTreeWidget, not to the column, so a new line must take
    // it from m_columns.
    for (int c = 0; c < GetColumnCount(); ++c)
        item->setTextAlignment(c, AlignmentOf(m_columns[static_cast<size_t>(c)].format));
    // Stored even when it is -1, so GetItemImage can tell a line without an image from one with
    // image 0.
    item->setData(0, kImageRole, nImage);
    view->insertTopLevelItem(nItem, item);
    // Has to follow the insertion, because ApplyImage finds the item by its index in the view.
    ApplyImage(nItem);
    return nItem;
}

// Sets the icon afresh from the stored index and the list on show, so it can be repeated whenever
// either changes.
void CListCtrl::ApplyImage(int nItem) const {
    QTreeWidget* view = ViewOf(m_hWnd);
    QTreeWidgetItem* item = view ? view->topLevelItem(nItem) : nullptr;
    if (!item) return;
    const int image = item->data(0, kImageRole).toInt();
    const CImageList* images =
        (m_dwStyle & LVS_TYPEMASK) == LVS_ICON ? m_pNormalImages : m_pSmallImages;
    item->setIcon(0, images ? images->GetIcon(image) : QIcon());
}

BOOL CListCtrl::DeleteItem(int nItem) {
    QTreeWidget* view = ViewOf(m_hWnd);
    if (!view || nItem < 0 || nItem >= view->topLevelItemCount()) return FALSE;
    // takeTopLevelItem hands ownership to the caller, so the item must be deleted here.
    delete view->takeTopLevelItem(nItem);
    return TRUE;
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const {
    QTreeWidget* view = ViewOf(m_hWnd);
    // topLevelItem gives null for an index out of range, negative ones included, so no separate
    // check is needed. A line whose data was never set also reads as 0.
    QTreeWidgetItem* item = view ? view->topLevelItem(nItem) : nullptr;
    return item ? static_cast<DWORD_PTR>(item->data(0, fw::kItemDataRole).toULongLong()) : 0;
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData) {
    QTreeWidget* view = ViewOf(m_hWnd);
    QTreeWidgetItem* item = view ? view->topLevelItem(nItem) : nullptr;
    if (!item) return FALSE;
    // Stored as a 64-bit number, so a pointer fits and toULongLong reads it back unchanged.
    item->setData(0, fw::kItemDataRole, QVariant::fromValue<qulonglong>(dwData));
    return TRUE;
}

BOOL CListCtrl::SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData) {
    QTreeWidget* view = ViewOf(m_hWnd);
    if (!view || !pfnCompare) return FALSE;
    struct Line {
        QTreeWidgetItem* item;
        bool selected;
    };
    std::vector<Line> lines;
    // Remembered before the lines are taken out, since removing the current item makes the view
    // choose another one.
    QTreeWidgetItem* current = view->currentItem();
    while (view->topLevelItemCount() > 0) {
        // Read before the line is taken, because selection belongs to the view and not to a
        // detached item.
        const bool selected = view->topLevelItem(0)->isSelected();
        lines.push_back({view->takeTopLevelItem(0), selected});
    }
    const auto data = [](const QTreeWidgetItem* item) {
        return static_cast<LPARAM>(item->data(0, fw::kItemDataRole).toULongLong());
    };
    // A result of 0 or more means "not before", so lines that compare equal keep their order. The
    // function must order consistently, as std::stable_sort requires.
    std::stable_sort(lines.begin(), lines.end(), [&](const Line& a, const Line& b) {
        return pfnCompare(data(a.item), data(b.item), static_cast<LPARAM>(dwData)) < 0;
    });
    for (const Line& line : lines) view->addTopLevelItem(line.item);
    for (const Line& line : lines) line.item->setSelected(line.selected);
    // NoUpdate moves only the current item and leaves the selection just set alone.
    if (current) view->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    return TRUE;
}

int CListCtrl::HitTest(CPoint pt) const {
    QTreeWidget* view = ViewOf(m_hWnd);
    if (!view) return -1;
    // The point counts from the control's corner, but indexAt counts from the viewport, which
    // starts below the header. With a header 24 high, y 30 becomes 6.
    const QPoint at = view->viewport()->mapFrom(view, QPoint(pt.x, pt.y));
    const QModelIndex index = view->indexAt(at);
    return index.isValid() ? index.row() : -1;
}

BOOL CListCtrl::DeleteAllItems() {
    QTreeWidget* view = ViewOf(m_hWnd);
    if (!view) return FALSE;
    view->clear();
    return TRUE;
}

int CListCtrl::GetItemCount() const {
    QTreeWidget* view = ViewOf(m_hWnd);
    return view ? view->topLevelItemCount() : 0;
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, const char* lpszText) {
    QTreeWidget* view = ViewOf(m_hWnd);
    QTreeWidgetItem* item = view ? view->topLevelItem(nItem) : nullptr;
    // Column 0 is accepted even before any column exists, matching InsertItem, which writes its
    // text there. With 3 columns, 0 to 2 are valid.
    if (!item || nSubItem < 0 || nSubItem >= std::max(GetColumnCount(), 1)) return FALSE;
    item->setText(nSubItem, fw::ToQString(lpszText ? lpszText : ""));
    return TRUE;
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
    QTreeWidget* view = ViewOf(m_hWnd);
    QTreeWidgetItem* item = view ? view->topLevelItem(nItem) : nullptr;
    if (!item || nSubItem < 0) return CString();
    return fw::FromQString(item->text(nSubItem));
}

int CListCtrl::GetItemImage(int nItem) const {
    QTreeWidget* view = ViewOf(m_hWnd);
    QTreeWidgetItem* item = view ? view->topLevelItem(nItem) : nullptr;
    return item ? item->data(0, kImageRole).toInt() : -1;
}

int CListCtrl::GetNextItem(int nItem, int nFlags) const {
    QTreeWidget* view = ViewOf(m_hWnd);
    if (!view) return -1;
    for (int i = std::max(nItem + 1, 0); i < view->topLevelItemCount(); ++i) {
        if (!(nFlags & LVNI_SELECTED) || view->topLevelItem(i)->isSelected()) return i;
    }
    return -1;
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nStateMask) {
    QTreeWidget* view = ViewOf(m_hWnd);
    QTreeWidgetItem* item = view ? view->topLevelItem(nItem) : nullptr;
    if (!item) return FALSE;
    if (nStateMask & LVIS_SELECTED) {
        const bool select = (nState & LVIS_SELECTED) != 0;
        // In single-selection mode the old selection goes first, so no second line stays selected.
        // In the extended mode other selected lines are kept.
        if (select && view->selectionMode() == QAbstractItemView::SingleSelection)
            view->clearSelection();
        item->setSelected(select);
        if (select) view->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    }
    return TRUE;
}

UINT CListCtrl::GetItemState(int nItem, UINT nStateMask) const {
    QTreeWidget* view = ViewOf(m_hWnd);
    QTreeWidgetItem* item = view ? view->topLevelItem(nItem) : nullptr;
    if (!item) return 0;
    return (nStateMask & LVIS_SELECTED) && item->isSelected() ? LVIS_SELECTED : 0;
}
