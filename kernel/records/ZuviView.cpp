/*
 * Shows the document's entries as a tree with check boxes and keeps each box in step with the
 * entry's EMEF_SELECTED flag. SetEmesToTree builds the tree from the entry list; after that the
 * document adds and removes single items through InsertEmeItem and DeleteEmeItem. Entry and item
 * point at each other, through m_hTreeItem and the item's lParam, and code that replaces an item
 * must renew both. Clicks change the flags first and then redraw the boxes from them, while a
 * change of a box is written back to its flag. The entries belong to the document and can outlive
 * the tree, so their handles are cleared when the window goes.
 */
#include "kernel/records/ZuviView.h"

#include "framework/gui/IconResources.h"
#include "framework/gui/InputState.h"
#include "framework/gui/Menu.h"
#include "framework/gui/WinApp.h"
#include "kernel/records/DeviceType.h"
#include "kernel/records/EmeItem.h"
#include "kernel/records/ObjectMenu.h"
#include "kernel/records/ZuviDoc.h"
#include "kernel/records/ZuviViewRules.h"

#include <map>
#include <vector>

IMPLEMENT_DYNCREATE(CZuviView, CTreeView)

BEGIN_MESSAGE_MAP(CZuviView, CTreeView)
ON_NOTIFY(TVN_SELCHANGING, AFX_IDW_TREEVIEW, OnSelchanging)
ON_NOTIFY(TVN_ITEMCHANGED, AFX_IDW_TREEVIEW, OnCheckChanged)
ON_NOTIFY(NM_RCLICK, AFX_IDW_TREEVIEW, OnRightClick)
ON_NOTIFY(NM_DBLCLK, AFX_IDW_TREEVIEW, OnDblClick)
END_MESSAGE_MAP()

namespace {

constexpr UINT kItemMask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE;
constexpr UINT kStateMask = TVIS_BOLD | TVIS_EXPANDED | TVIS_STATEIMAGEMASK;

CEmeItem* EntryOf(LPARAM data) {
    return reinterpret_cast<CEmeItem*>(data);
}

// The cache key is the whole id but the resource is found by its low 16 bits, so 0x10005 and 0x5
// load the same icon into two cache entries. An icon that came back null is cached as well and not
// tried again.
QIcon IconOf(std::map<DWORD, QIcon>& cache, DWORD id) {
    const auto found = cache.find(id);
    if (found != cache.end()) return found->second;
    return cache.emplace(id, fw::LoadIconResource(id & 0xFFFF)).first->second;
}

} // namespace

CZuviView::CZuviView() = default;

CZuviView::~CZuviView() = default;

// Null without a document or with one of another class; callers have to check.
CZuviDoc* CZuviView::GetZuviDoc() const {
    return dynamic_cast<CZuviDoc*>(GetDocument());
}

int CZuviView::SubMenuFor(const CEmeItem& entry) {
    if (entry.IsGroup()) return entry.IsDevice() ? ZUVI_MENU_DEVICES : ZUVI_MENU_RECORDS;
    // Groups are dealt with above, so this is for plain entries and headings. A heading gets the
    // record menu even when it is marked as a device.
    return entry.IsDevice() && !entry.IsHeading() ? ZUVI_MENU_DEVICE : ZUVI_MENU_RECORD;
}

UINT CZuviView::StateOf(const CEmeItem& entry) {
    // The macro shifts the index to bit 12: 0x2000 shows a checked box, 0x1000 an empty one.
    return INDEXTOSTATEIMAGEMASK((entry.m_wFlags & EMEF_SELECTED) ? 2 : 1);
}

int CZuviView::AddEntryIcon(const CEmeItem& entry) {
    QIcon icon = IconOf(m_icons, entry.m_dwIcon);
    if (icon.isNull()) icon = IconOf(m_icons, entry.IsDevice() ? EME_ICON_DEVICE : EME_ICON_RECORD);
    // An image is added for each call, even when the icon is in the list already. SetEmesToTree
    // relies on this to use the entry's index as its image index.
    return m_pImages->Add(icon);
}

void CZuviView::OnInitialUpdate() {
    CTreeView::OnInitialUpdate();
    // Set before the first item goes in, so that the state images given at insertion have boxes to
    // show.
    GetTreeCtrl().ModifyStyle(0, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_CHECKBOXES);
    SetEmesToTree();
}

void CZuviView::SetEmesToTree() {
    CZuviDoc* doc = GetZuviDoc();
    CTreeCtrl& tree = GetTreeCtrl();
    tree.DeleteAllItems();
    // The tree only borrows the list, so it must let go of it before the assignment below destroys
    // it.
    tree.SetImageList(nullptr); // the old list goes
    const int count = doc ? doc->GetEmeCount() : 0;
    m_pImages = std::make_unique<CImageList>();
    m_pImages->Create(16, 16, ILC_COLOR32 | ILC_MASK, count, 16);
    std::vector<int> depths(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        CEmeItem* entry = doc->GetEme(i);
        entry->m_hTreeItem = nullptr;
        depths[static_cast<size_t>(i)] = entry->m_nDepth;
        AddEntryIcon(*entry); // image i
    }
    tree.SetImageList(m_pImages.get());
    const std::vector<int> parents = kex::TreeParents(depths);
    for (int i = 0; i < count; ++i) {
        CEmeItem* entry = doc->GetEme(i);
        const int parent = parents[static_cast<size_t>(i)];
        // A parent must stand before its children in the list: its handle was cleared above and is
        // set only in its own round.
        const HTREEITEM under = parent >= 0 ? doc->GetEme(parent)->m_hTreeItem : TVI_ROOT;
        const UINT state = (parent < 0 ? TVIS_BOLD : 0) | TVIS_EXPANDED | StateOf(*entry);
        entry->m_hTreeItem =
            tree.InsertItem(kItemMask, entry->GetWorkName(), i, i, state, kStateMask,
                            reinterpret_cast<LPARAM>(entry), under, TVI_LAST);
    }
    // Expanded once the children are there.
    for (int i = 0; i < count; ++i) tree.Expand(doc->GetEme(i)->m_hTreeItem, TVE_EXPAND);
}

void CZuviView::SetTreeFromEmes() {
    CZuviDoc* doc = GetZuviDoc();
    if (!doc) return;
    CTreeCtrl& tree = GetTreeCtrl();
    for (int i = 0; i < doc->GetEmeCount(); ++i) {
        const CEmeItem* entry = doc->GetEme(i);
        // Only the state image bits are touched, so bold and expanded stay as they are. If the
        // tree reports the change to OnCheckChanged, that writes back the value the flag already
        // has.
        if (entry->m_hTreeItem)
            tree.SetItemState(entry->m_hTreeItem, StateOf(*entry), TVIS_STATEIMAGEMASK);
    }
}

void CZuviView::GetEmesFromTree() {
    CZuviDoc* doc = GetZuviDoc();
    if (!doc) return;
    CTreeCtrl& tree = GetTreeCtrl();
    for (int i = 0; i < doc->GetEmeCount(); ++i) {
        CEmeItem* entry = doc->GetEme(i);
        if (!entry->m_hTreeItem) continue;
        // The shift undoes the one in StateOf: 0x1000 gives 1 and clears the flag. Any other
        // image, including none at all, counts as selected.
        const UINT image = tree.GetItemState(entry->m_hTreeItem, TVIS_STATEIMAGEMASK) >> 12;
        if (image == 1)
            entry->m_wFlags &= static_cast<WORD>(~EMEF_SELECTED);
        else
            entry->m_wFlags |= EMEF_SELECTED;
    }
}

void CZuviView::FillTrackMenu(CMenu* pMenu, int nSubMenu, CPoint point) {
    CMenu* popup = pMenu ? pMenu->GetSubMenu(nSubMenu) : nullptr;
    if (!popup) return;
    // The point is in screen coordinates. The main window owns the popup, so the chosen command
    // goes there and not to this view.
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, AfxGetMainWnd());
}

void CZuviView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
    CTreeView::OnUpdate(pSender, lHint, pHint);
}

void CZuviView::OnDraw(CDC*) {}

void CZuviView::OnDestroy() {
    // The entries outlive the tree when the document stays.
    if (CZuviDoc* doc = GetZuviDoc())
        for (int i = 0; i < doc->GetEmeCount(); ++i) doc->GetEme(i)->m_hTreeItem = nullptr;
    // The handles are cleared before the base class runs, while the document can still be reached.
    CTreeView::OnDestroy();
}

// ---- the document's tree steps ----------------------------------------------------------------

fw::TreeItemHandle* CZuviView::InsertEmeItem(fw::TreeItemHandle* parent, const CEmeItem& entry) {
    // Without an image list the tree has not been built yet, and a later SetEmesToTree will show
    // the entry.
    if (!m_pImages) return nullptr;
    const int image = AddEntryIcon(entry);
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM item = tree.InsertItem(kItemMask, entry.GetWorkName(), image, image, StateOf(entry),
                                     TVIS_STATEIMAGEMASK,
                                     reinterpret_cast<LPARAM>(const_cast<CEmeItem*>(&entry)),
                                     parent ? parent : TVI_ROOT, TVI_LAST);
    // Expanded after the insertion, because an item without children cannot be expanded. The entry
    // is const here, so storing the returned handle in it is left to the caller.
    if (parent) tree.Expand(parent, TVE_EXPAND);
    return item;
}

// Copies an item with everything below it to a new place and points the entries at the copies. The
// source items stay where they are, so the caller can go on walking them and must delete them
// afterwards.
HTREEITEM CZuviView::MoveBranch(HTREEITEM from, HTREEITEM parent, HTREEITEM after) {
    CTreeCtrl& tree = GetTreeCtrl();
    int image = 0, selected = 0;
    tree.GetItemImage(from, image, selected);
    const UINT state = tree.GetItemState(from, TVIS_BOLD | TVIS_STATEIMAGEMASK);
    const DWORD_PTR data = tree.GetItemData(from);
    HTREEITEM item =
        tree.InsertItem(kItemMask, tree.GetItemText(from), image, selected, state,
                        TVIS_BOLD | TVIS_STATEIMAGEMASK, static_cast<LPARAM>(data), parent, after);
    if (CEmeItem* entry = EntryOf(static_cast<LPARAM>(data))) entry->m_hTreeItem = item;
    for (HTREEITEM child = tree.GetChildItem(from); child; child = tree.GetNextSiblingItem(child))
        MoveBranch(child, item, TVI_LAST);
    // Done last, when the copied children are in place; an item that was collapsed stays so.
    if (tree.GetItemState(from, TVIS_EXPANDED)) tree.Expand(item, TVE_EXPAND);
    return item;
}

void CZuviView::DeleteEmeItem(fw::TreeItemHandle* item) {
    if (!item) return;
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM parent = tree.GetParentItem(item);
    // The first child goes directly behind the item and each further one behind the copy before
    // it. Deleting X with children A and B from "X, Y" gives "X, A, B, Y" and then "A, B, Y".
    HTREEITEM after = item;
    for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child))
        after = MoveBranch(child, parent ? parent : TVI_ROOT, after);
    // Takes the original children along, which no entry points at any more.
    tree.DeleteItem(item);
}

// ---- the user's clicks ------------------------------------------------------------------------

void CZuviView::OnSelchanging(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0; // the tree's own selection always moves
    CZuviDoc* doc = GetZuviDoc();
    if (!doc) return;
    const auto* nm = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
    // The item's pointer is looked up in the document first; an item that belongs to no entry
    // changes nothing.
    const int clicked = doc->GetEmeIndex(EntryOf(nm->itemNew.lParam));
    if (clicked < 0) return;
    // Stays -1 when nothing was selected before, as on the first click, so a range has no starting
    // point.
    const int previous = nm->itemOld.hItem ? doc->GetEmeIndex(EntryOf(nm->itemOld.lParam)) : -1;
    const int count = doc->GetEmeCount();
    std::vector<int> depths(static_cast<size_t>(count));
    std::vector<char> selected(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        depths[static_cast<size_t>(i)] = doc->GetEme(i)->m_nDepth;
        selected[static_cast<size_t>(i)] = (doc->GetEme(i)->m_wFlags & EMEF_SELECTED) ? 1 : 0;
    }
    // The rules work on plain arrays in list order and change `selected` in place. A negative
    // GetKeyState means that the key is down.
    kex::SelectOnClick(depths, selected, previous, clicked, GetKeyState(VK_CONTROL) < 0,
                       GetKeyState(VK_SHIFT) < 0);
    for (int i = 0; i < count; ++i) {
        CEmeItem* entry = doc->GetEme(i);
        if (selected[static_cast<size_t>(i)])
            entry->m_wFlags |= EMEF_SELECTED;
        else
            entry->m_wFlags &= static_cast<WORD>(~EMEF_SELECTED);
    }
    SetTreeFromEmes();
}

void CZuviView::OnCheckChanged(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    CZuviDoc* doc = GetZuviDoc();
    const auto* nm = reinterpret_cast<const NMTVITEMCHANGE*>(pNMHDR);
    CEmeItem* entry = EntryOf(nm->lParam);
    // The pointer is used as an entry only once the document has been found to hold it.
    if (!doc || doc->GetEmeIndex(entry) < 0) return;
    // The box is the selection: what it shows now is what the commands take.
    if ((nm->uStateNew >> 12) == 1)
        entry->m_wFlags &= static_cast<WORD>(~EMEF_SELECTED);
    else
        entry->m_wFlags |= EMEF_SELECTED;
}

void CZuviView::OnRightClick(NMHDR*, LRESULT* pResult) {
    *pResult = 1;
    CZuviDoc* doc = GetZuviDoc();
    CTreeCtrl& tree = GetTreeCtrl();
    const CPoint at = fw::MessagePoint();
    // The hit test needs client coordinates, while the menu is placed by the screen point, so both
    // are kept.
    CPoint local = at;
    tree.ScreenToClient(&local);
    UINT flags = 0;
    HTREEITEM item = tree.HitTest(local, &flags);
    CEmeItem* entry = item && (flags & TVHT_ONITEM) ? EntryOf(tree.GetItemData(item)) : nullptr;
    // A click beside the items arrives here with a null entry, so GetEmeIndex has to answer that
    // with a negative index.
    if (!doc || doc->GetEmeIndex(entry) < 0) return;
    // The clicked entry replaces the whole selection, so a command from the menu meets this entry
    // alone, even if several were selected before.
    for (int i = 0; i < doc->GetEmeCount(); ++i)
        doc->GetEme(i)->m_wFlags &= static_cast<WORD>(~EMEF_SELECTED);
    entry->m_wFlags |= EMEF_SELECTED;
    SetTreeFromEmes();
    CMenu menu;
    if (!menu.LoadMenu(IDR_DEVTYPE_MENU)) return;
    FillTrackMenu(&menu, SubMenuFor(*entry), at);
    menu.DestroyMenu();
}

void CZuviView::OnDblClick(NMHDR*, LRESULT* pResult) {
    *pResult = 0;
    // The clicked item is not passed on; what is opened is up to the document.
    if (CZuviDoc* doc = GetZuviDoc()) doc->OpenTracData(-1, 1);
}
