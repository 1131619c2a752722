/*
 * Builds one menu resource with five submenus as a single nested initializer and adds it to the
 * given module. Other code picks a submenu by its position, through the ZUVI_MENU_* constants, so
 * a popup inserted or moved here needs those numbers changed with it.
 */
#include "kernel/records/ObjectMenu.h"

#include "framework/gui/Menu.h"
#include "framework/gui/MenuResources.h"
#include "framework/gui/StdIds.h"
#include "kernel/records/DeviceType.h"

void AddObjectMenu(fw::ResourceModule& module) {
    using fw::Item;
    using fw::Popup;
    using fw::Separator;
    // Two popups share the title "Record", so only their positions 1 and 2 tell them apart. Add
    // header and Paste stand in the first four popups under the same ids; a command that arrives
    // does not say which popup it came from.
    fw::AddMenu(
        module, IDR_DEVTYPE_MENU,
        {Popup("Devices",
               {Popup("New device", {Item("Automatic", ID_ZUVI_NEW_DEVICE_AUTO, MF_GRAYED)}),
                Item("Add &header", ID_ZUVI_ADD_DIR), Item("&Paste\tCtrl+V", ID_EDIT_PASTE)}),
         Popup("Record",
               {Item("Add &header", ID_ZUVI_ADD_DIR), Item("&Paste\tCtrl+V", ID_EDIT_PASTE)}),
         Popup("Record", {Item("&Open", ID_ZUVI_OPEN_TRADOC), Separator(),
                          Item("Add &header", ID_ZUVI_ADD_DIR), Separator(),
                          Item("&Copy\tCtrl+C", ID_EDIT_COPY), Item("&Cut\tCtrl+X", ID_EDIT_CUT),
                          Item("&Paste\tCtrl+V", ID_EDIT_PASTE), Separator(),
                          Item("&Delete", ID_ZUVI_DELETE_TRADOC)}),
         Popup("Device",
               {Item("&Open", ID_ZUVI_OPEN_TRADOC), Separator(),
                Item("Receive data", ID_ZUVI_RECEIVE_DATA),
                Item("Receive profiles", ID_ZUVI_RECEIVE_PROFILE),
                Item("Install", ID_ZUVI_TRSET_INSTALL), Item("Connect", ID_ZUVI_TRSET_MODEM),
                Separator(), Item("Add &header", ID_ZUVI_ADD_DIR), Separator(),
                Item("&Copy\tCtrl+C", ID_EDIT_COPY), Item("&Cut\tCtrl+X", ID_EDIT_CUT),
                Item("&Paste\tCtrl+V", ID_EDIT_PASTE), Separator(),
                Item("&Delete", ID_ZUVI_DELETE_TRADOC)}),
         Popup("Device types", {Item("Unknown", ID_DEVTYPE_VARIANT_FIRST)})});
}
