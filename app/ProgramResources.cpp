/*
 * Registers the program's resource module and fills it with strings, command prompts, menus, icons
 * and the About dialog, and removes it again by name. RegisterProgramResources has to run before
 * code that loads these resources. The program's name and title are read back through the resource
 * lookup, with a fixed text for the case that the lookup finds nothing.
 */
#include "app/ProgramResources.h"

#include "app/AboutDlg.h"
#include "app/ProgramIds.h"
#include "app/ProgramMenus.h"
#include "app/ToolbarIcons.h"
#include "framework/core/Resources.h"
#include "framework/gui/IconResources.h"

#include <string>
#include <vector>

#include <QPainter>
#include <QPainterPath>

namespace {

// Registering and unregistering both go by this name, so they must keep using the same one.
constexpr const char* kModuleName = "Kexal32";

// A recorder's screen with a time curve: the main frame's icon.
void DrawMainIcon(QPainter& painter, const QRect& square) {
    // Half a pixel is taken off each side, so the width shrinks by one in all.
    const QRectF r = QRectF(square).adjusted(0.5, 0.5, -0.5, -0.5);
    // The picture is laid out on a grid of 16 units and scales with the square: a square of 33
    // pixels leaves a width of 32, so a unit is 2 pixels and the screen's frame is 28 wide and 24
    // high.
    const qreal u = r.width() / 16.0;
    painter.setPen(QPen(QColor(0x20, 0x30, 0x60), u));
    painter.setBrush(QColor(0xF0, 0xF4, 0xFF));
    painter.drawRoundedRect(r.adjusted(u, 2 * u, -u, -2 * u), 2 * u, 2 * u);
    QPainterPath curve;
    curve.moveTo(r.left() + 3 * u, r.top() + 10 * u);
    curve.cubicTo(r.left() + 6 * u, r.top() + 2 * u, r.left() + 8 * u, r.top() + 14 * u,
                  r.left() + 13 * u, r.top() + 6 * u);
    painter.setPen(QPen(QColor(0xC0, 0x20, 0x20), 1.5 * u));
    // Without this the path would be filled with the screen's light colour, since drawPath uses
    // the current brush as well as the pen.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(curve);
}

// The prompts of the program's commands: the status bar's text, then the tool tip.
std::span<const fw::StringResource> ProgramPrompts() {
    // Static, because the returned span only points at the table. The hexadecimal ids are the
    // framework's standard commands; 0xE100, for one, is 57600, the new-object command.
    static const fw::StringResource prompts[] = {
        {0xE100, "Založí nový objekt\nNový objekt"},
        {0xE101, "Otevře existující objekt\nOtevřít"},
        {0xE103, "Uloží aktivní dokument\nUložit"},
        {0xE107, "Vytiskne aktivní dokument\nTisk"},
        {0xE122, "Zkopíruje výběr do schránky\nKopírovat"},
        {0xE125, "Vloží obsah schránky\nVložit"},
        {0xE140, "Zobrazí verzi programu\nO programu"},
        {0xE141, "Ukončí program\nKonec"},
        {48004, "Otevře okno telegramů\nTelegramy"},
        {48007, "Ukáže další telegram\nDalší telegram"},
        {48008, "Ukáže poslední telegram\nPoslední telegram"},
        {ID_KEXAL_OBJECT_BAR, "Ukáže nebo skryje správce objektů\nSprávce objektů"},
        {ID_KEXAL_STANDARD_RANGES, "Standardní rozsahy zobrazení přístrojů\nRozsahy"},
        {ID_KEXAL_ENVIRONMENT, "Nastavení prostředí\nProstředí"},
        {ID_KEXAL_RECEPTION_PROPERTIES, "Vlastnosti příjmu dat\nPříjem dat"},
        {ID_KEXAL_COMMUNICATION, "Nastavení komunikace\nKomunikace"},
        {ID_KEXAL_OPEN_VIA_REGISTER, "Otevře objekt podle registru sítě\nOtevři podle VUX"},
        {ID_KEXAL_CARD_MANAGER, "Správce PC karet\nPC karty"},
        {ID_KEXAL_COMMON_GRAPH, "Společný graf vybraných veličin\nSpolečný graf"},
        {ID_KEXAL_NEW_OBJECT_FILE, "Založí nový objekt\nNový"},
        {ID_KEXAL_IMPORT_NETWORK, "Načte registr sítě\nObce dle TVL"},
        {ID_KEXAL_AUTO_UPGRADE, "Převede objekty starého formátu\nAutomat. upgrade"},
    };
    return prompts;
}

} // namespace

// Joins two lists by id: each drawing is added together with the ready images that carry its id,
// or with an empty list when there are none. An image without a drawing of the same id is not
// added.
void AddToolbarIcons(fw::ResourceModule& module) {
    const std::span<const ToolbarImage> images = ToolbarImages();
    for (ToolbarDrawing& drawing : ToolbarDrawings()) {
        std::vector<fw::IconImage> made;
        for (const ToolbarImage& image : images)
            if (image.id == drawing.id) made.push_back(image.image);
        fw::AddIconDrawing(module, drawing.id, std::move(drawing.draw), made);
    }
}

void RegisterProgramResources() {
    fw::ResourceModule& module = fw::RegisterResourceModule(kModuleName, fw::ModuleRole::Program);
    // The status bar's panes take the widths of their blanks.
    static const std::string node(28, ' '), record(10, ' '), name(80, ' ');
    // The blanks of the panes are passed as pointers into static strings, so these stay valid
    // after this function returns.
    module.AddStrings({
        {kIdrMainFrame, "Kexal32"},
        {kIdsAppTitle, "Kexal32"},
        {IDS_KEXAL_RANGES_CAPTION, "Standardní rozsahy zobrazení"},
        {IDS_KEXAL_VERSION, "Kexal32 Verze "},
        {IDS_KEXAL_NO_DEVICE, "Objekt|Objekt nemá žádný přístroj."},
        {ID_KEXAL_PANE_NODE, node.c_str()},
        {ID_KEXAL_PANE_RECORD, record.c_str()},
        {ID_KEXAL_PANE_NAME, name.c_str()},
    });
    module.AddStrings(ProgramPrompts());
    AddProgramMenus(module);
    fw::AddIconDrawing(module, kIdrMainFrame, DrawMainIcon);
    AddToolbarIcons(module);
    AddAboutDialog(module);
}

void UnregisterProgramResources() {
    fw::UnregisterResourceModule(kModuleName);
}

// The fallback is the same text as the registered string, so the name is also right while the
// module is not registered.
CString ProgramName() {
    CString name;
    if (!fw::LoadResString(kIdrMainFrame, name)) name = "Kexal32";
    return name;
}

CString ProgramTitle() {
    CString title;
    if (!fw::LoadResString(kIdsAppTitle, title)) title = "Kexal32";
    return title;
}
