/*
 * Adds the Zukor library's menu and icons to its module. The menu is a fixed outline under English
 * titles, and the icons use the standard time-record drawing in the library's own colour and mark.
 */
#include "plugins/zukor/ZukorResources.h"

#include "plugins/timeseries/PluginIcons.h"
#include "plugins/timeseries/RecordWindowMenu.h"
#include "plugins/zukor/ZukorDevice.h"

namespace {

constexpr ts::RecordMenuTitles kTitles = {
    {"O&bjekt", "&Display", "Setup", "&Windows", "&Help"},
    "&Graph",
};

// Lines give depth, command number and text; number 0 marks a submenu heading or, without text, a
// separator. The zoom submenu, for example, runs from its heading to the month cut, and the
// separator inside it needs depth 1 to stay in it.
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
    {1, 48093, "Cursor to maximum"},
    {0, 0, "&Zoom"},
    {1, 48091, "&Cursor zoom"},
    {1, 48104, "&Manual zoom"},
    {1, 48202, "Zoom &+"},
    {1, 48203, "Zoom &-"},
    {1, 48092, "&Autorange"},
    {1, 0, nullptr},
    {1, 48118, "&Day cut"},
    {1, 48117, "&Week cut"},
    {1, 48116, "&Month cut"},
    {0, 0, "&Display"},
    {1, 48106, "All &dots"},
    {1, 48107, "&Column graph"},
    {1, 48109, "&Numerical"},
    {1, 48151, "&Tolerance zone"},
    {1, 48152, "Zone with &bar"},
    {0, 0, nullptr},
    {0, 48110, "&Curve comments"},
    {0, 48001, "Record co&mment"},
    {0, 0, nullptr},
    {0, 57607, "&Print"},
    {0, 57609, "&Print preview"},
    {0, 0, nullptr},
    {0, 48014, "Record report"},
    {0, 0, nullptr},
    {0, 48012, "Po&wer"},
    {0, 0, nullptr},
    {0, 48115, "Rate of occurence"},
    {0, 48005, "Event &list"},
    {0, 0, nullptr},
    {0, 48196, "E&xport to DBF"},
    {0, 48003, "Standard setup"},
};

const ts::IconLook kLook = {QColor(0xD0, 0x70, 0x10), "Z"};

} // namespace

void AddZukorResources(fw::ResourceModule& module) {
    ts::AddRecordWindowMenu(module, IDR_ZUKOR_RECORD, kTitles, kGraphMenu);
    // No drawing is passed, so the record icons get the default, DrawTimeRecordIcon.
    ts::AddDeviceTypeIcons(module, IDR_ZUKOR_RECORD, IDI_ZUKOR_RECORD, IDI_ZUKOR_DEVICE, kLook);
}
