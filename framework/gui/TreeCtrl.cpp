/*
 * Puts a handle-based tree control on top of a QTreeWidget: a handle is the item's pointer in
 * another type, and item data, image indexes and the state image live in data roles of the item.
 * User input enters through TreeWidget's event handlers; Qt reports the change, and CheckChanged,
 * ExpandChanged and currentChanged turn it into WM_NOTIFY messages to the owner. CTreeCtrl works
 * on the same items and raises the counter quiet around changes that must stay silent. The pointer
 * selected, not Qt's current item, is the selection the program sees; a new item goes there once
 * TVN_SELCHANGING was not refused.
 */
#include "framework/gui/TreeCtrl.h"

#include "framework/gui/ControlWidgets.h"
#include "framework/gui/InputState.h"
#include "framework/gui/QtText.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QTreeWidgetItemIterator>

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

namespace {

constexpr int kImageRole = fw::kItemDataRole + 10;
constexpr int kSelectedImageRole = fw::kItemDataRole + 11;
// An item that never had a state image reads as 0, since an unset role gives an invalid variant
// and toUInt makes 0 of it.
constexpr int kStateImageRole = fw::kItemDataRole + 12;
constexpr const char* kImageListProperty = "fwImageList";

QTreeWidgetItem* ItemOf(HTREEITEM h) {
    return reinterpret_cast<QTreeWidgetItem*>(h);
}
HTREEITEM HandleOf(QTreeWidgetItem* item) {
    return reinterpret_cast<HTREEITEM>(item);
}
// The TVI_ constants are small negative numbers cast to pointers, so a handle has to pass this
// test before the item behind it is touched. Null is not special here; callers test for it
// themselves.
bool IsSpecial(HTREEITEM h) {
    return h == TVI_ROOT || h == TVI_FIRST || h == TVI_LAST || h == TVI_SORT;
}
// Null both for a missing window and for a widget of another class, so the callers need just one
// test.
fw::TreeWidget* TreeOf(QWidget* w) {
    return dynamic_cast<fw::TreeWidget*>(w);
}

// The list is kept as an integer property of the widget. Without the property the value is 0,
// which gives a null list.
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
    // The selected image goes into the same icon under the mode Selected, so the view swaps the
    // two by itself when it paints. With either image missing, the item keeps its normal icon in
    // both cases.
    if (!selected.isNull() && !icon.isNull())
        icon.addPixmap(selected.pixmap(images->GetIconSize().cx, images->GetIconSize().cy),
                       QIcon::Selected);
    item->setIcon(0, icon);
}

// A null item is allowed and gives a null hItem with lParam 0: that is how a notification tells
// that nothing was or will be selected.
TVITEM ItemInfo(QTreeWidgetItem* item) {
    TVITEM info;
    info.mask = TVIF_HANDLE | TVIF_PARAM;
    info.hItem = HandleOf(item);
    if (item) info.lParam = static_cast<LPARAM>(item->data(0, fw::kItemDataRole).toULongLong());
    return info;
}

UINT StateImageOf(const QTreeWidgetItem* item) {
    return item->data(0, kStateImageRole).toUInt();
}

// The state image as a check box: none for 0, empty for 1, checked from 2 on. The image is set
// before the box, so that the change the box makes is known as the program's own.
void ApplyStateImage(QTreeWidgetItem* item, UINT index) {
    // Each caller raises quiet first. On an item already in the tree this line alone emits
    // itemChanged, at a moment when image and box may still disagree, and CheckChanged would take
    // that for a click.
    item->setData(0, kStateImageRole, index);
    if (index == 0) {
        item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        // Clearing the flag only stops the user's toggling; the box disappears when the role holds
        // no value.
        item->setData(0, Qt::CheckStateRole, QVariant());
    } else {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, index >= 2 ? Qt::Checked : Qt::Unchecked);
    }
}

// An item counts as within itself, and a null item is within nothing, so DeleteItem can pass an
// empty selection.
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
    // itemChanged comes for any data of an item, text and icon included; CheckChanged sorts out
    // the changes of a box.
    connect(this, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int) { CheckChanged(item); });
    connect(this, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { ExpandChanged(item, TVE_EXPAND); });
    connect(this, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* item) { ExpandChanged(item, TVE_COLLAPSE); });
}

LRESULT TreeWidget::Notify(NMHDR& header, UINT code) {
    return NotifyOwner(CWnd::FromHandle(this), header, code);
}

// Takes viewport coordinates, as itemAt does. The option is filled with the same parts the view
// paints, so that the style computes the same places for box, icon and text. Just x is compared,
// since the item already fixes the row.
UINT TreeWidget::HitFlags(QTreeWidgetItem* item, const QPoint& pos) const {
    if (!item) return TVHT_NOWHERE;
    const QModelIndex index = indexFromItem(item);
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    // In a tree the rectangle of an item starts after its indent, so whatever lies left of it is
    // the indent, the expand mark included.
    opt.rect = visualRect(index);
    opt.index = index;
    opt.text = item->text(0);
    opt.features |= QStyleOptionViewItem::HasDisplay;
    if (!item->icon(0).isNull()) {
        opt.features |= QStyleOptionViewItem::HasDecoration;
        opt.icon = item->icon(0);
        opt.decorationSize = iconSize();
    }
    const bool box = StateImageOf(item) != 0;
    if (box) {
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        opt.checkState = item->checkState(0);
    }
    // From the left: the indent, the box, the icon, the text, the space right of it; the
    // margins before a part count as that part.
    if (pos.x() < opt.rect.left()) return TVHT_ONITEMINDENT;
    const QStyle* st = style();
    if (box &&
        pos.x() <= st->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, this).right()) {
        return TVHT_ONITEMSTATEICON;
    }
    if ((opt.features & QStyleOptionViewItem::HasDecoration) &&
        pos.x() <= st->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, this).right()) {
        return TVHT_ONITEMICON;
    }
    const QRect text = st->subElementRect(QStyle::SE_ItemViewItemText, &opt, this);
    // The label ends 6 pixels after the measured text: with the text at x 40 and 30 wide, x 76 is
    // still the label and 77 is right of it.
    const int textEnd = text.left() + fontMetrics().horizontalAdvance(opt.text) + 6;
    return pos.x() <= textEnd ? TVHT_ONITEMLABEL : TVHT_ONITEMRIGHT;
}

void TreeWidget::CheckChanged(QTreeWidgetItem* item) {
    const UINT old = StateImageOf(item);
    if (quiet || old == 0) return;
    const UINT now = item->checkState(0) == Qt::Checked ? 2 : 1;
    // Compares only checked with checked, so a state image of 3 with a checked box stays 3. After
    // a click on an empty box old is 1 and now is 2, which passes.
    if ((old >= 2) == (now == 2)) return; // the program's own change, or none
    // Storing the role emits itemChanged again and re-enters this function; by then image and box
    // agree, so the inner call returns above. For that click the owner gets 0x2000 as new and
    // 0x1000 as old state.
    item->setData(0, kStateImageRole, now);
    NMTVITEMCHANGE nm;
    nm.hItem = HandleOf(item);
    nm.uStateNew = INDEXTOSTATEIMAGEMASK(now);
    nm.uStateOld = INDEXTOSTATEIMAGEMASK(old);
    nm.lParam = static_cast<LPARAM>(item->data(0, fw::kItemDataRole).toULongLong());
    Notify(nm.hdr, TVN_ITEMCHANGED);
}

// Comes after the fact: the item has already changed, and the result of the handler is not used.
void TreeWidget::ExpandChanged(QTreeWidgetItem* item, UINT action) {
    if (quiet) return;
    NMTREEVIEW nm;
    nm.action = action;
    nm.itemNew = ItemInfo(item);
    nm.itemNew.mask |= TVIF_STATE;
    nm.itemNew.state = item->isExpanded() ? TVIS_EXPANDED : 0;
    nm.itemNew.stateMask = TVIS_EXPANDED;
    Notify(nm.hdr, TVN_ITEMEXPANDED);
}

// Qt calls this for any move of the current item, by mouse, key or setCurrentItem. The base runs
// first to update the view; then the owner is asked, and one and the same NMTREEVIEW serves both
// notifications.
void TreeWidget::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeWidget::currentChanged(current, previous);
    if (quiet) return;
    QTreeWidgetItem* next = itemFromIndex(current);
    // Covers the return to the item that is selected already, so the owner is not asked about a
    // change that is none.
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
        // The view's own press handling still selects the clicked row after this function returns,
        // so the repair is repeated from the event loop. It reads selected when it runs, not now,
        // and is dropped if the widget is destroyed before.
        QTimer::singleShot(0, this, [this] {
            ++quiet;
            setCurrentItem(selected);
            if (!selected) clearSelection();
            --quiet;
        });
        return;
    }
    // Stored before TVN_SELCHANGED, so that GetSelectedItem gives the new item inside that
    // handler. Without an owner nobody can refuse, and the change simply stands.
    selected = next;
    nm.hdr.code = TVN_SELCHANGED;
    if (owner) owner->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

void TreeWidget::mousePressEvent(QMouseEvent* event) {
    InputEventScope scope(event);
    boxPressed_ = false;
    rightPressed_ = false;
    const QPoint pos = event->position().toPoint();
    QTreeWidgetItem* item = itemAt(pos);
    if (event->button() == Qt::RightButton) {
        // The selection stays; the click is told on the release.
        rightPressed_ = true;
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && item && HitFlags(item, pos) == TVHT_ONITEMSTATEICON) {
        boxPressed_ = true;
        setFocus(Qt::MouseFocusReason);
        // Emits itemChanged, so CheckChanged sends TVN_ITEMCHANGED from inside this call, while
        // the scope above still holds the event.
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        event->accept();
        return;
    }
    // currentChanged runs inside the base call and copies this cause into the notification; it is
    // put back afterwards so that later changes do not look like mouse input.
    nextAction = TVC_BYMOUSE;
    QTreeWidget::mousePressEvent(event);
    nextAction = TVC_UNKNOWN;
}

void TreeWidget::mouseReleaseEvent(QMouseEvent* event) {
    InputEventScope scope(event);
    if (event->button() == Qt::RightButton && rightPressed_) {
        // Cleared before the notification, and no member is used after it, because a handler can
        // run a menu or close the window.
        rightPressed_ = false;
        event->accept();
        NMHDR nm;
        Notify(nm, NM_RCLICK);
        return;
    }
    // The base class never saw the press on the box, so it does not get the release either.
    if (event->button() == Qt::LeftButton && boxPressed_) {
        boxPressed_ = false;
        event->accept();
        return;
    }
    QTreeWidget::mouseReleaseEvent(event);
}

void TreeWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    InputEventScope scope(event);
    // A double click of the right button sets no flag, so its second release sends no second
    // NM_RCLICK.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    const QPoint pos = event->position().toPoint();
    QTreeWidgetItem* item = itemAt(pos);
    if (item && HitFlags(item, pos) == TVHT_ONITEMSTATEICON) {
        // The second click of the pair toggles the box again.
        boxPressed_ = true;
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        event->accept();
        return;
    }
    // A handler that takes the double click (non-zero) keeps the item from expanding.
    const QPointer<TreeWidget> self(this);
    NMHDR nm;
    const LRESULT taken = Notify(nm, NM_DBLCLK);
    if (!self) return;
    if (taken) {
        event->accept();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

void TreeWidget::focusInEvent(QFocusEvent* event) {
    // The focus alone selects nothing (the view would make its first item current).
    ++quiet;
    QTreeWidget::focusInEvent(event);
    // Puts the current item back if the base class moved it; with nothing selected this makes no
    // item current.
    if (currentItem() != selected) setCurrentItem(selected);
    --quiet;
}

void TreeWidget::keyPressEvent(QKeyEvent* event) {
    InputEventScope scope(event);
    // Arrow keys reach currentChanged and ExpandChanged through the base class, and the space key
    // reaches CheckChanged, all before the cause is reset.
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
    // InsertItem looks up TVS_CHECKBOXES here for each new item.
    m_dwStyle = dwStyle;
    return fw::AttachControl(*this, tree, dwStyle, rect, nID);
}

BOOL CTreeCtrl::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    // Read before the base class changes the style, to tell boxes newly asked for from boxes
    // already there. Taking TVS_CHECKBOXES away leaves the existing boxes as they are.
    const bool boxes = (m_dwStyle & TVS_CHECKBOXES) != 0;
    const BOOL changed = CWnd::ModifyStyle(dwRemove, dwAdd, nFlags);
    fw::TreeWidget* tree = TreeOf(m_hWnd);
    if (!tree) return changed;
    tree->setRootIsDecorated((m_dwStyle & TVS_LINESATROOT) != 0);
    if (!boxes && (m_dwStyle & TVS_CHECKBOXES)) {
        ++tree->quiet;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (StateImageOf(*it) == 0) ApplyStateImage(*it, 1);
        --tree->quiet;
    }
    return changed;
}

// The widget keeps the bare pointer, so the list must outlive its use here or be replaced first.
// Null removes the icons from the items but leaves the icon size; the type argument is ignored.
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
    // Without TVIF_IMAGE both image indexes become 0, so with an image list set the item shows
    // image 0.
    return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(const char* lpszItem, int nImage, int nSelectedImage,
                                HTREEITEM hParent, HTREEITEM hInsertAfter) {
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, lpszItem, nImage, nSelectedImage,
                      0, 0, 0, hParent, hInsertAfter);
}

// The other two overloads end here. The place among the siblings is worked out first, then the
// item is filled and inserted, and last come its icon and state.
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
        // Stops at the first sibling that sorts after the text, ignoring case, which relies on the
        // siblings being in order already. With Apple and Cherry present, banana gets place 1; an
        // equal text goes behind the existing one.
        while (place < count && fw::FromQString(childAt(place)->text(0)).CompareNoCase(text) <= 0)
            ++place;
    } else if (hInsertAfter && !IsSpecial(hInsertAfter)) {
        QTreeWidgetItem* after = ItemOf(hInsertAfter);
        const int at = parent ? parent->indexOfChild(after) : tree->indexOfTopLevelItem(after);
        // An item that is no child of this parent gives -1, and the new item then goes to the end,
        // as for TVI_LAST or null.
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
    if (m_dwStyle & TVS_CHECKBOXES) ApplyStateImage(item, 1);
    if (parent)
        parent->insertChild(place, item);
    else
        tree->insertTopLevelItem(place, item);
    --tree->quiet;
    ApplyIcon(tree, item);
    // Has to follow the insertion, since an item outside a tree cannot be expanded. A state image
    // given here replaces the empty box set above.
    if (nMask & TVIF_STATE) SetItemState(HandleOf(item), nState, nStateMask);
    return HandleOf(item);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem) {
    fw::TreeWidget* tree = TreeOf(m_hWnd);
    if (!tree || !hItem) return FALSE;
    if (hItem == TVI_ROOT) return DeleteAllItems();
    QTreeWidgetItem* item = ItemOf(hItem);
    ++tree->quiet;
    // The selection is lost also when a parent of the selected item goes, because deleting an item
    // deletes its children. It is forgotten before the delete, so selected never points to a freed
    // item.
    const bool selectionGoes = IsWithin(tree->selected, item);
    if (selectionGoes) tree->selected = nullptr;
    delete item;
    if (selectionGoes) {
        // While rows are removed the view picks a neighbour as current by itself; this undoes it,
        // so that view and selected both stand at nothing.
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

// Walks the whole tree, so children of collapsed items count and the cost grows with the number of
// items.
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

// The result 0 can mean a stored 0 as well as an unusable handle.
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const {
    if (!hItem || IsSpecial(hItem)) return 0;
    return static_cast<DWORD_PTR>(ItemOf(hItem)->data(0, fw::kItemDataRole).toULongLong());
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData) {
    if (!hItem || IsSpecial(hItem)) return FALSE;
    // Notifications carry this same value as lParam.
    ItemOf(hItem)->setData(0, fw::kItemDataRole, QVariant::fromValue<qulonglong>(dwData));
    return TRUE;
}

// On failure both references keep what the caller had in them.
BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const {
    if (!hItem || IsSpecial(hItem)) return FALSE;
    nImage = ItemOf(hItem)->data(0, kImageRole).toInt();
    nSelectedImage = ItemOf(hItem)->data(0, kSelectedImageRole).toInt();
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage) {
    // The window is needed here because the image list hangs on the widget.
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
    // Taken from selected, so during TVN_SELCHANGING the old item still reports TVIS_SELECTED.
    if (item == tree->selected) state |= TVIS_SELECTED;
    // Four bits fit the mask: state image 2 becomes 0x2000, and a bold checked item gives 0x2010.
    state |= INDEXTOSTATEIMAGEMASK(StateImageOf(item) & 0xF);
    return state & nStateMask;
}

// Changes only the parts named in the mask. TVIS_SELECTED is ignored; the selection moves through
// SelectItem.
BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask) {
    fw::TreeWidget* tree = TreeOf(m_hWnd);
    if (!tree || !hItem || IsSpecial(hItem)) return FALSE;
    QTreeWidgetItem* item = ItemOf(hItem);
    ++tree->quiet;
    if (nStateMask & TVIS_BOLD) {
        QFont font = item->font(0);
        font.setBold((nState & TVIS_BOLD) != 0);
        item->setFont(0, font);
    }
    if (nStateMask & TVIS_EXPANDED) item->setExpanded((nState & TVIS_EXPANDED) != 0);
    if (nStateMask & TVIS_STATEIMAGEMASK) {
        const UINT index = (nState & TVIS_STATEIMAGEMASK) >> 12;
        if (index != StateImageOf(item)) ApplyStateImage(item, index);
    }
    --tree->quiet;
    return TRUE;
}

BOOL CTreeCtrl::GetCheck(HTREEITEM hItem) const {
    return (GetItemState(hItem, TVIS_STATEIMAGEMASK) >> 12) >= 2;
}

// Gives a box to an item that had none, since both state images 1 and 2 show one.
BOOL CTreeCtrl::SetCheck(HTREEITEM hItem, BOOL fCheck) {
    return SetItemState(hItem, INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1), TVIS_STATEIMAGEMASK);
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
    // Covers the first sibling, at 0, and an item not found, at -1.
    if (at <= 0) return nullptr;
    return HandleOf(item->parent() ? item->parent()->child(at - 1) : tree->topLevelItem(at - 1));
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM hItem) const {
    if (!hItem || IsSpecial(hItem)) return nullptr;
    // A top-level item gives null, not TVI_ROOT.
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
    // currentChanged runs within this call, so the owner's answer is known on return: a refusal
    // leaves selected at the old item and the result is FALSE. Selecting the selected item again
    // sends nothing and gives TRUE.
    tree->setCurrentItem(ItemOf(hItem));
    if (!hItem) tree->clearSelection();
    return tree->selected == ItemOf(hItem);
}

BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode) {
    fw::TreeWidget* tree = TreeOf(m_hWnd);
    if (!tree || !hItem || IsSpecial(hItem)) return FALSE;
    QTreeWidgetItem* item = ItemOf(hItem);
    bool expand = false;
    // Only the two lowest bits choose the action, so 0x8002 expands like TVE_EXPAND; 0 in both
    // fails.
    switch (nCode & 0x3) {
    case TVE_EXPAND:
        expand = true;
        break;
    case TVE_COLLAPSE:
        expand = false;
        break;
    case TVE_TOGGLE:
        expand = !item->isExpanded();
        break;
    default:
        return FALSE;
    }
    ++tree->quiet;
    item->setExpanded(expand);
    --tree->quiet;
    return TRUE;
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem) {
    fw::TreeWidget* tree = TreeOf(m_hWnd);
    if (!tree || !hItem || IsSpecial(hItem)) return FALSE;
    // Qt opens collapsed parents on the way, and as quiet is not raised, TVN_ITEMEXPANDED is sent
    // for them.
    tree->scrollToItem(ItemOf(hItem));
    return TRUE;
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const {
    fw::TreeWidget* tree = TreeOf(m_hWnd);
    if (pFlags) *pFlags = TVHT_NOWHERE;
    if (!tree) return nullptr;
    // The point counts from the control's corner, frame included, while items are placed in the
    // viewport: with a frame of 1 pixel, (1, 1) becomes (0, 0). Points on the frame or a scroll
    // bar fall outside and hit nothing.
    const QPoint at = tree->viewport()->mapFrom(tree, QPoint(pt.x, pt.y));
    QTreeWidgetItem* item = tree->viewport()->rect().contains(at) ? tree->itemAt(at) : nullptr;
    if (pFlags) *pFlags = tree->HitFlags(item, at);
    return HandleOf(item);
}
