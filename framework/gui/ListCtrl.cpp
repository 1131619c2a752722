#include "framework/gui/ListCtrl.h"

#include "framework/gui/ControlWidgets.h"
#include "framework/gui/QtText.h"

#include <QHeaderView>
#include <QTreeWidget>

#include <algorithm>

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

namespace {

constexpr int kImageRole = fw::kItemDataRole + 10;

QTreeWidget* ViewOf(QWidget* w) {
    return qobject_cast<QTreeWidget*>(w);
}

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

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    auto* view = new QTreeWidget(pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode((dwStyle & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                     : QAbstractItemView::ExtendedSelection);
    view->setColumnCount(0);
    view->header()->setStretchLastSection(false);
    view->header()->setSectionsMovable(false);
    m_dwStyle = dwStyle;
    m_columns.clear();
    return fw::AttachControl(*this, view, dwStyle, rect, nID);
}

CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType) {
    CImageList*& slot = nImageListType == LVSIL_SMALL ? m_pSmallImages : m_pNormalImages;
    CImageList* old = slot;
    slot = pImageList;
    if (QTreeWidget* view = ViewOf(m_hWnd); view && nImageListType == LVSIL_SMALL) {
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
    nCol = std::min(nCol, count);
    m_columns.insert(m_columns.begin() + nCol, Column{nFormat});
    view->setColumnCount(count + 1);
    // The texts and widths behind the new column move one column on.
    QTreeWidgetItem* header = view->headerItem();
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
    for (int c = 0; c < GetColumnCount(); ++c)
        item->setTextAlignment(c, AlignmentOf(m_columns[static_cast<size_t>(c)].format));
    item->setData(0, kImageRole, nImage);
    view->insertTopLevelItem(nItem, item);
    ApplyImage(nItem);
    return nItem;
}

void CListCtrl::ApplyImage(int nItem) const {
    QTreeWidget* view = ViewOf(m_hWnd);
    QTreeWidgetItem* item = view ? view->topLevelItem(nItem) : nullptr;
    if (!item) return;
    const int image = item->data(0, kImageRole).toInt();
    item->setIcon(0, m_pSmallImages ? m_pSmallImages->GetIcon(image) : QIcon());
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
