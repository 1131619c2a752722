/*
 * Puts the Brixo record window's menu, its device and record icons and a separate telegram icon
 * into a resource module. The menu and icons are built from the constant tables here, and both
 * kinds of icon share kLook, so a change of colour or letter shows in all of them.
 */
#include "plugins/brixo/BrixoResources.h"

#include "framework/gui/IconResources.h"
#include "plugins/brixo/BrixoDevice.h"
#include "plugins/timeseries/PluginIcons.h"
#include "plugins/timeseries/RecordWindowMenu.h"

namespace {

constexpr ts::RecordMenuTitles kTitles = {
    {"O&bject", "&Display", "&Setup", "&Windows", "&Help"},
    "&Graph",
};

// The first number is the nesting depth, so the order of the lines builds the menu: "&Zoom" at
// depth 0 has no command of its own and holds the depth 1 lines after it, up to the next line of
// depth 0. A line moved without its depth lands in another submenu.
constexpr kex::MenuLine kGraphMenu[] = {
    {0, 48085, "&Show"},
    {0, 48086, "&Hide"},
    {0, 48087, "&Add panel"},
    {0, 0, nullptr},
    {0, 0, "&Cursors"},
    {1, 48105, "&Tolerance zone"},
    {1, 48088, "&Grid"},
    {1, 48089, "&Cursor"},
    {1, 48090, "&Reference cursor"},
    {1, 0, nullptr},
    {1, 0, "Cursor to maximum"},
    {2, 48093, "Value"},
    {2, 48094, "Summa"},
    {0, 0, "&Zoom"},
    {1, 48091, "&Cursor zoom"},
    {1, 48104, "&Manual zoom"},
    {1, 48202, "Zoom &+"},
    {1, 48203, "Zoom &-"},
    {1, 48092, "&Autorange"},
    {1, 0, nullptr},
    {1, 48118, "D&ay cut"},
    {1, 48117, "&Week cut"},
    {1, 48116, "&Month cut"},
    {0, 0, "&Display"},
    {1, 48106, "All &dots"},
    {1, 48107, "&Column graph"},
    {1, 48109, "&Numerical"},
    {1, 48151, "&Tolerance zone"},
    {1, 48152, "Tolerance &bar"},
    {0, 0, nullptr},
    {0, 48110, "&Curve comments"},
    {0, 48001, "&Record comment"},
    {0, 0, nullptr},
    {0, 57607, "&Print"},
    {0, 57609, "P&rint preview"},
    {0, 0, nullptr},
    {0, 48014, "Record &message"},
    {0, 0, nullptr},
    {0, 0, "&Powers"},
    {1, 48012, "&Calculate"},
    {1, 34002, "Recalculate &load"},
    {0, 0, "&Electric energy"},
    {1, 48013, "&Graph"},
    {1, 48006, "&Text"},
    {0, 0, nullptr},
    {0, 48153, "Vector graph"},
    {0, 48108, "&Demand / delivery"},
    {0, 48115, "Rate of occurence"},
    {0, 48004, "Telegrams"},
    {0, 48005, "&Event list"},
    {0, 0, nullptr},
    {0, 48196, "E&xport to DBF"},
    {0, 48003, "Standard setup"},
};

const ts::IconLook kLook = {QColor(0x20, 0x90, 0x40), "B"};

} // namespace

void AddBrixoResources(fw::ResourceModule& module) {
    ts::AddRecordWindowMenu(module, IDR_BRIXO_RECORD, kTitles, kGraphMenu);
    ts::AddDeviceTypeIcons(module, IDR_BRIXO_RECORD, IDI_BRIXO_RECORD, IDI_BRIXO_DEVICE, kLook);
    // The drawing function captures nothing and reads only kLook, which has static storage, so it
    // can still run after this function has returned.
    fw::AddIconDrawing(module, IDI_BRIXO_TELEGRAMS, [](QPainter& p, const QRect& r) {
        ts::DrawTelegramRecordIcon(p, r, kLook);
    });
}
