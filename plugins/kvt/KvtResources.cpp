/*
 * Registers what the plugin shows on screen: texts, two dialog templates, the record window's menu
 * and the icons. The menu and the icon look are constant tables that shared helpers turn into
 * resources of the module passed in. The menu and the device type icons are registered with the
 * same record id, and one look serves every icon, so a change of its colour or letter reaches them
 * all.
 */
#include "plugins/kvt/KvtResources.h"

#include "framework/gui/IconResources.h"
#include "plugins/kvt/KvtDevice.h"
#include "plugins/kvt/KvtRecvDlg.h"
#include "plugins/kvt/KvtTexts.h"
#include "plugins/kvt/SetKvtRngPage.h"
#include "plugins/timeseries/PluginIcons.h"
#include "plugins/timeseries/RecordWindowMenu.h"

namespace {

constexpr ts::RecordMenuTitles kTitles = {
    {"&Objekt", "&Zobraz", "Nastavení", "&Okna", "&Rada"},
    "&Graf",
};

// Each line gives its depth, its command id and its text. Id 0 with a text opens a submenu whose
// lines follow one level deeper; id 0 with a null text is a separator. So "Kurzor na maximum" at
// depth 1 holds the two lines at depth 2, and the next line, at depth 0, leaves both submenus.
constexpr kex::MenuLine kGraphMenu[] = {
    {0, 48085, "&Ukaž"},
    {0, 48086, "&Skryj"},
    {0, 48087, "&Přidej panel"},
    {0, 0, nullptr},
    {0, 0, "&Kurzory"},
    {1, 48105, "&Toleranční meze"},
    {1, 48088, "&Rastr"},
    {1, 48089, "&Kurzor"},
    {1, 48090, "&Paměťový kurzor"},
    {1, 0, nullptr},
    {1, 0, "Kurzor na maximum"},
    {2, 48093, "Hodnoty"},
    {2, 48094, "Součtu"},
    {0, 0, "&Lupy"},
    {1, 48091, "&Kurzorová lupa"},
    {1, 48104, "&Definovaná lupa"},
    {1, 48202, "Lupa &+"},
    {1, 48203, "Lupa &-"},
    {1, 48092, "&Automat. měřítko"},
    {1, 0, nullptr},
    {1, 48118, "Denní &výřez"},
    {1, 48117, "&Týdenní výřez"},
    {1, 48116, "&Měsíční výřez"},
    {0, 0, "&Zobrazení"},
    {1, 48106, "Přesné &zobrazení"},
    {1, 48107, "&Sloupcový graf"},
    {1, 48109, "Číselné &hodnoty"},
    {1, 48151, "&Toleranční pásmo"},
    {1, 48152, "Tolerance &plným pásem"},
    {0, 0, nullptr},
    {0, 48110, "P&oznámky k průběhům"},
    {0, 48001, "Pozná&mka k měření"},
    {0, 0, nullptr},
    {0, 57607, "&Tisk"},
    {0, 57609, "&Náhled před tiskem"},
    {0, 0, nullptr},
    {0, 48014, "Zpráva o měření"},
    {0, 0, nullptr},
    {0, 48012, "Spočti &výkony"},
    {0, 0, "&Elektrická práce"},
    {1, 48013, "&Graficky"},
    {1, 48006, "&Textově"},
    {0, 0, nullptr},
    {0, 48153, "&Fázory"},
    {0, 48108, "Od&běr / dodávka"},
    {0, 48115, "Četnost"},
    {0, 48005, "Seznam &událostí"},
    {0, 0, nullptr},
    {0, 48196, "E&xport do DBF"},
    {0, 48003, "Dle standardního nastavení"},
};

const ts::IconLook kLook = {QColor(0x20, 0x50, 0xB0), "K"};

} // namespace

void AddKvtResources(fw::ResourceModule& module) {
    module.AddStrings(KvtStrings());
    AddKvtRecvTemplate(module);
    AddKvtRangesTemplate(module);
    ts::AddRecordWindowMenu(module, IDR_KVT_RECORD, kTitles, kGraphMenu);
    ts::AddDeviceTypeIcons(module, IDR_KVT_RECORD, IDI_KVT_RECORD, IDI_KVT_DEVICE, kLook);
    // The lambda needs no capture: kLook has static storage, so it still exists if the drawing
    // runs after this function has returned. The two profile icons differ only in the last
    // argument.
    fw::AddIconDrawing(module, IDI_KVT_PROFILE_1, [](QPainter& p, const QRect& r) {
        ts::DrawProfileRecordIcon(p, r, kLook, 1);
    });
    fw::AddIconDrawing(module, IDI_KVT_PROFILE_2, [](QPainter& p, const QRect& r) {
        ts::DrawProfileRecordIcon(p, r, kLook, 2);
    });
}
