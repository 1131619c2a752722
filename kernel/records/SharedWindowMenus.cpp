/*
 * Keeps the shared menus as flat constant outlines and builds the nested menu resources from them
 * on each call. MenuFromOutline does the nesting by tracking the submenus still open, and
 * SharedWindowMenus applies it to the five outlines with the titles of the window.
 */
#include "kernel/records/SharedWindowMenus.h"

#include <algorithm>

namespace kex {

namespace {

constexpr MenuLine kObjectMenu[] = {
    {0, 48161, "&Nový\tCtrl+N"},
    {0, 57601, "&Otevřít...\tCtrl+O"},
    {0, 48019, "O&tevři podle TVL"},
    {0, 0, nullptr},
    {0, 48020, "Sp&rávce PC karet"},
    {0, 0, nullptr},
    {0, 48021, "&Společný graf"},
    {0, 0, nullptr},
    {0, 57616, "&Poslední otevřené"},
    {0, 0, nullptr},
    {0, 57665, "&Konec"},
};

constexpr MenuLine kViewMenu[] = {
    {0, 59392, "&Panel nástrojů"},
    {0, 59393, "&Stavový řádek"},
    {0, 48011, "Správce &objektů"},
};

constexpr MenuLine kSettingsMenu[] = {
    {0, 48015, "Standardní &rozsahy"},
    {0, 48016, "&Prostředí"},
    {0, 48017, "Vlastnosti příjmu &dat"},
    {0, 48018, "&Komunikace"},
};

constexpr MenuLine kWindowsMenu[] = {
    {0, 57650, "&Přes sebe"},
    {0, 57651, "&Dlaždice"},
    {0, 57649, "&Vyrovnat ikony"},
};

constexpr MenuLine kHelpMenu[] = {
    {0, 57664, "&Informace o výrobci"},
};

} // namespace

fw::MenuItemResource MenuFromOutline(const char* title, std::span<const MenuLine> lines) {
    fw::MenuItemResource menu = fw::Popup(title, {});
    // The submenus open at each depth: open[0] is the menu itself.
    std::vector<fw::MenuItemResource*> open{&menu};
    for (const MenuLine& line : lines) {
        const size_t depth = static_cast<size_t>(std::max(line.depth, 0));
        // Closes submenus deeper than this line and never adds an entry. With one submenu open,
        // depth 0 cuts the list to 1, while depths 1 and 5 leave it at 2. This must precede the
        // push_back calls below: they can move the parent's items in memory, and pointers to those
        // items have just been dropped.
        open.resize(std::min(depth + 1, open.size()));
        fw::MenuItemResource& parent = *open.back();
        // Tested before the id, since a separator has id 0 as well.
        if (line.text == nullptr) {
            parent.popup.push_back(fw::Separator());
        } else if (line.id == 0) {
            parent.popup.push_back(fw::Popup(line.text, {}));
            open.push_back(&parent.popup.back());
        } else {
            parent.popup.push_back(fw::Item(line.text, line.id));
        }
    }
    return menu;
}

std::vector<fw::MenuItemResource> SharedWindowMenus(const SharedMenuTitles& titles) {
    return {MenuFromOutline(titles.object, kObjectMenu), MenuFromOutline(titles.view, kViewMenu),
            MenuFromOutline(titles.settings, kSettingsMenu),
            MenuFromOutline(titles.windows, kWindowsMenu), MenuFromOutline(titles.help, kHelpMenu)};
}

} // namespace kex
