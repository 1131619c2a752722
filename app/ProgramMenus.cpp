/*
 * Builds the menus, accelerators and toolbar of the program and puts them into a resource module
 * under the ids of the windows that use them. The menus are kept as flat tables of lines, which
 * MenuFromOutline turns into menu resources under a title. AddProgramMenus joins these into one
 * menu bar per window kind; the object windows' bar comes from the kernel's shared menus with one
 * menu of this program put in. Some tables serve several bars, so a change to one of them shows in
 * each.
 */
#include "app/ProgramMenus.h"

#include "app/ProgramIds.h"
#include "framework/gui/MenuResources.h"
#include "framework/gui/StdIds.h"
#include "framework/gui/Wnd.h"
#include "kernel/records/KexalDocTemplate.h"
#include "kernel/records/SharedWindowMenus.h"

#include <vector>

namespace {

using kex::MenuLine;

// Menu 101, while no document window is open.
constexpr MenuLine kMainObject[] = {
    {0, ID_KEXAL_NEW_OBJECT_FILE, "&Nový\tCtrl+N"},
    {0, ID_FILE_OPEN, "&Otevřít...\tCtrl+O"},
    {0, ID_KEXAL_OPEN_VIA_REGISTER, "O&tevři podle VUX"},
    {0, 0, nullptr},
    {0, ID_KEXAL_CARD_MANAGER, "Sp&rávce PC karet"},
    {0, 0, nullptr},
    {0, ID_KEXAL_AUTO_UPGRADE, "&Automat. upgrade"},
    {0, 0, nullptr},
    {0, ID_FILE_MRU_FILE1, "&Poslední otevřené"},
    {0, 0, nullptr},
    {0, ID_APP_EXIT, "&Konec"},
};
// Used by the main frame's bar only; the report and graph windows take kReportView, which holds
// the same three commands, so a new view command has to be added to both.
constexpr MenuLine kMainView[] = {
    {0, ID_VIEW_TOOLBAR, "&Panel nástrojů"},
    {0, ID_VIEW_STATUS_BAR, "&Stavový řádek"},
    {0, ID_KEXAL_OBJECT_BAR, "Správce &objektů"},
};
// The fullest of the settings tables here: kReportSettings leaves out the reception properties and
// the network import.
constexpr MenuLine kMainSettings[] = {
    {0, ID_KEXAL_STANDARD_RANGES, "Standardní &rozsahy"},
    {0, ID_KEXAL_ENVIRONMENT, "&Prostředí"},
    {0, ID_KEXAL_RECEPTION_PROPERTIES, "Vlastnosti příjmu &dat"},
    {0, ID_KEXAL_IMPORT_NETWORK, "Obce dle &TVL"},
    {0, ID_KEXAL_COMMUNICATION, "&Komunikace"},
};
constexpr MenuLine kHelp[] = {
    {0, ID_APP_ABOUT, "&Informace o výrobci"},
};

// The object windows' own menu; its commands belong to the object document.
constexpr MenuLine kObjectItem[] = {
    {0, 0, "&Nový přístroj"},
    {1, 48129, "Automaticky"},
    {0, 0, nullptr},
    {0, 48074, "&Otevři"},
    {0, 48165, "Přečti d&ata"},
    {0, 48147, "Přečti &profily"},
    {0, 48146, "&Instaluj"},
    {0, 48078, "Navaž spojení"},
    {0, 0, nullptr},
    {0, 48076, "Přidej &hlavičku"},
    {0, 0, nullptr},
    {0, 48168, "Vlastnosti příjmu &dat"},
    {0, 48077, "Souhrnná zpráva"},
    {0, 0, nullptr},
    {0, ID_EDIT_COPY, "&Kopíruj\tCtrl+C"},
    {0, ID_EDIT_CUT, "&Vyjmi\tCtrl+X"},
    {0, ID_EDIT_PASTE, "V&lož\tCtrl+V"},
    {0, 0, nullptr},
    {0, 48075, "V&ymaž"},
};

// The report windows' menus (104); the common graph's window (105) shares most of them.
constexpr MenuLine kReportObject[] = {
    {0, ID_KEXAL_NEW_OBJECT_FILE, "&Nový\tCtrl+N"},
    {0, ID_FILE_OPEN, "&Otevřít...\tCtrl+O"},
    {0, ID_KEXAL_OPEN_VIA_REGISTER, "Otevři podle VUX"},
    {0, 0, nullptr},
    {0, ID_KEXAL_AUTO_UPGRADE, "Automat. upgrade"},
    {0, 0, nullptr},
    {0, ID_FILE_MRU_FILE1, "Recent File"},
    {0, 0, nullptr},
    {0, ID_APP_EXIT, "&Konec"},
};
// Differs from kReportObject in its middle part: it offers the card manager and leaves out the
// automatic upgrade.
constexpr MenuLine kCommonGraphObject[] = {
    {0, ID_KEXAL_NEW_OBJECT_FILE, "&Nový\tCtrl+N"},
    {0, ID_FILE_OPEN, "&Otevřít...\tCtrl+O"},
    {0, ID_KEXAL_OPEN_VIA_REGISTER, "Otevři podle VUX"},
    {0, 0, nullptr},
    {0, ID_KEXAL_CARD_MANAGER, "Sp&rávce PC karet"},
    {0, 0, nullptr},
    {0, ID_FILE_MRU_FILE1, "Recent File"},
    {0, 0, nullptr},
    {0, ID_APP_EXIT, "&Konec"},
};
constexpr MenuLine kReport[] = {
    {0, ID_FILE_PRINT, "Tisk"},
    {0, ID_FILE_PRINT_PREVIEW, "Náhled před tiskem"},
    {0, 0, nullptr},
    {0, 48224, "Export do textu"},
};
// Shared by the report windows (104) and the common graph's window (105).
constexpr MenuLine kReportView[] = {
    {0, ID_VIEW_TOOLBAR, "&Panel nástrojů"},
    {0, ID_VIEW_STATUS_BAR, "&Stavový řádek"},
    {0, ID_KEXAL_OBJECT_BAR, "Správce objektů"},
};
// The first line sends the same command as "Standardní &rozsahy" in kMainSettings; only the text
// differs.
constexpr MenuLine kReportSettings[] = {
    {0, ID_KEXAL_STANDARD_RANGES, "Přístroje"},
    {0, ID_KEXAL_ENVIRONMENT, "&Prostředí"},
    {0, ID_KEXAL_COMMUNICATION, "Komunikace"},
};
// Used for 104 and 105. The main frame's bar has no window menu, as it shows while no document
// window is open.
constexpr MenuLine kWindows[] = {
    {0, ID_WINDOW_CASCADE, "&Přes sebe"},
    {0, ID_WINDOW_TILE_HORZ, "&Dlaždice"},
    {0, ID_WINDOW_ARRANGE, "&Vyrovnat ikony"},
};

// The one source of the button order: both MainToolBarButtons and toolbar resource 101 are made
// from it, so the two can't drift apart.
constexpr UINT kToolBar[] = {
    ID_KEXAL_OPEN_VIA_REGISTER,
    ID_FILE_OPEN,
    ID_FILE_SAVE,
    0,
    ID_KEXAL_OBJECT_BAR,
    ID_EDIT_COPY,
    ID_EDIT_PASTE,
    0,
    ID_FILE_PRINT,
    0,
    48086,
    48085,
    48087,
    48088,
    48089,
    48090,
    0,
    48091,
    48104,
    ID_KEXAL_ZOOM_IN,
    ID_KEXAL_ZOOM_OUT,
    48092,
    0,
    48106,
    48107,
    48109,
    48110,
    48004,
    48008,
    48007,
    0,
    ID_APP_ABOUT,
};

// Takes the menus by value and moves them on, so a caller that is done with its vector can move it
// in, as the object windows' menu does.
void AddMenuOf(fw::ResourceModule& module, UINT id, std::vector<fw::MenuItemResource> menus) {
    module.Add<fw::MenuResource>(id, fw::MenuResource{std::move(menus)});
}

} // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const UINT> MainToolBarButtons() {
    return kToolBar;
}

// Fills the module only; nothing is shown or loaded here. The id given with each bar is what ties
// it to its window kind.
void AddProgramMenus(fw::ResourceModule& module) {
    using kex::MenuFromOutline;
    AddMenuOf(module, IDR_KEXAL_MAINFRAME,
              {MenuFromOutline("O&bjekt", kMainObject), MenuFromOutline("&Zobraz", kMainView),
               MenuFromOutline("&Nastavení", kMainSettings), MenuFromOutline("&Rada", kHelp)});

    std::vector<fw::MenuItemResource> object =
        kex::SharedWindowMenus({"O&bjekt", "&Zobraz", "&Nastavení", "&Okna", "&Rada"});
    // Goes in behind the first shared menu, so "&Položka" stands second, next to "O&bjekt". The
    // position needs at least one shared menu to be there.
    object.insert(object.begin() + 1, MenuFromOutline("&Položka", kObjectItem));
    // The vector is moved away here, so changes to it belong above this line.
    AddMenuOf(module, IDR_KEXAL_OBJECT, std::move(object));

    AddMenuOf(module, IDR_KEXAL_REPORT,
              {MenuFromOutline("&Objekt", kReportObject), MenuFromOutline("Zpráva", kReport),
               MenuFromOutline("&Zobraz", kReportView),
               MenuFromOutline("Nastavení", kReportSettings), MenuFromOutline("&Okna", kWindows),
               MenuFromOutline("&Rada", kHelp)});
    AddMenuOf(module, IDR_KEXAL_COMMON_GRAPH,
              {MenuFromOutline("&Objekt", kCommonGraphObject),
               MenuFromOutline("&Zobraz", kReportView), MenuFromOutline("&Okna", kWindows),
               MenuFromOutline("&Rada", kHelp)});

    using fw::FALT;
    using fw::FCONTROL;
    using fw::FSHIFT;
    using fw::FVIRTKEY;
    // The two entries without FVIRTKEY stand for the typed characters + and -, whichever key gives
    // them; the others stand for keys. VK_F1 + 5 is F6, which goes to the next pane, and with
    // Shift to the previous one. Copy, cut, paste and undo each have two key pairs. The shortcut
    // texts in the menu tables are only text: a key works through its entry here, so both places
    // have to be changed together.
    fw::AddAccelerators(module, IDR_KEXAL_MAINFRAME,
                        {
                            {0, '+', ID_KEXAL_ZOOM_IN},
                            {0, '-', ID_KEXAL_ZOOM_OUT},
                            {FVIRTKEY | FCONTROL, 'C', ID_EDIT_COPY},
                            {FVIRTKEY | FCONTROL, VK_INSERT, ID_EDIT_COPY},
                            {FVIRTKEY | FCONTROL, 'N', ID_FILE_NEW},
                            {FVIRTKEY | FCONTROL, 'O', ID_FILE_OPEN},
                            {FVIRTKEY | FCONTROL, 'P', ID_FILE_PRINT},
                            {FVIRTKEY | FCONTROL, 'S', ID_FILE_SAVE},
                            {FVIRTKEY | FCONTROL, 'V', ID_EDIT_PASTE},
                            {FVIRTKEY | FSHIFT, VK_INSERT, ID_EDIT_PASTE},
                            {FVIRTKEY | FCONTROL, 'X', ID_EDIT_CUT},
                            {FVIRTKEY | FSHIFT, VK_DELETE, ID_EDIT_CUT},
                            {FVIRTKEY | FCONTROL, 'Z', ID_EDIT_UNDO},
                            {FVIRTKEY | FALT, VK_BACK, ID_EDIT_UNDO},
                            {FVIRTKEY, VK_F1 + 5, ID_NEXT_PANE},
                            {FVIRTKEY | FSHIFT, VK_F1 + 5, ID_PREV_PANE},
                        });
    // The resource gets its own copy of the button ids, zeros included, under the same id as the
    // main menu and the accelerators.
    module.Add<fw::ToolBarResource>(
        IDR_KEXAL_MAINFRAME,
        fw::ToolBarResource{std::vector<UINT>(std::begin(kToolBar), std::end(kToolBar))});
}
