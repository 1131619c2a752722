/*
 * Builds menu descriptions as plain values and stores them, like accelerator tables and toolbars,
 * under an id in a resource module, from which CMenu::LoadMenu makes the widgets.
 */
#include "framework/gui/MenuResources.h"

#include "framework/gui/Menu.h"

namespace fw {

MenuItemResource Item(const char* utf8Text, UINT id, UINT flags) {
    MenuItemResource item;
    // Null text counts as empty; if the id is 0 too, LoadMenu makes a separator of the entry.
    item.text = CString::FromUtf8(utf8Text ? utf8Text : "");
    item.id = id;
    item.flags = flags;
    return item;
}

MenuItemResource Popup(const char* utf8Text, std::initializer_list<MenuItemResource> items,
                       UINT flags) {
    MenuItemResource item;
    item.text = CString::FromUtf8(utf8Text ? utf8Text : "");
    // Set here so that a popup with an empty list is still built as a submenu.
    item.flags = flags | MF_POPUP;
    item.popup.assign(items.begin(), items.end());
    return item;
}

MenuItemResource Separator() {
    MenuItemResource item;
    item.flags = MF_SEPARATOR;
    return item;
}

void AddMenu(ResourceModule& module, unsigned id, std::initializer_list<MenuItemResource> items) {
    module.Add<MenuResource>(id, MenuResource{std::vector<MenuItemResource>(items)});
}

void AddAccelerators(ResourceModule& module, unsigned id, std::initializer_list<Accelerator> list) {
    module.Add<AcceleratorResource>(id, AcceleratorResource{std::vector<Accelerator>(list)});
}

void AddToolBar(ResourceModule& module, unsigned id, std::initializer_list<UINT> buttons) {
    module.Add<ToolBarResource>(id, ToolBarResource{std::vector<UINT>(buttons)});
}

} // namespace fw
