/*
 * Gives the menus, bars and frame one shared set of numbers for commands, strings, child windows
 * and style bits. Resources are looked up by these same numbers: the tool bar finds a button's
 * icon and prompt, and the status bar a pane's first text, under the command or indicator id.
 */
#pragma once
// The class framework's standard command, string and window ids, by number.

#include "framework/core/WinTypes.h"

// Zero marks a gap in the id arrays of tool bars and status bars, and the update passes skip it,
// so no real command can use it.
inline constexpr UINT ID_SEPARATOR = 0;

inline constexpr UINT ID_FILE_NEW = 0xE100;
inline constexpr UINT ID_FILE_OPEN = 0xE101;
inline constexpr UINT ID_FILE_CLOSE = 0xE102;
inline constexpr UINT ID_FILE_SAVE = 0xE103;
inline constexpr UINT ID_FILE_SAVE_AS = 0xE104;
inline constexpr UINT ID_FILE_PAGE_SETUP = 0xE105;
inline constexpr UINT ID_FILE_PRINT_SETUP = 0xE106;
inline constexpr UINT ID_FILE_PRINT = 0xE107;
inline constexpr UINT ID_FILE_PRINT_DIRECT = 0xE108;
inline constexpr UINT ID_FILE_PRINT_PREVIEW = 0xE109;
// The recent files: the menu item FILE1 stands for the whole list.
inline constexpr UINT ID_FILE_MRU_FILE1 = 0xE110;
// The list spans 16 ids, 0xE110 to 0xE11F, and ID_EDIT_CLEAR follows directly, so the range cannot
// grow upwards.
inline constexpr UINT ID_FILE_MRU_LAST = 0xE11F;
inline constexpr UINT ID_EDIT_CLEAR = 0xE120;
inline constexpr UINT ID_EDIT_COPY = 0xE122;
inline constexpr UINT ID_EDIT_CUT = 0xE123;
inline constexpr UINT ID_EDIT_PASTE = 0xE125;
inline constexpr UINT ID_EDIT_UNDO = 0xE12B;
inline constexpr UINT ID_WINDOW_NEW = 0xE130;
inline constexpr UINT ID_WINDOW_ARRANGE = 0xE131;
inline constexpr UINT ID_WINDOW_CASCADE = 0xE132;
inline constexpr UINT ID_WINDOW_TILE_HORZ = 0xE133;
inline constexpr UINT ID_WINDOW_TILE_VERT = 0xE134;
inline constexpr UINT ID_APP_ABOUT = 0xE140;
inline constexpr UINT ID_APP_EXIT = 0xE141;
inline constexpr UINT ID_NEXT_PANE = 0xE150;
inline constexpr UINT ID_PREV_PANE = 0xE151;
// This command and the next have the same numbers as the windows they concern, AFX_IDW_TOOLBAR and
// AFX_IDW_STATUS_BAR.
inline constexpr UINT ID_VIEW_TOOLBAR = 0xE800;
inline constexpr UINT ID_VIEW_STATUS_BAR = 0xE801;

inline constexpr UINT ID_INDICATOR_EXT = 0xE700;
inline constexpr UINT ID_INDICATOR_CAPS = 0xE701;
inline constexpr UINT ID_INDICATOR_NUM = 0xE702;
inline constexpr UINT ID_INDICATOR_SCRL = 0xE703;

// Strings: the idle message of the status bar's first pane.
inline constexpr UINT AFX_IDS_IDLEMESSAGE = 0xE001;

// Window ids of the frame's parts.
inline constexpr UINT AFX_IDW_TOOLBAR = 0xE800;
inline constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;
inline constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;

// Docking sides (EnableDocking, DockControlBar).
inline constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
inline constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
inline constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
inline constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
// The union of the four side bits: 0x1000 + 0x2000 + 0x4000 + 0x8000.
inline constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
inline constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP;
inline constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM;
inline constexpr DWORD CBRS_LEFT = CBRS_ALIGN_LEFT;
inline constexpr DWORD CBRS_TOOLTIPS = 0x0010;
inline constexpr DWORD CBRS_FLYBY = 0x0020;
inline constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0100;
// Lies above the low 16 bits that CToolBar::Create copies to m_dwBarStyle, so there it is found in
// m_dwStyle only.
inline constexpr DWORD CBRS_GRIPPER = 0x00400000;
// The order here is top, left, right, bottom, while the side bits run left, top, right, bottom;
// one cannot be computed from the other by offset.
inline constexpr UINT AFX_IDW_DOCKBAR_TOP = 0xE81B;
inline constexpr UINT AFX_IDW_DOCKBAR_LEFT = 0xE81C;
inline constexpr UINT AFX_IDW_DOCKBAR_RIGHT = 0xE81D;
inline constexpr UINT AFX_IDW_DOCKBAR_BOTTOM = 0xE81E;

// Frame styles: the frame's title carries the active document's title.
inline constexpr DWORD FWS_ADDTOTITLE = 0x8000;
// The two frame styles reuse the values of CBRS_ALIGN_BOTTOM and CBRS_ALIGN_RIGHT, so frame and
// bar styles must not share one value.
inline constexpr DWORD FWS_PREFIXTITLE = 0x4000;
