/*
 * Wraps QMenu in the CMenu interface and carries a chosen command to a window. Items are QActions
 * whose data holds the command id, while the bound CMenu, the target window and the tracking mark
 * are dynamic properties on the QMenu. Opening a menu made here runs UpdateMenuItems through
 * aboutToShow; triggering an item runs OnActionTriggered, which finds the target up the parent
 * chain and calls RouteUserCommand. While TrackPopupMenu shows a menu, that path stays silent and
 * TrackPopupMenu delivers the choice itself. Qt parents decide ownership: a popup belongs to the
 * menu it was added to.
 */
#include "framework/gui/Menu.h"

#include "framework/core/Resources.h"
#include "framework/gui/BusyState.h"
#include "framework/gui/CmdUI.h"
#include "framework/gui/FrameWnd.h"
#include "framework/gui/MenuResources.h"
#include "framework/gui/QtText.h"
#include "framework/gui/WinApp.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QVariant>

#include <vector>

namespace {

// Holds the address of the CMenu bound to the menu; when unset, FromHandle makes a wrapper.
const char* const kWrapper = "fwCMenu";
const char* const kTarget = "fwMenuTarget";
const char* const kTracking = "fwMenuTracking";
constexpr UINT kNoItem = 0xFFFFFFFFu;

fw::PopupChooser g_chooser = nullptr;

// Owns the wrapper of a menu that was not made by a CMenu: deleted with the menu.
class WrapperHolder final : public QObject {
public:
    // Being a QObject child of the menu is what deletes the holder together with it.
    WrapperHolder(QMenu* menu) : QObject(menu) {}
    ~WrapperHolder() override {
        // This runs while the menu is being destroyed. Detach leaves the wrapper without a menu,
        // so the DestroyMenu in its destructor returns at once.
        if (wrapper) wrapper->Detach();
    }
    std::unique_ptr<CMenu> wrapper;
};

// Whether the menu or one it hangs in is being shown by TrackPopupMenu, which sends the choice.
bool IsTracked(const QMenu* menu) {
    // The mark sits only on the menu given to TrackPopupMenu, so a choice made in a nested popup
    // is recognised by climbing through the parent menus.
    for (const QObject* o = menu; o && qobject_cast<const QMenu*>(o); o = o->parent())
        if (o->property(kTracking).toBool()) return true;
    return false;
}

void OnActionTriggered(QAction* action) {
    const UINT id = action->data().toUInt();
    // An action without data reads as 0, which stands for no command.
    if (id == 0) return;
    QMenu* menu = qobject_cast<QMenu*>(action->parent());
    // TrackPopupMenu sends the choice from the result of exec; going on here would run the command
    // twice.
    if (menu && IsTracked(menu)) return;
    CWnd* target = menu ? fw::MenuTarget(menu) : nullptr;
    if (!target) target = AfxGetMainWnd();
    fw::RouteUserCommand(target, id);
}

// Makes the action as a child of the menu but does not insert it; the caller does that.
// MF_SEPARATOR wins over the other flags, and with MF_POPUP the id is read as a QMenu pointer.
QAction* NewItemAction(QMenu* menu, UINT nFlags, UINT_PTR nIDNewItem, const char* text) {
    auto* action = new QAction(menu);
    if (nFlags & MF_SEPARATOR) {
        action->setSeparator(true);
        return action;
    }
    action->setText(fw::ToQString(text ? text : ""));
    if (nFlags & MF_POPUP) {
        auto* sub = reinterpret_cast<QMenu*>(nIDNewItem);
        if (sub) {
            // Reparenting hands over ownership and links the popup into the chain that MenuTarget
            // and IsTracked climb. The flags are passed along because setParent without them would
            // drop the popup window type.
            sub->setParent(menu, sub->windowFlags());
            sub->setTitle(action->text());
            action->setMenu(sub);
        }
    } else {
        action->setData(static_cast<uint>(nIDNewItem));
        // The command's prompt ("status text\ntool tip") shows in the status bar on hovering.
        CString prompt;
        if (LoadString(prompt, static_cast<unsigned>(nIDNewItem))) {
            // For "Opens a file\nOpen" the break is at index 12, so the first 12 characters become
            // the status tip; without a break the whole prompt does.
            const int nl = prompt.Find('\n');
            action->setStatusTip(fw::ToQString(nl >= 0 ? prompt.Left(nl) : prompt));
        }
        QObject::connect(action, &QAction::triggered, action,
                         [action] { OnActionTriggered(action); });
    }
    if (nFlags & MF_CHECKED) {
        // Only a checkable action can be checked, so this comes first. Other items stay
        // non-checkable, because Qt toggles a checkable action by itself on a click.
        action->setCheckable(true);
        action->setChecked(true);
    }
    action->setEnabled(!(nFlags & (MF_GRAYED | MF_DISABLED)));
    return action;
}

QMenu* NewMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    // The wrapper is looked up at each opening, not captured here, since a CMenu is attached only
    // after this function returns.
    QObject::connect(menu, &QMenu::aboutToShow, menu,
                     [menu] { fw::UpdateMenuItems(CMenu::FromHandle(menu)); });
    return menu;
}

void Build(QMenu* menu, const std::vector<fw::MenuItemResource>& items) {
    for (const fw::MenuItemResource& item : items) {
        // Either sign is enough, so a popup with no entries still becomes a submenu.
        if (!item.popup.empty() || (item.flags & MF_POPUP)) {
            QMenu* sub = NewMenu(menu);
            Build(sub, item.popup);
            menu->addAction(NewItemAction(menu, item.flags | MF_POPUP,
                                          reinterpret_cast<UINT_PTR>(sub), item.text));
        } else {
            // An entry with neither text nor id becomes a separator even when its flags do not say
            // so.
            const UINT flags = item.text.IsEmpty() && item.id == 0 ? MF_SEPARATOR : item.flags;
            menu->addAction(NewItemAction(menu, flags, item.id, item.text));
        }
    }
}

} // namespace

CMenu::~CMenu() {
    DestroyMenu();
}

CMenu* CMenu::FromHandle(QMenu* menu) {
    if (!menu) return nullptr;
    const QVariant v = menu->property(kWrapper);
    if (v.isValid()) return reinterpret_cast<CMenu*>(v.value<quintptr>());
    // The holder belongs to the menu from here on; Attach below records the wrapper in the
    // property, so the next call returns the same one.
    auto* holder = new WrapperHolder(menu);
    holder->wrapper = std::make_unique<CMenu>();
    holder->wrapper->Attach(menu);
    return holder->wrapper.get();
}

BOOL CMenu::Attach(QMenu* menu) {
    if (!menu || m_hMenu) return FALSE;
    m_hMenu = menu;
    m_bOwns = false;
    menu->setProperty(kWrapper, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
    return TRUE;
}

QMenu* CMenu::Detach() {
    QMenu* menu = m_hMenu;
    // The link is cleared only if it still names this wrapper; a CMenu attached to the same menu
    // later keeps its own.
    if (menu && menu->property(kWrapper).value<quintptr>() == reinterpret_cast<quintptr>(this))
        menu->setProperty(kWrapper, QVariant());
    m_hMenu = nullptr;
    m_bOwns = false;
    return menu;
}

BOOL CMenu::CreateMenu() {
    return CreatePopupMenu();
}

BOOL CMenu::CreatePopupMenu() {
    if (m_hMenu) return FALSE;
    Attach(NewMenu(nullptr));
    // Set after Attach, which resets it to false.
    m_bOwns = true;
    return TRUE;
}

BOOL CMenu::LoadMenu(UINT nIDResource) {
    const auto* res = fw::FindResource<fw::MenuResource>(nIDResource);
    if (!res || m_hMenu) return FALSE;
    CreatePopupMenu();
    Build(m_hMenu, res->items);
    return TRUE;
}

BOOL CMenu::DestroyMenu() {
    if (!m_hMenu) return FALSE;
    // Read before Detach, which clears the flag.
    const bool owns = m_bOwns;
    QMenu* menu = Detach();
    // A menu another one took as its popup goes with that one.
    if (owns && !menu->parent()) delete menu;
    return TRUE;
}

QAction* CMenu::ItemAction(UINT nItem, UINT nFlags) const {
    if (!m_hMenu) return nullptr;
    // Positions count separators and popups too.
    const QList<QAction*> actions = m_hMenu->actions();
    if (nFlags & MF_BYPOSITION)
        return nItem < static_cast<UINT>(actions.size()) ? actions[static_cast<int>(nItem)]
                                                         : nullptr;
    // By command: this menu's items, then its popups' (depth first), as the platform does.
    for (QAction* a : actions)
        if (!a->menu() && !a->isSeparator() && a->data().toUInt() == nItem) return a;
    // Popups are searched only after all direct items, so with a duplicate id the item of this
    // menu wins over one inside an earlier popup.
    for (QAction* a : actions) {
        if (a->menu()) {
            if (QAction* found = CMenu::FromHandle(a->menu())->ItemAction(nItem, nFlags))
                return found;
        }
    }
    return nullptr;
}

UINT CMenu::GetMenuItemCount() const {
    return m_hMenu ? static_cast<UINT>(m_hMenu->actions().size()) : kNoItem;
}

UINT CMenu::GetMenuItemID(int nPos) const {
    QAction* a = nPos < 0 ? nullptr : ItemAction(static_cast<UINT>(nPos), MF_BYPOSITION);
    if (!a || a->menu()) return kNoItem;
    return a->isSeparator() ? 0 : a->data().toUInt();
}

CMenu* CMenu::GetSubMenu(int nPos) const {
    QAction* a = nPos < 0 ? nullptr : ItemAction(static_cast<UINT>(nPos), MF_BYPOSITION);
    return a && a->menu() ? FromHandle(a->menu()) : nullptr;
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const {
    QAction* a = ItemAction(nID, nFlags);
    if (!a) return kNoItem;
    UINT state = 0;
    if (!a->isEnabled()) state |= MF_GRAYED;
    if (a->isChecked()) state |= MF_CHECKED;
    if (a->isSeparator()) state |= MF_SEPARATOR;
    // The entry count of the popup goes in from bit 8 up: three entries give 0x0310. Eight give
    // 0x0810, where 0x0800 belongs to the count, so MF_POPUP decides how the higher bits read.
    if (a->menu()) state |= MF_POPUP | (static_cast<UINT>(a->menu()->actions().size()) << 8);
    return state;
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
    QAction* a = ItemAction(nIDItem, nFlags);
    rString = a ? fw::FromQString(a->text()) : CString();
    return rString.GetLength();
}

UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck) {
    // The one argument carries both the lookup mode (MF_BYPOSITION) and the new state.
    QAction* a = ItemAction(nIDCheckItem, nCheck);
    if (!a) return kNoItem;
    const UINT old = a->isChecked() ? MF_CHECKED : MF_UNCHECKED;
    const bool on = (nCheck & MF_CHECKED) != 0;
    if (on) a->setCheckable(true);
    a->setChecked(on);
    // Done after the mark is cleared, so that a click cannot toggle the item by itself.
    if (!on) a->setCheckable(false);
    return old;
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) {
    QAction* a = ItemAction(nIDEnableItem, nEnable);
    if (!a) return kNoItem;
    const UINT old = a->isEnabled() ? MF_ENABLED : MF_GRAYED;
    // MF_ENABLED is 0, so enabling means that neither of the two bits is given; both lead to the
    // same disabled state.
    a->setEnabled(!(nEnable & (MF_GRAYED | MF_DISABLED)));
    return old;
}

BOOL CMenu::SetItemText(UINT nItem, UINT nFlags, const char* lpszText) {
    QAction* a = ItemAction(nItem, nFlags);
    if (!a) return FALSE;
    a->setText(fw::ToQString(lpszText ? lpszText : ""));
    return TRUE;
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, const char* lpszNewItem) {
    if (!m_hMenu) return FALSE;
    m_hMenu->addAction(NewItemAction(m_hMenu, nFlags, nIDNewItem, lpszNewItem));
    return TRUE;
}

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, const char* lpszNewItem) {
    if (!m_hMenu) return FALSE;
    // The item to insert before; none (or a position past the end) appends.
    QAction* before = nullptr;
    QMenu* owner = m_hMenu;
    if (nFlags & MF_BYPOSITION) {
        before = ItemAction(nPosition, MF_BYPOSITION);
    } else if ((before = ItemAction(nPosition, MF_BYCOMMAND))) {
        // A command lookup may find the item in a nested popup. The new action must go into the
        // menu that holds it, which is the parent the action was made with.
        owner = qobject_cast<QMenu*>(before->parent());
        if (!owner) owner = m_hMenu;
    }
    QAction* action = NewItemAction(owner, nFlags, nIDNewItem, lpszNewItem);
    owner->insertAction(before, action);
    return TRUE;
}

BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, const char* lpszNewItem) {
    QAction* a = ItemAction(nPosition, nFlags);
    if (!a) return FALSE;
    // Rewrites the item in place, keeping its position; a change into a popup or separator is
    // refused with nothing altered.
    if (!(nFlags & (MF_POPUP | MF_SEPARATOR))) {
        a->setData(static_cast<uint>(nIDNewItem));
        a->setText(fw::ToQString(lpszNewItem ? lpszNewItem : ""));
        a->setEnabled(!(nFlags & (MF_GRAYED | MF_DISABLED)));
        return TRUE;
    }
    return FALSE;
}

BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags) {
    QAction* a = ItemAction(nPosition, nFlags);
    if (!a) return FALSE;
    // The popup is a child of the menu, not of the action, so deleting the action alone would
    // leave it behind.
    if (QMenu* sub = a->menu()) sub->deleteLater();
    if (auto* owner = qobject_cast<QMenu*>(a->parent())) owner->removeAction(a);
    delete a;
    return TRUE;
}

BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags) {
    QAction* a = ItemAction(nPosition, nFlags);
    if (!a) return FALSE;
    if (QMenu* sub = a->menu()) {
        // Once it has no parent, a CMenu that made the popup deletes it again in DestroyMenu.
        sub->setParent(nullptr, sub->windowFlags()); // the caller keeps the popup
        a->setMenu(nullptr);
    }
    if (auto* owner = qobject_cast<QMenu*>(a->parent())) owner->removeAction(a);
    delete a;
    return TRUE;
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, const RECT*) {
    if (!m_hMenu) return FALSE;
    // exec runs a nested event loop in which the menu may be destroyed; the pointer then turns
    // null and the restoring steps are skipped.
    QPointer<QMenu> menu = m_hMenu;
    // The window gets the update pass and the choice while the menu is shown; a menu that
    // belongs to a frame's menu bar goes back to its frame afterwards.
    const QVariant previousTarget = m_hMenu->property(kTarget);
    fw::SetMenuTarget(m_hMenu, pWnd);
    UINT chosen = 0;
    if (g_chooser) {
        // Nothing opens in this branch, so aboutToShow does not fire and the update pass is run by
        // hand.
        fw::UpdateMenuItems(this);
        chosen = g_chooser(this);
    } else {
        m_hMenu->setProperty(kTracking, true);
        QAction* a = m_hMenu->exec(QPoint(x, y));
        if (menu) menu->setProperty(kTracking, false);
        // A dismissed menu gives a null action; that, a popup's own entry and a disabled item all
        // count as no choice.
        chosen = a && !a->menu() && a->isEnabled() ? a->data().toUInt() : 0;
    }
    // If there was no target before, the invalid value removes the property, and lookups climb to
    // the parent menu again.
    if (menu) menu->setProperty(kTarget, previousTarget);
    if (nFlags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    if (chosen && pWnd) fw::RouteUserCommand(pWnd, chosen);
    return TRUE;
}

namespace fw {

void SetMenuTarget(QMenu* menu, CWnd* target) {
    // A null target is still stored as a valid value, so MenuTarget stops there and returns null
    // instead of climbing.
    if (menu) menu->setProperty(kTarget, QVariant::fromValue(reinterpret_cast<quintptr>(target)));
}

CWnd* MenuTarget(const QMenu* menu) {
    // The nearest menu with a target wins, so setting it on a top menu covers its popups; the
    // climb ends at the first parent that is not a menu.
    for (const QObject* o = menu; o; o = o->parent()) {
        if (!qobject_cast<const QMenu*>(o)) break;
        const QVariant v = o->property(kTarget);
        if (v.isValid()) return reinterpret_cast<CWnd*>(v.value<quintptr>());
    }
    return nullptr;
}

void UpdateMenuItems(CMenu* popup) {
    if (!popup || !popup->m_hMenu) return;
    CWnd* target = MenuTarget(popup->m_hMenu);
    if (!target) target = AfxGetMainWnd();
    if (!target) return;
    auto* frame = dynamic_cast<CFrameWnd*>(target);
    if (frame) {
        frame->OnInitMenuPopup(popup, 0, FALSE);
        return;
    }
    // A window that is not a frame: its own routing, items without handlers disabled.
    CCmdUI state;
    state.m_pMenu = popup;
    // The count is read anew on each turn, since an update handler may add or remove items.
    for (state.m_nIndex = 0; state.m_nIndex < popup->GetMenuItemCount(); ++state.m_nIndex) {
        state.m_nID = popup->GetMenuItemID(static_cast<int>(state.m_nIndex));
        // Skips separators (0) and popups (kNoItem), which have no command to update.
        if (state.m_nID == 0 || state.m_nID == kNoItem) continue;
        state.m_nIndexMax = popup->GetMenuItemCount();
        state.DoUpdate(target, TRUE);
    }
}

void RouteUserCommand(CWnd* target, UINT nID) {
    if (!target || !target->m_hWnd) return;
    if (!BusyState::AcceptsInput(target->m_hWnd)) return;
    // The id travels in the low 16 bits of wParam; the high word is 0, as for a menu command.
    target->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nID), 0), 0);
    if (CWinApp* app = AfxGetApp()) app->RequestIdle();
}

void SetPopupChooser(PopupChooser chooser) {
    // Null makes TrackPopupMenu open menus again.
    g_chooser = chooser;
}

} // namespace fw
