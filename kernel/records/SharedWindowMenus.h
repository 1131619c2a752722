#pragma once
// The menus that the object window and every record window share: object, view, settings,
// windows and help, with the program's (Czech) item texts. Each window gives them its own
// titles. Menus are written as outlines, one line per item:
//
//     {0, 48085, "&Ukaž"}       an item of the menu itself
//     {0, 0, "&Kurzory"}        a submenu; its items follow one level deeper
//     {1, 48105, "&Toleranční meze"}
//     {0, 0, nullptr}           a separator

#include "framework/gui/MenuResources.h"

#include <span>
#include <vector>

namespace kex {

struct MenuLine {
    int depth;        // 0 for the menu's own items, one more inside each submenu
    UINT id;          // command id; 0 for a submenu or a separator
    const char* text; // UTF-8; null for a separator
};

// The menu titled `title` built from an outline. A line deeper than the submenu open before it
// belongs to the deepest one open.
fw::MenuItemResource MenuFromOutline(const char* title, std::span<const MenuLine> lines);

// Titles of the five shared menus, in UTF-8.
struct SharedMenuTitles {
    const char* object;
    const char* view;
    const char* settings;
    const char* windows;
    const char* help;
};

// The five shared menus in their order: object, view, settings, windows, help.
std::vector<fw::MenuItemResource> SharedWindowMenus(const SharedMenuTitles& titles);

} // namespace kex
