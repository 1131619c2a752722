#include "framework/gui/TreeCtrl.h"

#include "framework/gui/ControlWidgets.h"
#include "framework/gui/QtText.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidgetItemIterator>

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

namespace {

constexpr int kImageRole = fw::kItemDataRole + 10;
constexpr int kSelectedImageRole = fw::kItemDataRole + 11;
constexpr const char* kImageListProperty = "fwImageList";

QTreeWidgetItem* ItemOf(HTREEITEM h) {
    return reinterpret_cast<QTreeWidgetItem*>(h);
}
HTREEITEM HandleOf(QTreeWidgetItem* item) {
    return reinterpret_cast<HTREEITEM>(item);
}
bool IsSpecial(HTREEITEM h) {
    return h == TVI_ROOT || h == TVI_FIRST || h == TVI_LAST || h == TVI_SORT;
}
fw::TreeWidget* TreeOf(QWidget* w) {
    return dynamic_cast<fw::TreeWidget*>(w);
}

CImageList* ImageListOf(const QWidget* tree) {
    return reinterpret_cast<CImageList*>(tree->property(kImageListProperty).value<quintptr>());
}

void ApplyIcon(const QWidget* tree, QTreeWidgetItem* item) {
    const CImageList* images = ImageListOf(tree);
    if (!images) {
        item->setIcon(0, QIcon());
        return;
    }
    QIcon icon = images->GetIcon(item->data(0, kImageRole).toInt());
    const QIcon selected = images->GetIcon(item->data(0, kSelectedImageRole).toInt());
    if (!selected.isNull() && !icon.isNull())
        icon.addPixmap(selected.pixmap(images->GetIconSize().cx, images->GetIconSize().cy),
                       QIcon::Selected);
    item->setIcon(0, icon);
}

TVITEM ItemInfo(QTreeWidgetItem* item) {
    TVITEM info;
    info.mask = TVIF_HANDLE | TVIF_PARAM;
    info.hItem = HandleOf(item);
    if (item) info.lParam = static_cast<LPARAM>(item->data(0, fw::kItemDataRole).toULongLong());
    return info;
}

bool IsWithin(QTreeWidgetItem* item, QTreeWidgetItem* ancestor) {
    for (; item; item = item->parent())
        if (item == ancestor) return true;
    return false;
}

} // namespace

namespace fw {

TreeWidget::TreeWidget(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(1);
    header()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void TreeWidget::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeWidget::currentChanged(current, previous);
    if (quiet) return;
    QTreeWidgetItem* next = itemFromIndex(current);
    if (next == selected) return;
    CWnd* control = CWnd::FromHandle(this);
    CWnd* owner = ControlOwner(control);
    NMTREEVIEW nm;
    nm.hdr.hwndFrom = control;
    nm.hdr.idFrom = control ? static_cast<std::uintptr_t>(control->GetDlgCtrlID()) : 0;
    nm.hdr.code = TVN_SELCHANGING;
    nm.action = nextAction;
    nm.itemOld = ItemInfo(selected);
    nm.itemNew = ItemInfo(next);
    if (owner && owner->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm))) {
        // Refused: the old item stays selected (also once the click that asked is over).
        ++quiet;
        setCurrentItem(selected);
        --quiet;
        QTimer::singleShot(0, this, [this] {
            ++quiet;
            setCurrentItem(selected);
            if (!selected) clearSelection();
            --quiet;
        });
        return;
    }
    selected = next;
    nm.hdr.code = TVN_SELCHANGED;
    if (owner) owner->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

void TreeWidget::mousePressEvent(QMouseEvent* event) {
    nextAction = TVC_BYMOUSE;
    QTreeWidget::mousePressEvent(event);
    nextAction = TVC_UNKNOWN;
}

void TreeWidget::keyPressEvent(QKeyEvent* event) {
    nextAction = TVC_BYKEYBOARD;
    QTreeWidget::keyPressEvent(event);
    nextAction = TVC_UNKNOWN;
}

} // namespace fw

// --- CImageList ---

// --- CTreeCtrl ---

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    auto* tree = new fw::TreeWidget(pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr);
    tree->setRootIsDecorated((dwStyle & TVS_LINESATROOT) != 0);
    m_dwStyle = dwStyle;
    return fw::AttachControl(*this, tree, dwStyle, rect, nID);
}

CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int) {
    fw::TreeWidget* tree = TreeOf(m_hWnd);
    if (!tree) return nullptr;
    CImageList* old = ImageListOf(tree);
    tree->setProperty(kImageListProperty,
                      QVariant::fromValue(reinterpret_cast<quintptr>(pImageList)));
    if (pImageList) {
        const CSize size = pImageList->GetIconSize();
        tree->setIconSize(QSize(size.cx, size.cy));
    }
    for (QTreeWidgetItemIterator it(tree); *it; ++it) ApplyIcon(tree, *it);
    return old;
}

CImageList* CTreeCtrl::GetImageList(int) const {
    return m_hWnd ? ImageListOf(m_hWnd) : nullptr;
}

HTREEITEM CTreeCtrl::InsertItem(const char* lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter) {
    return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(const char* lpszItem, int nImage, int nSelectedImage,
                                HTREEITEM hParent, HTREEITEM hInsertAfter) {
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, lpszItem, nImage, nSelectedImage,
                      0, 0, 0, hParent, hInsertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(UINT nMask, const char* lpszItem, int nImage, int nSelectedImage,
                                UINT nState, UINT nStateMask, LPARAM lParam, HTREEITEM hParent,
                                HTREEITEM hInsertAfter) {
    fw::TreeWidget* tree = TreeOf(m_hWnd);
    if (!tree) return nullptr;
    QTreeWidgetItem* parent = (!hParent || hParent == TVI_ROOT) ? nullptr : ItemOf(hParent);
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    auto childAt = [&](int i) { return parent ? parent->child(i) : tree->topLevelItem(i); };
    const CString text((nMask & TVIF_TEXT) && lpszItem ? lpszItem : "");
    int place = count;
    if (hInsertAfter == TVI_FIRST) {
        place = 0;
    } else if (hInsertAfter == TVI_SORT) {
        place = 0;
        while (place < count && fw::FromQString(childAt(place)->text(0)).CompareNoCase(text) <= 0)
            ++place;
    } else if (hInsertAfter && !IsSpecial(hInsertAfter)) {
        QTreeWidgetItem* after = ItemOf(hInsertAfter);
        const int at = parent ? parent->indexOfChild(after) : tree->indexOfTopLevelItem(after);
        if (at >= 0) place = at + 1;
    }
    auto* item = new QTreeWidgetItem(QStringList{fw::ToQString(text)});
    item->setData(0, fw::kItemDataRole,
                  QVariant::fromValue<qulonglong>((nMask & TVIF_PARAM) ? lParam : 0));
    item->setData(0, kImageRole, (nMask & TVIF_IMAGE) ? nImage : 0);
    item->setData(0, kSelectedImageRole,
                  (nMask & TVIF_SELECTEDIMAGE) ? nSelectedImage
                  : (nMask & TVIF_IMAGE)       ? nImage
                                               : 0);
    ++tree->quiet;
    if (parent)
        parent->insertChild(place, item);
    else
        tree->insertTopLevelItem(place, item);
    --tree->quiet;
    ApplyIcon(tree, item);
    if (nMask & TVIF_STATE) SetItemState(HandleOf(item), nState, nStateMask);
    return HandleOf(item);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem) {
    fw::TreeWidget* tree = TreeOf(m_hWnd);
    if (!tree || !hItem) return FALSE;
    if (hItem == TVI_ROOT) return DeleteAllItems();
    QTreeWidgetItem* item = ItemOf(hItem);
    ++tree->quiet;
    const bool selectionGoes = IsWithin(tree->selected, item);
    if (selectionGoes) tree->selected = nullptr;
    delete item;
    if (selectionGoes) {
        tree->setCurrentItem(nullptr);
        tree->clearSelection();
    }
    --tree->quiet;
    return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems() {
    fw::TreeWidget* tree = TreeOf(m_hWnd);
    if (!tree) return FALSE;
    ++tree->quiet;
    tree->selected = nullptr;
    tree->clear();
    --tree->quiet;
    return TRUE;
}

UINT CTreeCtrl::GetCount() const {
    fw::TreeWidget* tree = TreeOf(m_hWnd);
    if (!tree) return 0;
    UINT n = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) ++n;
    return n;
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const {
    return hItem && !IsSpecial(hItem) ? fw::FromQString(ItemOf(hItem)->text(0)) : CString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, const char* lpszItem) {
    if (!hItem || IsSpecial(hItem)) return FALSE;
    ItemOf(hItem)->setText(0, fw::ToQString(lpszItem));
    return TRUE;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const {
    if (!hItem || IsSpecial(hItem)) return 0;
    return static_cast<DWORD_PTR>(ItemOf(hItem)->data(0, fw::kItemDataRole).toULongLong());
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData) {
    if (!hItem || IsSpecial(hItem)) return FALSE;
    ItemOf(hItem)->setData(0, fw::kItemDataRole, QVariant::fromValue<qulonglong>(dwData));
    return TRUE;
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const {
    if (!hItem || IsSpecial(hItem)) return FALSE;
    nImage = ItemOf(hItem)->data(0, kImageRole).toInt();
    nSelectedImage = ItemOf(hItem)->data(0, kSelectedImageRole).toInt();
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage) {
    if (!hItem || IsSpecial(hItem) || !m_hWnd) return FALSE;
    ItemOf(hItem)->setData(0, kImageRole, nImage);
    ItemOf(hItem)->setData(0, kSelectedImageRole, nSelectedImage);
    ApplyIcon(m_hWnd, ItemOf(hItem));
    return TRUE;
}

UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const {
    const fw::TreeWidget* tree = TreeOf(m_hWnd);
    if (!tree || !hItem || IsSpecial(hItem)) return 0;
    QTreeWidgetItem* item = ItemOf(hItem);
    UINT state = 0;
    if (item->font(0).bold()) state |= TVIS_BOLD;
    if (item->isExpanded()) state |= TVIS_EXPANDED;
    if (item == tree->selected) state |= TVIS_SELECTED;
    return state & nStateMask;
}

BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask) {
    if (!hItem || IsSpecial(hItem)) return FALSE;
    QTreeWidgetItem* item = ItemOf(hItem);
    if (nStateMask & TVIS_BOLD) {
        QFont font = item->font(0);
        font.setBold((nState & TVIS_BOLD) != 0);
        item->setFont(0, font);
    }
    if (nStateMask & TVIS_EXPANDED) item->setExpanded((nState & TVIS_EXPANDED) != 0);
    return TRUE;
}

HTREEITEM CTreeCtrl::GetRootItem() const {
    const fw::TreeWidget* tree = TreeOf(m_hWnd);
    return tree ? HandleOf(tree->topLevelItem(0)) : nullptr;
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM hItem) const {
    if (!hItem || hItem == TVI_ROOT) return GetRootItem();
    if (IsSpecial(hItem)) return nullptr;
    return HandleOf(ItemOf(hItem)->child(0));
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM hItem) const {
    const fw::TreeWidget* tree = TreeOf(m_hWnd);
    if (!tree || !hItem || IsSpecial(hItem)) return nullptr;
    QTreeWidgetItem* item = ItemOf(hItem);
    if (QTreeWidgetItem* parent = item->parent())
        return HandleOf(parent->child(parent->indexOfChild(item) + 1));
    return HandleOf(tree->topLevelItem(tree->indexOfTopLevelItem(item) + 1));
}

HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM hItem) const {
    const fw::TreeWidget* tree = TreeOf(m_hWnd);
    if (!tree || !hItem || IsSpecial(hItem)) return nullptr;
    QTreeWidgetItem* item = ItemOf(hItem);
    const int at =
        item->parent() ? item->parent()->indexOfChild(item) : tree->indexOfTopLevelItem(item);
    if (at <= 0) return nullptr;
    return HandleOf(item->parent() ? item->parent()->child(at - 1) : tree->topLevelItem(at - 1));
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM hItem) const {
    if (!hItem || IsSpecial(hItem)) return nullptr;
    return HandleOf(ItemOf(hItem)->parent());
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const {
    switch (nCode) {
    case TVGN_ROOT:
        return GetRootItem();
    case TVGN_NEXT:
        return GetNextSiblingItem(hItem);
    case TVGN_PREVIOUS:
        return GetPrevSiblingItem(hItem);
    case TVGN_PARENT:
        return GetParentItem(hItem);
    case TVGN_CHILD:
        return GetChildItem(hItem);
    case TVGN_CARET:
        return GetSelectedItem();
    default:
        return nullptr;
    }
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const {
    if (!hItem || IsSpecial(hItem)) return FALSE;
    return ItemOf(hItem)->childCount() > 0;
}

HTREEITEM CTreeCtrl::GetSelectedItem() const {
    const fw::TreeWidget* tree = TreeOf(m_hWnd);
    return tree ? HandleOf(tree->selected) : nullptr;
}

BOOL CTreeCtrl::SelectItem(HTREEITEM hItem) {
    fw::TreeWidget* tree = TreeOf(m_hWnd);
    if (!tree || IsSpecial(hItem)) return FALSE;
    tree->nextAction = TVC_UNKNOWN;
    tree->setCurrentItem(ItemOf(hItem));
    if (!hItem) tree->clearSelection();
    return tree->selected == ItemOf(hItem);
}

BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode) {
    if (!hItem || IsSpecial(hItem)) return FALSE;
    QTreeWidgetItem* item = ItemOf(hItem);
    switch (nCode & 0x3) {
    case TVE_EXPAND:
        item->setExpanded(true);
        break;
    case TVE_COLLAPSE:
        item->setExpanded(false);
        break;
    case TVE_TOGGLE:
        item->setExpanded(!item->isExpanded());
        break;
    default:
        return FALSE;
    }
    return TRUE;
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem) {
    fw::TreeWidget* tree = TreeOf(m_hWnd);
    if (!tree || !hItem || IsSpecial(hItem)) return FALSE;
    tree->scrollToItem(ItemOf(hItem));
    return TRUE;
}
