#pragma once
// The main program's own resource, string and command ids (its resources lie in 100-105 and
// 101-203, its commands are 32800, 32801 and 1002 beside the ones it shares with the kernel).

#include "framework/core/WinTypes.h"

// Menus, accelerators, toolbar and icon of the main frame (101), the object windows (103), the
// report windows (104) and the common graph's window (105).
inline constexpr UINT IDR_KEXAL_MAINFRAME = 101;
inline constexpr UINT IDR_KEXAL_COMMON_GRAPH = 105;

// The About dialog and its version line.
inline constexpr UINT IDD_KEXAL_ABOUT = 100;
inline constexpr UINT IDC_KEXAL_ABOUT_VERSION = 1001;

// Strings.
inline constexpr UINT IDS_KEXAL_RANGES_CAPTION = 201; // "Standardní rozsahy zobrazení"
inline constexpr UINT IDS_KEXAL_VERSION = 203;        // "Kexal32 Verze "
inline constexpr UINT IDS_KEXAL_NO_DEVICE = 204;      // "Objekt|Objekt nemá žádný přístroj."

// The status bar's panes beside the message pane; their strings (blanks) give their widths.
inline constexpr UINT ID_KEXAL_PANE_NODE = 59138;
inline constexpr UINT ID_KEXAL_PANE_RECORD = 59140;
inline constexpr UINT ID_KEXAL_PANE_NAME = 59141;

// Commands of the main program.
inline constexpr UINT ID_KEXAL_END_COMMAND_LINE = 1002; // destroys the main window
inline constexpr UINT ID_KEXAL_IMPORT_NETWORK = 32800;
inline constexpr UINT ID_KEXAL_AUTO_UPGRADE = 32801;

// Commands the main program shares with the kernel.
inline constexpr UINT ID_KEXAL_OBJECT_BAR = 48011; // also the object manager bar's id
inline constexpr UINT ID_KEXAL_STANDARD_RANGES = 48015;
inline constexpr UINT ID_KEXAL_ENVIRONMENT = 48016;
inline constexpr UINT ID_KEXAL_RECEPTION_PROPERTIES = 48017;
inline constexpr UINT ID_KEXAL_COMMUNICATION = 48018;
inline constexpr UINT ID_KEXAL_OPEN_VIA_REGISTER = 48019;
inline constexpr UINT ID_KEXAL_CARD_MANAGER = 48020;
inline constexpr UINT ID_KEXAL_COMMON_GRAPH = 48021;
inline constexpr UINT ID_KEXAL_NEW_DIR = 48157;
inline constexpr UINT ID_KEXAL_DELETE_DIR = 48158;
inline constexpr UINT ID_KEXAL_UPGRADE_DIR = 48159;
inline constexpr UINT ID_KEXAL_PROPS_DIR = 48160;
inline constexpr UINT ID_KEXAL_NEW_OBJECT_FILE = 48161;
inline constexpr UINT ID_KEXAL_OPEN_FILE = 48162;
inline constexpr UINT ID_KEXAL_DELETE_FILE = 48163;
inline constexpr UINT ID_KEXAL_PROPS_FILE = 48164;
inline constexpr UINT ID_KEXAL_CONNECT_DIR = 48212;
inline constexpr UINT ID_KEXAL_ZOOM_IN = 48202;
inline constexpr UINT ID_KEXAL_ZOOM_OUT = 48203;
