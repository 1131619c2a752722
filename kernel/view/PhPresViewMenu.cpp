// Menu 20000 of the presentation view and the view's texts.

#include "kernel/view/PhPresView.h"

#include "framework/gui/MenuResources.h"

namespace {

// Builds menu 20000 of the presentation view and holds the texts and command prompts that belong
// to it. AddPresViewMenu puts the whole menu into a resource module; small helpers make the popups
// which the three plot menus share, each call giving a fresh copy. The view opens a single popup
// of this menu by its position, so the order of the top-level popups is part of the contract with
// the mouse code. The strings are handed out separately through PresViewStrings.
inline constexpr unsigned kPresViewMenu = 20000;

// The prompts carry the same numbers as the commands in the menu below, so renumbering a command
// means changing both places. Text 22133 holds a %d and must go through a formatting call with one
// integer before it is shown.
const fw::StringResource kPresViewStrings[] = {
    {22132, "Only 1 panel accepted"},
    {22133, "Max. %d panels accepted"},
    {22134, "Deselect"},
    {22135, "Show"},
    // The prompts of the view's commands, under the commands' numbers.
    {48085, "Show selected quantities"},
    {48086, "Hide selected quantities"},
    {48087, "Add panel"},
    {48088, "Show grid"},
    {48089, "Show cursor"},
    {48090, "Show reference cursor"},
    {48091, "Zoom between the cursors"},
    {48092, "Set scales to the values' range"},
    {48093, "Cursor to the maximum value"},
    {48094, "Cursor to the maximum sum"},
    {48101, "Select panel"},
    {48102, "Change panel"},
    {48103, "Delete panel"},
    {48104, "Manual zoom"},
    {48105, "Tolerance zone between the cursors"},
    {48106, "Show all dots"},
    {48107, "Show as column graph"},
    {48108, "Bipolar"},
    {48109, "Show numerical values"},
    {48110, "Edit curve comments"},
    {48119, "Quantity properties"},
    {48151, "Show tolerance zone"},
    {48152, "Show tolerance zone as a bar"},
    {48153, "Vector graph"},
    {48166, "Toggle graph and signal display"},
    {48194, "Select quantity"},
    {48195, "Hide quantity"},
    {48196, "Export values to a DBF table"},
    {48202, "Zoom in"},
    {48203, "Zoom out"},
    {48208, "Hide scale"},
    {48209, "Scale properties"},
};

// The commands of the plot's menus (Graphs, Time graphs, Signals share them).
fw::MenuItemResource CursorsPopup() {
    return fw::Popup("Cursors", {fw::Item("Cursor", 48089), fw::Item("Reference cursor", 48090),
                                 fw::Item("Tolerance zone", 48105)});
}

fw::MenuItemResource MaximumPopup() {
    return fw::Popup("Cursor to maximum", {fw::Item("Value", 48093), fw::Item("Summa", 48094)});
}

fw::MenuItemResource DisplayPopup() {
    return fw::Popup("Display", {fw::Item("Grid", 48088), fw::Item("Tolerance zone", 48151),
                                 fw::Item("Zone with bar", 48152), fw::Item("Autorange", 48092),
                                 fw::Item("All dots", 48106), fw::Item("Column graph", 48107),
                                 fw::Item("Numerical", 48109)});
}

// Only the time graphs pass true: they get the same four zoom commands, then a separator and the
// day, week and month cuts.
fw::MenuItemResource ZoomPopup(bool timeCuts) {
    if (timeCuts)
        return fw::Popup("Zoom", {fw::Item("Zoom +", 48202), fw::Item("Zoom -", 48203),
                                  fw::Item("Cursor zoom", 48091), fw::Item("Manual zoom", 48104),
                                  fw::Separator(), fw::Item("Day cut", 48118),
                                  fw::Item("Week cut", 48117), fw::Item("Month cut", 48116)});
    return fw::Popup("Zoom", {fw::Item("Zoom +", 48202), fw::Item("Zoom -", 48203),
                              fw::Item("Cursor zoom", 48091), fw::Item("Manual zoom", 48104)});
}

fw::MenuItemResource PlotMenu(const char* name, bool timeCuts, bool styleToggle) {
    // Print and Print preview use the framework's standard command numbers, so its usual print
    // handling applies to them, not commands numbered for this view.
    fw::MenuItemResource menu = fw::Popup(
        name, {fw::Item("Show", 48085), fw::Item("Hide", 48086), fw::Item("Add panel", 48087),
               fw::Separator(), CursorsPopup(), MaximumPopup(), ZoomPopup(timeCuts), DisplayPopup(),
               fw::Separator(), fw::Item("Curve comments", 48110), fw::Item("Export to DBF", 48196),
               fw::Separator(), fw::Item("Print", 57607), fw::Item("Print preview", 57609)});
    // Index 3 is the place of the first separator, after Show, Hide and Add panel. Inserting there
    // makes the toggle the fourth item and keeps it in the first group; a new item before the
    // separator would have to move this index.
    if (styleToggle)
        menu.popup.insert(menu.popup.begin() + 3, fw::Item("Graph/signal toggle", 48166));
    return menu;
}

} // namespace

void ph::AddPresViewMenu(fw::ResourceModule& module) {
    // The positions count from 0: Panels 0, Quantities 1, Graphs 2, Time graphs 3, Signals 4,
    // Scale 5. The context menu picks 0, 1 and 5 by constants, so a popup inserted in between
    // would open the wrong one.
    fw::AddMenu(module, kPresViewMenu,
                {fw::Popup("Panels", {fw::Item("Select", 48101), fw::Item("Change", 48102),
                                      fw::Item("Delete", 48103)}),
                 fw::Popup("Quantities", {fw::Item("Select", 48194), fw::Item("Hide", 48195),
                                          fw::Item("Properties", 48119)}),
                 PlotMenu("Graphs", false, false), PlotMenu("Time graphs", true, false),
                 PlotMenu("Signals", false, true),
                 fw::Popup("Scale", {fw::Item("Hide", 48208), fw::Item("Properties", 48209)})});
}

std::span<const fw::StringResource> ph::PresViewStrings() {
    // The span points at the static table, so it stays valid for the whole run and nothing is
    // copied.
    return kPresViewStrings;
}
