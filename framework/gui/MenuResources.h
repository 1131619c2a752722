#pragma once
// Menus, accelerator tables and toolbars as typed resources of a module in the resource chain
// (framework/core/Resources.h). Texts are written in UTF-8 and held as code-page text:
//
//     auto& m = fw::RegisterResourceModule("Kexal32", fw::ModuleRole::Program);
//     fw::AddMenu(m, 101, {fw::Popup("&Soubor", {fw::Item("&Nový\tCtrl+N", ID_FILE_NEW),
//                                                 fw::Separator(),
//                                                 fw::Item("&Konec", ID_APP_EXIT)})});
//     fw::AddAccelerators(m, 101, {{FCONTROL | FVIRTKEY, 'N', ID_FILE_NEW}});
//     fw::AddToolBar(m, 101, {ID_FILE_NEW, ID_SEPARATOR, ID_FILE_OPEN}); // icons by command id

#include "framework/core/Resources.h"
#include "framework/core/String.h"
#include "framework/core/WinTypes.h"

#include <initializer_list>
#include <vector>

namespace fw {

struct MenuItemResource {
    CString text;   // "&Text\tShortcut"; empty for a separator
    UINT id = 0;    // command id; 0 for a separator or a popup
    UINT flags = 0; // MF_GRAYED, MF_CHECKED, MF_SEPARATOR, MF_POPUP
    std::vector<MenuItemResource> popup;
};

struct MenuResource {
    std::vector<MenuItemResource> items;
};

MenuItemResource Item(const char* utf8Text, UINT id, UINT flags = 0);
MenuItemResource Popup(const char* utf8Text, std::initializer_list<MenuItemResource> items,
                       UINT flags = 0);
MenuItemResource Separator();

void AddMenu(ResourceModule& module, unsigned id, std::initializer_list<MenuItemResource> items);

// Accelerator flags, as the class framework's tables have them.
inline constexpr unsigned char FVIRTKEY = 0x01;
inline constexpr unsigned char FSHIFT = 0x04;
inline constexpr unsigned char FCONTROL = 0x08;
inline constexpr unsigned char FALT = 0x10;

struct Accelerator {
    unsigned char fVirt; // FVIRTKEY with FSHIFT/FCONTROL/FALT; without FVIRTKEY key is a character
    UINT key;            // virtual key code (VK_*, 'A'..'Z', '0'..'9') or character
    UINT cmd;
};

struct AcceleratorResource {
    std::vector<Accelerator> entries;
};

void AddAccelerators(ResourceModule& module, unsigned id, std::initializer_list<Accelerator> list);

// A toolbar: the command ids of its buttons in order, ID_SEPARATOR (0) for a gap. A button's icon
// is the icon resource of its command id (IconResources.h).
struct ToolBarResource {
    std::vector<UINT> buttons;
};

void AddToolBar(ResourceModule& module, unsigned id, std::initializer_list<UINT> buttons);

} // namespace fw
