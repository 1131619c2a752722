#pragma once
// The kernel's menu 20001: the context menus of the object view, one submenu per kind of entry
// clicked, and the template of a device type's variant popup.
//   0 "Devices"       the "Devices" group: New device > Automatic (grayed until the object
//                     window fills in the device types), Add header, Paste
//   1 "Record"        the "Records" group: Add header, Paste
//   2 "Record"        a record or a heading: Open, Add header, Copy, Cut, Paste, Delete
//   3 "Device"        a device: Open, Receive data, Receive profiles, Install, Connect,
//                     Add header, Copy, Cut, Paste, Delete
//   4 "Device types"  one placeholder item, replaced by the variants (CDeviceType)

#include "framework/core/Resources.h"

// Commands of the object window.
inline constexpr unsigned ID_ZUVI_OPEN_TRADOC = 48074;
inline constexpr unsigned ID_ZUVI_DELETE_TRADOC = 48075;
inline constexpr unsigned ID_ZUVI_ADD_DIR = 48076;
inline constexpr unsigned ID_ZUVI_EVENTS_REPORT = 48077; // the main program's menu only
inline constexpr unsigned ID_ZUVI_TRSET_MODEM = 48078;
inline constexpr unsigned ID_ZUVI_NEW_DEVICE_AUTO = 48129;
// One command per device type, by table index; the range serves the first 16 types.
inline constexpr unsigned ID_ZUVI_NEW_DEVICE_FIRST = 48130;
inline constexpr unsigned ID_ZUVI_NEW_DEVICE_LAST = 48145;
inline constexpr unsigned ID_ZUVI_TRSET_INSTALL = 48146;
inline constexpr unsigned ID_ZUVI_RECEIVE_PROFILE = 48147;
inline constexpr unsigned ID_ZUVI_RECEIVE_DATA = 48165;
inline constexpr unsigned ID_ZUVI_SET_DEVICE_MODE = 48168; // the main program's menu only

// Submenus of menu 20001 (the variant template is DEVTYPE_MENU_SUBMENU).
inline constexpr int ZUVI_MENU_DEVICES = 0;
inline constexpr int ZUVI_MENU_RECORDS = 1;
inline constexpr int ZUVI_MENU_RECORD = 2;
inline constexpr int ZUVI_MENU_DEVICE = 3;

// Registers menu 20001 in a module.
void AddObjectMenu(fw::ResourceModule& module);
